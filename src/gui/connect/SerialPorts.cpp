#include "gui/connect/SerialPorts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace jov::setup::qor {

namespace {

bool hasPrefix(const std::string& name, const char* prefix)
{
    return name.rfind(prefix, 0) == 0;
}

// Splits "ttyUSB10" into "ttyUSB" and 10 so that ttyUSB2 sorts before ttyUSB10.
std::pair<std::string, long> sortKey(const std::string& path)
{
    const std::string name = std::filesystem::path(path).filename().string();
    std::size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])) != 0)
        --digits;
    const long number = digits < name.size() ? std::stol(name.substr(digits)) : -1;
    return {name.substr(0, digits), number};
}

// Opens without becoming the controlling terminal and without waiting for carrier.
int openPort(const std::string& path)
{
    return ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

}  // namespace

bool probeSerialPort(const std::string& path, bool& busy)
{
    busy = false;
    std::error_code error;
    if (!std::filesystem::is_character_file(path, error))
        return false;
    const int fd = openPort(path);
    if (fd < 0) {
        busy = errno == EBUSY || errno == EACCES || errno == EPERM;
        return busy;
    }
    bool present = ::isatty(fd) != 0;
    // Serial programs take an exclusive lock on the port; a lock held elsewhere means busy.
    if (present && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        busy = true;
    ::close(fd);
    return present;
}

std::vector<SerialPort> listSerialPorts(const std::string& deviceFolder)
{
    std::vector<SerialPort> ports;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(deviceFolder, error)) {
        const std::string name = entry.path().filename().string();
        const bool uart = hasPrefix(name, "ttyS") && name.size() > 4;
        if (!uart && !hasPrefix(name, "ttyUSB") && !hasPrefix(name, "ttyACM"))
            continue;
        SerialPort port{entry.path().string(), false};
        if (!probeSerialPort(port.path, port.busy))
            continue;
        if (uart && !port.busy) {
            // The kernel creates ttyS nodes whether or not a UART is fitted; an unfitted one has
            // no port type.
            const int fd = openPort(port.path);
            serial_struct info{};
            const bool fitted = fd >= 0 && ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
            if (fd >= 0)
                ::close(fd);
            if (!fitted)
                continue;
        }
        ports.push_back(port);
    }
    std::sort(ports.begin(), ports.end(),
              [](const SerialPort& a, const SerialPort& b) { return sortKey(a.path) < sortKey(b.path); });
    return ports;
}

}  // namespace jov::setup::qor
