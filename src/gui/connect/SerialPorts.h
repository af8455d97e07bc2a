#pragma once

#include <string>
#include <vector>

namespace jov::setup::qor {

// A serial port of this machine, by device path. A busy port (another program holds it) is still
// listed, so that the user sees why it cannot be used.
struct SerialPort {
    std::string path;
    bool busy = false;
};

// The serial ports present under `deviceFolder`: ttyS* ports with a UART behind them, and every
// ttyUSB* and ttyACM* adapter, sorted by name with numbers in numeric order.
std::vector<SerialPort> listSerialPorts(const std::string& deviceFolder = "/dev");

// Probes one port by path (a pseudo-terminal, say): false when it does not exist or is no
// terminal; `busy` tells whether another program holds it.
bool probeSerialPort(const std::string& path, bool& busy);

}  // namespace jov::setup::qor
