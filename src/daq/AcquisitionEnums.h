#pragma once

#include "comm/DataAcquisitionEnums.h"
#include "comm/NamedEnum.h"
#include "daq/signals/SignalUnit.h"

#include <memory>
#include <ostream>

// The scope's settings with their display texts. The ranges are those the
// acquisition messages carry; these classes give the values their names.

namespace jov::motion::host::DataAcquisition {

// The condition a trigger's signal must meet against its threshold (12 has no text).
class C_TriggerType : public Messages::NamedEnum<C_TriggerType, TriggerType> {
public:
    using NamedEnum::NamedEnum;
    static const NameTable& Names();
};

class C_TriggerPolarity : public Messages::NamedEnum<C_TriggerPolarity, TriggerPolarity> {
public:
    using NamedEnum::NamedEnum;
    static const NameTable& Names();
};

// Which of the two triggers take part, and how.
class C_TriggerCombination : public Messages::NamedEnum<C_TriggerCombination, TriggerCombination> {
public:
    using NamedEnum::NamedEnum;
    static const NameTable& Names();
};

// How the drive fills its two acquisition buffers.
class C_DataAqOperationalMode : public Messages::NamedEnum<C_DataAqOperationalMode, DataAqOperationalMode> {
public:
    using NamedEnum::NamedEnum;
    static const NameTable& Names();
};

// The drive samples every n-th interrupt of its 50 us scope interrupt.
class C_DataAqDecimationRate : public Messages::NamedEnum<C_DataAqDecimationRate, DataAqDecimationRate> {
public:
    using NamedEnum::NamedEnum;
    static const NameTable& Names();
};

// The same setting as a sample period: index i of one is index i of the other.
enum class E_SampleRate : int {};

class C_SampleRate : public JOV_SHARED::ENUM::FancyEnum<E_SampleRate, E_SampleRate{0}, E_SampleRate{14}, int> {
public:
    C_SampleRate() = default;
    explicit C_SampleRate(E_SampleRate value) : FancyEnum(value) {}

    std::unique_ptr<FancyEnum> Clone() const override { return std::make_unique<C_SampleRate>(*this); }
    // The period in the unit's prefix ("50 mus", "1 ms"); a value outside the
    // table prints "0 s".
    std::ostream& Print(std::ostream& stream, int value) const override;

    // Seconds between samples; 0 for a value outside 0 to 14.
    double GetPeriodSeconds() const;
    // Seconds, prefixed micro, milli or none by the period.
    SignalUnit GetUnit() const;
    std::string ToString() const;
};

// The decimation of the same index; another value throws
// DataAcquisitionException code 2 "Invalid Sample Rate: <printed sample rate>".
E_DataAqDecimationRate SampleRateToDecimation(E_SampleRate rate);
// The sample rate of the same index; another value throws code 2
// "Invalid Decimation Rate: <display text>".
C_SampleRate DecimationToSampleRate(E_DataAqDecimationRate rate);

}  // namespace jov::motion::host::DataAcquisition
