#include "files/DurableFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace jov::motion::persist {

namespace {

std::string SystemReason(int error)
{
    return std::strerror(error);
}

// A name beside the target that no other save of this or another process uses at the same time.
std::filesystem::path FreshNameBeside(const std::filesystem::path& path)
{
    static std::atomic<unsigned> counter{0};
    std::filesystem::path fresh = path;
    fresh += ".saving" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    return fresh;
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

// Writes the fresh file and flushes its bytes (and the size that reaches them) to the disk.
bool WriteFresh(const std::filesystem::path& path, std::string_view content, std::string& error)
{
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        error = SystemReason(errno);
        return false;
    }
    if (!WriteAll(descriptor, content) || ::fdatasync(descriptor) != 0) {
        error = SystemReason(errno);
        ::close(descriptor);
        return false;
    }
    if (::close(descriptor) != 0) {
        error = SystemReason(errno);
        return false;
    }
    return true;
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
    const std::filesystem::path fresh = FreshNameBeside(path);
    std::error_code ignored;
    if (!WriteFresh(fresh, content, error)) {
        std::filesystem::remove(fresh, ignored);
        return false;
    }
    if (::rename(fresh.c_str(), path.c_str()) != 0) {
        error = SystemReason(errno);
        std::filesystem::remove(fresh, ignored);
        return false;
    }
    FlushFolderOf(path);
    return true;
}

}  // namespace jov::motion::persist
