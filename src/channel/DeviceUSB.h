#pragma once

#include <cstdint>
#include <string>

namespace jov::motion::fieldbus {

// One present USB drive as device discovery reports it.
struct DeviceUSB {
    // Device index: a hash of the device instance text, 31 bits; -1 = no device.
    std::int32_t index = -1;
    // Device path used to open the device.
    std::string path;
    // Second text: empty as discovery produces it; the connection dialog fills it
    // with a text that identifies the drive behind the device.
    std::string description;
    // Location information of the device; empty when it cannot be read.
    std::string location;
};

}  // namespace jov::motion::fieldbus
