#include "app/session/DriveAccessClaim.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace jov::mfcext::mvc {

namespace {

// The folder every program of this user shares: the session's runtime folder, else the
// temporary folder.
std::filesystem::path ClaimFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
        std::error_code error;
        if (std::filesystem::is_directory(runtime, error))
            return runtime;
    }
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : temporary;
}

long ReadHolder(int descriptor)
{
    char text[32] = {};
    const ssize_t read = ::pread(descriptor, text, sizeof text - 1, 0);
    return read > 0 ? std::strtol(text, nullptr, 10) : 0;
}

}  // namespace

std::unique_ptr<DriveAccessClaim> DriveAccessClaim::Take(const std::string& driveKey, long& holder)
{
    holder = 0;
    char name[48];
    std::snprintf(name, sizeof name, "qor-drive-%016zx.lock", std::hash<std::string>{}(driveKey));
    const std::filesystem::path path = ClaimFolder() / name;
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A folder that takes no file cannot tell two programs apart: the access is not refused for it.
    if (descriptor < 0)
        return std::unique_ptr<DriveAccessClaim>(new DriveAccessClaim(-1));
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        holder = held ? ReadHolder(descriptor) : 0;
        ::close(descriptor);
        if (!held)
            return std::unique_ptr<DriveAccessClaim>(new DriveAccessClaim(-1));
        return nullptr;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(descriptor, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(descriptor, pid.data(), pid.size(), 0);
    }
    return std::unique_ptr<DriveAccessClaim>(new DriveAccessClaim(descriptor));
}

DriveAccessClaim::~DriveAccessClaim()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

}  // namespace jov::mfcext::mvc
