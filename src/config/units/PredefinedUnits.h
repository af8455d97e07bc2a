#pragma once

#include "config/units/UnitExpression.h"

#include <cstdint>

namespace jov::motion::drive::config {

// The expression of every unit of the unit catalogue (ids in config/UnitIds.h), usable directly to
// build further units, for instance a velocity from a length unit and the second. The constants
// are complete from their first use on, whether or not the catalogue has been registered, and
// unregistering the catalogue leaves them as they are.
class PredefinedUnits {
public:
    // Throws std::out_of_range for an id that names no unit.
    static const UnitExpression& Get(std::int32_t unitId);
};

}  // namespace jov::motion::drive::config
