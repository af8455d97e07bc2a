#pragma once

#include <cstdint>
#include <vector>

namespace jov::motion::analysis::path {

// One knot of a motion plan. Time in seconds; position, velocity and acceleration in the move's
// own consistent units.
struct PathPoint {
    double time = 0.0;
    double position = 0.0;
    double velocity = 0.0;
    double acceleration = 0.0;
};

// A motion plan: knots in time order. Solvers read the last knot, may change its acceleration and
// append knots after it.
using Path = std::vector<PathPoint>;

// What a knot's acceleration means, which decides how the motion between two knots is solved.
enum class SegmentShape {
    // The knot holds the constant acceleration of the segment that follows it (trapezoidal
    // paths); the last knot holds 0.
    ConstantAcceleration,
    // The knot holds the acceleration at its instant; between knots the acceleration changes
    // linearly in time (jerk-limited paths).
    LinearAcceleration,
};

// One sample of a path taken by an interpolator.
struct PathSample {
    std::int32_t count = 0;  // incremented by every step; the caller sets where it starts
    double step = 0.0;       // the step just taken, s
    double position = 0.0;
    double velocity = 0.0;
    double acceleration = 0.0;
};

// The state at which a path passes a position. The count is left as the caller set it.
struct PositionCrossing {
    std::int32_t count = 0;
    double time = 0.0;
    double position = 0.0;
    double velocity = 0.0;
    double acceleration = 0.0;

    PathPoint AsPoint() const { return {time, position, velocity, acceleration}; }
};

// Removes every knot.
void ClearSegments(Path& path);

// True when the knot lies beyond the state in the state's direction of motion.
bool IsAhead(const PathPoint& state, const PathPoint& knot);

// Finds the state at which the path first passes position x, searching the segments in order for
// one whose start lies at or before x and whose end lies beyond it (in either direction). The
// segment is solved as its shape says. False, with the result unchanged, when no segment passes
// x or a segment cannot be solved.
bool FindPositionCrossing(const Path& path, double x, PositionCrossing& result, SegmentShape shape);

// Ends the path at the state where it passes x: knots beyond that state are removed and the state
// becomes the last knot. False, with the path unchanged, when the path does not pass x.
bool TruncateAtPosition(Path& path, double x, SegmentShape shape);

}  // namespace jov::motion::analysis::path
