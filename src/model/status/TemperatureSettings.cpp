/*
 * Compares two sets of temperature settings field by field, with a tolerance for the hysteresis
 * alone.
 */
#include "model/status/TemperatureSettings.h"

#include <cmath>

namespace jov::motion::drive::model {

bool TemperatureSettings::operator==(const TemperatureSettings& other) const
{
    // Hysteresis values 0.1 and 0.1005 match, while 0.1 and 0.102 do not. A NaN in one of the
    // floating-point fields makes the result false, even against itself.
    return disableLevel_ == other.disableLevel_ && enableLevel_ == other.enableLevel_ &&
           thermistorDisableResistance_ == other.thermistorDisableResistance_ &&
           thermistorEnableResistance_ == other.thermistorEnableResistance_ &&
           thermistorOffsetResistance_ == other.thermistorOffsetResistance_ &&
           thermistorConfigurationOption_ == other.thermistorConfigurationOption_ &&
           std::fabs(hysteresis_ - other.hysteresis_) < kHysteresisTolerance && timeConstant_ == other.timeConstant_ &&
           regulatorEnableLevel_ == other.regulatorEnableLevel_;
}

}  // namespace jov::motion::drive::model
