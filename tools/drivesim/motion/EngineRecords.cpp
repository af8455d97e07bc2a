/*
 * Turns the raw bytes of an index record into a move in counts and seconds that the simulated
 * motion can follow. The length and record code are checked before a field is read, because the
 * byte reader does no bounds check of its own.
 */
#include "drivesim/motion/EngineRecords.h"

#include <cmath>

namespace jov::motion::drivesim::engine_record {

namespace {

constexpr std::uint16_t kRelativeFlag = 0x0010;

// Starts at the highest byte and shifts down to the lowest, so bytes 34 12 (hex) give 0x1234. The
// result is unsigned; callers cast it to the signed type of the field's width to get the sign
// back.
std::uint64_t Little(std::span<const std::uint8_t> record, std::size_t at, int bytes)
{
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | record[at + static_cast<std::size_t>(i)];
    return value;
}

}  // namespace

std::optional<IndexMove> DecodeIndex(std::span<const std::uint8_t> record, double position, double velocityRate)
{
    if (record.size() < kIndexWords * 2 || record[0] != kIndex)
        return std::nullopt;
    const auto flags = static_cast<std::uint16_t>(Little(record, 2, 2));
    const auto counts = static_cast<double>(static_cast<std::int32_t>(Little(record, 8, 4)));
    const double speed = static_cast<double>(static_cast<std::int64_t>(Little(record, 12, 8))) / 4294967296.0;
    const auto share = [&](std::size_t at) {
        return static_cast<std::int32_t>(Little(record, at, 4)) / 134217728.0 * std::fabs(speed);
    };
    // With a raw speed of 2^31 (0.5 counts a cycle) and 4000 cycles a second, the speed is 2000
    // counts/s; a raw share of 2^21 (1/64) then gives 0.5 / 64 * 4000 * 4000 = 125000 counts/s².
    IndexMove index;
    // Counts per velocity-loop cycle (squared) into counts per second (squared).
    index.move.speed = std::fabs(speed) * velocityRate;
    index.move.acceleration = share(20) * velocityRate * velocityRate;
    index.move.deceleration = share(24) * velocityRate * velocityRate;
    // From position 1000, a field of -300 ends at 700 when relative and at -300 when absolute. The
    // direction comes from the target alone, as the speed's sign is dropped.
    index.move.target = (flags & kRelativeFlag) != 0 ? position + counts : counts;
    index.dwell = static_cast<double>(Little(record, 6, 2)) / 1000.0;
    // Written as a negation so that a NaN speed is refused along with zero.
    if (!(index.move.speed > 0))
        return std::nullopt;
    return index;
}

}  // namespace jov::motion::drivesim::engine_record
