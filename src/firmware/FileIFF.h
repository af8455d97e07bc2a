#pragma once

#include "firmware/IFFFileHeader.h"
#include "firmware/IFirmwareFile.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <vector>

namespace jov::motion::host::FWDownload {

class FileFCF;

// One firmware image: its header, then "[FILE_BEGIN]" and a zero byte, exactly LENGTH_BYTES
// bytes of data and a line "[FILE END]". The whole of an ".iff" file, or one section of a package.
class FileIFF : public IFirmwareFile {
public:
    // Reads one image section from the stream's position. On failure the stream is failed.
    explicit FileIFF(std::istream& stream);

    std::string GetDescription() const override { return header_.versionInfo; }

    const IFFFileHeader& GetHeader() const { return header_; }
    const std::vector<std::uint8_t>& GetImage() const { return image_; }

    // The package the image was read from: empty for an image file read by itself, and also
    // once the package is gone, since whoever keeps an image need not keep its package.
    std::shared_ptr<const FileFCF> GetContainer() const { return container_.lock(); }

private:
    friend class FileFCF;

    bool ReadBeginMarker(std::istream& stream);
    bool ReadData(std::istream& stream);
    bool ReadEndLine(std::istream& stream);

    IFFFileHeader header_;
    std::vector<std::uint8_t> image_;
    std::weak_ptr<const FileFCF> container_;
};

}  // namespace jov::motion::host::FWDownload
