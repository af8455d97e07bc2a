#include "files/DurableFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

namespace jov::motion::persist {

namespace {

std::string SystemReason(int error)
{
    return std::strerror(error);
}

constexpr std::string_view kFreshMark = ".saving";

// A name beside the target that no other save of this or another process uses at the same time:
// "<name>.saving<process id>-<count>". The process id tells a later save whose file it is.
std::filesystem::path FreshNameBeside(const std::filesystem::path& path)
{
    static std::atomic<unsigned> counter{0};
    std::filesystem::path fresh = path;
    fresh += std::string(kFreshMark) + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    return fresh;
}

// The writer's process id when `name` is a fresh file of the target named `target`, else 0.
pid_t WriterOf(std::string_view name, std::string_view target)
{
    if (name.size() <= target.size() + kFreshMark.size() || name.substr(0, target.size()) != target ||
        name.substr(target.size(), kFreshMark.size()) != kFreshMark) {
        return 0;
    }
    const std::string_view rest = name.substr(target.size() + kFreshMark.size());
    const char* end = rest.data() + rest.size();
    pid_t writer = 0;
    const auto [dash, error] = std::from_chars(rest.data(), end, writer);
    unsigned count = 0;
    if (error != std::errc{} || writer <= 0 || dash == end || *dash != '-' || dash + 1 == end) {
        return 0;
    }
    const auto [last, countError] = std::from_chars(dash + 1, end, count);
    return countError == std::errc{} && last == end ? writer : 0;
}

bool ProcessIsGone(pid_t process)
{
    return ::kill(process, 0) != 0 && errno == ESRCH;
}

// Removes the fresh files earlier saves of the target left when their process was killed before
// the rename. A file is removed only when its writer's process no longer exists and nobody holds
// its lock (a writer in another process namespace, whose id means nothing here, holds it while it
// writes); the files of this process are left to its own saves.
void RemoveLeftovers(const std::filesystem::path& path)
{
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    const std::string target = path.filename().string();
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        return;
    }
    const int folderDescriptor = ::dirfd(listing);
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(listing)) {
        const pid_t writer = WriterOf(entry->d_name, target);
        if (writer == 0 || writer == self || !ProcessIsGone(writer)) {
            continue;
        }
        const int leftover = ::openat(folderDescriptor, entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (leftover < 0) {
            continue;
        }
        if (::flock(leftover, LOCK_EX | LOCK_NB) == 0) {
            ::unlinkat(folderDescriptor, entry->d_name, 0);
        }
        ::close(leftover);
    }
    ::closedir(listing);
}

bool WriteAll(int descriptor, std::string_view content)
{
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t count = ::write(descriptor, content.data() + written, content.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            if (count == 0) {
                errno = EIO;
            }
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return true;
}

// Creates the fresh file, locks it, writes it and flushes its bytes (and the size that reaches
// them) to the disk; the open descriptor, or -1 with `error` set. `taken` tells that the name was
// in use (the file is someone else's and stays as it is).
int WriteFresh(const std::filesystem::path& path, std::string_view content, std::string& error, bool& taken)
{
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    taken = descriptor < 0 && errno == EEXIST;
    if (descriptor < 0) {
        error = SystemReason(errno);
        return -1;
    }
    // Held until the file is renamed: a later save takes no file away from a writer that holds it.
    ::flock(descriptor, LOCK_EX);
    if (!WriteAll(descriptor, content) || ::fdatasync(descriptor) != 0) {
        error = SystemReason(errno);
        ::close(descriptor);
        ::unlink(path.c_str());
        return -1;
    }
    return descriptor;
}

// Makes the rename in the folder last; a folder that cannot be flushed (some file systems refuse
// it) changes nothing of the replacement, which is complete either way.
void FlushFolderOf(const std::filesystem::path& path)
{
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

}  // namespace

bool ReplaceFileDurably(const std::filesystem::path& path, std::string_view content, std::string& error)
{
    // A name can be in use only when a process that had this one's id left its file behind.
    constexpr int kAttempts = 16;
    std::filesystem::path fresh;
    int descriptor = -1;
    bool taken = true;
    for (int attempt = 0; descriptor < 0 && taken && attempt < kAttempts; ++attempt) {
        fresh = FreshNameBeside(path);
        descriptor = WriteFresh(fresh, content, error, taken);
    }
    if (descriptor < 0) {
        return false;
    }
    const bool renamed = ::rename(fresh.c_str(), path.c_str()) == 0;
    if (!renamed) {
        error = SystemReason(errno);
        ::unlink(fresh.c_str());
    }
    // The bytes are on the disk already: closing can add no failure of its own.
    ::close(descriptor);
    if (!renamed) {
        return false;
    }
    FlushFolderOf(path);
    RemoveLeftovers(path);
    return true;
}

}  // namespace jov::motion::persist
