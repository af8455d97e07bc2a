#pragma once

#include <cstdint>
#include <string>

namespace jov::motion::drivesim {

class MemoryObjectStore;

// What a drive tells a host about itself when the link opens and connects:
// its operation mode and firmware configuration, or in boot-loader mode the
// boot loader's command set, and its control board's hardware information.
struct DriveIdentity {
    bool bootLoader = false;
    // Reported in application mode; boot-loader mode reports 1 (below 2).
    std::uint8_t applicationMode = 2;
    // "<name> <major>.<minor>.<patch>": the host reads major and minor behind the first space.
    std::string firmwareText = "DRIVESIM 3.8.5";
    std::uint16_t protocolType = 0x0308;
    std::uint16_t protocolVersionWord = 0x0500;
    std::uint16_t interfaceId = 0;
    std::uint64_t capabilities = 0;
    std::uint16_t hardwareType = 0;
    std::uint32_t hardwareValue = 0;
    std::uint16_t bootLoaderCommandSet = 0x0300;
};

// Adds the read-only objects a host reads on opening a link and on connecting:
// the mode control and operation mode objects (0x2081, 0x2088), and either
// the firmware configuration (0x2090) and control board information (0x208C)
// or the boot loader's records (0x2088 sub-indexes 3 and 5). Throws
// std::invalid_argument for a firmware text longer than its 32 bytes.
void AddIdentityObjects(MemoryObjectStore& store, const DriveIdentity& identity);

}  // namespace jov::motion::drivesim
