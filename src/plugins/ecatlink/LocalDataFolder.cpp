/*
 * Builds the data folder from the environment and the executable's name, then joins a folder and a
 * file name into a path to write. A missing variable or unusable folder shows as an empty path or
 * a bare file name, not as an error.
 */
#include "plugins/ecatlink/LocalDataFolder.h"

#include <cstdlib>
#include <system_error>

namespace jov::motion::fieldbus::ecatlink {

namespace fs = std::filesystem;

namespace {

fs::path AbsoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return {};
    fs::path path(value);
    // A relative value counts as unset, so XDG_DATA_HOME then gives way to HOME.
    return path.is_absolute() ? path : fs::path();
}

std::string ProgramName()
{
    std::error_code failed;
    const fs::path executable = fs::read_symlink("/proc/self/exe", failed);
    return failed ? std::string() : executable.filename().string();
}

}  // namespace

fs::path ProgramLocalDataFolder(const std::string& company)
{
    fs::path base = AbsoluteFromEnvironment("XDG_DATA_HOME");
    if (base.empty()) {
        const fs::path home = AbsoluteFromEnvironment("HOME");
        if (home.empty())
            return {};
        base = home / ".local" / "share";
    }
    const std::string program = ProgramName();
    return program.empty() ? base / company : base / company / program;
}

fs::path LocalDataFile(const fs::path& folder, const std::string& fileName)
{
    if (folder.empty())
        return fileName;
    std::error_code failed;
    fs::create_directories(folder, failed);
    // create_directories returns false for a folder that already exists, so is_directory decides.
    if (failed || !fs::is_directory(folder, failed))
        return fileName;
    return folder / fileName;
}

}  // namespace jov::motion::fieldbus::ecatlink
