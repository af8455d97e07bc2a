#pragma once

#include <cstdint>
#include <limits>

namespace jov::motion::drive::config {

constexpr double kTwoPow63 = 9223372036854775808.0;
constexpr double kTwoPow64 = 18446744073709551616.0;

/// True when `x` truncated toward zero fits a signed 64-bit integer (false for NaN).
constexpr bool FitsInt64(double x) noexcept
{
    return x >= -kTwoPow63 && x < kTwoPow63;
}

/// True when `x` truncated toward zero fits an unsigned 64-bit integer (false for NaN).
constexpr bool FitsUint64(double x) noexcept
{
    return x > -1.0 && x < kTwoPow64;
}

/// `x` truncated toward zero. A value that does not fit (or NaN) gives the bit pattern
/// 0x8000000000000000, as the processor's own conversion does, instead of undefined behaviour.
constexpr std::int64_t TruncateToInt64(double x) noexcept
{
    return FitsInt64(x) ? static_cast<std::int64_t>(x) : std::numeric_limits<std::int64_t>::min();
}

}  // namespace jov::motion::drive::config
