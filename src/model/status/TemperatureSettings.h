/*
 * Holds the temperature protection values of a drive as plain data, with defaults that apply until
 * the setters replace them. The setters store their argument as it comes, without range checks,
 * unit conversion or a comparison of disable and enable levels, so callers must pass values
 * already in the expected unit.
 */
#pragma once

#include <cstdint>

namespace jov::motion::drive::model {

// The drive's temperature protection: external analog temperature levels, thermistor resistances
// and the thermal regulator. Temperatures are in the user's display unit. Equality is exact but
// for the hysteresis, where values closer than 0.001 count as equal.
class TemperatureSettings {
public:
    // The bound is exclusive and absolute; it does not scale with the size of the hysteresis.
    static constexpr double kHysteresisTolerance = 0.001;

    bool operator==(const TemperatureSettings& other) const;

    double GetDisableLevel() const { return disableLevel_; }
    void SetDisableLevel(double level) { disableLevel_ = level; }
    double GetEnableLevel() const { return enableLevel_; }
    void SetEnableLevel(double level) { enableLevel_ = level; }
    std::int32_t GetThermistorDisableResistance() const { return thermistorDisableResistance_; }
    void SetThermistorDisableResistance(std::int32_t ohms) { thermistorDisableResistance_ = ohms; }
    std::int32_t GetThermistorEnableResistance() const { return thermistorEnableResistance_; }
    void SetThermistorEnableResistance(std::int32_t ohms) { thermistorEnableResistance_ = ohms; }
    // The offset is 16 bits wide, unlike the two 32-bit resistances above, so it holds -32768 to
    // 32767 and a wider argument is narrowed at the call.
    std::int16_t GetThermistorOffsetResistance() const { return thermistorOffsetResistance_; }
    void SetThermistorOffsetResistance(std::int16_t ohms) { thermistorOffsetResistance_ = ohms; }
    std::int16_t GetThermistorConfigurationOption() const { return thermistorConfigurationOption_; }
    void SetThermistorConfigurationOption(std::int16_t option) { thermistorConfigurationOption_ = option; }
    double GetHysteresis() const { return hysteresis_; }
    void SetHysteresis(double hysteresis) { hysteresis_ = hysteresis; }
    double GetTimeConstant() const { return timeConstant_; }
    void SetTimeConstant(double seconds) { timeConstant_ = seconds; }
    double GetRegulatorEnableLevel() const { return regulatorEnableLevel_; }
    void SetRegulatorEnableLevel(double level) { regulatorEnableLevel_ = level; }

private:
    // These defaults take part in equality, so a freshly constructed object differs from one whose
    // fields were all set to zero.
    double disableLevel_ = 100.0;
    double enableLevel_ = 0.0;
    std::int32_t thermistorDisableResistance_ = 5000;
    std::int32_t thermistorEnableResistance_ = 0;
    std::int16_t thermistorOffsetResistance_ = 0;
    std::int16_t thermistorConfigurationOption_ = 0;
    double hysteresis_ = 0.1;
    double timeConstant_ = 0.1;
    double regulatorEnableLevel_ = 60.0;
};

}  // namespace jov::motion::drive::model
