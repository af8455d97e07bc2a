#include "drivesim/motion/CurrentFoldback.h"

#include <algorithm>

namespace jov::motion::drivesim {

void CurrentFoldback::SetLimits(const Limits& limits)
{
    limits_ = limits;
    limits_.peakSeconds = std::max(0.0, limits.peakSeconds);
    limits_.foldbackSeconds = std::max(0.0, limits.foldbackSeconds);
    overload_ = std::min(overload_, limits_.peakSeconds + limits_.foldbackSeconds);
}

void CurrentFoldback::Cycle(double magnitude, double peak, double seconds)
{
    if (!Active(peak))
        return;
    // Held above the continuous current only as long as it takes to fold back fully. A current
    // held at the continuous limit rides on it with its ripple: it rests only clearly below.
    constexpr double kResting = 0.95;
    const double most = limits_.peakSeconds + limits_.foldbackSeconds;
    const double change = magnitude > limits_.continuous              ? seconds
                          : magnitude < kResting * limits_.continuous ? -seconds
                                                                      : 0.0;
    overload_ = std::clamp(overload_ + change, 0.0, most);
}

double CurrentFoldback::Limit(double peak) const
{
    if (!Active(peak))
        return peak;
    // No time to hold the peak for and none to fold back over: the continuous current only.
    const double beyond = overload_ - limits_.peakSeconds;
    if (beyond < 0)
        return peak;
    const double share = limits_.foldbackSeconds > 0 ? std::min(1.0, beyond / limits_.foldbackSeconds) : 1.0;
    return peak - share * (peak - limits_.continuous);
}

}  // namespace jov::motion::drivesim
