/*
 * Turns unit prefixes and types into text and scales values to match a prefix. The tables are
 * indexed by the number of the enum value, so their order has to follow E_UnitPrefix and
 * E_UnitType. SignalUnit::ToString joins the parts through the two Print methods, while Prefixed
 * and Unprefixed share PrefixFactor and so undo each other. A number outside a table is no error:
 * it prints nothing and scales by 1.
 */
#include "daq/signals/SignalUnit.h"

#include <array>
#include <sstream>

namespace jov::motion::host::DataAcquisition {
namespace {

struct Texts {
    const char* longForm;
    const char* shortForm;
};

constexpr std::array<Texts, 11> kPrefixTexts{{{"nano", "n"},
                                              {"micro", "mu"},
                                              {"milli", "m"},
                                              {"centi", "c"},
                                              {"deci", "d"},
                                              {"", ""},
                                              {"deca", "da"},
                                              {"hecto", "h"},
                                              {"kilo", "k"},
                                              {"mega", "M"},
                                              {"giga", "G"}}};

// What a base-unit value is multiplied by to show it with the prefix.
constexpr std::array<double, 11> kPrefixFactors{1e9, 1e6, 1000.0, 100.0, 10.0, 1.0, 0.1, 0.01, 0.001, 1e-6, 1e-9};

// Index 4, Unitless, is empty on purpose of the lookup: such a unit prints nothing after its
// prefix.
constexpr std::array<Texts, 14> kTypeTexts{{{"Volts", "V"},
                                            {"Amps", "A"},
                                            {"Counts / Second", "cts/s"},
                                            {"Counts", "cts"},
                                            {"", ""},
                                            {"Percent", "%"},
                                            {"Degrees", "Deg"},
                                            {"Electrical Cycles", "E.C."},
                                            {"Electrical Cycles / Second", "E.C./s"},
                                            {"Seconds", "s"},
                                            {"Hertz", "Hz"},
                                            {"Watts", "W"},
                                            {"Position Units", "pu"},
                                            {"Velocity Units", "vu"}}};

template <std::size_t N>
std::ostream& PrintText(std::ostream& stream, const std::array<Texts, N>& table, int value, bool abbreviate)
{
    if (value >= 0 && static_cast<std::size_t>(value) < N)
        stream << (abbreviate ? table[static_cast<std::size_t>(value)].shortForm
                              : table[static_cast<std::size_t>(value)].longForm);
    return stream;
}

// Kilo (8) gives 0.001, so 1500 W is shown as 1.5 kW.
double PrefixFactor(int prefix)
{
    return prefix >= 0 && static_cast<std::size_t>(prefix) < kPrefixFactors.size()
               ? kPrefixFactors[static_cast<std::size_t>(prefix)]
               : 1.0;
}

}  // namespace

std::ostream& C_UnitPrefix::Print(std::ostream& stream, int value) const
{
    // Prints the number passed in, not the one the object holds; the object contributes just its
    // abbreviate flag.
    return PrintText(stream, kPrefixTexts, value, abbreviate);
}

std::ostream& C_UnitType::Print(std::ostream& stream, int value) const
{
    return PrintText(stream, kTypeTexts, value, abbreviate);
}

std::string SignalUnit::ToString() const
{
    std::ostringstream text;
    prefix.Print(text, prefix.Get());
    // A name replaces the type's text but not the prefix: kilo with the name "Cts" gives "kCts",
    // milli with Amps and no name gives "mA".
    if (name.empty())
        type.Print(text, type.Get());
    else
        text << name;
    return text.str();
}

bool SignalUnit::operator==(const SignalUnit& other) const
{
    // The type counts even when both units have a name, although ToString does not show it then.
    return prefix.Get() == other.prefix.Get() && name == other.name && type.Get() == other.type.Get();
}

std::ostream& operator<<(std::ostream& stream, const SignalUnit& unit)
{
    return stream << unit.ToString();
}

double Prefixed(double value, int prefix)
{
    return value * PrefixFactor(prefix);
}

double Unprefixed(double value, int prefix)
{
    // Divides by the factor Prefixed multiplies by: 1500 with milli goes back to 1.5.
    return value / PrefixFactor(prefix);
}

}  // namespace jov::motion::host::DataAcquisition
