#pragma once

#include <cstddef>
#include <cstdint>

namespace jov::motion::fieldbus::ecatlink {

// A sync manager's place in the slave's memory and its control byte.
struct SyncManagerSetting {
    std::uint16_t start = 0;
    std::uint16_t length = 0;
    std::uint8_t control = 0;
};

// What the master learned of one slave while configuring the network. Fixed
// once configuration is done; the slave's AL state is kept by the master.
struct EcatSlave {
    int position = 0;           // 1.. along the line
    std::uint16_t station = 0;  // configured station address
    std::uint32_t vendorId = 0;
    std::uint32_t productCode = 0;
    std::uint32_t revision = 0;
    bool hasDistributedClock = false;
    std::uint16_t mailboxProtocols = 0;
    SyncManagerSetting mailboxOut;  // sync manager 0, written by the master
    SyncManagerSetting mailboxIn;   // sync manager 1, read by the master
    SyncManagerSetting outputs;     // sync manager 2
    SyncManagerSetting inputs;      // sync manager 3
    bool hasProcessDataSyncManagers = false;
    // Process data: bytes and where they lie in the process image.
    int outputBytes = 0;
    int inputBytes = 0;
    std::size_t outputOffset = 0;
    std::size_t inputOffset = 0;
    // System-time offset and propagation delay written for distributed clocks.
    std::int64_t dcOffset = 0;
    std::uint32_t dcDelay = 0;

    bool HasMailbox() const { return mailboxOut.length > 0 && mailboxIn.length > 0; }
};

}  // namespace jov::motion::fieldbus::ecatlink
