/*
 * Holds plain value records for a drive's timing, limits, current monitor and brake settings. The
 * setters store what they are given without a range check, so a caller has to validate beforehand.
 * Timing keeps only periods and works out rates on request, while the shunt word is split into two
 * flags and rebuilt from them. Equality is exact except for the timing periods and the monitor
 * levels, which have their own tolerances.
 */
#pragma once

#include <cstdint>

namespace jov::motion::drive::model {

// The drive's PWM and servo timing, and the loop rates that follow from it.
class ServoTiming {
public:
    // In seconds and exclusive. Against the default period of 5e-05 s, it separates values that
    // differ by about 0.002 percent or more.
    static constexpr double kPeriodTolerance = 1e-9;

    // Configuration word, and both periods within 1e-9 s; the frequency selection is not compared.
    bool operator==(const ServoTiming& other) const;

    void SetPwmPeriod(double seconds) { pwmPeriod_ = seconds; }
    double GetPwmPeriod() const { return pwmPeriod_; }
    void SetServoPeriod(double seconds) { servoPeriod_ = seconds; }
    double GetServoPeriod() const { return servoPeriod_; }
    void SetPwmConfigWord(std::int32_t word) { pwmConfigWord_ = word; }
    std::int32_t GetPwmConfigWord() const { return pwmConfigWord_; }
    // 0 default, 1-5: 20 to 100 kHz.
    void SetPwmConfig(std::uint16_t selection) { pwmSelection_ = selection; }
    // The selection is stored on its own: setting it changes neither the PWM period nor the
    // configuration word.
    std::uint16_t GetPwmSelection() const { return pwmSelection_; }

    // trunc(1 / servo period) Hz.
    double GetCurrentLoopRate() const;
    // trunc(0.5 / servo period) Hz: half the current-loop rate.
    double GetVelocityLoopRate() const;
    // The position loop has no rate of its own, so a change to the velocity-loop formula changes
    // this one too.
    double GetPositionLoopRate() const { return GetVelocityLoopRate(); }
    double GetPwmFrequency() const;

private:
    std::int32_t pwmConfigWord_ = 0;
    // Both periods start at 5e-05 s, which gives a 20000 Hz PWM and current loop and a 10000 Hz
    // velocity loop.
    double pwmPeriod_ = 5e-05;
    double servoPeriod_ = 5e-05;
    std::uint16_t pwmSelection_ = 0;
};

// The drive's current limits.
struct CurrentLimits {
    std::uint16_t limitingControl = 0;
    double peakLimit = 0.0;
    double peakHoldTime = 0.0;
    double continuousLimit = 0.0;
    double transitionTime = 0.0;

    // Memberwise and exact, doubles included, so a limit that went through a rounding conversion
    // can compare unequal.
    bool operator==(const CurrentLimits& other) const = default;

    // The numbered setters follow the declaration order of the four doubles; limitingControl is
    // not among them.
    void SetLimit0(double value) { peakLimit = value; }
    void SetLimit1(double value) { peakHoldTime = value; }
    void SetLimit2(double value) { continuousLimit = value; }
    void SetLimit3(double value) { transitionTime = value; }
};

// The drive's bus-voltage limits and shunt regulator.
struct VoltageLimits {
    double nominalBusVoltage = 0.0;
    double overVoltageLimit = 0.0;
    double underVoltageLimit = 0.0;
    bool shuntBit0 = false;
    bool shuntBit1 = false;
    double shuntEnableThreshold = 0.0;

    bool operator==(const VoltageLimits& other) const = default;

    void SetOverVoltageLimit(double volts) { overVoltageLimit = volts; }
    void SetUnderVoltageLimit(double volts) { underVoltageLimit = volts; }
    void SetShuntEnableThreshold(double volts) { shuntEnableThreshold = volts; }
    // Only the two lowest bits are kept. Word 6 (binary 110) clears shuntBit0 and sets shuntBit1,
    // and GetShuntConfigurationWord then returns 2.
    void SetShuntConfigurationWord(std::uint32_t word)
    {
        shuntBit0 = (word & 1u) != 0;
        shuntBit1 = (word & 2u) != 0;
    }
    std::uint32_t GetShuntConfigurationWord() const { return (shuntBit1 ? 2u : 0u) + (shuntBit0 ? 1u : 0u); }
};

// The drive's current monitor. Levels compare within 1e-4.
struct CurrentMonitor {
    // Exclusive bound: levels 0.25 and 0.25005 count as equal, 0.25 and 0.2502 do not.
    static constexpr double kLevelTolerance = 1e-4;

    std::uint16_t configuration = 0;
    double warningDelay = 0.0;
    double faultEnableLevel = 1.0;
    double warningEnableLevel = 0.25;
    double warningDisableLevel = 0.2;

    bool operator==(const CurrentMonitor& other) const;

    void SetWarningDelay(double seconds) { warningDelay = seconds; }
    void SetFaultEnableLevel(double level) { faultEnableLevel = level; }
    void SetWarningEnableLevel(double level) { warningEnableLevel = level; }
    void SetWarningDisableLevel(double level) { warningDisableLevel = level; }
    bool IsBit0Set() const { return (configuration & 1u) != 0; }
    bool IsBit1Set() const { return (configuration & 2u) != 0; }
    // Either of the two low bits is enough, and higher bits have no effect: configuration 2 is
    // enabled, 4 is not.
    bool IsEnabled() const { return IsBit0Set() || IsBit1Set(); }
};

// The brake delays.
struct BrakeControl {
    std::int32_t applyDelay = 0;
    std::int32_t releaseDelay = 0;

    // Both delays are integers, so exact comparison loses nothing.
    bool operator==(const BrakeControl& other) const = default;

    void SetApplyDelay(std::int32_t delay) { applyDelay = delay; }
    void SetReleaseDelay(std::int32_t delay) { releaseDelay = delay; }
};

}  // namespace jov::motion::drive::model
