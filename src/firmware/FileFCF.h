#pragma once

#include "firmware/FCFFileHeader.h"
#include "firmware/FileIFF.h"
#include "firmware/IFirmwareFile.h"

#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <vector>

namespace jov::motion::host::FWDownload {

using ImageHandle = std::shared_ptr<const FileIFF>;

// The images of a package that suit one drive (SelectImages); any of them may be empty.
struct SelectedImages {
    ImageHandle main1;
    ImageHandle main2;
    ImageHandle updater;
};

// A ".fcf" package: a package header, image sections, and a closing line holding "FILE END".
// Its images are sorted by type: at most one boot-loader updater of each kind, and any number of
// main firmware images for each core, in file order.
//
// Packages are created by Read (or MakeFirmwareFile) and shared: an image keeps a link back to
// its package, which needs the package to be owned by a shared handle.
class FileFCF : public IFirmwareFile, public std::enable_shared_from_this<FileFCF> {
    class ConstructionKey {
        ConstructionKey() = default;
        friend class FileFCF;
    };

public:
    // Reads a package from the stream's position. The stream must be able to seek back (a file
    // or a string stream): the line after each image is given back when it is not the end line.
    static std::shared_ptr<FileFCF> Read(std::istream& stream);

    FileFCF(std::istream& stream, ConstructionKey);

    std::string GetDescription() const override { return header_.name; }

    const FCFFileHeader& GetHeader() const { return header_; }

    // Every image, in file order.
    std::vector<ImageHandle> GetImages() const;
    const ImageHandle& GetBootloaderUpdater() const { return bootloaderUpdater_; }            // type 4
    const ImageHandle& GetDaemonUpdater() const { return daemonUpdater_; }                    // type 5
    const ImageHandle& GetCore2BootloaderUpdater() const { return core2BootloaderUpdater_; }  // type 6
    const std::vector<ImageHandle>& GetMain1Images() const { return main1Images_; }           // type 7
    const std::vector<ImageHandle>& GetMain2Images() const { return main2Images_; }           // type 8

    // The feedback kinds of all images, in file order, repeats kept.
    std::vector<E_IFF_FEEDBACK_INFO> GetFeedbackTypes() const;
    // The networks of all images, each once, in order of first appearance.
    std::vector<E_IFF_COMM_INFO> GetCommTypes() const;

    // The images for a drive with the given feedback kinds (E_IFF_FEEDBACK_INFO values;
    // secondary -1 for none), analog input wanted or not, network (an E_IFF_COMM_INFO value) and
    // the encoder code of the drive's primary capability. Main 1: the first image that has both
    // feedback kinds (and the analog input where wanted); a drive whose primary feedback is
    // incremental and whose encoder is one the images pair with it is matched on that encoder.
    // Main 2: the first image for the network. Updater: the boot-loader updater, else the
    // daemon updater.
    SelectedImages SelectImages(int primaryFeedback, int secondaryFeedback, bool analog, int network,
                                int encoderCode) const;

private:
    void ReadImages(std::istream& stream);
    void SortImages();
    void FileSingleImage(ImageHandle& slot, const ImageHandle& image);
    int EffectivePrimaryFeedback(int primaryFeedback, int encoderCode) const;

    FCFFileHeader header_;
    std::map<std::int32_t, std::shared_ptr<FileIFF>> images_;  // by instance id, i.e. in file order
    ImageHandle bootloaderUpdater_;
    ImageHandle daemonUpdater_;
    ImageHandle core2BootloaderUpdater_;
    std::vector<ImageHandle> main1Images_;
    std::vector<ImageHandle> main2Images_;
};

}  // namespace jov::motion::host::FWDownload
