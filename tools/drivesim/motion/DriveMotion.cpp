/*
 * Keeps the simulation in step with the clock by running, before each access, the cycles that have
 * fallen due since the last one.
 */
#include "drivesim/motion/DriveMotion.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace jov::motion::drivesim {

DriveMotion::DriveMotion(const SimulationSettings& settings, const ISimulationClock& clock,
                         std::optional<std::chrono::nanoseconds> lagLimit)
    : clock_(clock), simulation_(settings)
{
    if (lagLimit)
        lagLimit_ =
            static_cast<std::int64_t>(std::chrono::duration<double>(*lagLimit).count() / simulation_.CyclePeriod());
}

// Expects the caller to hold lock_, as With does.
void DriveMotion::CatchUp()
{
    const double now = std::chrono::duration<double>(clock_.Now()).count();
    const auto due = static_cast<std::int64_t>(std::floor(now / simulation_.CyclePeriod())) - skipped_;
    std::int64_t behind = due - simulation_.Cycles();
    // Skipped cycles are remembered, or the next call would find them due again: with 10000 due,
    // 2000 run and a limit of 5000, 3000 are skipped and 5000 run, and the simulation's cycle 7000
    // then stands for the clock's 10000.
    if (lagLimit_ && behind > *lagLimit_) {
        skipped_ += behind - *lagLimit_;
        behind = *lagLimit_;
    }
    if (behind > 0) {
        simulation_.Run(behind);
        longestCatchUp_ = std::max(longestCatchUp_, behind);
    }
}

std::chrono::duration<double> DriveMotion::TakeLongestCatchUp()
{
    std::lock_guard lock(lock_);
    const std::int64_t longest = std::exchange(longestCatchUp_, 0);
    return std::chrono::duration<double>(static_cast<double>(longest) * simulation_.CyclePeriod());
}

}  // namespace jov::motion::drivesim
