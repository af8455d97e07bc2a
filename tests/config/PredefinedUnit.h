#pragma once

#include "config/units/PredefinedUnits.h"

#include <cstdint>

namespace jov::motion::drive::config::testing_support {

// The catalogue's unit of an id (config/units/UnitIds.h), as the unit tests build quantities from.
inline const UnitExpression& Unit(std::int32_t id)
{
    return PredefinedUnits::Get(id);
}

}  // namespace jov::motion::drive::config::testing_support
