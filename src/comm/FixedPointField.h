#pragma once

#include "config/values/Rounding.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace jov::motion::host::Messages {

// A fixed-point field of a drive message: a double that lies on the grid of
// 2^-FractionBits within the format's range. The range of a signed format is
// symmetric: +-(2^(TotalBits-1) - 1) x 2^-FractionBits.
template <bool Signed, int TotalBits, int FractionBits>
class FixedPointField {
    static_assert(TotalBits > FractionBits && TotalBits <= 32 && FractionBits >= 0);

public:
    static constexpr double kStep = 1.0 / static_cast<double>(std::int64_t{1} << FractionBits);
    static constexpr std::int64_t kMaxRaw =
        Signed ? (std::int64_t{1} << (TotalBits - 1)) - 1 : (std::int64_t{1} << TotalBits) - 1;
    static constexpr double kMaximum = static_cast<double>(kMaxRaw) * kStep;
    static constexpr double kMinimum = Signed ? -kMaximum : 0.0;

    FixedPointField() = default;

    // The nearest grid value (halves away from zero). A value outside the
    // range, judged as given, throws std::out_of_range; so does NaN.
    explicit FixedPointField(double value)
    {
        if (!(value <= kMaximum))
            throw std::out_of_range(Printed(value) + " is greater than max value of " + Printed(kMaximum));
        if (value < kMinimum)
            throw std::out_of_range(Printed(value) + " is less than min value of " + Printed(kMinimum));
        raw_ =
            static_cast<std::int64_t>(std::round(drive::config::RoundToStep(value, kStep, kMinimum, kMaximum) / kStep));
    }

    // The field as received: the low TotalBits bits, read as signed or unsigned
    // per the format, times 2^-FractionBits. Not range-checked (a signed
    // format's lowest raw value lies one step below its minimum).
    static FixedPointField FromBits(std::uint32_t bits)
    {
        constexpr std::uint64_t kMask = (std::uint64_t{1} << TotalBits) - 1;
        std::int64_t raw = static_cast<std::int64_t>(bits & kMask);
        if (Signed && raw > kMaxRaw)
            raw -= std::int64_t{1} << TotalBits;
        FixedPointField field;
        field.raw_ = raw;
        return field;
    }

    double GetValue() const { return static_cast<double>(raw_) * kStep; }
    // value x 2^FractionBits in TotalBits bits, two's complement when signed.
    std::uint32_t GetBits() const
    {
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(raw_) & ((std::uint64_t{1} << TotalBits) - 1));
    }

private:
    static std::string Printed(double value)
    {
        char text[400];  // room for the largest double in "%f"
        std::snprintf(text, sizeof text, "%f", value);
        return text;
    }

    std::int64_t raw_ = 0;
};

using FixedPoint16U14 = FixedPointField<false, 16, 14>;
using FixedPoint16S14 = FixedPointField<true, 16, 14>;
using FixedPoint16_16 = FixedPointField<true, 32, 16>;
using FixedPoint9U8 = FixedPointField<false, 9, 8>;

}  // namespace jov::motion::host::Messages
