#include "firmware/download/ImageTransfer.h"

#include "comm/FirmwareMessages.h"
#include "firmware/download/IFWCallbacks.h"

#include <algorithm>
#include <stdexcept>

namespace jov::motion::host::FWDownload {

namespace {

bool HasFirmwareSubIndex(E_IFF_FILE_TYPE type)
{
    return type == UPDATER_D || type == DAEMONBOOTLOADER || type == MAIN2BOOTLOADER || type == MAIN1 || type == MAIN2;
}

}  // namespace

std::string CheckImageForTransfer(const FileIFF& image)
{
    const IFFFileHeader& header = image.GetHeader();
    const std::string name = header.fileType.ToString();
    if (!HasFirmwareSubIndex(static_cast<E_IFF_FILE_TYPE>(header.fileType.Get()))) {
        return "Image type " + std::to_string(header.fileType.Get()) + " cannot be written to the drive.";
    }
    if (header.transmissionSizeBytes != kImageBlockSize) {
        return "Image " + name + " asks for blocks of " + std::to_string(header.transmissionSizeBytes) +
               " bytes; the drive takes blocks of " + std::to_string(kImageBlockSize) + " bytes.";
    }
    if (image.GetImage().empty()) {
        return "Image " + name + " holds no data.";
    }
    if (image.GetImage().size() != header.lengthBytes) {
        return "Image " + name + " holds " + std::to_string(image.GetImage().size()) + " bytes; its header names " +
               std::to_string(header.lengthBytes) + ".";
    }
    return {};
}

std::size_t ImageBlockCount(const FileIFF& image)
{
    return (image.GetImage().size() + kImageBlockSize - 1) / kImageBlockSize;
}

ImageBlock ImageBlockAt(const FileIFF& image, std::size_t index)
{
    ImageBlock block{};
    const auto& bytes = image.GetImage();
    const std::size_t offset = index * kImageBlockSize;
    if (offset < bytes.size()) {
        const std::size_t count = std::min(kImageBlockSize, bytes.size() - offset);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), count, block.begin());
    }
    return block;
}

bool WriteSessionStart(comm::IMessageExecutor& link, const FileIFF& image, const TransferLog& log)
{
    const IFFFileHeader& header = image.GetHeader();
    try {
        Messages::WO_SessionID message(static_cast<std::uint16_t>(header.startSessionId), header.interSessionId,
                                       static_cast<std::uint16_t>(header.endSessionId));
        if (auto error = link.Execute(&message)) {
            log.message("Failed Setting Start Session ID.");
            log.verbose("Error: " + error->GetText());
            return false;
        }
        log.verbose("Set Start Session ID: " + std::to_string(header.startSessionId));
        return true;
    } catch (const std::runtime_error& error) {
        LogCaught(log.verbose, error);
        return false;
    }
}

bool WriteImageBlocks(comm::IMessageExecutor& link, const FileIFF& image, const TransferLog& log)
{
    const std::string name = image.GetHeader().fileType.ToString();
    log.message("Writing Firmware " + name + "...");
    if (const std::string refusal = CheckImageForTransfer(image); !refusal.empty()) {
        log.message(refusal);
        log.message("Failed Writing Firmware.");
        return false;
    }
    const std::size_t blocks = ImageBlockCount(image);
    try {
        for (std::size_t i = 0; i < blocks; ++i) {
            const ImageBlock block = ImageBlockAt(image, i);
            Messages::WO_FirmwareFile message(static_cast<E_IFF_FILE_TYPE>(image.GetHeader().fileType.Get()),
                                              block.data());
            if (auto error = link.Execute(&message)) {
                log.verbose("Failed writing segment " + std::to_string(i));
                log.verbose("Error: " + error->GetText());
                log.message("Failed Writing Firmware.");
                return false;
            }
            const std::size_t written = i + 1;
            if (written % 25 == 0) {
                log.verbose("Writing segment " + std::to_string(written) + " of " + std::to_string(blocks));
            }
        }
    } catch (const std::runtime_error& error) {
        LogCaught(log.verbose, error);
        log.message("Failed Writing Firmware.");
        return false;
    }
    log.message("Successfully Wrote Firmware " + name + ".");
    return true;
}

bool WriteSessionEnd(comm::IMessageExecutor& link, const FileIFF& image, const TransferLog& log)
{
    const IFFFileHeader& header = image.GetHeader();
    try {
        Messages::WO_EndSessionID message(static_cast<std::uint16_t>(header.endSessionId));
        if (auto error = link.Execute(&message)) {
            log.message("Failed Setting End Session ID.");
            log.verbose("Error: " + error->GetText());
            return false;
        }
        log.verbose("Set End Session ID: " + std::to_string(header.endSessionId));
        return true;
    } catch (const std::runtime_error& error) {
        LogCaught(log.verbose, error);
        return false;
    }
}

}  // namespace jov::motion::host::FWDownload
