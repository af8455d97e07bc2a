/*
 * Holds integer constants and no behaviour. The three namespaces number independently, so one
 * integer means different things in each: 2 is the length dimension, the metre and the length
 * quantity. The constants share the type std::int32_t, so the compiler accepts an id from the
 * wrong namespace, for example when the dimension and base-unit arguments of
 * UnitExpression::FromBaseUnit are swapped.
 */
#pragma once

#include <cstdint>

// The numbers that name dimensions, units and physical quantities. Unit and quantity ids are kept
// in stored settings and tables, so they never change.
namespace jov::motion::drive::config {

namespace Dimensions {
// UnitExpression keeps its terms in ascending dimension order, so these numbers also fix how terms
// are sorted: a length term stands before a time term.
inline constexpr std::int32_t Kind = 0;  // dimensionless units that must not mix
inline constexpr std::int32_t Angle = 1;
inline constexpr std::int32_t Length = 2;
inline constexpr std::int32_t Time = 3;
inline constexpr std::int32_t Current = 4;
inline constexpr std::int32_t Mass = 5;
inline constexpr std::int32_t Temperature = 6;
}  // namespace Dimensions

namespace UnitIds {
// The ids skip 3, 40 and 47, so a table addressed directly by unit id has to cope with empty
// entries.
inline constexpr std::int32_t Radian = 1;
inline constexpr std::int32_t Metre = 2;
inline constexpr std::int32_t Second = 4;
inline constexpr std::int32_t Ampere = 5;
inline constexpr std::int32_t Kilogram = 6;
inline constexpr std::int32_t Slug = 7;
inline constexpr std::int32_t Kelvin = 8;
// With no offset in a unit expression, a rise of 10 degrees Celsius corresponds to 18 Fahrenheit,
// but a reading of 10 would need a further 32 added.
inline constexpr std::int32_t DegreeCelsius = 9;
inline constexpr std::int32_t DegreeFahrenheit = 10;
inline constexpr std::int32_t Ratio = 11;
inline constexpr std::int32_t Count = 12;
inline constexpr std::int32_t Revolution = 13;
inline constexpr std::int32_t Millimetre = 14;
inline constexpr std::int32_t Centimetre = 15;
inline constexpr std::int32_t Mil = 16;
inline constexpr std::int32_t Inch = 17;
inline constexpr std::int32_t Foot = 18;
inline constexpr std::int32_t Minute = 19;
inline constexpr std::int32_t OunceMass = 20;
inline constexpr std::int32_t Volt = 21;
inline constexpr std::int32_t CountsPerSecond = 22;
inline constexpr std::int32_t RadiansPerSecond = 23;
inline constexpr std::int32_t RevolutionsPerSecond = 24;
inline constexpr std::int32_t RevolutionsPerMinute = 25;
inline constexpr std::int32_t RadiansPerSecondSquared = 26;
inline constexpr std::int32_t RevolutionsPerSecondSquared = 27;
inline constexpr std::int32_t RevolutionsPerMinutePerSecond = 28;
inline constexpr std::int32_t NewtonMetre = 29;
inline constexpr std::int32_t PoundFoot = 30;
inline constexpr std::int32_t PoundInch = 31;
inline constexpr std::int32_t OunceInch = 32;
inline constexpr std::int32_t CountsPerSecondSquared = 33;
inline constexpr std::int32_t MetresPerSecond = 34;
inline constexpr std::int32_t CentimetresPerSecond = 35;
inline constexpr std::int32_t MillimetresPerSecond = 36;
inline constexpr std::int32_t MilsPerSecond = 37;
inline constexpr std::int32_t InchesPerSecond = 38;
inline constexpr std::int32_t FeetPerSecond = 39;
inline constexpr std::int32_t MetresPerSecondSquared = 41;
inline constexpr std::int32_t CentimetresPerSecondSquared = 42;
inline constexpr std::int32_t MillimetresPerSecondSquared = 43;
inline constexpr std::int32_t MilsPerSecondSquared = 44;
inline constexpr std::int32_t InchesPerSecondSquared = 45;
inline constexpr std::int32_t FeetPerSecondSquared = 46;
inline constexpr std::int32_t Newton = 48;
inline constexpr std::int32_t Pound = 49;
inline constexpr std::int32_t Ounce = 50;
inline constexpr std::int32_t Ohm = 51;
inline constexpr std::int32_t Millisecond = 52;
// Dimensionless like Ratio (11) and Count (12) yet numbered far from them: ids are not grouped by
// dimension, so a range check on an id cannot tell its dimension.
inline constexpr std::int32_t Value = 53;
}  // namespace UnitIds

namespace QuantityIds {
inline constexpr std::int32_t Scalar = 0;
// Ids 1 to 6 equal the numbers in Dimensions, but the match ends there: 7 is Ratio, which is no
// dimension. The sequence also skips 13 and 17.
inline constexpr std::int32_t Angle = 1;
inline constexpr std::int32_t Length = 2;
inline constexpr std::int32_t Time = 3;
inline constexpr std::int32_t Current = 4;
inline constexpr std::int32_t Mass = 5;
inline constexpr std::int32_t Temperature = 6;
inline constexpr std::int32_t Ratio = 7;
inline constexpr std::int32_t Count = 8;
inline constexpr std::int32_t Rate = 9;
inline constexpr std::int32_t CountAcceleration = 10;
inline constexpr std::int32_t AngularVelocity = 11;
inline constexpr std::int32_t AngularAcceleration = 12;
inline constexpr std::int32_t Torque = 14;
inline constexpr std::int32_t Velocity = 15;
inline constexpr std::int32_t Acceleration = 16;
inline constexpr std::int32_t Force = 18;
inline constexpr std::int32_t ElectricalPotential = 19;
inline constexpr std::int32_t Resistance = 20;
}  // namespace QuantityIds

}  // namespace jov::motion::drive::config
