#pragma once

#include "comm/FixedPointField.h"

#include <cstdint>

namespace jov::motion::host::DataAcquisition {

// The three fixed-point forms of the drive's samples. Encoding rounds to the
// format's grid and throws std::out_of_range outside it.
using Messages::FixedPoint16_16;
using Messages::FixedPoint16S14;
using FixedPoint32S30 = Messages::FixedPointField<true, 32, 30>;

inline std::int64_t Encode16S14(double value)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(FixedPoint16S14(value).GetBits()));
}
inline std::int64_t Encode32S30(double value)
{
    return static_cast<std::int32_t>(FixedPoint32S30(value).GetBits());
}
inline std::int64_t Encode16_16(double value)
{
    return static_cast<std::int32_t>(FixedPoint16_16(value).GetBits());
}

inline constexpr double kStep16S14 = FixedPoint16S14::kStep;
inline constexpr double kStep32S30 = FixedPoint32S30::kStep;
inline constexpr double kStep16_16 = FixedPoint16_16::kStep;
// The largest magnitude of the 16.16 form, 32767.99998474121.
inline constexpr double kMax16_16 = FixedPoint16_16::kMaximum;

}  // namespace jov::motion::host::DataAcquisition
