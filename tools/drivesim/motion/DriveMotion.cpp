#include "drivesim/motion/DriveMotion.h"

#include <cmath>

namespace jov::motion::drivesim {

DriveMotion::DriveMotion(const SimulationSettings& settings, const ISimulationClock& clock,
                         std::optional<std::chrono::nanoseconds> lagLimit)
    : clock_(clock), simulation_(settings)
{
    if (lagLimit)
        lagLimit_ =
            static_cast<std::int64_t>(std::chrono::duration<double>(*lagLimit).count() / simulation_.CyclePeriod());
}

void DriveMotion::CatchUp()
{
    const double now = std::chrono::duration<double>(clock_.Now()).count();
    const auto due = static_cast<std::int64_t>(std::floor(now / simulation_.CyclePeriod())) - skipped_;
    std::int64_t behind = due - simulation_.Cycles();
    if (lagLimit_ && behind > *lagLimit_) {
        skipped_ += behind - *lagLimit_;
        behind = *lagLimit_;
    }
    if (behind > 0)
        simulation_.Run(behind);
}

}  // namespace jov::motion::drivesim
