#include "analysis/path/PathInterpolator.h"

#include <cmath>

namespace jov::motion::analysis::path {

PathInterpolator::PathInterpolator(const Path& path, double samplePeriod)
{
    Reset(path, samplePeriod);
}

void PathInterpolator::Reset(const Path& path, double samplePeriod)
{
    path_ = &path;
    samplePeriod_ = samplePeriod;
    extrapolate_ = true;
    stopped_ = false;
    timeOffset_ = 0.0;
    positionOffset_ = 0.0;
    currentTime_ = 0.0;
    segmentStart_ = kNone;
    segmentEnd_ = kNone;
    if (!path.empty())
        SetTime(path.front().time);
}

bool PathInterpolator::Inside(double t) const
{
    const Path& path = *path_;
    if (path.empty())
        return false;
    const double first = path.front().time;
    const double last = path.back().time;
    if (t < first && std::fabs(t - first) < kTimeTolerance)
        return true;
    if (first <= t && t + kTimeTolerance < last)
        return true;
    return t + kTimeTolerance >= last && path.back().velocity != 0.0 && extrapolate_;
}

void PathInterpolator::SetTime(double externalTime)
{
    const double t = externalTime - timeOffset_;
    currentTime_ = t;
    if (stopped_)
        return;
    const Path& path = *path_;
    if (path.empty()) {
        segmentStart_ = segmentEnd_ = kNone;
        return;
    }
    if (Inside(t)) {
        // The segment found for the previous sample usually still holds.
        if (segmentStart_ != kNone && segmentEnd_ != kNone && path[segmentStart_].time < t &&
            t <= path[segmentEnd_].time)
            return;
        segmentStart_ = 0;
        segmentEnd_ = kNone;
        for (int i = 1; i < static_cast<int>(path.size()); ++i) {
            if (path[i].time >= t) {
                segmentEnd_ = i;
                break;
            }
            segmentStart_ = i;
        }
        return;
    }
    segmentStart_ = segmentEnd_ = kNone;
    if (std::fabs(t - path.front().time) < kTimeTolerance)
        segmentEnd_ = 0;
    if (std::fabs(t - path.back().time) < kTimeTolerance)
        segmentStart_ = static_cast<int>(path.size()) - 1;
}

void PathInterpolator::Advance(double step)
{
    SetTime(currentTime_ + timeOffset_ + step);
}

void PathInterpolator::StepBy(int steps)
{
    SetTime(currentTime_ + timeOffset_ + steps * samplePeriod_);
}

void PathInterpolator::SetTimeOrigin(double origin, double externalTime)
{
    timeOffset_ = origin - (path_->empty() ? 0.0 : path_->front().time);
    SetTime(externalTime);
}

double PathInterpolator::GetStep() const
{
    const Path& path = *path_;
    if (path.empty() || path.back().velocity != 0.0)
        return samplePeriod_;
    // The path ends at rest: spread the error of the remaining whole steps over them, in whole
    // milliseconds, so that the last sample falls on the end time.
    const double end = path.back().time;
    const int remaining = static_cast<int>((end - currentTime_) / samplePeriod_ + 0.5);
    if (remaining == 0)
        return samplePeriod_;
    const double overshoot = remaining * samplePeriod_ + currentTime_ - end;
    const int milliseconds = static_cast<int>(std::round(overshoot / 0.001));
    return samplePeriod_ - (milliseconds / remaining) * 0.001;
}

double PathInterpolator::GetEndPosition() const
{
    return (path_->empty() ? 0.0 : path_->back().position) + positionOffset_;
}

bool PathInterpolator::IsInside() const
{
    return !stopped_ && Inside(currentTime_);
}

bool PathInterpolator::NextSample(PathSample& sample)
{
    if (stopped_)
        return false;
    ++sample.count;
    const double step = GetStep();
    sample.step = step;
    Advance(step);

    const Path& path = *path_;
    if (segmentStart_ == kNone && segmentEnd_ == kNone)
        return false;
    if (segmentStart_ == kNone) {
        // Just before the path begins.
        sample.position = path[segmentEnd_].position;
        sample.velocity = 0.0;
        sample.acceleration = 0.0;
    } else if (segmentEnd_ == kNone) {
        // At or past the end: go on at the last velocity.
        if (!extrapolate_)
            return false;
        const PathPoint& start = path[segmentStart_];
        sample.acceleration = 0.0;
        sample.velocity = start.velocity;
        sample.position = (currentTime_ - start.time) * start.velocity + start.position;
    } else {
        const PathPoint& start = path[segmentStart_];
        const PathPoint& end = path[segmentEnd_];
        if (end.time - start.time > 0.0) {
            SampleSegment(start, end, currentTime_ - start.time, sample);
        } else {
            sample.position = end.position;
            sample.velocity = end.velocity;
            sample.acceleration = end.acceleration;
        }
    }
    sample.position += positionOffset_;
    return true;
}

void AccelDecelInterpolator::SampleSegment(const PathPoint& start, const PathPoint& end, double dt,
                                           PathSample& sample) const
{
    const double a = (end.velocity - start.velocity) / (end.time - start.time);
    sample.acceleration = a;
    sample.velocity = a * dt + start.velocity;
    sample.position = (dt * start.acceleration * 0.5 + start.velocity) * dt + start.position;
}

void SCurveInterpolator::SampleSegment(const PathPoint& start, const PathPoint& end, double dt,
                                       PathSample& sample) const
{
    const double c = (end.acceleration - start.acceleration) / (end.time - start.time) * dt;
    sample.acceleration = c + start.acceleration;
    sample.velocity = (c * 0.5 + start.acceleration) * dt + start.velocity;
    sample.position = ((c / 3.0 + start.acceleration) * dt * 0.5 + start.velocity) * dt + start.position;
}

}  // namespace jov::motion::analysis::path
