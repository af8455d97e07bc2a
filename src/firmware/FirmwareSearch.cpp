#include "firmware/FirmwareSearch.h"

namespace jov::motion::host::FWDownload {
namespace {

bool HasFirmwareExtension(const std::filesystem::path& path)
{
    const std::filesystem::path extension = path.extension();
    return extension == ".iff" || extension == ".iff2" || extension == ".fcf";
}

}  // namespace

bool FindFirmwareFiles(const std::filesystem::path& path, std::vector<std::filesystem::path>& files)
{
    namespace fs = std::filesystem;
    files.clear();
    try {
        if (!fs::exists(path)) {
            return false;
        }
        if (fs::is_directory(path)) {
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path)) {
                if (entry.is_regular_file() && HasFirmwareExtension(entry.path())) {
                    files.push_back(entry.path());
                }
            }
        } else if (fs::is_regular_file(path) && HasFirmwareExtension(path)) {
            files.push_back(path);
        }
    } catch (const fs::filesystem_error&) {
        files.clear();
        throw;
    }
    return !files.empty();
}

}  // namespace jov::motion::host::FWDownload
