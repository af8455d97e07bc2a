#include "firmware/FileFCF.h"

#include <algorithm>
#include <optional>
#include <string>

namespace jov::motion::host::FWDownload {
namespace {

// The feedback kind that the encoder of a drive's primary capability stands for.
std::optional<int> EncoderFeedback(int encoderCode)
{
    switch (encoderCode) {
        case 1: return static_cast<int>(E_IFF_FEEDBACK_INFO::B);
        case 2: return static_cast<int>(E_IFF_FEEDBACK_INFO::E);
        case 3: return static_cast<int>(E_IFF_FEEDBACK_INFO::N);
        case 4: return static_cast<int>(E_IFF_FEEDBACK_INFO::S);
        default: return std::nullopt;
    }
}

// Each entry of the image's feedback list counts for one wanted kind only, so an image built
// for one incremental encoder does not serve a drive with two.
bool FitsFeedback(const FileIFF& image, int primary, int secondary, bool analog)
{
    bool hasPrimary = false;
    bool hasSecondary = secondary == -1;
    bool hasAnalog = false;
    for (const E_IFF_FEEDBACK_INFO entry : image.GetHeader().feedbackInfo) {
        const int kind = static_cast<int>(entry);
        if (kind == primary && !hasPrimary) {
            hasPrimary = true;
        } else if (kind == secondary && !hasSecondary) {
            hasSecondary = true;
        } else if (entry == E_IFF_FEEDBACK_INFO::A) {
            hasAnalog = true;
        }
    }
    return hasPrimary && hasSecondary && (!analog || hasAnalog);
}

}  // namespace

std::shared_ptr<FileFCF> FileFCF::Read(std::istream& stream)
{
    auto package = std::make_shared<FileFCF>(stream, ConstructionKey{});
    for (const auto& entry : package->images_) {
        entry.second->container_ = package;
    }
    return package;
}

FileFCF::FileFCF(std::istream& stream, ConstructionKey) : IFirmwareFile(kPackageFile)
{
    if (!header_.ReadHeader(stream)) {
        SetError(header_.errorText);
        return;
    }
    header_.valid = true;
    ReadImages(stream);
    if (!stream.fail()) {
        SetValid(true);
        SortImages();
    }
}

void FileFCF::ReadImages(std::istream& stream)
{
    while (true) {
        const bool canTell = stream.good();
        const std::streampos lineStart = stream.tellg();
        if (canTell && lineStart == std::streampos(-1)) {
            SetError("Cannot read a package from a stream that cannot seek back.");
            stream.setstate(std::ios::failbit);
            return;
        }
        std::string line;
        std::getline(stream, line);
        if (line.size() >= 8 && line.find("FILE END") != std::string::npos) {
            return;
        }
        // Not the end line: it is where the next image begins.
        stream.clear();
        stream.seekg(lineStart);
        auto image = std::make_shared<FileIFF>(stream);
        if (!image->IsValid()) {
            SetError(image->GetErrorText());
            return;
        }
        images_.emplace(image->GetInstanceId(), std::move(image));
    }
}

void FileFCF::SortImages()
{
    for (const auto& [id, image] : images_) {
        switch (image->GetHeader().fileType.Get()) {
            case UPDATER_D: FileSingleImage(bootloaderUpdater_, image); break;
            case DAEMONBOOTLOADER: FileSingleImage(daemonUpdater_, image); break;
            case MAIN2BOOTLOADER: FileSingleImage(core2BootloaderUpdater_, image); break;
            case MAIN1: main1Images_.push_back(image); break;
            case MAIN2: main2Images_.push_back(image); break;
            default: break;  // a read header holds one of the five types
        }
    }
}

void FileFCF::FileSingleImage(ImageHandle& slot, const ImageHandle& image)
{
    if (slot) {
        SetError("Cannot have multiple instances of IFF type " + image->GetHeader().fileType.ToString());
        return;
    }
    slot = image;
}

std::vector<ImageHandle> FileFCF::GetImages() const
{
    std::vector<ImageHandle> images;
    images.reserve(images_.size());
    for (const auto& entry : images_) {
        images.push_back(entry.second);
    }
    return images;
}

std::vector<E_IFF_FEEDBACK_INFO> FileFCF::GetFeedbackTypes() const
{
    std::vector<E_IFF_FEEDBACK_INFO> types;
    for (const auto& entry : images_) {
        const auto& feedback = entry.second->GetHeader().feedbackInfo;
        types.insert(types.end(), feedback.begin(), feedback.end());
    }
    return types;
}

std::vector<E_IFF_COMM_INFO> FileFCF::GetCommTypes() const
{
    std::vector<E_IFF_COMM_INFO> types;
    for (const auto& entry : images_) {
        for (const E_IFF_COMM_INFO network : entry.second->GetHeader().commInfo) {
            if (std::find(types.begin(), types.end(), network) == types.end()) {
                types.push_back(network);
            }
        }
    }
    return types;
}

int FileFCF::EffectivePrimaryFeedback(int primaryFeedback, int encoderCode) const
{
    if (primaryFeedback != static_cast<int>(E_IFF_FEEDBACK_INFO::I)) {
        return primaryFeedback;
    }
    const std::optional<int> encoder = EncoderFeedback(encoderCode);
    if (!encoder) {
        return primaryFeedback;
    }
    for (const ImageHandle& image : main1Images_) {
        const IFFFileHeader& header = image->GetHeader();
        if (header.ListsFeedback(primaryFeedback) && header.ListsFeedback(*encoder)) {
            return *encoder;
        }
    }
    return primaryFeedback;
}

SelectedImages FileFCF::SelectImages(int primaryFeedback, int secondaryFeedback, bool analog, int network,
                                     int encoderCode) const
{
    SelectedImages selected;
    selected.updater = bootloaderUpdater_ ? bootloaderUpdater_ : daemonUpdater_;

    const int primary = EffectivePrimaryFeedback(primaryFeedback, encoderCode);
    const auto main1 = std::find_if(main1Images_.begin(), main1Images_.end(), [&](const ImageHandle& image) {
        return FitsFeedback(*image, primary, secondaryFeedback, analog);
    });
    if (main1 != main1Images_.end()) {
        selected.main1 = *main1;
    }
    const auto main2 = std::find_if(main2Images_.begin(), main2Images_.end(),
                                    [&](const ImageHandle& image) { return image->GetHeader().ListsNetwork(network); });
    if (main2 != main2Images_.end()) {
        selected.main2 = *main2;
    }
    return selected;
}

}  // namespace jov::motion::host::FWDownload
