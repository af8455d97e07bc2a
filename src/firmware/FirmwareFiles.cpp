#include "firmware/FirmwareFiles.h"

#include "firmware/FileFCF.h"
#include "firmware/FileIFF.h"

#include <fstream>

namespace jov::motion::host::FWDownload {

std::shared_ptr<const IFirmwareFile> MakeFirmwareFile(int kind, std::istream& stream)
{
    switch (kind) {
        case kPackageFile: return FileFCF::Read(stream);
        case kImageFile: return std::make_shared<FileIFF>(stream);
        default: return nullptr;
    }
}

std::shared_ptr<const IFirmwareFile> LoadFirmwareFile(int kind, const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        return nullptr;
    }
    auto firmware = MakeFirmwareFile(kind, file);
    return firmware && firmware->IsValid() ? firmware : nullptr;
}

}  // namespace jov::motion::host::FWDownload
