/*
 * Gives the scope's settings their display texts and converts between decimation rates and sample
 * rates. One table holds the text, period and prefix of each rate, and its row number is the value
 * of both enums, so a conversion is a range check and a cast. A rate outside the table prints as
 * zero seconds, but the conversions throw for it.
 */
#include "daq/AcquisitionEnums.h"

#include "daq/DataAcquisitionException.h"

#include <array>
#include <sstream>

namespace jov::motion::host::DataAcquisition {
namespace {

// One more than the highest value C_SampleRate allows (14), so the two have to change together.
constexpr int kRateCount = 15;

struct RateRow {
    const char* decimationText;
    double periodSeconds;
    E_UnitPrefix prefix;
};

// The row number is the setting's value, so rows must not be reordered. Each period is the
// interrupt count times 50 us: 10 interrupts give 10 x 0.00005 = 0.0005 s. The prefix turns to
// milli at 0.001 s and to none at 1 s.
constexpr std::array<RateRow, kRateCount> kRates{{
    {"Every Interrupt", 0.00005, E_UnitPrefix::Micro},
    {"Every 2 Interrupts", 0.0001, E_UnitPrefix::Micro},
    {"Every 4 Interrupts", 0.0002, E_UnitPrefix::Micro},
    {"Every 10 Interrupts", 0.0005, E_UnitPrefix::Micro},
    {"Every 20 Interrupts", 0.001, E_UnitPrefix::Milli},
    {"Every 40 Interrupts", 0.002, E_UnitPrefix::Milli},
    {"Every 100 Interrupts", 0.005, E_UnitPrefix::Milli},
    {"Every 200 Interrupts", 0.01, E_UnitPrefix::Milli},
    {"Every 400 Interrupts", 0.02, E_UnitPrefix::Milli},
    {"Every 1,000 Interrupts", 0.05, E_UnitPrefix::Milli},
    {"Every 2,000 Interrupts", 0.1, E_UnitPrefix::Milli},
    {"Every 4,000 Interrupts", 0.2, E_UnitPrefix::Milli},
    {"Every 10,000 Interrupts", 0.5, E_UnitPrefix::Milli},
    {"Every 20,000 Interrupts", 1.0, E_UnitPrefix::None},
    {"Every 40,000 Interrupts", 2.0, E_UnitPrefix::None},
}};

// A negative value must fail here, before the callers cast it to an unsigned index, where it would
// become a huge number.
bool IsRateIndex(std::int64_t value)
{
    return value >= 0 && value < kRateCount;
}

}  // namespace

// The table is built on the first call and shared by later ones, as in the other Names() below.
const C_TriggerType::NameTable& C_TriggerType::Names()
{
    static const NameTable names{
        {0, "No Trigger"},
        {1, "Rising Through Trigger"},
        {2, "Rising To And Through Trigger"},
        {3, "Falling Through Trigger"},
        {4, "Falling To and Through Trigger"},
        {5, "Greater Than Trigger"},
        {6, "Greater Than Or Equal To Trigger"},
        {7, "Less Than Trigger"},
        {8, "LessThan Or Equal To Trigger"},
        {9, "Become Equal"},
        {10, "Become Inequal"},
        {11, "Is Equal To"},
        {13, "Rising Edge Any"},
        {14, "Rising Edge Only"},
        {15, "Falling Edge Any"},
        {16, "Falling Edge Only"},
        {17, "Data Change"},
        {18, "Data Match All"},
        {19, "Data Match None"},
        {20, "Data Match Some"},
    };
    return names;
}

const C_TriggerPolarity::NameTable& C_TriggerPolarity::Names()
{
    static const NameTable names{{0, "Standard"}, {1, "Inverted"}};
    return names;
}

const C_TriggerCombination::NameTable& C_TriggerCombination::Names()
{
    static const NameTable names{
        {0, "No Trigger"},
        {1, "Trigger 1 Only"},
        {2, "Trigger 2 Only"},
        {3, "Trigger 1 OR Trigger 2"},
        {4, "Trigger 1 AND Trigger 2"},
        {5, "Trigger 1 XOR Trigger 2"},
    };
    return names;
}

// These values are in another order than the capture modes of DataAcquisitionBase, which maps one
// to the other: capture mode 1 is value 4 here.
const C_DataAqOperationalMode::NameTable& C_DataAqOperationalMode::Names()
{
    static const NameTable names{
        {0, "Off"},
        {1, "Auto Capture Mode"},
        {2, "Immediate Capture Mode"},
        {3, "Normal Trigger Mode"},
        {4, "Single Trigger Mode"},
    };
    return names;
}

const C_DataAqDecimationRate::NameTable& C_DataAqDecimationRate::Names()
{
    // Filled from kRates, so the texts cannot drift from the periods of the same index.
    static const NameTable names = [] {
        NameTable table;
        for (unsigned index = 0; index < kRates.size(); ++index)
            table.emplace(index, kRates[index].decimationText);
        return table;
    }();
    return names;
}

// Does not throw for a value outside the table, because SampleRateToDecimation prints such a value
// in its error message.
double C_SampleRate::GetPeriodSeconds() const
{
    return IsRateIndex(Get()) ? kRates[static_cast<std::size_t>(Get())].periodSeconds : 0.0;
}

SignalUnit C_SampleRate::GetUnit() const
{
    SignalUnit unit(E_UnitType::Seconds);
    unit.prefix =
        C_UnitPrefix(IsRateIndex(Get()) ? kRates[static_cast<std::size_t>(Get())].prefix : E_UnitPrefix::None);
    return unit;
}

// Prints the value passed in, not the one this object holds, hence the temporary rate. Value 4
// finds 0.001 s with the milli prefix and prints as "1 ms".
std::ostream& C_SampleRate::Print(std::ostream& stream, int value) const
{
    const C_SampleRate rate{E_SampleRate{value}};
    const SignalUnit unit = rate.GetUnit();
    return stream << Prefixed(rate.GetPeriodSeconds(), unit.prefix.Get()) << " " << unit.ToString();
}

std::string C_SampleRate::ToString() const
{
    std::ostringstream text;
    Print(text, Get());
    return text.str();
}

// The check is made on the signed number, so -1 throws instead of wrapping around in the unsigned
// cast.
E_DataAqDecimationRate SampleRateToDecimation(E_SampleRate rate)
{
    const auto index = static_cast<int>(rate);
    if (!IsRateIndex(index))
        throw DataAcquisitionException("Invalid Sample Rate: " + C_SampleRate(rate).ToString(), 2);
    return E_DataAqDecimationRate{static_cast<unsigned>(index)};
}

C_SampleRate DecimationToSampleRate(E_DataAqDecimationRate rate)
{
    const auto index = static_cast<unsigned>(rate);
    // The index is unsigned, so the upper bound is the only one to test.
    if (index >= static_cast<unsigned>(kRateCount))
        throw DataAcquisitionException("Invalid Decimation Rate: " + C_DataAqDecimationRate(rate).ToString(), 2);
    return C_SampleRate(E_SampleRate{static_cast<int>(index)});
}

}  // namespace jov::motion::host::DataAcquisition
