#pragma once

#include "comm/IMessageExecutor.h"
#include "firmware/FileIFF.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Writing one firmware image to a drive in its boot loader: one session per image, the image in
// whole 4096-byte blocks, the last one padded with zeros.
namespace jov::motion::host::FWDownload {

inline constexpr std::size_t kImageBlockSize = 4096;
using ImageBlock = std::array<std::uint8_t, kImageBlockSize>;

// Why the image cannot be written, or an empty text when it can. Checked for every chosen image
// before the drive is switched into its boot loader, so that a bad image never leaves the drive
// there with nothing to run.
std::string CheckImageForTransfer(const FileIFF& image);

// The number of blocks the image takes, the last one counted when it is partial.
std::size_t ImageBlockCount(const FileIFF& image);

// Block `index` of the image; bytes past the end of the image are zero.
ImageBlock ImageBlockAt(const FileIFF& image, std::size_t index);

// The lines of a transfer: for the user, and for the diagnostic view.
struct TransferLog {
    std::function<void(const std::string&)> message;
    std::function<void(const std::string&)> verbose;
};

// Each answers whether the drive accepted the step, after logging what went wrong.
bool WriteSessionStart(comm::IMessageExecutor& link, const FileIFF& image, const TransferLog& log);
// Refuses an image that CheckImageForTransfer refuses, before sending anything.
bool WriteImageBlocks(comm::IMessageExecutor& link, const FileIFF& image, const TransferLog& log);
bool WriteSessionEnd(comm::IMessageExecutor& link, const FileIFF& image, const TransferLog& log);

}  // namespace jov::motion::host::FWDownload
