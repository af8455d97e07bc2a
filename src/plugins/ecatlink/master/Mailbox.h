#pragma once

#include "plugins/ecatlink/master/EcatErrorList.h"
#include "plugins/ecatlink/master/EcatPort.h"
#include "plugins/ecatlink/master/EcatSlave.h"
#include "plugins/ecatlink/master/MasterTimings.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace jov::motion::fieldbus::ecatlink {

// The mailbox of one slave: the master writes a whole mailbox into sync
// manager 0 and reads the slave's answer from sync manager 1 once the slave
// has filled it. Emergencies and mailbox errors that come in are filed in the
// error list. One transfer at a time per slave (the master serialises them).
class Mailbox {
public:
    // counter: the slave's mailbox counter, kept by the master between transfers.
    Mailbox(EcatPort& port, EcatErrorList& errors, const EcatSlave& slave, std::uint8_t& counter,
            const MasterTimings& timings);

    // Sends payload (what follows the mailbox header) as a mailbox of type;
    // false when the slave's mailbox stayed full or the write was not taken.
    bool Send(std::uint8_t type, const std::vector<std::uint8_t>& payload);
    // What came of waiting for the slave's answer.
    enum class Answer {
        Received,  // payload holds it
        TimedOut,  // nothing came in time
        Refused,   // the slave answered with a mailbox error (filed)
    };
    // Waits up to timeout for the slave's answer; payload is what follows its
    // mailbox header.
    Answer Receive(std::vector<std::uint8_t>& payload, std::chrono::microseconds timeout);
    // Reads away an answer left over from an earlier transfer.
    void Drain();

private:
    // Whether sync manager 0 or 1 holds a mailbox; known is false when the slave did not answer.
    bool IsFull(int syncManager, bool& known);

    EcatPort& port_;
    EcatErrorList& errors_;
    const EcatSlave& slave_;
    std::uint8_t& counter_;
    const MasterTimings& timings_;
};

}  // namespace jov::motion::fieldbus::ecatlink
