#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace jov::motion::fieldbus::ecatlink {

// Where the master's Ethernet frames go: a raw socket on a network adapter,
// or a simulated network inside the test process. Send and Receive may be
// called from different threads at once.
class IFrameLink {
public:
    virtual ~IFrameLink() = default;

    // Puts one whole Ethernet frame (header included, no check sequence) on the
    // wire; false when it could not be sent.
    virtual bool Send(const std::uint8_t* frame, std::size_t length) = 0;
    // Waits up to timeout for one EtherCAT frame coming back; its length, or 0
    // when none came.
    virtual std::size_t Receive(std::uint8_t* buffer, std::size_t capacity, std::chrono::microseconds timeout) = 0;
};

}  // namespace jov::motion::fieldbus::ecatlink
