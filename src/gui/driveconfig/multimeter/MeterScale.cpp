/*
 * Turns a signal's value into the text and units a multimeter displays. Show runs the chain:
 * centimetres become metres, a value just under a decade is nudged onto it, the magnitude picks a
 * prefix, and the scaled number and the prefixed units are built separately. Counts and raw words
 * skip the prefix and get their digits by a rule of their own. The functions keep no state, so the
 * working digits come in with each call.
 */
#include "gui/driveconfig/multimeter/MeterScale.h"

#include "config/units/PredefinedUnits.h"
#include "config/units/UnitIds.h"
#include "daq/categories/SignalCategories.h"
#include "framework/NumberFormatter.h"
#include "model/units/WorkingUnits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace jov::setup::qor::meter {

namespace {

constexpr std::array<char, 9> kMeterPrefixes{'p', 'n', 'u', 'm', ' ', 'k', 'M', 'G', 'T'};
// Index of the blank entry; a prefix's distance from it counts steps of 1000, so 'k' is +1 and 'm'
// is -1.
constexpr int kNoPrefixAt = 4;
// Units whose first letter is already a prefix.
constexpr std::array<const char*, 15> kPrefixedUnits{"um",   "mm",  "km",  "um/s", "mm/s", "km/s", "uN-m", "mN-m",
                                                     "kN-m", "uNm", "mNm", "kNm",  "uN",   "mN",   "kN"};

int PrefixPosition(QChar prefix)
{
    for (std::size_t i = 0; i < kMeterPrefixes.size(); ++i)
        if (prefix == QLatin1Char(kMeterPrefixes[i]))
            return static_cast<int>(i);
    return kNoPrefixAt;
}

bool IsPrefixedUnit(const QString& units)
{
    for (const char* unit : kPrefixedUnits)
        if (units == QLatin1String(unit))
            return true;
    return false;
}

}  // namespace

bool IsUnprefixedSignal(int signalId)
{
    return (signalId >= 5 && signalId <= 12) || (signalId >= 118 && signalId <= 120);
}

double NudgeToDecade(double value)
{
    struct Band {
        double from, to, nudge;
    };
    static constexpr Band kBands[] = {{999999.5, 1000000.0, 0.5},
                                      {999.9995, 1000.0, 0.0005},
                                      {0.9999995, 1.0, 0.0000005},
                                      {0.0009999995, 0.001, 5e-10},
                                      {9.999995e-7, 1e-6, 5e-13}};
    // The upper bound is exclusive, so an exact 1000 stays as it is. Each nudge is as wide as its
    // band, which carries even the lowest value in it up to the decade.
    for (const Band& band : kBands)
        if (value >= band.from && value < band.to)
            return value + band.nudge;
    return value;
}

Range AutoRange(double value, int signalId)
{
    const double magnitude = std::fabs(value);
    // Zero has no magnitude to show in micro-units.
    if (IsUnprefixedSignal(signalId) || magnitude == 0.0 || (magnitude >= 1.0 && magnitude < 1000.0))
        return {QLatin1Char(' '), 1.0};
    if (magnitude >= 1000000.0)
        return {QLatin1Char('M'), 1000000.0};
    if (magnitude >= 1000.0)
        return {QLatin1Char('k'), 1000.0};
    if (magnitude >= 0.001)
        return {QLatin1Char('m'), 0.001};
    // Also takes everything below 1e-6: 2e-8 is scaled to 0.02.
    return {QLatin1Char('u'), 0.000001};
}

MetricUnits ToMetres(const QString& units)
{
    if (units == QLatin1String("cm"))
        return {0.01, QStringLiteral("m")};
    if (units == QLatin1String("cm/s"))
        return {0.01, QStringLiteral("m/s")};
    return {1.0, units};
}

QString PrefixUnits(QChar prefix, const QString& baseUnits)
{
    const int steps = PrefixPosition(prefix) - kNoPrefixAt;
    if (IsPrefixedUnit(baseUnits)) {
        // The unit's own prefix and the wanted one add up: "mm" with 'k' is 3 + 1 = 4, the blank,
        // giving " m"; with 'm' it is 2, giving "um".
        const int at = PrefixPosition(baseUnits.front()) + steps;
        const int clamped = at < 0 ? 0 : at >= static_cast<int>(kMeterPrefixes.size()) ? kNoPrefixAt : at;
        return QLatin1Char(kMeterPrefixes[static_cast<std::size_t>(clamped)]) + baseUnits.mid(1);
    }
    QString units = baseUnits;
    if (units.startsWith(QLatin1Char(' ')))
        units.remove(0, 1);
    return prefix + units;
}

double ScaleAbsolutePosition(double value, int resolutionBits)
{
    constexpr int kReportedBits = 20;
    if (resolutionBits <= kReportedBits || !std::isfinite(value))
        return value;
    // Truncated to 32 bits (through a signed integer: a negative value wraps as the drive's word).
    const auto counts = static_cast<std::uint32_t>(static_cast<std::int64_t>(value));
    // Bits shifted past the 32nd are lost, as in the drive's word.
    const int shift = std::min(resolutionBits - kReportedBits, 32);
    // Widened to 64 bits because shifting a 32-bit word by 32 is undefined; the cast back keeps
    // the low word. With 24 bits the shift is 4, so 1000 becomes 16000 and -1 becomes 4294967280.
    return static_cast<double>(static_cast<std::uint32_t>(std::uint64_t{counts} << shift));
}

WorkingDigits DigitsOf(const motion::drive::model::WorkingUnits* units)
{
    using motion::drive::model::WorkingUnits;
    if (units == nullptr)
        return {};
    // The catalogue's angles are "rad" and "rev": a velocity unit is a rate of one of them exactly
    // when it is an angular velocity.
    const auto* velocity = units->GetUnit(WorkingUnits::kDisplaySlot, WorkingUnits::kVelocitySet);
    const bool angular = velocity != nullptr && velocity->IsCompatible(motion::drive::config::PredefinedUnits::Get(
                                                    motion::drive::config::UnitIds::RadiansPerSecond));
    // The position decimals keep their default of -1, so a caller that knows the size of a count
    // has to fill them in.
    return {units->GetUserScalingOn() && angular, units->GetLinear() == 1};
}

int CountDecimals(double count)
{
    constexpr int kMostDecimals = 9;
    count = std::fabs(count);
    if (!std::isfinite(count) || count == 0.0)
        return -1;
    // The 1e-9 absorbs rounding noise in the logarithm, so that 0.001 gives 3 and not 4. A count
    // of 0.0025 gives 2.6, rounded up to 3; a count of 10 gives -1, clamped to 0.
    return std::clamp(static_cast<int>(std::ceil(-std::log10(count) - 1e-9)), 0, kMostDecimals);
}

QString FormatValue(double value, int signalId, const QString& units, WorkingDigits working)
{
    int digits = 5;
    const bool angle = units == QLatin1String(" rad") || units == QLatin1String(" rev") ||
                       units == QLatin1String("rad") || units == QLatin1String("rev") || working.scaledAngle;
    if (IsUnprefixedSignal(signalId) && !angle && working.positionDecimals >= 0) {
        // As many decimals as one count has, whatever the value (zero too); what rounds to zero is
        // shown as zero, not as "-0".
        const double scale = std::pow(10.0, working.positionDecimals);
        double rounded = std::round(value * scale) / scale;
        if (rounded == 0.0)
            rounded = 0.0;
        const QString text = QString::number(rounded, 'f', working.positionDecimals);
        return rounded >= 0.0 ? QLatin1Char('+') + text : text;
    }
    if (IsUnprefixedSignal(signalId)) {
        // Zero is split off because its logarithm is minus infinity, which no int can hold.
        if (value == 0.0) {
            digits = 1;
        } else {
            const int e = static_cast<int>(std::trunc(std::log10(std::fabs(value))));
            // For 12345 e is 4: five digits for a plain count, seven for an angle or a linear
            // axis, which leaves two decimals.
            digits = angle ? e + 3 : e + 1 + (working.linearAxis ? 2 : 0);
        }
    }
    QString text;
    mfcext::mvc::NumberFormatter::Instance().FormatSignificant(value, digits, text);
    return value >= 0.0 ? QLatin1Char('+') + text : text;
}

double CapturedToUser(double value, int kind, const std::function<double(int kind, double value)>& toUser)
{
    // Only three kinds call toUser, so it may be empty for the others; calling an empty one
    // throws.
    switch (kind) {
        case SignalCategories::Angle: return value * 180.0 / std::numbers::pi;
        case SignalCategories::Position:
        case SignalCategories::Velocity:
        case SignalCategories::Temperature: return toUser(kind, value);
        default: return value;
    }
}

Shown Show(double value, int signalId, const QString& baseUnits, WorkingDigits working)
{
    // Converted first, since all later steps work in the unit shown. For centimetres, three count
    // decimals become five: 0.001 cm is 0.00001 m.
    const MetricUnits metric = ToMetres(baseUnits);
    // A count's decimals in the unit shown (centimetres are shown in metres).
    if (working.positionDecimals >= 0 && metric.factor > 0.0 && metric.factor != 1.0)
        working.positionDecimals =
            std::max(0, working.positionDecimals + static_cast<int>(std::lround(-std::log10(metric.factor))));
    const double shown = NudgeToDecade(value * metric.factor);
    // Picked from the nudged value: 999.9996 has become 1000.0001 by now, so it gets 'k' and is
    // scaled to about 1.
    const Range range = AutoRange(shown, signalId);
    return {FormatValue(shown / range.scale, signalId, metric.units, working), PrefixUnits(range.prefix, metric.units)};
}

}  // namespace jov::setup::qor::meter
