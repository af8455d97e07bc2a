#pragma once

#include <cmath>

namespace jov::motion::drive::model {
class DriveModel;
}

namespace jov::motion::drive::transfer::control {

// The quantities from which the loop groups scale their gains, taken from one model copy.
struct LoopQuantities {
    double ratedPeakCurrent = 0.0;  // the power board's, amperes
    double velocityRate = 0.0;      // velocity-loop rate of the servo timing, hertz
    double positionRate = 0.0;      // position-loop rate, hertz
    // Position counts over velocity counts of the velocity feedback when drive-level sources 3
    // and 4 both are that feedback device; else 1.
    double feedbackRatio = 1.0;

    static LoopQuantities Of(const model::DriveModel& model);
};

// 2π as the loop scales use it.
inline constexpr double kTwoPi = 6.283185307179586;

// A scale a gain can be converted with: neither 0 nor infinite (a quantity the drive has not
// reported yet).
inline bool Usable(double scale)
{
    return scale != 0.0 && std::isfinite(scale);
}

// Whether a parameter number lies in [low, high]: the loop groups name their gains by ranges.
inline bool Between(int value, int low, int high)
{
    return value >= low && value <= high;
}

}  // namespace jov::motion::drive::transfer::control
