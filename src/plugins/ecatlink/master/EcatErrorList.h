#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace jov::motion::fieldbus::ecatlink {

// One failure the master met on behalf of a slave.
struct EcatError {
    enum class Kind {
        SdoAbort,   // the slave aborted an SDO transfer; code is its abort code
        Protocol,   // the reply broke the protocol; code is the SDO abort code that names the fault
        Mailbox,    // the slave answered with a mailbox error; code is its detail word
        Emergency,  // the slave sent a CoE emergency; code is its error code
        AlStatus,   // the slave refused the AL state in index; code is its AL status code
    };

    std::chrono::steady_clock::time_point time;
    int slave = 0;
    std::uint16_t index = 0;
    std::uint8_t subIndex = 0;
    Kind kind = Kind::Protocol;
    std::uint32_t code = 0;
};

// The master's list of failures, oldest first. It keeps the latest entries:
// when full, the oldest one makes room. Safe to use from several threads.
class EcatErrorList {
public:
    static constexpr std::size_t kCapacity = 64;

    void Push(const EcatError& error);
    // The oldest entry, taken off the list; nothing when the list is empty.
    std::optional<EcatError> Pop();
    // The newest entry, taken off the list, when it came after the list had
    // seen pushed entries in all (a value of Pushed()); else nothing.
    std::optional<EcatError> TakeNewestAfter(std::uint64_t pushed);
    bool IsEmpty() const;
    // Entries pushed since the list was made.
    std::uint64_t Pushed() const;

private:
    mutable std::mutex lock_;
    std::deque<EcatError> errors_;
    std::uint64_t pushed_ = 0;
};

}  // namespace jov::motion::fieldbus::ecatlink
