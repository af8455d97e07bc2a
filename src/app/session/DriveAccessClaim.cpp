#include "app/session/DriveAccessClaim.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

std::filesystem::path DriveAccessClaim::FileFor(const std::string& driveKey)
{
    char name[48];
    std::snprintf(name, sizeof name, "qor-drive-%016zx.lock", std::hash<std::string>{}(driveKey));
    return ClaimFolder() / name;
}

std::shared_ptr<DriveAccessClaim> DriveAccessClaim::Take(const std::string& driveKey, long& holder)
{
    holder = 0;
    // The program's own claims, by drive: a second session of this program shares the first's.
    static std::mutex lock;
    static std::map<std::string, std::weak_ptr<DriveAccessClaim>> held;
    const std::lock_guard guard(lock);
    if (const auto found = held.find(driveKey); found != held.end()) {
        if (std::shared_ptr<DriveAccessClaim> claim = found->second.lock())
            return claim;
    }
    const std::filesystem::path path = FileFor(driveKey);
    int descriptor = -1;
    for (int attempt = 0; attempt < 3 && descriptor < 0; ++attempt) {
        descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // A folder that takes no file cannot tell two programs apart: the access is not refused for it.
        if (descriptor < 0)
            return std::shared_ptr<DriveAccessClaim>(new DriveAccessClaim({}, driveKey, -1));
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            const bool taken = errno == EWOULDBLOCK;
            holder = taken ? ReadHolder(descriptor) : 0;
            ::close(descriptor);
            if (!taken)
                return std::shared_ptr<DriveAccessClaim>(new DriveAccessClaim({}, driveKey, -1));
            return nullptr;
        }
        // The holder before removed the file as it let go: the lock is on a file no one else finds.
        struct stat opened {};
        struct stat named {};
        if (::fstat(descriptor, &opened) != 0 || ::stat(path.c_str(), &named) != 0 || opened.st_ino != named.st_ino ||
            opened.st_dev != named.st_dev) {
            ::close(descriptor);
            descriptor = -1;
        }
    }
    if (descriptor < 0)
        return std::shared_ptr<DriveAccessClaim>(new DriveAccessClaim({}, driveKey, -1));
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(descriptor, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(descriptor, pid.data(), pid.size(), 0);
    }
    std::shared_ptr<DriveAccessClaim> claim(new DriveAccessClaim(path, driveKey, descriptor));
    held[driveKey] = claim;
    return claim;
}

DriveAccessClaim::~DriveAccessClaim()
{
    if (descriptor_ < 0)
        return;
    // Removed while still locked, so no file is left behind for each drive ever connected.
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    ::close(descriptor_);
}

}  // namespace jov::mfcext::mvc
