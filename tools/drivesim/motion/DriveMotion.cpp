#include "drivesim/motion/DriveMotion.h"

#include <cmath>

namespace jov::motion::drivesim {

DriveMotion::DriveMotion(const SimulationSettings& settings, const ISimulationClock& clock)
    : clock_(clock), simulation_(settings)
{}

void DriveMotion::CatchUp()
{
    const double now = std::chrono::duration<double>(clock_.Now()).count();
    const auto due = static_cast<std::int64_t>(std::floor(now / simulation_.CyclePeriod()));
    if (due > simulation_.Cycles())
        simulation_.Run(due - simulation_.Cycles());
}

}  // namespace jov::motion::drivesim
