#include "analysis/path/Path.h"

#include <cmath>
#include <cstddef>
#include <optional>

namespace jov::motion::analysis::path {

namespace {

// The state a time tau after knot j, in a segment of the given shape that ends at knot k.
PathPoint StateAfter(const PathPoint& j, const PathPoint& k, double tau, SegmentShape shape)
{
    if (shape == SegmentShape::ConstantAcceleration) {
        const double a = j.acceleration;
        return {j.time + tau, j.position + (j.velocity + a * tau * 0.5) * tau, j.velocity + a * tau, a};
    }
    const double duration = k.time - j.time;
    const double jerk = duration > 0.0 ? (k.acceleration - j.acceleration) / duration : 0.0;
    const double a = j.acceleration;
    return {j.time + tau, j.position + ((jerk * tau / 3.0 + a) * tau * 0.5 + j.velocity) * tau,
            j.velocity + (jerk * tau * 0.5 + a) * tau, a + jerk * tau};
}

// The time after knot j at which the segment j -> k reaches x. j lies at or before x and k
// beyond it, so the position crosses x within the segment; bisection finds the first crossing to
// the last bit whatever the shape of the segment.
std::optional<double> CrossingTime(const PathPoint& j, const PathPoint& k, double x, SegmentShape shape)
{
    const double duration = k.time - j.time;
    if (!std::isfinite(duration) || duration < 0.0)
        return std::nullopt;
    const double direction = k.position > j.position ? 1.0 : -1.0;
    const auto beyond = [&](double tau) { return (StateAfter(j, k, tau, shape).position - x) * direction >= 0.0; };

    // A segment whose motion reverses can reach x before its end: find the first bracket.
    constexpr int kScan = 64;
    double lo = 0.0;
    double hi = duration;
    for (int i = 1; i <= kScan; ++i) {
        const double tau = duration * i / kScan;
        if (beyond(tau)) {
            hi = tau;
            break;
        }
        lo = tau;
    }
    for (int i = 0; i < 200 && hi - lo > 0.0; ++i) {
        const double mid = lo + (hi - lo) * 0.5;
        if (mid <= lo || mid >= hi)
            break;
        (beyond(mid) ? hi : lo) = mid;
    }
    return std::fabs(StateAfter(j, k, lo, shape).position - x) <= std::fabs(StateAfter(j, k, hi, shape).position - x)
               ? lo
               : hi;
}

}  // namespace

void ClearSegments(Path& path)
{
    path.clear();
}

bool IsAhead(const PathPoint& state, const PathPoint& knot)
{
    return (knot.position - state.position) * state.velocity > 0.0;
}

bool FindPositionCrossing(const Path& path, double x, PositionCrossing& result, SegmentShape shape)
{
    if (!std::isfinite(x))
        return false;
    for (std::size_t i = 1; i < path.size(); ++i) {
        const PathPoint& j = path[i - 1];
        const PathPoint& k = path[i];
        const bool forward = j.position <= x && k.position > x;
        const bool backward = j.position >= x && k.position < x;
        if (!forward && !backward)
            continue;

        // A cruise (constant velocity) has an exact answer.
        const bool cruise = shape == SegmentShape::ConstantAcceleration
                                ? j.acceleration == 0.0
                                : j.acceleration == 0.0 && k.acceleration == 0.0;
        PathPoint state;
        if (cruise && j.velocity != 0.0) {
            state = {(x - j.position) / j.velocity + j.time, x, j.velocity, 0.0};
        } else {
            const std::optional<double> tau = CrossingTime(j, k, x, shape);
            if (!tau)
                return false;
            state = StateAfter(j, k, *tau, shape);
        }
        if (!std::isfinite(state.time) || !std::isfinite(state.velocity) || !std::isfinite(state.acceleration))
            return false;
        result.time = state.time;
        result.position = x;
        result.velocity = state.velocity;
        result.acceleration = state.acceleration;
        return true;
    }
    return false;
}

bool TruncateAtPosition(Path& path, double x, SegmentShape shape)
{
    PositionCrossing crossing;
    if (!FindPositionCrossing(path, x, crossing, shape))
        return false;
    const PathPoint state = crossing.AsPoint();
    while (path.size() > 1 && IsAhead(state, path.back()))
        path.pop_back();
    path.push_back(state);
    return true;
}

}  // namespace jov::motion::analysis::path
