/*
 * Turns a real or whole value into a scaled integer spread over one to four cache words, and back.
 * A store runs the range test and validator, then encodes, then checks the bit width, and touches
 * the words only after all of these pass. A load rebuilds the integer, applies sign and
 * resolution, and assigns the output only if the result fits T. Both work from the format pointer,
 * which the run-time-format form can replace between calls.
 */
#include "config/values/CachedParameter_FixedPoint.h"

#include "config/values/NumericConversion.h"
#include "config/values/RawWords.h"

#include <cfloat>
#include <cmath>
#include <optional>
#include <type_traits>

namespace jov::motion::drive::config {

namespace {

// Four 16-bit words fill the 64-bit integer that carries the raw value.
constexpr int kMaxWords = 4;

int WordCountOf(const FixedPointFormat& format)
{
    // Rounds up to whole words: 16 bits take one word, 17 take two.
    return (format.GetTotalBits() + 15) / 16;
}

/// Whether a raw integer stands within the format's bits.
bool FitsFormatBits(std::uint64_t raw, const FixedPointFormat& format)
{
    const int bits = format.GetTotalBits();
    // Every 64-bit pattern fits here, and the shifts below would be undefined or overflow at this
    // width.
    if (bits >= 64) {
        return true;
    }
    if (format.IsSigned()) {
        const auto value = static_cast<std::int64_t>(raw);
        // For 16 bits the limit is 32768, so -32768 to 32767 pass. The shift needs at least one
        // bit, which store ensures by refusing a word count below 1.
        const std::int64_t limit = std::int64_t{1} << (bits - 1);
        return value >= -limit && value < limit;
    }
    return raw < (std::uint64_t{1} << bits);
}

/// The raw integer for `value`, or nothing when it is not representable.
std::optional<std::uint64_t> EncodeReal(double value, const FixedPointFormat& format)
{
    const bool scaled = !format.IsInteger();
    if (format.IsSigned()) {
        double quotient = value;
        if (scaled) {
            // The cast below drops the fraction, so half a step is added away from zero first: at
            // a resolution of 1/256, 0.01 gives 2.56 + 0.5 and is stored as 3.
            quotient = value / format.GetResolution() + (value > 0 ? 0.5 : -0.5);
        }
        // Must precede the cast, since converting a double outside the integer's range is
        // undefined.
        if (!FitsInt64(quotient)) {
            return std::nullopt;
        }
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(quotient));
    }
    // No half step here: the same 0.01 at 1/256 gives 2.56 and is stored as 2.
    const double quotient = scaled ? value / format.GetResolution() : value;
    if (!FitsUint64(quotient)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(quotient);
}

}  // namespace

// Only the format's address is kept, so the format must outlive the parameter; those from
// FixedPointFormat::Get are never destroyed.
template <class T>
CachedParameter_FixedPoint<T>::CachedParameter_FixedPoint(int parameterId, VersionRange versions,
                                                          const FixedPointFormat& format, int groupKey,
                                                          std::unique_ptr<ParamValidator<T>> validator)
    : CachedParameter<T>(parameterId, versions, ParameterForm::FixedPoint, groupKey), format_(&format),
      validator_(std::move(validator))
{}

// Leaves the validator null, so store skips that test.
template <class T>
CachedParameter_FixedPoint<T>::CachedParameter_FixedPoint(int parameterId, VersionRange versions,
                                                          const FixedPointFormat& format, int groupKey,
                                                          ParameterForm form)
    : CachedParameter<T>(parameterId, versions, form, groupKey), format_(&format)
{}

template <class T>
int CachedParameter_FixedPoint<T>::GetWordCount() const
{
    return WordCountOf(*GetFormat());
}

template <class T>
bool CachedParameter_FixedPoint<T>::IsInRange(const T& value) const
{
    return GetFormat()->IsInRange(static_cast<double>(value));
}

template <class T>
bool CachedParameter_FixedPoint<T>::store(const T& value, std::span<std::uint16_t> words) const
{
    const FixedPointFormat& format = *GetFormat();
    const int count = WordCountOf(format);
    // The caller sized the span through a separate GetWordCount call; if the format was replaced
    // in between, the sizes can differ and the store is refused.
    if (count < 1 || count > kMaxWords || words.size() != static_cast<std::size_t>(count)) {
        return false;
    }
    if (!IsInRange(value) || (validator_ && !validator_->IsValid(value))) {
        return false;
    }
    std::optional<std::uint64_t> raw;
    if constexpr (std::is_integral_v<T>) {
        // Whole counts are written as they are, without a trip through double.
        raw = format.IsInteger() ? std::optional(static_cast<std::uint64_t>(value))
                                 : EncodeReal(static_cast<double>(value), format);
    } else {
        raw = EncodeReal(static_cast<double>(value), format);
    }
    // Catches what the range test lets through, notably in the run-time-format form, which accepts
    // any value there: 300 in a signed 16-bit format with 8 fraction bits encodes to 76800, above
    // 32767.
    if (!raw || !FitsFormatBits(*raw, format)) {
        return false;
    }
    WriteRawInteger(*raw, words);
    return true;
}

template <class T>
bool CachedParameter_FixedPoint<T>::load(std::span<const std::uint16_t> words, T& value) const
{
    const FixedPointFormat& format = *GetFormat();
    const int count = WordCountOf(format);
    if (count < 1 || count > kMaxWords || words.size() != static_cast<std::size_t>(count)) {
        return false;
    }
    const std::uint64_t unsignedRaw = ReadRawInteger(words);
    // The sign comes from the top bit of the whole run, not of the format: a signed 12-bit value
    // is extended from bit 15 of its word.
    const std::int64_t signedRaw = SignExtend(unsignedRaw, 16 * count);
    const double raw = format.IsSigned() ? static_cast<double>(signedRaw) : static_cast<double>(unsignedRaw);

    if constexpr (std::is_integral_v<T>) {
        if (format.IsInteger()) {
            // A counter keeps its exact count, whatever its width.
            value = format.IsSigned() ? signedRaw : static_cast<std::int64_t>(unsignedRaw);
            return true;
        }
        const double product = raw * format.GetResolution();
        if (!FitsInt64(product)) {
            return false;
        }
        // Truncates toward zero: raw 640 at 1/256 is 2.5 and loads as 2.
        value = static_cast<T>(product);
        return true;
    } else {
        const double result = format.IsInteger() ? raw : raw * format.GetResolution();
        if constexpr (std::is_same_v<T, float>) {
            // Written as a negated comparison so that NaN, which compares false, is refused too.
            if (!(std::fabs(result) <= FLT_MAX)) {
                return false;
            }
            value = static_cast<float>(result);
        } else {
            if (!std::isfinite(result)) {
                return false;
            }
            value = result;
        }
        return true;
    }
}

// The member bodies are visible only in this source, so another T needs its own instantiation here
// and an extern declaration in the header.
template class CachedParameter_FixedPoint<double>;
template class CachedParameter_FixedPoint<float>;
template class CachedParameter_FixedPoint<long long>;

}  // namespace jov::motion::drive::config
