#include "analysis/path/SCurveSolver.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace jov::motion::analysis::path {

namespace {

double SignZeroAsNegative(double value)
{
    return value > 0.0 ? 1.0 : -1.0;
}

}  // namespace

SCurveSolver::SCurveSolver(double maxVelocity, double acceleration, double deceleration, double jerk)
    : maxVelocity_(maxVelocity), acceleration_(acceleration), deceleration_(deceleration), jerk_(jerk),
      accelerationShapeDistance_(acceleration * acceleration * acceleration / (jerk * jerk)),
      accelerationReachesLimit_(maxVelocity > 2.0 * (acceleration * acceleration / (2.0 * jerk))),
      accelerationDistance_(accelerationReachesLimit_
                                ? (maxVelocity / acceleration + acceleration / jerk) * maxVelocity * 0.5
                                : std::sqrt(maxVelocity / jerk) * maxVelocity),
      decelerationShapeDistance_(deceleration * deceleration * deceleration / (jerk * jerk)),
      decelerationReachesLimit_(maxVelocity > 2.0 * (deceleration * deceleration / (2.0 * jerk))),
      decelerationDistance_(decelerationReachesLimit_
                                ? (maxVelocity / deceleration + deceleration / jerk) * maxVelocity * 0.5
                                : std::sqrt(maxVelocity / jerk) * maxVelocity),
      fullSpeedDistance_(accelerationDistance_ + decelerationDistance_),
      distanceScale_(2.0 * std::min(accelerationShapeDistance_, decelerationShapeDistance_)),
      decelerationRampVelocity_(deceleration * 0.5 * deceleration / jerk),
      accelerationRampVelocity_(acceleration * acceleration / (2.0 * jerk)),
      rampVelocityDifference_(std::fabs(decelerationRampVelocity_ - accelerationRampVelocity_)),
      velocityTolerance_(std::max({maxVelocity, accelerationRampVelocity_, decelerationRampVelocity_}) * 1e-9),
      accelerationTolerance_(std::max(acceleration, deceleration) * 1e-9)
{}

bool SCurveSolver::LimitsValid() const
{
    const auto positive = [](double value) { return std::isfinite(value) && value > 0.0; };
    return positive(maxVelocity_) && positive(acceleration_) && positive(deceleration_) && positive(jerk_) &&
           positive(distanceScale_);
}

bool SCurveSolver::SamePosition(double a, double b) const
{
    // Relative to the shortest ramp, but never finer than the positions themselves can be told
    // apart: a move long against a ramp of a small limit would otherwise ask for more digits than
    // a double has.
    const double resolution = 4.0 * std::numeric_limits<double>::epsilon() * std::max(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) < std::max(distanceScale_ * 1e-9, resolution);
}

std::unique_ptr<PathInterpolator> SCurveSolver::CreateInterpolator(const Path& path, double samplePeriod) const
{
    return std::make_unique<SCurveInterpolator>(path, samplePeriod);
}

// A velocity change that starts and ends at zero acceleration.
bool SCurveSolver::RampVelocity(Path& path, double v) const
{
    if (std::fabs(v) > maxVelocity_)
        return false;
    const PathPoint p = path.back();
    const double delta = v - p.velocity;
    const double s = SignZeroAsNegative(delta);
    if (std::fabs(delta) < velocityTolerance_)
        return true;

    double limit = 0.0;
    if (p.velocity * v >= 0.0 || std::fabs(p.velocity) < velocityTolerance_ || std::fabs(v) < velocityTolerance_) {
        limit = p.velocity * delta < 0.0 ? deceleration_ : acceleration_;
    } else {
        // Through zero: a deceleration phase, then an acceleration phase, unless one side has too
        // little speed for a phase of its own.
        const double m1 = deceleration_ > acceleration_ ? rampVelocityDifference_ : 0.0;
        const double m2 = acceleration_ > deceleration_ ? rampVelocityDifference_ : 0.0;
        if (decelerationRampVelocity_ + m1 > -s * p.velocity) {
            limit = acceleration_;
        } else if (accelerationRampVelocity_ + m2 > s * v) {
            limit = deceleration_;
        } else {
            CrossZeroRamp(path, v);
            return true;
        }
    }

    const double rest = s * delta - limit * limit / jerk_;
    if (rest >= 0.0 && std::fabs(rest) >= velocityTolerance_) {
        TrapezoidRamp(path, v, limit);
        return true;
    }
    // The limit is not reached: two jerk phases.
    const double tau = std::sqrt(s * delta / jerk_);
    const PathPoint k1{p.time + tau, p.position + (delta / 6.0 + p.velocity) * tau, p.velocity + delta / 2.0,
                       jerk_ * s * tau};
    const PathPoint k2{k1.time + tau, p.position + (v + p.velocity) * tau, k1.velocity + delta / 2.0, 0.0};
    path.push_back(k1);
    path.push_back(k2);
    return true;
}

// Jerk up to the limit, hold it, jerk down to zero acceleration at v.
void SCurveSolver::TrapezoidRamp(Path& path, double v, double limit) const
{
    const PathPoint p = path.back();
    const double tau = limit / jerk_;
    const double s = SignZeroAsNegative(v - p.velocity);
    const double peak = s * limit;
    const double delta = peak * limit / jerk_ * 0.5;
    const PathPoint k1{p.time + tau, p.position + (delta / 3.0 + p.velocity) * tau, p.velocity + delta, peak};
    const double hold = ((v - p.velocity) - 2.0 * delta) * s / limit;
    const PathPoint k2{k1.time + hold, k1.position + (v + p.velocity) * 0.5 * hold, v - delta, peak};
    const PathPoint k3{k2.time + tau, k2.position + (v - delta / 3.0) * tau, v, 0.0};
    path.push_back(k1);
    path.push_back(k2);
    path.push_back(k3);
}

// A change through zero velocity with different limits: the speed falls with D and grows with A.
void SCurveSolver::CrossZeroRamp(Path& path, double v) const
{
    const double a = acceleration_;
    const double d = deceleration_;
    const double j = jerk_;
    if (d == a) {
        TrapezoidRamp(path, v, a);
        return;
    }
    const PathPoint p = path.back();
    const double s = SignZeroAsNegative(v - p.velocity);

    const double t1 = d / j;
    const PathPoint k1{p.time + t1, p.position + (s * j * t1 * t1 / 6.0 + p.velocity) * t1,
                       p.velocity + s * d * d / (2.0 * j), s * d};
    const double vmid = d > a ? -s * (d * d - a * a) / (2.0 * j) : 0.0;
    const double t2 = (vmid - k1.velocity) / (s * d);
    const PathPoint k2{k1.time + t2, k1.position + (t2 * s * d * 0.5 + k1.velocity) * t2, vmid, s * d};
    const double js = a > d ? s : -s;
    const double t3 = std::fabs((a - d) / j);
    const PathPoint k3{k2.time + t3, k2.position + ((js * t3 * j / 6.0 + s * d * 0.5) * t3 + vmid) * t3,
                       vmid + (js * t3 * j * 0.5 + s * d) * t3, s * a};
    const double w = v - s * a * a / (2.0 * j);
    const double t4 = (w - k3.velocity) / (s * a);
    const PathPoint k4{k3.time + t4, k3.position + (t4 * s * a * 0.5 + k3.velocity) * t4, w, s * a};
    const double t5 = a / j;
    const PathPoint k5{k4.time + t5, k4.position + (v - s * t5 * t5 * j / 6.0) * t5, v, 0.0};
    path.insert(path.end(), {k1, k2, k3, k4, k5});
}

// Ramps the acceleration toward the target, within the limit of the present direction of motion.
void SCurveSolver::RampAcceleration(Path& path, double target) const
{
    const PathPoint p = path.back();
    double limit = p.velocity * p.acceleration > 0.0 ? acceleration_ : -deceleration_;
    if (p.velocity <= 0.0)
        limit = -limit;
    if ((target - limit) * limit <= 0.0)
        limit = target;
    const double j = limit - p.acceleration <= 0.0 ? -jerk_ : jerk_;
    const double tau = (limit - p.acceleration) / j;
    path.push_back({p.time + tau, ((tau * j / 3.0 + p.acceleration) * tau * 0.5 + p.velocity) * tau + p.position,
                    (tau * j * 0.5 + p.acceleration) * tau + p.velocity, limit});
}

// A velocity change planned from a state with non-zero acceleration: from the virtual state at
// zero acceleration from which a jerk ramp would have reached it.
bool SCurveSolver::ContinueFromAcceleration(Path& path, const PathPoint& state, double v) const
{
    const double a = state.acceleration;
    const double sa = SignZeroAsNegative(a);
    const double c = (-sa * a) / jerk_;
    const double b = sa * c * jerk_;
    PathPoint start{state.time + c, ((a * 0.5 + b / 6.0) * c + state.velocity) * c + state.position,
                    (b * 0.5 + a) * c + state.velocity, 0.0};
    // A ramp that began at rest gives a virtual start at rest up to rounding; its sign must not
    // decide between the acceleration and the deceleration limit.
    if (std::fabs(start.velocity) < velocityTolerance_)
        start.velocity = 0.0;
    Path working{start};
    const bool done = RampVelocity(working, v);
    if (done && working.size() > 1) {
        auto first = working.begin() + 1;
        // The first knot of the plan may be the real path's end itself.
        if (std::fabs(path.back().time - first->time) < (first->time - start.time) * 1e-9)
            ++first;
        path.insert(path.end(), first, working.end());
    }
    return done;
}

void SCurveSolver::SnapEnd(Path& path, double x, double v) const
{
    if (path.empty())
        return;
    PathPoint& last = path.back();
    if (SamePosition(last.position, x))
        last.position = x;
    if (std::fabs(last.velocity - v) < velocityTolerance_)
        last.velocity = v;
    last.acceleration = 0.0;
}

bool SCurveSolver::ChangeVelocity(Path& path, double v) const
{
    if (path.empty() || !LimitsValid() || !std::isfinite(v))
        return false;
    const PathPoint p = path.back();
    const double a0 = p.acceleration;
    const double u = p.velocity;
    const double delta = v - u;

    bool done = false;
    if (std::fabs(a0) < accelerationTolerance_) {
        done = RampVelocity(path, v);
    } else {
        const double sa = SignZeroAsNegative(a0);
        const double rampDown = sa * 0.5 * a0 * a0 / jerk_;  // velocity gained while a0 ramps to 0
        if (a0 * delta < 0.0 && std::fabs(delta) >= velocityTolerance_) {
            // The acceleration points away from the target.
            RampAcceleration(path, 0.0);
            done = RampVelocity(path, v);
        } else if ((delta - rampDown) * rampDown < 0.0 && std::fabs(delta - rampDown) >= velocityTolerance_ &&
                   std::fabs(rampDown) >= velocityTolerance_) {
            // Ramping the acceleration down alone would pass v.
            RampAcceleration(path, 0.0);
            done = RampVelocity(path, v);
        } else {
            const double sd = SignZeroAsNegative(delta);
            const double c = u * delta > 0.0 ? sd * acceleration_ : sd * deceleration_;
            if ((a0 - c) * c > 0.0 && std::fabs(a0 - c) >= accelerationTolerance_) {
                // a0 lies beyond the limit: bring it back to the limit first.
                const double tau = (c - a0) * (-sa) / jerk_;
                const PathPoint limited{p.time + tau,
                                        ((a0 * 0.5 - sa * tau * jerk_ / 6.0) * tau + u) * tau + p.position,
                                        (a0 - sa * tau * jerk_ * 0.5) * tau + u, c};
                done = ContinueFromAcceleration(path, limited, v);
            } else {
                done = ContinueFromAcceleration(path, p, v);
            }
        }
    }
    if (!done)
        return false;
    SnapEnd(path, 0.0, v);
    return true;
}

bool SCurveSolver::SearchSingleLimitPeak(double e, double& peak) const
{
    const double small = std::min(acceleration_, deceleration_);
    const double large = std::max(acceleration_, deceleration_);
    // Length of the rest-to-rest move that peaks at velocity E, and its slope. The length is
    // increasing and convex in E, so Newton's method from above the root stays above it and
    // converges without a bracket.
    const auto length = [&](double E) { return (std::sqrt(E / jerk_) + (E / small + small / jerk_) * 0.5) * E; };
    const auto slope = [&](double E) { return 1.5 * std::sqrt(E / jerk_) + E / small + small / jerk_ * 0.5; };
    const double lo = small * small / jerk_;
    double E = std::min(maxVelocity_, large * large / jerk_);
    for (int trial = 0; trial < kMaxSearchTrials; ++trial) {
        const double F = length(E);
        if (!std::isfinite(F))
            return false;
        const double step = (F - e) / slope(E);
        if (SamePosition(F, e) || std::fabs(step) <= 4.0 * std::numeric_limits<double>::epsilon() * E) {
            peak = E;
            return true;
        }
        E = std::max(E - step, lo);
    }
    return false;
}

bool SCurveSolver::MoveFromRest(Path& path, double x) const
{
    const PathPoint p = path.back();
    const double c = x - p.position;
    const double s = c >= 0.0 ? 1.0 : -1.0;
    const double e = s * c;

    if (e > fullSpeedDistance_ && !SamePosition(e, fullSpeedDistance_)) {
        // Full speed is reached: ramp up, cruise, ramp down.
        if (!RampVelocity(path, s * maxVelocity_))
            return false;
        const PathPoint last = path.back();
        path.push_back({last.time + ((x - last.position) * s - decelerationDistance_) / maxVelocity_,
                        x - s * decelerationDistance_, s * maxVelocity_, 0.0});
        return RampVelocity(path, 0.0);
    }

    double peak = 0.0;
    if (e < distanceScale_ || SamePosition(e, distanceScale_)) {
        // Neither acceleration limit is reached.
        peak = std::cbrt(jerk_ * 0.25 * c * c) * s;
    } else {
        const double a = acceleration_;
        const double d = deceleration_;
        const double j = jerk_;
        const double aShape = accelerationShapeDistance_;
        const double dShape = decelerationShapeDistance_;
        // The move length at which both limits are just reached.
        double g = 0.0;
        if (SamePosition(aShape, dShape))
            g = 2.0 * aShape;
        else if (a > d)
            g = aShape + (2.0 * (a * a / (2.0 * j)) / d + d / j) * (a * a / (2.0 * j));
        else
            g = (2.0 * (d * d / (2.0 * j)) / a + a / j) * (d * d / (2.0 * j)) + dShape;

        if (e > g && !SamePosition(e, g)) {
            const double m = (a + d) * 0.5 / j;
            const double l = s * 0.5 * (a + d) / (a * d);
            peak = (std::sqrt(m * m - 4.0 * l * (-c)) - m) / (2.0 * l);
        } else {
            double magnitude = 0.0;
            if (!SearchSingleLimitPeak(e, magnitude))
                return false;
            peak = s * magnitude;
        }
    }
    return RampVelocity(path, peak) && RampVelocity(path, 0.0);
}

bool SCurveSolver::SearchPeakVelocity(Path& path, double x, double b, double c, double d, double e) const
{
    if (SamePosition(b, x))
        return true;
    double k = 1.0;
    for (int trial = 0; trial < kMaxSearchTrials; ++trial) {
        Path working = detail::StartFrom(path);
        if ((x - b) / (d - x) > 10.0)
            k *= 0.8;
        if ((d - x) / (x - b) > 10.0)
            k *= 3.0;
        const double l = (e - c) * k * (x - b) / (d - b) + c;
        if (!ChangeVelocity(working, l) || !ChangeVelocity(working, 0.0))
            return false;
        const double m = working.back().position;
        if (!std::isfinite(m))
            return false;
        if (SamePosition(m, x)) {
            detail::Splice(path, working);
            return true;
        }
        if ((b - x) * (m - x) >= 0.0) {
            b = m;
            c = l;
            k = std::max(1.0, k);
        } else {
            d = m;
            e = l;
            k = std::min(1.0, k);
        }
    }
    return false;
}

bool SCurveSolver::ExtendToward(Path& path, double x, double xs) const
{
    const double s = x > xs ? 1.0 : -1.0;
    Path working = detail::StartFrom(path);
    if (!ChangeVelocity(working, s * maxVelocity_))
        return false;
    const double xa = working.back().position;
    const double cruise = (x - xa) * s - decelerationDistance_;
    if (cruise > 0.0 || SamePosition(cruise, 0.0)) {
        detail::Splice(path, working);
        if (!SamePosition(cruise, 0.0)) {
            const PathPoint last = path.back();
            const double cruiseEnd = x - s * decelerationDistance_;
            path.push_back({last.time + (cruiseEnd - xa) / (s * maxVelocity_), cruiseEnd, s * maxVelocity_, 0.0});
        }
        return RampVelocity(path, 0.0);
    }
    return SearchPeakVelocity(path, x, xs, 0.0, xa + s * decelerationDistance_, s * maxVelocity_);
}

bool SCurveSolver::ResolveOvershoot(Path& path, double x) const
{
    // The velocity at which stopping at once passes x.
    Path stop = detail::StartFrom(path);
    if (!ChangeVelocity(stop, 0.0))
        return false;
    bool found = false;
    double vx = 0.0;
    for (std::size_t i = stop.size(); i-- > 0 && !found;) {
        const PathPoint& knot = stop[i];
        if (SamePosition(knot.position, x)) {
            vx = std::fabs(knot.velocity) < velocityTolerance_ && i + 1 < stop.size() ? stop[i + 1].velocity
                                                                                      : knot.velocity;
            found = true;
        } else if (i > 0 && (stop[i - 1].position - x) * (knot.position - x) < 0.0) {
            const PathPoint& before = stop[i - 1];
            vx = before.velocity +
                 (knot.velocity - before.velocity) * (x - before.position) / (knot.position - before.position);
            found = true;
        }
    }
    if (!found)
        return false;

    const double xs = stop.back().position;
    Path reverse = detail::StartFrom(path);
    if (!ChangeVelocity(reverse, -vx) || !ChangeVelocity(reverse, 0.0))
        return false;
    const double xr = reverse.back().position;

    Path working = detail::StartFrom(path);
    if (!SearchPeakVelocity(working, x, xs, 0.0, xr, -vx))
        return false;
    detail::Splice(path, working);
    return true;
}

bool SCurveSolver::MoveTo(Path& path, double x) const
{
    if (path.empty() || !LimitsValid() || !std::isfinite(x))
        return false;
    const PathPoint p = path.back();
    if (std::fabs(p.velocity) < velocityTolerance_ && std::fabs(p.acceleration) < accelerationTolerance_)
        return MoveFromRest(path, x);

    Path stop = detail::StartFrom(path);
    if (!ChangeVelocity(stop, 0.0))
        return false;
    const double xs = stop.back().position;
    if (SamePosition(xs, x)) {
        detail::Splice(path, stop);
        SnapEnd(path, x, 0.0);
        return true;
    }
    const bool done = (p.position - x) * (xs - x) > 0.0 ? ExtendToward(path, x, xs) : ResolveOvershoot(path, x);
    if (done)
        SnapEnd(path, x, 0.0);
    return done;
}

}  // namespace jov::motion::analysis::path
