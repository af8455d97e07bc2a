#pragma once

#include <cstdint>
#include <vector>

namespace jov::motion::host::AutoComm {

// One sample of an automatic-commutation run. Angles are electrical degrees.
struct AutoCommDataPoint {
    std::int64_t Time = 0;                      // ns
    double CommandedRotorAngle = 0;             // 0..360 as recorded
    double AbsRotorAngle = 0;                   // unwrapped over whole turns
    double CalculatedRotorAngularVelocity = 0;  // degrees per ms
    double MeasuredRotorAngle = 0;              // from the feedback counts, 0..360
    double MeasuredAbsRotorAngle = 0;
    std::int32_t CommutationPosition = 0;
    std::int32_t HallState = 0;
    std::int32_t CapturedCommutationPosition = 0;
    std::int32_t PositionMeasured = 0;
};

// What the analysers read: the forward move, the move back, and the latched
// positions sampled from each direction (absolute encoders only).
struct AutoCommAnalysisData {
    std::vector<AutoCommDataPoint> firstSegment;
    std::vector<AutoCommDataPoint> secondSegment;
    std::vector<double> positiveSamples;
    std::vector<double> negativeSamples;
};

// |b - a| within two deviations.
inline bool WithinTolerance(double a, double b, double tolerance)
{
    return (b > a ? b - a : a - b) <= 2 * tolerance;
}

}  // namespace jov::motion::host::AutoComm
