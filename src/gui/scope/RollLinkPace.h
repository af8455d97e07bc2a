#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>

namespace jov::setup::qor {

// How fast the link brought the roll blocks in. The drive fills its two buffers one after the
// other and stops when the host has not emptied the other one in time; a link too slow for the
// rate therefore delivers its last blocks back to back, one read time apart. That read time,
// against the time a buffer takes to fill, gives the fastest rate the link carries.
class RollLinkPace {
public:
    // A block came in (any thread: the engine's worker tells it).
    void blockArrived();
    // The records a block holds (the user-interface thread, from the blocks it draws).
    void noteRecordsPerBlock(int records);
    // Forgets what was seen: a new acquisition starts.
    void restart();

    // The first rate code after `failing`, up to `slowest`, whose buffer of the records seen
    // fills in twice the time the link took for a block; failing + 1 when too little was seen.
    std::int32_t rateAfter(std::int32_t failing, std::int32_t slowest) const;

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kArrivalsKept = 5;

    mutable std::mutex lock_;
    std::deque<Clock::time_point> arrivals_;
    int recordsPerBlock_ = 0;
};

}  // namespace jov::setup::qor
