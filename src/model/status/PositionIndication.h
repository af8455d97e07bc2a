#pragma once

#include <cstdint>

namespace jov::motion::drive::model {

// The drive's position limits and windows (drive object 60, "Position Section"), read and
// written field by field by the position-indication transfer and the position-limits form.
// Equality is field by field, doubles exact (a NaN never equals).
struct PositionIndication {
    std::uint8_t limitsControl = 0;  // 1: the drive enforces its position limits
    double upperMeasuredPositionLimit = 0.0;
    double lowerMeasuredPositionLimit = 0.0;
    double upperTargetPositionLimit = 0.0;
    double lowerTargetPositionLimit = 0.0;
    double followingErrorWindow = 0.0;
    double inPositionWindow = 0.0;
    double inHomePositionWindow = 0.0;
    double homePosition = 0.0;
    double presetPosition = 0.0;
    std::uint8_t decayWindowSupported = 0;  // 1: the drive has the integrator decay window
    double integratorDecayWindow = 0.0;
    // The size of one count of the position feedback the values were read with; 0 while it had no
    // calibration, the values then being counts themselves.
    double countSize = 0.0;

    bool operator==(const PositionIndication& other) const = default;
};

}  // namespace jov::motion::drive::model
