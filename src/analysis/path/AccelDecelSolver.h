#pragma once

#include "analysis/path/PathSolver.h"

namespace jov::motion::analysis::path {

// Trapezoidal velocity profiles: the speed changes at constant acceleration A (speeding up) or
// deceleration D (slowing down) and is bounded by V. Each knot holds the constant acceleration of
// the segment that follows it; the last knot holds 0.
class AccelDecelSolver : public PathSolver {
public:
    // V, A and D are magnitudes; directions come from signs.
    AccelDecelSolver(double maxVelocity, double acceleration, double deceleration);

    std::unique_ptr<PathInterpolator> CreateInterpolator(const Path& path, double samplePeriod) const override;
    bool MoveTo(Path& path, double x) const override;
    bool ChangeVelocity(Path& path, double v) const override;
    SegmentShape GetSegmentShape() const override { return SegmentShape::ConstantAcceleration; }

    // Extends the path so that it arrives at position x moving at speed w toward it.
    bool ReachVelocityAt(Path& path, double w, double x) const;

    double GetAccelerationDistance() const { return accelerationDistance_; }
    double GetDecelerationDistance() const { return decelerationDistance_; }
    double GetFullSpeedDistance() const { return fullSpeedDistance_; }

private:
    bool LimitsValid() const;
    bool CruiseAndStop(Path& path, double x) const;
    bool MoveFromRest(Path& path, double x) const;

    double maxVelocity_;
    double acceleration_;
    double deceleration_;
    double accelerationDistance_;
    double decelerationDistance_;
    double fullSpeedDistance_;
};

}  // namespace jov::motion::analysis::path
