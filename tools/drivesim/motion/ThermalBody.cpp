/*
 * Moves one temperature exponentially towards the level at which the present power would settle.
 */
#include "drivesim/motion/ThermalBody.h"

#include <cmath>

namespace jov::motion::drivesim {

ThermalBody::ThermalBody(const Properties& properties, double ambient)
    : properties_(properties), ambient_(ambient), temperature_(ambient)
{}

void ThermalBody::Heat(double watts, double seconds)
{
    // Written this way round, the test also turns away a NaN duration.
    if (!(seconds > 0))
        return;
    const double settled = ambient_ + watts * properties_.resistance;
    temperature_ = settled + (temperature_ - settled) * std::exp(-seconds / properties_.timeConstant);
}

}  // namespace jov::motion::drivesim
