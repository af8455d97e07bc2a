#include "plugins/comlink/ComPortRegistry.h"

#include "channel/Channel.h"
#include "channel/StatusClass.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace jov::motion::fieldbus::comlink {

namespace {

// Opens a serial device for this process alone: a lock that other programs
// honour (flock) and the terminal's exclusive mode. Returns the descriptor, or
// -1 with code set to the Open result.
int OpenExclusive(const std::string& name, int& code)
{
    code = open_result::NotReached;
    // Non-blocking: every read and write waits with its own time-out.
    const int fd = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EBUSY)
            code = open_result::InUse;
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode) || ::isatty(fd) == 0) {
        ::close(fd);
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        code = errno == EWOULDBLOCK ? open_result::InUse : open_result::NotReached;
        ::close(fd);
        return -1;
    }
    ::ioctl(fd, TIOCEXCL);
    code = open_result::Opened;
    return fd;
}

void CloseExclusive(int fd)
{
    // The terminal stays exclusive for as long as anyone has it open: give it back first.
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
}

}  // namespace

ComPortRegistry& ComPortRegistry::Instance()
{
    static ComPortRegistry registry;
    return registry;
}

int ComPortRegistry::Acquire(const std::string& name, int channelType, std::shared_ptr<ComPort>& port)
{
    std::lock_guard lock(lock_);
    if (const auto found = ports_.find(name); found != ports_.end()) {
        if (channelType != channel_type::RS485)
            return open_result::InUse;
        ++found->second.holders;
        port = found->second.port;
        return open_result::Opened;
    }
    int code = open_result::NotReached;
    const int fd = OpenExclusive(name, code);
    if (fd < 0)
        return code;
    port = std::make_shared<ComPort>(name, channelType, fd);
    ports_.emplace(name, Entry{port, 1});
    return open_result::Opened;
}

bool ComPortRegistry::Release(const std::shared_ptr<ComPort>& port)
{
    if (!port)
        return false;
    std::lock_guard lock(lock_);
    const auto found = ports_.find(port->name);
    if (found == ports_.end() || found->second.port != port || found->second.holders == 0)
        return false;
    if (--found->second.holders == 0) {
        {
            // No exchange may be under way on a descriptor that closes.
            std::lock_guard line(port->line);
            CloseExclusive(port->fd);
        }
        ports_.erase(found);
    }
    return true;
}

int ComPortRegistry::Holders(const std::string& name) const
{
    std::lock_guard lock(lock_);
    const auto found = ports_.find(name);
    return found == ports_.end() ? 0 : found->second.holders;
}

}  // namespace jov::motion::fieldbus::comlink
