#include "config/values/FixedPointFormat.h"

#include "config/values/NumericConversion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace jov::motion::drive::config {

class FixedPointFormatRegistry {
public:
    const FixedPointFormat& Get(bool isSigned, int totalBits, int fractionBits)
    {
        std::lock_guard lock(mutex_);
        auto& list = isSigned ? signed_ : unsigned_;
        for (const auto& format : list) {
            if (format->Matches(isSigned, totalBits, fractionBits)) {
                return *format;
            }
        }
        list.push_back(std::unique_ptr<FixedPointFormat>(new FixedPointFormat(isSigned, totalBits, fractionBits)));
        return *list.back();
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<FixedPointFormat>> signed_;
    std::vector<std::unique_ptr<FixedPointFormat>> unsigned_;
};

namespace {
// Built on first use, whichever file asks first, and never destroyed: objects built during static
// initialisation and destroyed during static destruction may hold formats, so the formats must
// outlive every other static.
FixedPointFormatRegistry& Registry()
{
    static auto* registry = new FixedPointFormatRegistry;
    return *registry;
}
}  // namespace

const FixedPointFormat& FixedPointFormat::Get(bool isSigned, int totalBits, int fractionBits)
{
    return Registry().Get(isSigned, totalBits, fractionBits);
}

FixedPointFormat::FixedPointFormat(bool isSigned, int totalBits, int fractionBits) noexcept
    : signed_(isSigned), totalBits_(totalBits), fractionBits_(fractionBits)
{
    // A scale needs the integer part and the fraction within a 64-bit integer; wider formats (whole
    // data blocks) keep an all-zero range.
    if (totalBits - fractionBits > 63 || fractionBits > 63 || fractionBits < 0) {
        return;
    }
    resolution_ = std::ldexp(1.0, -fractionBits);
    const int integerBits = totalBits - (isSigned ? 1 : 0) - fractionBits;
    const double powerOfTwo = std::ldexp(1.0, integerBits);
    maximum_ = powerOfTwo - resolution_;
    minimum_ = isSigned ? -maximum_ - resolution_ : 0.0;
}

double FixedPointFormat::Quantize(double x) const noexcept
{
    if (std::isnan(x)) {
        return x;
    }
    const double half = resolution_ * 0.5;
    if (x >= maximum_ - half) {
        return maximum_;
    }
    if (x <= minimum_ + half) {
        return minimum_;
    }
    const double sign = x >= 0 ? 1.0 : -1.0;
    return static_cast<double>(TruncateToInt64(x / resolution_ + sign * 0.5)) * resolution_;
}

double FixedPointFormat::RoundForDisplay(double value, double scale, double factor) const noexcept
{
    const double sign = value * factor >= 0 ? 1.0 : -1.0;
    const double d = std::max(minimum_, std::min(maximum_, std::fabs(value / scale)));
    const double displayStep = (resolution_ * std::fabs(scale)) * std::fabs(factor);
    const double n = static_cast<double>(TruncateToInt64(d / resolution_ + 0.5));
    const double lower = (n - 0.5) * displayStep;
    const double upper = lower + displayStep;
    if (lower == upper) {
        return lower;
    }
    if (upper * lower <= 0) {
        return 0.0;
    }
    if (TruncateToInt64(upper) == TruncateToInt64(lower)) {
        // The step is finer than one display unit: find the fewest decimals at which its edges differ.
        // The power of ten wraps like a 64-bit integer; after 64 wraps it is 0 and no precision helps.
        std::uint64_t t = 1;
        double a = 1.0;
        do {
            t *= 10;
            if (t == 0) {
                return 0.0;
            }
            a = static_cast<double>(static_cast<std::int64_t>(t));
        } while (TruncateToInt64(a * upper) == TruncateToInt64(a * lower));
        const double scaled = ((a * std::fabs(factor)) * std::fabs(scale)) * d;
        return static_cast<double>(TruncateToInt64(scaled + 0.5)) * sign / a;
    }
    // The step spans display units: round to the largest power of ten at which its edges differ.
    std::int64_t t = 1;
    if (TruncateToInt64(lower) != 0) {
        double divisor = 1.0;
        while (true) {
            if (TruncateToInt64(upper / divisor) == 0) {
                break;
            }
            if (t > std::numeric_limits<std::int64_t>::max() / 10) {
                return 0.0;
            }
            t *= 10;
            divisor = static_cast<double>(t);
            if (TruncateToInt64(lower / divisor) == 0) {
                break;
            }
        }
    }
    while (t != 0 &&
           TruncateToInt64(upper / static_cast<double>(t)) == TruncateToInt64(lower / static_cast<double>(t))) {
        t /= 10;
    }
    if (t == 0) {
        return 0.0;
    }
    const double td = static_cast<double>(t);
    const double scaled = (std::fabs(factor) * std::fabs(scale)) * d / td;
    return static_cast<double>(TruncateToInt64(scaled + 0.5)) * sign * td;
}

}  // namespace jov::motion::drive::config
