/*
 * Declares the classes that give a drive sample its meaning. A record's bytes pass through ReadRaw
 * to a 64-bit integer and through RawToPhysical to a value in the signal's unit; PhysicalToRaw
 * goes back, for instance for a trigger level. Simple classes do the conversion themselves, while
 * the current, analog input and unitless families hand it to SampleFormat, selected by a
 * SampleForm fixed at construction. Drive factors are copied in the constructors, so a signal made
 * before a scaling change keeps its old meaning and has to be made anew.
 */
#pragma once

#include "daq/signals/SignalBase.h"
#include "daq/signals/SignalScaling.h"

// The scaled drive signals. Each class is one form of sample (size,
// signedness, integer or fixed point) with its conversion to a physical value
// and its range; the factory picks the class by the signal's id.

namespace jov::motion::host::DataAcquisition {

// A plain count, 4 bytes signed.
class CountsSignal : public SignalOf<CountsSignal, SignalBase> {
public:
    // No scaling record is needed: raw and physical value are the same number, and only rounding
    // separates the two directions.
    explicit CountsSignal(std::int32_t id) : SignalOf(id, SignalUnit(E_UnitType::Counts)) {}
    std::int32_t GetSampleSize() const override { return 4; }
    double GetMaxPhysical() const override;
    double GetMinPhysical() const override;
    std::int64_t PhysicalToRaw(double value) const override;
    double RawToPhysical(std::int64_t raw) const override { return static_cast<double>(raw); }
    // The size given here has to agree with GetSampleSize, which states the same 4 bytes
    // separately.
    std::int64_t ReadRaw(const std::uint8_t* data) const override { return ReadSample(data, 4, true); }
};

// Counts in the user's position unit.
class PositionSignal : public SignalOf<PositionSignal, SignalBase> {
public:
    // Takes both the factor and the unit's name from the scaling record, so the printed unit and
    // the number belong together.
    PositionSignal(std::int32_t id, const SignalScaling& scaling);
    std::int32_t GetSampleSize() const override { return 4; }
    double GetMaxPhysical() const override;
    double GetMinPhysical() const override;
    std::int64_t PhysicalToRaw(double value) const override;
    double RawToPhysical(std::int64_t raw) const override;
    std::int64_t ReadRaw(const std::uint8_t* data) const override { return ReadSample(data, 4, true); }
    bool IsEqual(const ISignal& other) const override;

private:
    // Divides raw counts to give user units, so it must not be zero.
    double countsPerUnit_;
};

// Counts per velocity-loop cycle in 16.16, shown in the user's velocity unit.
class VelocitySignal : public SignalOf<VelocitySignal, SignalBase> {
public:
    // Uses the velocity factor and name, which are separate from the position ones and may
    // describe another unit.
    VelocitySignal(std::int32_t id, const SignalScaling& scaling);
    std::int32_t GetSampleSize() const override { return 4; }
    double GetMaxPhysical() const override;
    double GetMinPhysical() const override;
    std::int64_t PhysicalToRaw(double value) const override;
    // Raw 65536 is one count per cycle; at 10000 Hz and 1000 counts per unit it reads as 10 units
    // per second.
    double RawToPhysical(std::int64_t raw) const override;
    std::int64_t ReadRaw(const std::uint8_t* data) const override { return ReadSample(data, 4, true); }
    bool IsEqual(const ISignal& other) const override;

private:
    // Cycles per second: turns counts per cycle into counts per second. A wrong rate scales the
    // readings by the same ratio.
    double loopRate_;
    double countsPerUnit_;
};

// An angle as a 16-bit fraction of a turn.
class DegreesSignal : public SignalOf<DegreesSignal, SignalBase> {
public:
    explicit DegreesSignal(std::int32_t id) : SignalOf(id, SignalUnit(E_UnitType::Degrees)) {}
    std::int32_t GetSampleSize() const override { return 2; }
    double GetMaxPhysical() const override;
    double GetMinPhysical() const override { return 0.0; }
    std::int64_t PhysicalToRaw(double value) const override;
    double RawToPhysical(std::int64_t raw) const override;
    // Read unsigned, because fractions from half a turn up have the top bit set: 49152 is 270
    // degrees and would come out as -90 if sign-extended.
    std::int64_t ReadRaw(const std::uint8_t* data) const override { return ReadSample(data, 2, false); }
};

// Electrical cycles per second in sixtieths.
class CommutationFrequencySignal : public SignalOf<CommutationFrequencySignal, SignalBase> {
public:
    explicit CommutationFrequencySignal(std::int32_t id)
        : SignalOf(id, SignalUnit(E_UnitType::ElectricalCyclesPerSecond))
    {}
    std::int32_t GetSampleSize() const override { return 2; }
    double GetMaxPhysical() const override;
    // The sample has no sign, so a direction of rotation cannot be expressed and the range starts
    // at 0.
    double GetMinPhysical() const override { return 0.0; }
    std::int64_t PhysicalToRaw(double value) const override;
    double RawToPhysical(std::int64_t raw) const override { return static_cast<double>(raw) / 60.0; }
    std::int64_t ReadRaw(const std::uint8_t* data) const override { return ReadSample(data, 2, false); }
};

// Hertz in tenths, 2 bytes signed: its range is what the sample holds.
class FrequencySignal : public SignalOf<FrequencySignal, SignalBase> {
public:
    explicit FrequencySignal(std::int32_t id) : SignalOf(id, SignalUnit(E_UnitType::Hertz)) {}
    std::int32_t GetSampleSize() const override { return 2; }
    double GetMaxPhysical() const override;
    double GetMinPhysical() const override;
    std::int64_t PhysicalToRaw(double value) const override;
    double RawToPhysical(std::int64_t raw) const override { return static_cast<double>(raw) / 10.0; }
    // Signed, unlike the commutation frequency: raw -5 reads as -0.5 Hz.
    std::int64_t ReadRaw(const std::uint8_t* data) const override { return ReadSample(data, 2, true); }
};

// A 16S14 fraction of a voltage full scale: the bus voltage (VoltsSignal)
// or the output voltage (VoltsPercentOfBusSignal).
class VoltsSignalBase : public SignalBase {
public:
    std::int32_t GetSampleSize() const override { return 2; }
    // The range ends at the full scale, which corresponds to the fraction 1 in the sample.
    double GetMaxPhysical() const override { return fullScale_; }
    double GetMinPhysical() const override { return -fullScale_; }
    std::int64_t PhysicalToRaw(double value) const override;
    double RawToPhysical(std::int64_t raw) const override;
    std::int64_t ReadRaw(const std::uint8_t* data) const override { return ReadSample(data, 2, true); }

protected:
    // Protected, so that a derived class has to choose which of the drive's voltage full scales
    // applies.
    VoltsSignalBase(std::int32_t id, double fullScale)
        : SignalBase(id, SignalUnit(E_UnitType::Volts)), fullScale_(fullScale)
    {}
    // Gives derived classes read access for comparisons; the value is set once in the constructor.
    double FullScale() const { return fullScale_; }

private:
    double fullScale_;
};

// Scaled by the bus voltage: with the default of 63 V, a fraction of 0.5 reads as 31.5 V.
class VoltsSignal : public SignalOf<VoltsSignal, VoltsSignalBase> {
public:
    VoltsSignal(std::int32_t id, const SignalScaling& scaling) : SignalOf(id, scaling.busVoltageFullScale) {}
    bool IsEqual(const ISignal& other) const override;
};

// The physical value is in volts, not percent: the fraction is multiplied by the output voltage
// full scale, so 0.5 reads as 12 V with the default of 24 V.
class VoltsPercentOfBusSignal : public SignalOf<VoltsPercentOfBusSignal, VoltsSignalBase> {
public:
    VoltsPercentOfBusSignal(std::int32_t id, const SignalScaling& scaling)
        : SignalOf(id, scaling.outputVoltageFullScale)
    {}
};

// A signal whose sample is a fixed-point (or plain integer) number: FromFormat
// and ToFormat turn the sample's integer into that number and back.
class FormattedSignalBase : public SignalBase {
public:
    // The sample's integer as the format's number.
    virtual double FromFormat(std::int64_t raw) const = 0;
    // The format's number as the sample's integer; range-checked.
    virtual std::int64_t ToFormat(double value) const = 0;

protected:
    using SignalBase::SignalBase;
};

// The sample forms, each with its size, signedness and format.
enum class SampleForm { UInt16, Int16, UInt32, Int32, Fixed16S14, Fixed32S30, Fixed16_16 };

// A form's sample size, reading and conversions.
struct SampleFormat {
    // Bytes per sample, 2 or 4. Read uses it too, so the two cannot disagree.
    static std::int32_t Size(SampleForm form);
    // Returns 64 bits so that the whole UInt32 range fits beside the signed forms.
    static std::int64_t Read(SampleForm form, const std::uint8_t* data);
    // Applies the form's step alone; multiplying by a drive's full scale is left to the signal
    // classes.
    static double FromFormat(SampleForm form, std::int64_t raw);
    static std::int64_t ToFormat(SampleForm form, double value);
    // The limits are those of the format's number, not of the raw integer: for the fixed-point
    // forms they are fractions already multiplied by the step.
    static double Max(SampleForm form);
    static double Min(SampleForm form);
};

// A current as a fraction of the current full scale.
class CurrentSignalBase : public FormattedSignalBase {
public:
    std::int32_t GetSampleSize() const override { return SampleFormat::Size(form_); }
    // Virtual on purpose of the range rule: it depends on the form, and CurrentMonitorSignal
    // replaces it.
    double GetMaxPhysical() const override;
    double GetMinPhysical() const override;
    // Goes through the virtual ToFormat, so a derived class that overrides it changes this
    // conversion as well.
    std::int64_t PhysicalToRaw(double value) const override { return ToFormat(value / fullScale_); }
    // The inverse of PhysicalToRaw: a fraction of 0.2 at a full scale of 50 A reads as 10 A.
    double RawToPhysical(std::int64_t raw) const override { return FromFormat(raw) * fullScale_; }
    std::int64_t ReadRaw(const std::uint8_t* data) const override { return SampleFormat::Read(form_, data); }
    double FromFormat(std::int64_t raw) const override { return SampleFormat::FromFormat(form_, raw); }
    std::int64_t ToFormat(double value) const override { return SampleFormat::ToFormat(form_, value); }
    bool IsEqual(const ISignal& other) const override;

protected:
    // The form settles sample size, sign and step together, so a derived class passes one value
    // instead of overriding each method.
    CurrentSignalBase(std::int32_t id, SampleForm form, double fullScale)
        : FormattedSignalBase(id, SignalUnit(E_UnitType::Amps)), form_(form), fullScale_(fullScale)
    {}
    double FullScale() const { return fullScale_; }

private:
    // Has to match what the drive sends for the id; a wrong form would read the wrong number of
    // bytes.
    SampleForm form_;
    double fullScale_;
};

// The 2-byte current. It differs from the two classes below only in the form, which trades sample
// size for resolution or range.
class CurrentSignal16S14 : public SignalOf<CurrentSignal16S14, CurrentSignalBase> {
public:
    CurrentSignal16S14(std::int32_t id, const SignalScaling& scaling)
        : SignalOf(id, SampleForm::Fixed16S14, scaling.currentFullScale)
    {}
};

// Takes 4 bytes and resolves finer steps than 16S14, with the same range of plus or minus the full
// scale.
class CurrentSignal32S30 : public SignalOf<CurrentSignal32S30, CurrentSignalBase> {
public:
    CurrentSignal32S30(std::int32_t id, const SignalScaling& scaling)
        : SignalOf(id, SampleForm::Fixed32S30, scaling.currentFullScale)
    {}
};

// Fixed16_16 keeps whole multiples of the full scale: a raw value of 98304 is 1.5, or 75 A at 50
// A.
class CurrentSignal32S16 : public SignalOf<CurrentSignal32S16, CurrentSignalBase> {
public:
    CurrentSignal32S16(std::int32_t id, const SignalScaling& scaling)
        : SignalOf(id, SampleForm::Fixed16_16, scaling.currentFullScale)
    {}
};

// The drive's current monitor: thousandths of its full scale times its gain,
// 2 bytes signed. Its range is the full scale, narrowed to what the sample holds.
class CurrentMonitorSignal : public SignalOf<CurrentMonitorSignal, CurrentSignalBase> {
public:
    // Passes Int16 to the base, which then supplies the 2-byte signed reading; the conversions are
    // overridden because the base would multiply the raw integer by the whole full scale.
    CurrentMonitorSignal(std::int32_t id, const SignalScaling& scaling);
    double GetMaxPhysical() const override;
    double GetMinPhysical() const override;
    std::int64_t PhysicalToRaw(double value) const override;
    double RawToPhysical(std::int64_t raw) const override;
    // The format's number is the count of steps, not a fraction of the full scale, so ToFormat
    // expects a number of steps too.
    double FromFormat(std::int64_t raw) const override { return static_cast<double>(raw); }
    std::int64_t ToFormat(double value) const override;
    bool IsEqual(const ISignal& other) const override;

private:
    // Amps per raw count. With 50 A and gain 1 it is 0.05 A, so raw 200 reads as 10 A.
    double Step() const { return 0.001 * monitorFullScale_ * monitorGain_; }

    // The same value the base holds as its full scale; Step() and the range use this one.
    double monitorFullScale_;
    // May be negative, which flips the sign of the readings while the range stays symmetric; zero
    // would leave PhysicalToRaw dividing by zero.
    double monitorGain_;
};

// An analog input as a fraction of the analog input full scale.
class AnalogInputSignalBase : public FormattedSignalBase {
public:
    std::int32_t GetSampleSize() const override { return SampleFormat::Size(form_); }
    // Applies to both sample forms: the 4-byte input gains resolution, not range.
    double GetMaxPhysical() const override { return fullScale_; }
    double GetMinPhysical() const override { return -fullScale_; }
    // With the default full scale of 10 V, 2.5 V is handed to the encoder as 0.25.
    std::int64_t PhysicalToRaw(double value) const override { return ToFormat(value / fullScale_); }
    double RawToPhysical(std::int64_t raw) const override { return FromFormat(raw) * fullScale_; }
    std::int64_t ReadRaw(const std::uint8_t* data) const override { return SampleFormat::Read(form_, data); }
    double FromFormat(std::int64_t raw) const override { return SampleFormat::FromFormat(form_, raw); }
    std::int64_t ToFormat(double value) const override { return SampleFormat::ToFormat(form_, value); }
    bool IsEqual(const ISignal& other) const override;

protected:
    // Built like the current base but in volts and with its own full scale, so the two families
    // never compare equal through IsEqual.
    AnalogInputSignalBase(std::int32_t id, SampleForm form, double fullScale)
        : FormattedSignalBase(id, SignalUnit(E_UnitType::Volts)), form_(form), fullScale_(fullScale)
    {}

private:
    SampleForm form_;
    double fullScale_;
};

// The 2-byte input, used by the factory for ids 87, 90, 93 and 96; the id after each of them is
// the 4-byte form.
class AnalogInputSignal16S14 : public SignalOf<AnalogInputSignal16S14, AnalogInputSignalBase> {
public:
    AnalogInputSignal16S14(std::int32_t id, const SignalScaling& scaling)
        : SignalOf(id, SampleForm::Fixed16S14, scaling.analogInputFullScale)
    {}
};

class AnalogInputSignal32S30 : public SignalOf<AnalogInputSignal32S30, AnalogInputSignalBase> {
public:
    AnalogInputSignal32S30(std::int32_t id, const SignalScaling& scaling)
        : SignalOf(id, SampleForm::Fixed32S30, scaling.analogInputFullScale)
    {}
};

// A number without a unit, its value the sample's number.
class UnitlessSignalBase : public FormattedSignalBase {
public:
    std::int32_t GetSampleSize() const override { return SampleFormat::Size(form_); }
    // Without a factor the format's own limits are the physical limits, so the range follows from
    // the form alone.
    double GetMaxPhysical() const override { return SampleFormat::Max(form_); }
    double GetMinPhysical() const override { return SampleFormat::Min(form_); }
    // No division comes first, as there is no full scale; the value goes straight to the form's
    // encoding.
    std::int64_t PhysicalToRaw(double value) const override { return ToFormat(value); }
    double RawToPhysical(std::int64_t raw) const override { return FromFormat(raw); }
    std::int64_t ReadRaw(const std::uint8_t* data) const override { return SampleFormat::Read(form_, data); }
    double FromFormat(std::int64_t raw) const override { return SampleFormat::FromFormat(form_, raw); }
    std::int64_t ToFormat(double value) const override { return SampleFormat::ToFormat(form_, value); }

protected:
    // Takes no scaling record, which is why the factory makes these classes from the id alone.
    UnitlessSignalBase(std::int32_t id, SampleForm form)
        : FormattedSignalBase(id, SignalUnit(E_UnitType::Unitless)), form_(form)
    {}

private:
    SampleForm form_;
};

// Two bytes FF FF read as 65535 here and as -1 in the Int16 class, so the choice of class decides
// the sign.
class UnitlessSignalUInt16 : public SignalOf<UnitlessSignalUInt16, UnitlessSignalBase> {
public:
    explicit UnitlessSignalUInt16(std::int32_t id) : SignalOf(id, SampleForm::UInt16) {}
};

class UnitlessSignalInt16 : public SignalOf<UnitlessSignalInt16, UnitlessSignalBase> {
public:
    explicit UnitlessSignalInt16(std::int32_t id) : SignalOf(id, SampleForm::Int16) {}
};

// Reaches 4294967295, beyond a signed 32-bit integer; the 64-bit raw value carries it without
// wrapping.
class UnitlessSignalUInt32 : public SignalOf<UnitlessSignalUInt32, UnitlessSignalBase> {
public:
    explicit UnitlessSignalUInt32(std::int32_t id) : SignalOf(id, SampleForm::UInt32) {}
};

class UnitlessSignalInt32 : public SignalOf<UnitlessSignalInt32, UnitlessSignalBase> {
public:
    explicit UnitlessSignalInt32(std::int32_t id) : SignalOf(id, SampleForm::Int32) {}
};

// The one unitless class with fractions: raw 98304 reads as 1.5, and its range is symmetric around
// zero.
class UnitlessSignal32S16 : public SignalOf<UnitlessSignal32S16, UnitlessSignalBase> {
public:
    explicit UnitlessSignal32S16(std::int32_t id) : SignalOf(id, SampleForm::Fixed16_16) {}
};

}  // namespace jov::motion::host::DataAcquisition
