/*
 * Helpers for tests of planned paths: they build a resting start, compare knots with expected
 * values, and check that a jerk-limited path obeys the laws of motion. The comparisons report
 * through gtest expectations, whereas the consistency check returns a result that the caller has
 * to assert.
 */
#pragma once

#include "analysis/path/Path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace path_test {

using jov::motion::analysis::path::Path;
using jov::motion::analysis::path::PathPoint;

// A path of one knot: standing still at the position.
inline Path AtRest(double position = 0.0)
{
    return Path{{0.0, position, 0.0, 0.0}};
}

inline void ExpectKnot(const PathPoint& actual, const PathPoint& expected, double tolerance, const std::string& where)
{
    EXPECT_NEAR(actual.time, expected.time, tolerance) << where << " time";
    EXPECT_NEAR(actual.position, expected.position, tolerance) << where << " position";
    EXPECT_NEAR(actual.velocity, expected.velocity, tolerance) << where << " velocity";
    EXPECT_NEAR(actual.acceleration, expected.acceleration, tolerance) << where << " acceleration";
}

// The knots from index `from` on equal the expected ones.
inline void ExpectKnots(const Path& path, std::size_t from, std::initializer_list<PathPoint> expected, double tolerance)
{
    // Guards the indexing below. A failed ASSERT leaves only this function, so the calling test
    // carries on after it.
    ASSERT_EQ(path.size(), from + expected.size());
    std::size_t i = from;
    for (const PathPoint& knot : expected) {
        ExpectKnot(path[i], knot, tolerance, "knot " + std::to_string(i));
        ++i;
    }
}

// Knots of a jerk-limited path follow from one another with a constant jerk per segment, within
// the limits.
inline ::testing::AssertionResult IsConsistentSCurve(const Path& path, double v, double a, double d, double j)
{
    const double tol = 1e-6;
    for (std::size_t i = 1; i < path.size(); ++i) {
        const PathPoint& p = path[i - 1];
        const PathPoint& k = path[i];
        const double dt = k.time - p.time;
        if (dt < -1e-12)
            return ::testing::AssertionFailure() << "time runs backward at knot " << i;
        // Knots at practically the same time are skipped, since the jerk below divides by dt. A
        // path of one knot or none passes, as there is no segment to check.
        if (dt <= 1e-12)
            continue;
        // The jerk follows from the two accelerations, and integrating it must reproduce the later
        // knot. From (0.2, 1.166667, 15, 100) to (0.3, 3, 20, 0) it is -1000, so velocity is 15 +
        // 10 - 5 = 20 and position 1.166667 + 1.5 + 0.5 - 0.166667 = 3.
        const double jerk = (k.acceleration - p.acceleration) / dt;
        const double position = p.position + p.velocity * dt + p.acceleration * dt * dt / 2 + jerk * dt * dt * dt / 6;
        const double velocity = p.velocity + p.acceleration * dt + jerk * dt * dt / 2;
        // Position tolerance grows with the distance from zero, because rounding does too: about
        // 1e-4 at position 100.
        const double scale = 1.0 + std::fabs(k.position);
        if (std::fabs(position - k.position) > tol * scale || std::fabs(velocity - k.velocity) > tol * (1.0 + v))
            return ::testing::AssertionFailure() << "knot " << i << " does not follow from knot " << i - 1;
        // The sign of the acceleration does not tell speeding up from braking when moves run both
        // ways, so its magnitude is held against the larger of a and d.
        if (std::fabs(jerk) > j * (1 + 1e-6) || std::fabs(k.acceleration) > std::max(a, d) * (1 + 1e-6) ||
            std::fabs(k.velocity) > v * (1 + 1e-6))
            return ::testing::AssertionFailure() << "knot " << i << " exceeds a limit";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace path_test
