#pragma once

#include "plugins/comlink/ComLineTiming.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace jov::motion::fieldbus::comlink {

// One serial port as the process holds it: opened once, shared by the channel
// objects of the drives on one RS-485 line, closed when the last lets go.
struct ComPort {
    ComPort(std::string name, int channelType, int fd) : name(std::move(name)), channelType(channelType), fd(fd) {}

    const std::string name;
    // The type of the channel that opened the port.
    const int channelType;
    // Valid until the registry closes the port, which happens only when no
    // channel object holds it any more.
    const int fd;

    // Held across one request and its reply, so that the exchanges of the
    // drives sharing the line never interleave; guards everything below.
    std::mutex line;
    int baud = 0;
    InterFrameGap gap;
    // The line must stay silent until then before the next frame: a reply
    // ended just before. The silence belongs to the line, whichever drive speaks next.
    std::optional<std::chrono::steady_clock::time_point> quietUntil;
};

// The process's open serial ports by name (a device path, compared as bytes).
class ComPortRegistry {
public:
    static ComPortRegistry& Instance();

    // Takes hold of the named port for a channel of channelType: an RS-485
    // channel shares a port already open; any other finds it in use. Opens the
    // port when the process does not hold it yet. Returns an Open result code
    // (channel/StatusClass.h); with 0, port is the port, held once more.
    int Acquire(const std::string& name, int channelType, std::shared_ptr<ComPort>& port);
    // Lets go of one hold; the last one closes the port. False when the port
    // was not held.
    bool Release(const std::shared_ptr<ComPort>& port);
    // How many channel objects hold the named port (0 when it is not open).
    int Holders(const std::string& name) const;

private:
    struct Entry {
        std::shared_ptr<ComPort> port;
        int holders = 0;
    };

    mutable std::mutex lock_;
    std::map<std::string, Entry> ports_;
};

}  // namespace jov::motion::fieldbus::comlink
