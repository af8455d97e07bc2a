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
    constexpr double kResting = 0.95;
    const double most = limits_.peakSeconds + limits_.foldbackSeconds;
    const double continuous = limits_.continuous;
    if (magnitude > continuous) {
        if (overload_ >= limits_.peakSeconds) {
            overload_ = std::min(most, overload_ + seconds);  // folding back
            return;
        }
        // The budget at the peak current's rate: I^2 - Ic^2 against Ip^2 - Ic^2.
        const double rate = (magnitude * magnitude - continuous * continuous) / (peak * peak - continuous * continuous);
        const double toFold = (limits_.peakSeconds - overload_) / rate;
        overload_ =
            seconds <= toFold ? overload_ + seconds * rate : std::min(most, limits_.peakSeconds + seconds - toFold);
        return;
    }
    if (magnitude < kResting * continuous)
        overload_ = Drained(overload_, magnitude, peak, seconds);
}

double CurrentFoldback::Drained(double overload, double magnitude, double peak, double seconds) const
{
    const double continuous = limits_.continuous;
    // The fold goes back first, in its own time.
    const double folded = std::max(0.0, overload - limits_.peakSeconds);
    if (seconds <= folded)
        return overload - seconds;
    seconds -= folded;
    const double rate = (continuous * continuous - magnitude * magnitude) / (peak * peak - continuous * continuous);
    return std::max(0.0, std::min(overload, limits_.peakSeconds) - seconds * rate);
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
