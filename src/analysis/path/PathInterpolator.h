#pragma once

#include "analysis/path/Path.h"

namespace jov::motion::analysis::path {

// Samples a path at a fixed period. The first Next already takes one step, so the first sample
// lies one step after the path's first knot. For a path that ends at rest the step is adjusted
// near the end, by whole milliseconds, so that a sample falls on the end time; for a path that
// ends moving, the samples go on at the final velocity while extrapolation is on.
//
// The interpolator refers to the path; the path must outlive it.
class PathInterpolator {
public:
    PathInterpolator(const Path& path, double samplePeriod);
    virtual ~PathInterpolator() = default;

    // The constructor's work again, on another path or period.
    void Reset(const Path& path, double samplePeriod);

    // Takes one step and samples there. False when stopped, or past the path (with extrapolation
    // off, or before the first knot's tolerance).
    virtual bool Next(PathSample& sample) = 0;

    void SetTime(double externalTime);
    void Advance(double step);
    void StepBy(int steps);
    // External time of the path's first knot becomes origin; then moves to externalTime.
    void SetTimeOrigin(double origin, double externalTime);
    double GetTime() const { return currentTime_ + timeOffset_; }
    double GetStep() const;

    void SetPositionOffset(double offset) { positionOffset_ = offset; }
    void SetPeriod(double period) { samplePeriod_ = period; }
    double GetPeriod() const { return samplePeriod_; }
    const Path& GetPath() const { return *path_; }
    double GetEndPosition() const;
    bool IsInside() const;
    void Stop() { stopped_ = true; }
    void DisableExtrapolation() { extrapolate_ = false; }

protected:
    // The state inside a segment, dt after its start knot, as the knots' meaning says.
    virtual void SampleSegment(const PathPoint& start, const PathPoint& end, double dt, PathSample& sample) const = 0;
    // The common step of Next, with the segment sampling of the derived kind.
    bool NextSample(PathSample& sample);

private:
    static constexpr double kTimeTolerance = 0.0005;  // s, at both ends of the path
    static constexpr int kNone = -1;

    bool Inside(double t) const;

    const Path* path_ = nullptr;
    double samplePeriod_ = 0.0;
    bool extrapolate_ = true;
    bool stopped_ = false;
    double timeOffset_ = 0.0;
    double positionOffset_ = 0.0;
    double currentTime_ = 0.0;
    int segmentStart_ = kNone;
    int segmentEnd_ = kNone;
};

// For paths whose knots hold the constant acceleration of the segment that follows them.
class AccelDecelInterpolator : public PathInterpolator {
public:
    using PathInterpolator::PathInterpolator;
    bool Next(PathSample& sample) override { return NextSample(sample); }

protected:
    void SampleSegment(const PathPoint& start, const PathPoint& end, double dt, PathSample& sample) const override;
};

// For paths whose knots hold the acceleration at their instant (constant jerk between knots).
class SCurveInterpolator : public PathInterpolator {
public:
    using PathInterpolator::PathInterpolator;
    bool Next(PathSample& sample) override { return NextSample(sample); }

protected:
    void SampleSegment(const PathPoint& start, const PathPoint& end, double dt, PathSample& sample) const override;
};

}  // namespace jov::motion::analysis::path
