#pragma once

#include "analysis/path/PathSolver.h"

namespace jov::motion::analysis::path {

// Jerk-limited (S-curve) profiles: the acceleration changes at most at jerk J, is bounded by A
// while the speed grows and by D while it falls, and the speed is bounded by V. Each knot holds
// the acceleration at its instant; between knots the acceleration is linear in time.
class SCurveSolver : public PathSolver {
public:
    // V, A, D and J are magnitudes.
    SCurveSolver(double maxVelocity, double acceleration, double deceleration, double jerk);

    std::unique_ptr<PathInterpolator> CreateInterpolator(const Path& path, double samplePeriod) const override;
    bool MoveTo(Path& path, double x) const override;
    bool ChangeVelocity(Path& path, double v) const override;
    SegmentShape GetSegmentShape() const override { return SegmentShape::LinearAcceleration; }

    double GetAccelerationDistance() const { return accelerationDistance_; }
    double GetDecelerationDistance() const { return decelerationDistance_; }
    double GetFullSpeedDistance() const { return fullSpeedDistance_; }
    double GetDistanceScale() const { return distanceScale_; }

    // Trials of a numeric search for a peak velocity before the move is refused.
    static constexpr int kMaxSearchTrials = 101;

private:
    bool LimitsValid() const;
    bool SamePosition(double a, double b) const;

    bool RampVelocity(Path& path, double v) const;
    void TrapezoidRamp(Path& path, double v, double limit) const;
    void CrossZeroRamp(Path& path, double v) const;
    void RampAcceleration(Path& path, double target) const;
    bool ContinueFromAcceleration(Path& path, const PathPoint& state, double v) const;
    void SnapEnd(Path& path, double x, double v) const;
    bool MoveFromRest(Path& path, double x) const;
    bool SearchPeakVelocity(Path& path, double x, double b, double c, double d, double e) const;
    bool ExtendToward(Path& path, double x, double xs) const;
    bool ResolveOvershoot(Path& path, double x) const;
    // The peak velocity of a rest-to-rest move of length e that reaches only the smaller of A and D.
    bool SearchSingleLimitPeak(double e, double& peak) const;

    double maxVelocity_;
    double acceleration_;
    double deceleration_;
    double jerk_;
    double accelerationShapeDistance_;
    bool accelerationReachesLimit_;
    double accelerationDistance_;
    double decelerationShapeDistance_;
    bool decelerationReachesLimit_;
    double decelerationDistance_;
    double fullSpeedDistance_;
    double distanceScale_;
    double decelerationRampVelocity_;
    double accelerationRampVelocity_;
    double rampVelocityDifference_;
    double velocityTolerance_;
    double accelerationTolerance_;
};

}  // namespace jov::motion::analysis::path
