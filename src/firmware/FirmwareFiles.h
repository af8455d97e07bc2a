#pragma once

#include "firmware/IFirmwareFile.h"

#include <filesystem>
#include <istream>
#include <memory>

namespace jov::motion::host::FWDownload {

// Reads a package (kPackageFile) or an image (kImageFile) from the stream; the object comes back
// whether or not it is valid. Any other kind gives an empty handle.
std::shared_ptr<const IFirmwareFile> MakeFirmwareFile(int kind, std::istream& stream);

// Reads the file at `path`; only a valid package or image is returned. A file that cannot be
// opened or read gives an empty handle, without saying why.
std::shared_ptr<const IFirmwareFile> LoadFirmwareFile(int kind, const std::filesystem::path& path);

}  // namespace jov::motion::host::FWDownload
