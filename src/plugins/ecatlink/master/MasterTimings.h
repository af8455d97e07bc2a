#pragma once

#include <chrono>

namespace jov::motion::fieldbus::ecatlink {

// How long the master waits for the network. The defaults suit a real line of
// slaves; tests shorten them.
struct MasterTimings {
    // One frame's round trip before it is sent again.
    std::chrono::microseconds replyTimeout{2000};
    // Pause between two looks at a slave's mailbox, EEPROM or AL status.
    std::chrono::microseconds pollInterval{200};
    // Waiting for room in a slave's receive mailbox.
    std::chrono::microseconds mailboxWriteTimeout{20000};
    // Waiting for an EEPROM read.
    std::chrono::microseconds eepromTimeout{20000};
    // Waiting for the slaves to reach INIT and PRE-OP while the network is configured.
    std::chrono::microseconds configStateTimeout{2000000};
    // One SDO answer while the process data is sized.
    std::chrono::microseconds configSdoTimeout{700000};
};

}  // namespace jov::motion::fieldbus::ecatlink
