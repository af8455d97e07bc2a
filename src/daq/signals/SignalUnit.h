#pragma once

#include "config/support/FancyEnum.h"

#include <memory>
#include <ostream>
#include <string>

namespace jov::motion::host::DataAcquisition {

// Decimal prefixes of a unit, from nano (0) to giga (10); 5 is none.
enum class E_UnitPrefix : int {
    Nano = 0,
    Micro = 1,
    Milli = 2,
    Centi = 3,
    Deci = 4,
    None = 5,
    Deca = 6,
    Hecto = 7,
    Kilo = 8,
    Mega = 9,
    Giga = 10,
};

enum class E_UnitType : int {
    Volts = 0,
    Amps = 1,
    CountsPerSecond = 2,
    Counts = 3,
    Unitless = 4,
    Percent = 5,
    Degrees = 6,
    ElectricalCycles = 7,
    ElectricalCyclesPerSecond = 8,
    Seconds = 9,
    Hertz = 10,
    Watts = 11,
    PositionUnits = 12,
    VelocityUnits = 13,
};

// A unit prefix that prints its short ("m") or long ("milli") form.
class C_UnitPrefix : public JOV_SHARED::ENUM::FancyEnum<E_UnitPrefix, E_UnitPrefix::Nano, E_UnitPrefix::Giga, int> {
public:
    C_UnitPrefix() : FancyEnum(E_UnitPrefix::None) {}
    explicit C_UnitPrefix(E_UnitPrefix value, bool abbreviate = true) : FancyEnum(value), abbreviate(abbreviate) {}

    std::unique_ptr<FancyEnum> Clone() const override { return std::make_unique<C_UnitPrefix>(*this); }
    std::ostream& Print(std::ostream& stream, int value) const override;

    bool abbreviate = true;
};

// A unit type that prints its short ("A") or long ("Amps") form.
class C_UnitType : public JOV_SHARED::ENUM::FancyEnum<E_UnitType, E_UnitType::Volts, E_UnitType::VelocityUnits, int> {
public:
    C_UnitType() = default;
    explicit C_UnitType(E_UnitType value, bool abbreviate = true) : FancyEnum(value), abbreviate(abbreviate) {}

    std::unique_ptr<FancyEnum> Clone() const override { return std::make_unique<C_UnitType>(*this); }
    std::ostream& Print(std::ostream& stream, int value) const override;

    bool abbreviate = true;
};

// The unit of a signal: a prefix and either a type or, for the user's
// position and velocity units, a name of its own.
struct SignalUnit {
    SignalUnit() = default;
    explicit SignalUnit(E_UnitType type, std::string name = {}) : name(std::move(name)), type(type) {}

    // The prefix's text followed by the name, or by the type's text when there
    // is no name; each part in the form its own flag chooses.
    std::string ToString() const;
    // Equal prefix, name and type; the abbreviate flags do not count.
    bool operator==(const SignalUnit& other) const;

    std::string name;
    C_UnitPrefix prefix;
    C_UnitType type;
};

std::ostream& operator<<(std::ostream& stream, const SignalUnit& unit);

// A value in base units as shown with the prefix (1.5 A with milli reads 1500),
// and back. Prefix none, or a value outside the table, leaves it unchanged.
double Prefixed(double value, int prefix);
double Unprefixed(double value, int prefix);

}  // namespace jov::motion::host::DataAcquisition
