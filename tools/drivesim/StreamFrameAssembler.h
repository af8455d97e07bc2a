#pragma once

#include "drivesim/IObjectStore.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace jov::motion::drivesim {

class SimulatorLog;

// Cuts request frames out of a byte stream (a serial line), where nothing
// marks where a frame ends: a frame starts at a start byte, its header says
// whether data follows and how much. Bytes before a start byte are skipped; a
// frame the line leaves unfinished for longer than the idle time-out is
// dropped. A header that fails its CRC is handed on as it is, so that the
// drive can answer it, and the rest of that burst is dropped: its length
// cannot be trusted.
class StreamFrameAssembler {
public:
    using Clock = std::chrono::steady_clock;
    // How many data bytes a write request to this address with this length in words carries.
    using WriteDataLength = std::function<int(ObjectAddress address, int lengthWords)>;

    StreamFrameAssembler(WriteDataLength writeDataLength, SimulatorLog& log, std::chrono::milliseconds idleTimeout);

    // Bytes as they arrive (none when the line was only polled).
    void Feed(std::span<const std::uint8_t> bytes, Clock::time_point now);
    // The next whole frame, if one has arrived.
    std::optional<std::vector<std::uint8_t>> Next();

private:
    void Drop(std::size_t count, const char* why);

    WriteDataLength writeDataLength_;
    SimulatorLog& log_;
    std::chrono::milliseconds idleTimeout_;
    std::vector<std::uint8_t> pending_;
    Clock::time_point lastByte_{};
    // After a damaged header: drop bytes until the line has been quiet.
    bool discardBurst_ = false;
};

}  // namespace jov::motion::drivesim
