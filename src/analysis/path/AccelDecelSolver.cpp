#include "analysis/path/AccelDecelSolver.h"

#include <cmath>

namespace jov::motion::analysis::path {

namespace {

double SignZeroAsPositive(double value)
{
    return value >= 0.0 ? 1.0 : -1.0;
}

}  // namespace

AccelDecelSolver::AccelDecelSolver(double maxVelocity, double acceleration, double deceleration)
    : maxVelocity_(maxVelocity), acceleration_(acceleration), deceleration_(deceleration),
      accelerationDistance_(maxVelocity * 0.5 * maxVelocity / acceleration),
      decelerationDistance_(maxVelocity * 0.5 * maxVelocity / deceleration),
      fullSpeedDistance_(accelerationDistance_ + decelerationDistance_)
{}

bool AccelDecelSolver::LimitsValid() const
{
    const auto positive = [](double value) { return std::isfinite(value) && value > 0.0; };
    return positive(maxVelocity_) && positive(acceleration_) && positive(deceleration_);
}

std::unique_ptr<PathInterpolator> AccelDecelSolver::CreateInterpolator(const Path& path, double samplePeriod) const
{
    return std::make_unique<AccelDecelInterpolator>(path, samplePeriod);
}

bool AccelDecelSolver::ChangeVelocity(Path& path, double v) const
{
    if (path.empty() || !LimitsValid() || !std::isfinite(v))
        return false;
    const PathPoint p = path.back();
    const double delta = v - p.velocity;
    if (delta == 0.0)
        return true;
    // Through zero: stop, then speed up the other way.
    if (p.velocity * v < 0.0)
        return ChangeVelocity(path, 0.0) && ChangeVelocity(path, v);

    const double limit = p.velocity * delta < 0.0 ? deceleration_ : acceleration_;
    const double c = limit * (delta > 0.0 ? 1.0 : -1.0);
    path.back().acceleration = c;
    path.push_back({p.time + delta / c, p.position + (v + p.velocity) * (delta * 0.5) / c, v, 0.0});
    return true;
}

bool AccelDecelSolver::CruiseAndStop(Path& path, double x) const
{
    const PathPoint p = path.back();
    const double s = SignZeroAsPositive(x - p.position);
    const double cruise = s * (x - p.position) - decelerationDistance_;
    if (cruise > 0.0)
        path.push_back({p.time + cruise / maxVelocity_, p.position + s * cruise, s * maxVelocity_, 0.0});
    return ChangeVelocity(path, 0.0);
}

bool AccelDecelSolver::MoveFromRest(Path& path, double x) const
{
    const PathPoint p = path.back();
    const double d = x - p.position;
    const double s = SignZeroAsPositive(d);
    if (s * d - fullSpeedDistance_ >= 0.0)
        return ChangeVelocity(path, s * maxVelocity_) && CruiseAndStop(path, x);
    // Too short to reach full speed: a triangular profile.
    const double peak = std::sqrt((s + s) * d * acceleration_ * deceleration_ / (deceleration_ + acceleration_));
    return ChangeVelocity(path, s * peak) && ChangeVelocity(path, 0.0);
}

bool AccelDecelSolver::MoveTo(Path& path, double x) const
{
    if (path.empty() || !LimitsValid() || !std::isfinite(x))
        return false;
    const PathPoint p = path.back();
    const double d = x - p.position;
    const double s = SignZeroAsPositive(d);
    const double v = p.velocity;

    if (v == 0.0)
        return MoveFromRest(path, x);
    // Moving away, or unable to stop before x: stop first, then move from rest.
    if (v * d < 0.0 || v * 0.5 * v / deceleration_ > s * d)
        return ChangeVelocity(path, 0.0) && MoveFromRest(path, x);
    if (s * v >= maxVelocity_)
        return ChangeVelocity(path, s * maxVelocity_) && CruiseAndStop(path, x);

    // Moving toward x below full speed: plan from the virtual rest point from which accelerating
    // at A arrives in p's state.
    const double tau = (-s * v) / acceleration_;
    Path working{{p.time + tau, tau * 0.5 * v + p.position, 0.0, s * acceleration_}};
    if (!MoveFromRest(working, x))
        return false;
    path.back().acceleration = s * acceleration_;
    path.insert(path.end(), working.begin() + 1, working.end());
    return true;
}

bool AccelDecelSolver::ReachVelocityAt(Path& path, double w, double x) const
{
    if (path.empty() || !LimitsValid() || !std::isfinite(x) || !std::isfinite(w) || w <= 0.0)
        return false;
    const PathPoint p = path.back();
    const double e = x > p.position ? 1.0 : -1.0;
    const PathPoint target{0.0, x, e * w, 0.0};

    // Already cruising at that velocity: one knot at x.
    if (p.velocity == e * w && p.acceleration == 0.0) {
        path.push_back({p.time + (x - p.position) / p.velocity, x, p.velocity, 0.0});
        return true;
    }

    Path change = detail::StartFrom(path);
    if (!ChangeVelocity(change, e * w))
        return false;

    // The change alone passes x: end where it does.
    if (IsAhead(target, change.back())) {
        PositionCrossing crossing;
        if (!FindPositionCrossing(change, x, crossing, GetSegmentShape()))
            return false;
        const PathPoint state = crossing.AsPoint();
        while (change.size() > 1 && IsAhead(state, change.back()))
            change.pop_back();
        change.push_back(state);
        detail::Splice(path, change);
        return true;
    }

    // Speed up to full speed, cruise, and change to w so as to arrive at x.
    Path toFull = detail::StartFrom(path);
    const bool toFullDone = ChangeVelocity(toFull, e * maxVelocity_);
    Path toTarget = detail::StartFrom(toFull);
    if (toFullDone && ChangeVelocity(toTarget, e * w) && !IsAhead(target, toTarget.back())) {
        const double cruiseTime = (x - toTarget.back().position) / toFull.back().velocity;
        if (cruiseTime > 0.0) {
            const double shift = x - toTarget.back().position;
            for (PathPoint& knot : toTarget) {
                knot.time += cruiseTime;
                knot.position += shift;
            }
            detail::Splice(path, toFull);
            path.insert(path.end(), toTarget.begin(), toTarget.end());
        } else {
            // No cruise: the change to w starts where full speed is reached, with the
            // acceleration the plan gave that knot.
            toFull.back().acceleration = toTarget.front().acceleration;
            detail::Splice(path, toFull);
            path.insert(path.end(), toTarget.begin() + 1, toTarget.end());
        }
        return true;
    }

    // Change to w, then cruise at w to x.
    const PathPoint b = change.back();
    if (b.velocity == 0.0)
        return false;
    change.push_back({b.time + (x - b.position) / b.velocity, x, b.velocity, 0.0});
    detail::Splice(path, change);
    return true;
}

}  // namespace jov::motion::analysis::path
