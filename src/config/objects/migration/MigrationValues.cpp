/*
 * Shared arithmetic and default values for the migration steps: a neutral filter, rounding that
 * saturates at the target type's limits, and two scale factors read from the cache with a fallback
 * when the reading is missing.
 */
#include "config/objects/migration/MigrationValues.h"

#include "config/cache/ObjectIds.h"

#include <cmath>
#include <limits>

namespace jov::motion::drive::config::migration {

void WritePassThroughFilter(CacheEditor& target, int objectId)
{
    static constexpr double kPassThrough[] = {1.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0};
    for (int parameterId = 0; parameterId < 7; ++parameterId) {
        Write<double>(target, objectId, parameterId, kPassThrough[parameterId]);
    }
}

double RoundAndClamp(double value, double lower, double upper)
{
    // NaN compares false with both bounds, so it would pass the clamp below and make the callers'
    // integer casts undefined.
    if (std::isnan(value)) {
        return lower;
    }
    const double rounded = std::round(value);
    // With 16-bit unsigned bounds, 70000.4 gives 65535 and -3.2 gives 0.
    return rounded < lower ? lower : (rounded > upper ? upper : rounded);
}

std::uint16_t RoundToU16(double value)
{
    return static_cast<std::uint16_t>(RoundAndClamp(value, 0.0, std::numeric_limits<std::uint16_t>::max()));
}

std::int16_t RoundToI16(double value)
{
    return static_cast<std::int16_t>(
        RoundAndClamp(value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

std::uint32_t RoundToU32(double value)
{
    return static_cast<std::uint32_t>(RoundAndClamp(value, 0.0, std::numeric_limits<std::uint32_t>::max()));
}

double VoltageScale(const CacheEditor& editor, int protocolIndex)
{
    constexpr int kPowerBoard = 25;
    const int parameterId = protocolIndex < 7 ? 45 : 55;
    // A raw 325 gives 32.5; the seed 0 makes an unreadable value come out as 0.
    return ReadOr<unsigned short>(editor, kPowerBoard, parameterId, 0) / 10.0;
}

double VelocityLoopRate(const CacheEditor& editor, int protocolIndex)
{
    constexpr double kDefaultRate = 10000.0;
    if (protocolIndex <= 9) {
        return kDefaultRate;
    }
    const unsigned short period = ReadOr<unsigned short>(editor, kServoTimingState, 1, 0);
    // A period of 62500 ns gives 0.5 / 0.0000625 = 8000 Hz; the zero check prevents a division by
    // zero.
    return period == 0 ? kDefaultRate : 0.5 / (period * 1e-9);
}

}  // namespace jov::motion::drive::config::migration
