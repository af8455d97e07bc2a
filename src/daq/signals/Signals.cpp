/*
 * Holds the arithmetic between a sample's raw integer and its physical value, and the physical
 * limits of the scaled signals. Reading goes from SampleFormat::Read through FromFormat to a
 * multiplication by the drive's factor; writing divides by that factor first and encodes last. The
 * two directions of a class must use the same factors, or a trigger level would no longer match
 * the samples it is compared with. The IsEqual overrides add those factors to the base comparison,
 * because equal raw values mean different quantities under different scaling.
 */
#include "daq/signals/Signals.h"

#include "config/values/Rounding.h"
#include "daq/signals/FixedPointFormats.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

namespace jov::motion::host::DataAcquisition {
namespace {

constexpr double kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr double kInt32Max = std::numeric_limits<std::int32_t>::max();
// Raw values of 16-bit fractions of a turn.
constexpr double kTurnStep = 1.0 / 65536.0;
// A full turn would need 65536, one more than 16 bits hold, so the largest fraction stays one step
// below 1.
constexpr double kLargestTurnFraction = 65535.0 / 65536.0;

// The tolerance is absolute, not relative: 10000 and 10000.0005 count as the same factor, 1.0 and
// 1.002 do not. NaN is near nothing.
bool Near(double a, double b)
{
    return std::fabs(a - b) < 0.001;
}

std::string Printed(double value)
{
    char text[400];  // room for the largest double in "%f"
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

}  // namespace

// --- sample formats

std::int32_t SampleFormat::Size(SampleForm form)
{
    // The three 16-bit forms are listed; the rest, Fixed16_16 included, take 4 bytes.
    return form == SampleForm::UInt16 || form == SampleForm::Int16 || form == SampleForm::Fixed16S14 ? 2 : 4;
}

std::int64_t SampleFormat::Read(SampleForm form, const std::uint8_t* data)
{
    // The fixed-point forms are signed as well, so only the two UInt forms are read without sign
    // extension.
    const bool isSigned = form != SampleForm::UInt16 && form != SampleForm::UInt32;
    return SignalBase::ReadSample(data, Size(form), isSigned);
}

double SampleFormat::FromFormat(SampleForm form, std::int64_t raw)
{
    switch (form) {
        case SampleForm::Fixed16S14: return static_cast<double>(raw) * kStep16S14;
        case SampleForm::Fixed32S30: return static_cast<double>(raw) * kStep32S30;
        case SampleForm::Fixed16_16: return static_cast<double>(raw) * kStep16_16;
        default: return static_cast<double>(raw);
    }
}

std::int64_t SampleFormat::ToFormat(SampleForm form, double value)
{
    switch (form) {
        case SampleForm::Fixed16S14: return Encode16S14(value);
        case SampleForm::Fixed32S30: return Encode32S30(value);
        case SampleForm::Fixed16_16: return Encode16_16(value);
        // The integer forms round to the nearest whole number, halves away from zero: 2.5 gives 3
        // and -2.5 gives -3.
        default: return std::llround(value);
    }
}

double SampleFormat::Max(SampleForm form)
{
    switch (form) {
        case SampleForm::UInt16: return 65535.0;
        case SampleForm::Int16: return 32767.0;
        case SampleForm::UInt32: return 4294967295.0;
        case SampleForm::Int32: return kInt32Max;
        case SampleForm::Fixed16S14: return FixedPoint16S14::kMaximum;
        case SampleForm::Fixed32S30: return FixedPoint32S30::kMaximum;
        case SampleForm::Fixed16_16: return kMax16_16;
    }
    // Reached only for a number that is no enumerator of SampleForm.
    return 0.0;
}

double SampleFormat::Min(SampleForm form)
{
    switch (form) {
        case SampleForm::UInt16:
        case SampleForm::UInt32: return 0.0;
        case SampleForm::Int16: return -32768.0;
        case SampleForm::Int32: return kInt32Min;
        // The fixed-point forms have a symmetric range, unlike Int16 and Int32, whose minimum lies
        // one further from zero than their maximum.
        default: return -Max(form);
    }
}

// --- counts, position and velocity

double CountsSignal::GetMaxPhysical() const
{
    return kInt32Max;
}
double CountsSignal::GetMinPhysical() const
{
    return kInt32Min;
}
std::int64_t CountsSignal::PhysicalToRaw(double value) const
{
    return std::llround(value);
}

PositionSignal::PositionSignal(std::int32_t id, const SignalScaling& scaling)
    : SignalOf(id, SignalUnit(E_UnitType::PositionUnits, scaling.positionUnitName)),
      countsPerUnit_(scaling.positionCountsPerUnit)
{}
double PositionSignal::GetMaxPhysical() const
{
    // The factor has to be positive: zero would divide by zero, and a negative one would put the
    // maximum below the minimum. With 1000 counts per unit the limit is 2147483.647 units.
    return kInt32Max / countsPerUnit_;
}
double PositionSignal::GetMinPhysical() const
{
    return kInt32Min / countsPerUnit_;
}
std::int64_t PositionSignal::PhysicalToRaw(double value) const
{
    // With 1000 counts per unit, 2.5 units become raw 2500; finer fractions of a count are rounded
    // away.
    return std::llround(value * countsPerUnit_);
}
double PositionSignal::RawToPhysical(std::int64_t raw) const
{
    return static_cast<double>(raw) / countsPerUnit_;
}
bool PositionSignal::IsEqual(const ISignal& other) const
{
    const auto* position = dynamic_cast<const PositionSignal*>(&other);
    // The null test has to stand before the factor comparison, since the cast yields null for a
    // signal of another class.
    return SignalBase::IsEqual(other) && position != nullptr && Near(countsPerUnit_, position->countsPerUnit_);
}

VelocitySignal::VelocitySignal(std::int32_t id, const SignalScaling& scaling)
    : SignalOf(id, SignalUnit(E_UnitType::VelocityUnits, scaling.velocityUnitName)),
      loopRate_(scaling.velocityLoopRate), countsPerUnit_(scaling.velocityCountsPerUnit)
{}
double VelocitySignal::GetMaxPhysical() const
{
    return kMax16_16 * loopRate_ / countsPerUnit_;
}
double VelocitySignal::GetMinPhysical() const
{
    return -kMax16_16 * loopRate_ / countsPerUnit_;
}
std::int64_t VelocitySignal::PhysicalToRaw(double value) const
{
    // User units per second become counts per second, then counts per loop cycle. For 100 units at
    // 1000 counts per unit and 10000 Hz that is 10 counts per cycle, which 16.16 holds as 655360.
    return Encode16_16(value * countsPerUnit_ / loopRate_);
}
double VelocitySignal::RawToPhysical(std::int64_t raw) const
{
    return static_cast<double>(raw) * kStep16_16 * loopRate_ / countsPerUnit_;
}
bool VelocitySignal::IsEqual(const ISignal& other) const
{
    const auto* velocity = dynamic_cast<const VelocitySignal*>(&other);
    return SignalBase::IsEqual(other) && velocity != nullptr && Near(loopRate_, velocity->loopRate_) &&
           Near(countsPerUnit_, velocity->countsPerUnit_);
}

// --- angle and frequencies

double DegreesSignal::GetMaxPhysical() const
{
    // About 359.9945 degrees; 360 itself is out of range and has to be given as 0.
    return kLargestTurnFraction * 360.0;
}

// The range test speaks of the fraction of a turn, as the drive holds it.
std::int64_t DegreesSignal::PhysicalToRaw(double value) const
{
    const double fraction = value / 360.0;
    // Written as a negated <= so that NaN, for which every comparison is false, is refused here
    // too.
    if (!(fraction <= kLargestTurnFraction))
        throw std::out_of_range(Printed(fraction) + " is greater than max value of " + Printed(kLargestTurnFraction));
    if (fraction < 0.0)
        throw std::out_of_range(Printed(fraction) + " is less than min value of " + Printed(0.0));
    const double rounded = drive::config::RoundToStep(fraction, kTurnStep, 0.0, kLargestTurnFraction);
    // The tests above keep the fraction between 0 and 65535/65536, so the product fits 16 bits. An
    // angle of 90 degrees is 0.25 of a turn and gives 16384.
    return static_cast<std::uint16_t>(rounded * 65536.0);
}
double DegreesSignal::RawToPhysical(std::int64_t raw) const
{
    return static_cast<double>(raw) * kTurnStep * 360.0;
}

double CommutationFrequencySignal::GetMaxPhysical() const
{
    return 65535.0 / 60.0;
}
std::int64_t CommutationFrequencySignal::PhysicalToRaw(double value) const
{
    // 50 cycles per second give raw 3000; the 16-bit limit of 65535 corresponds to 1092.25.
    return std::llround(value * 60.0);
}

double FrequencySignal::GetMaxPhysical() const
{
    return 32767.0 / 10.0;
}
double FrequencySignal::GetMinPhysical() const
{
    return -32768.0 / 10.0;
}
std::int64_t FrequencySignal::PhysicalToRaw(double value) const
{
    // 50 Hz give raw 500. A value between two tenths goes to the nearer one.
    return static_cast<std::int64_t>(std::round(value * 10.0));
}

// --- voltages

std::int64_t VoltsSignalBase::PhysicalToRaw(double value) const
{
    // The encoder works on the fraction, not on volts: 31.5 V with a full scale of 63 V is encoded
    // as 0.5.
    return Encode16S14(value / fullScale_);
}
double VoltsSignalBase::RawToPhysical(std::int64_t raw) const
{
    return static_cast<double>(raw) * kStep16S14 * fullScale_;
}

bool VoltsSignal::IsEqual(const ISignal& other) const
{
    const auto* volts = dynamic_cast<const VoltsSignal*>(&other);
    return SignalBase::IsEqual(other) && volts != nullptr && Near(FullScale(), volts->FullScale());
}

// --- currents

double CurrentSignalBase::GetMaxPhysical() const
{
    // 16.16 has whole-number bits, so its range reaches many times the full scale; the other forms
    // stop at the full scale itself.
    return form_ == SampleForm::Fixed16_16 ? kMax16_16 * fullScale_ : fullScale_;
}
double CurrentSignalBase::GetMinPhysical() const
{
    return -GetMaxPhysical();
}

bool CurrentSignalBase::IsEqual(const ISignal& other) const
{
    const auto* current = dynamic_cast<const CurrentSignalBase*>(&other);
    // The cast accepts any current class and form_ is not compared; the factory ties the form to
    // the id.
    return SignalBase::IsEqual(other) && current != nullptr && Near(fullScale_, current->fullScale_);
}

CurrentMonitorSignal::CurrentMonitorSignal(std::int32_t id, const SignalScaling& scaling)
    : SignalOf(id, SampleForm::Int16, scaling.currentFullScale), monitorFullScale_(scaling.currentFullScale),
      monitorGain_(scaling.currentMonitorGain)
{}

// The full scale, unless a small gain makes the 16-bit sample hold less.
double CurrentMonitorSignal::GetMaxPhysical() const
{
    // At 50 A and gain 1 a step is 0.05 A, the sample could hold 1638.35 A, and the full scale of
    // 50 A is the limit. At gain 0.01 a step is 0.0005 A and the limit drops to 16.3835 A. The
    // fabs keeps the range the right way round for a negative gain.
    return std::fmin(monitorFullScale_, 32767.0 * std::fabs(Step()));
}
double CurrentMonitorSignal::GetMinPhysical() const
{
    return std::fmax(-monitorFullScale_, -32767.0 * std::fabs(Step()));
}
std::int64_t CurrentMonitorSignal::PhysicalToRaw(double value) const
{
    // Step() must not be zero, so both the full scale and the gain have to be nonzero.
    return ToFormat(value / Step());
}
double CurrentMonitorSignal::RawToPhysical(std::int64_t raw) const
{
    return FromFormat(raw) * Step();
}
std::int64_t CurrentMonitorSignal::ToFormat(double value) const
{
    return std::llround(value);
}

bool CurrentMonitorSignal::IsEqual(const ISignal& other) const
{
    const auto* monitor = dynamic_cast<const CurrentMonitorSignal*>(&other);
    // The base has compared the full scale already, which leaves the gain as the other factor in
    // Step().
    return CurrentSignalBase::IsEqual(other) && monitor != nullptr && Near(monitorGain_, monitor->monitorGain_);
}

// --- analog inputs

bool AnalogInputSignalBase::IsEqual(const ISignal& other) const
{
    const auto* analog = dynamic_cast<const AnalogInputSignalBase*>(&other);
    return SignalBase::IsEqual(other) && analog != nullptr && Near(fullScale_, analog->fullScale_);
}

}  // namespace jov::motion::host::DataAcquisition
