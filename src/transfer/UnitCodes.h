#pragma once

#include "config/units/UnitExpression.h"

#include <cstdint>
#include <utility>

// The codes by which the drive's unit words and storage records name units. A code outside a
// table, or one the table has no unit for, gives the table's default unit; lookups never fail.
// The unit catalogue must be registered (the drive-model registry registers it).
namespace jov::motion::drive::transfer::units {

using config::UnitExpression;

// Distance units: the linear table (1 m, 2 cm, 3 mm, 5 ft, 6 in, 7 mil, 8 ct; default m) or the
// rotary table (1 ct, 2 rev, 3 rad; default rev).
const UnitExpression& DistanceUnitOf(bool linear, int code);
// Time units: 1 min, 2 s; default s.
const UnitExpression& TimeUnitOf(int code);
// Temperature units: 1 degrees Fahrenheit, 2 degrees Celsius, 3 kelvin; default degrees Celsius.
const UnitExpression& TemperatureUnitOf(int code);
// Kelvin 3, degrees Fahrenheit 1, any other unit 2.
std::uint16_t TemperatureCodeOf(const UnitExpression& unit);
// The force (linear motor: 1 N, 2 lb, 3 oz; default N) or torque unit (1 N-m, 2 lb-ft with type
// 5 or lb-in with type 6, 3 oz-in; default N-m) of a load-unit index and type.
const UnitExpression& LoadUnitOf(bool linearMotor, int index, int type);
// Load-unit index and type: lb-ft or lb (2, 5), lb-in (2, 6), oz-in or oz (3, 6), else (1, 1).
std::pair<std::uint16_t, std::uint16_t> LoadCodesOf(const UnitExpression& unit);

// The first code of the distance table whose unit (divided by the denominator, when given)
// equals the unit; 1 (linear) or 2 (rotary) when none does.
std::uint16_t FindPositionCode(bool linear, const UnitExpression& unit, const UnitExpression* denominator = nullptr);
// Distance and time code of a velocity unit: rev/min of a rotary set gives (2, 1); otherwise the
// time code is 2 (s) and the distance code that of unit x s.
std::pair<std::uint16_t, std::uint16_t> FindVelocityCodes(bool linear, const UnitExpression& unit);

// Convenience: the catalogue's unit of an id (UnitIds); it must exist.
const UnitExpression& CatalogueUnit(std::int32_t unitId);

}  // namespace jov::motion::drive::transfer::units
