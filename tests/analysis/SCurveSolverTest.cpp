/*
 * Checks the planning of jerk-limited moves and velocity changes, which append knots to a path
 * that already holds its starting state. Fixed cases compare knots and peak velocities with values
 * worked out from the limits, and random and lopsided cases are checked for their end state and
 * for consistency from knot to knot. The last test looks up when a planned path passes a position,
 * which needs the segment shape that matches such a path.
 */
#include "analysis/path/SCurveSolver.h"

#include "PathTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace {

using jov::motion::analysis::path::FindPositionCrossing;
using jov::motion::analysis::path::Path;
using jov::motion::analysis::path::PathPoint;
using jov::motion::analysis::path::PositionCrossing;
using jov::motion::analysis::path::SCurveSolver;
using jov::motion::analysis::path::SegmentShape;
using path_test::ExpectKnots;
using path_test::IsConsistentSCurve;

// Velocity, acceleration, deceleration and jerk limits. Acceleration and deceleration differ so
// that a mix-up of the two changes the expected numbers.
constexpr double kV = 20, kA = 100, kD = 50, kJ = 1000;

Path AtRest()
{
    return Path{{0, 0, 0, 0}};
}

TEST(SCurveSolverTest, DerivedDistances)
{
    const SCurveSolver solver(kV, kA, kD, kJ);
    // A full ramp lasts v/a + a/j at a mean speed of v/2: 0.3 s * 10 = 3 for speeding up, 0.45 s *
    // 10 = 4.5 for braking. A move needs their sum, 7.5, to reach full speed.
    EXPECT_DOUBLE_EQ(solver.GetAccelerationDistance(), 3.0);
    EXPECT_DOUBLE_EQ(solver.GetDecelerationDistance(), 4.5);
    EXPECT_DOUBLE_EQ(solver.GetFullSpeedDistance(), 7.5);
    // This equals 2 * 50^3 / 1000^2: the length of a move of four 0.05 s jerk phases whose
    // acceleration just touches the smaller limit, 50.
    EXPECT_DOUBLE_EQ(solver.GetDistanceScale(), 0.25);
}

TEST(SCurveSolverTest, ALongMoveHasSevenKnots)
{
    const SCurveSolver solver(kV, kA, kD, kJ);
    Path path = AtRest();
    ASSERT_TRUE(solver.MoveTo(path, 100));
    // Comparison starts at index 1, behind the starting knot. The cruise covers 100 - 7.5 = 92.5
    // units at speed 20, so it lasts 4.625 s, from 0.3 to 4.925.
    ExpectKnots(path, 1,
                {{0.1, 0.166667, 5, 100},
                 {0.2, 1.166667, 15, 100},
                 {0.3, 3, 20, 0},
                 {4.925, 95.5, 20, 0},
                 {4.975, 96.479167, 18.75, -50},
                 {5.325, 99.979167, 1.25, -50},
                 {5.375, 100, 0, 0}},
                1e-6);
    EXPECT_EQ(path.back().position, 100.0);
}

TEST(SCurveSolverTest, ShorterMovesFindTheirPeakVelocity)
{
    const SCurveSolver solver(kV, kA, kD, kJ);
    struct Case {
        double target;
        double peak;
        std::size_t knots;
    };
    const Case cases[] = {
        {5.0, 15.927787, 7},  // both limits reached: closed form
        {0.2, 2.154435, 5},   // below the distance scale: jerk only
        {1.0, 6.096118, 0},   // between: the numeric search
    };
    for (const Case& c : cases) {
        Path path = AtRest();
        ASSERT_TRUE(solver.MoveTo(path, c.target)) << c.target;
        double peak = 0;
        // Looking at knots alone is enough to find the peak: velocity is highest where
        // acceleration passes zero, and these plans have a knot there.
        for (const PathPoint& knot : path)
            peak = std::max(peak, knot.velocity);
        EXPECT_NEAR(peak, c.peak, 1e-6) << c.target;
        if (c.knots != 0) {
            EXPECT_EQ(path.size(), c.knots) << c.target;
        }
        EXPECT_NEAR(path.back().position, c.target, 1e-9);
        EXPECT_EQ(path.back().velocity, 0.0);
        EXPECT_TRUE(IsConsistentSCurve(path, kV, kA, kD, kJ)) << c.target;
    }

    Path five = AtRest();
    ASSERT_TRUE(solver.MoveTo(five, 5));
    // The two ramps last 0.03p + 0.15 s together, which is 0.627834 for the peak of 15.927787.
    EXPECT_NEAR(five.back().time, 0.627834, 1e-6);
    Path small = AtRest();
    ASSERT_TRUE(solver.MoveTo(small, 0.2));
    EXPECT_NEAR(small.back().time, 0.185664, 1e-6);
    Path searched = AtRest();
    ASSERT_TRUE(solver.MoveTo(searched, 1.0));
    double minAcceleration = 0, maxAcceleration = 0;
    for (const PathPoint& knot : searched) {
        minAcceleration = std::min(minAcceleration, knot.acceleration);
        maxAcceleration = std::max(maxAcceleration, knot.acceleration);
    }
    EXPECT_NEAR(minAcceleration, -50, 1e-9);
    // Without a constant phase the acceleration peaks at sqrt(peak velocity * jerk) =
    // sqrt(6.096118 * 1000) = 78.08.
    EXPECT_NEAR(maxAcceleration, 78.08, 0.01);
}

TEST(SCurveSolverTest, ChangeVelocityThroughZeroSwitchesFromDToA)
{
    const SCurveSolver solver(kV, kA, kD, kJ);
    Path path = AtRest();
    ASSERT_TRUE(solver.ChangeVelocity(path, 10));
    const std::size_t before = path.size();
    ASSERT_TRUE(solver.ChangeVelocity(path, -15));
    // Down to zero velocity the move brakes at 50. Past zero it speeds up the other way, so the
    // acceleration goes on from -50 to -100 at 0.425 s. The last 0.1 s phase takes the velocity
    // from -10 to -15.
    ExpectKnots(path, before,
                {{0.25, 1.479167, 8.75, -50},
                 {0.425, 2.244792, 0, -50},
                 {0.475, 2.161458, -3.75, -100},
                 {0.5375, 1.731771, -10, -100},
                 {0.6375, 0.398438, -15, 0}},
                1e-6);

    Path tooFast = AtRest();
    // 25 lies above the velocity limit of 20. A refusal must leave the path as it was, with its
    // starting knot alone.
    EXPECT_FALSE(solver.ChangeVelocity(tooFast, 25));
    EXPECT_EQ(tooFast.size(), 1u);
}

TEST(SCurveSolverTest, DegenerateLimitsAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Zero velocity, zero jerk, a NaN acceleration and a negative deceleration in turn. NaN
    // compares false with everything, so a check written only as "limit <= 0" would let it
    // through.
    for (const SCurveSolver& solver : {SCurveSolver(0, kA, kD, kJ), SCurveSolver(kV, kA, kD, 0),
                                       SCurveSolver(kV, nan, kD, kJ), SCurveSolver(kV, kA, -kD, kJ)}) {
        Path path = AtRest();
        EXPECT_FALSE(solver.MoveTo(path, 5));
        EXPECT_FALSE(solver.ChangeVelocity(path, 5));
        EXPECT_EQ(path.size(), 1u);
    }
}

// Random moves, from rest and from states in the middle of a velocity change, end at rest at the
// target with every knot following from the one before within the limits.
TEST(SCurveSolverTest, RandomMovesEndAtRestOnTargetWithinTheLimits)
{
    // The fixed seed repeats the same cases on each run with the same standard library; the
    // distribution's results may differ between libraries. Another draw inside the loop shifts the
    // values of the draws after it.
    std::mt19937 random(20261216);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 1000; ++trial) {
        const double v = 1 + 99 * unit(random);
        const double a = 10 + 990 * unit(random);
        const double d = 10 + 990 * unit(random);
        // The jerk is at least the larger of a and d, so a ramp reaches either limit within one
        // second.
        const double j = std::max(a, d) * (1 + 50 * unit(random));
        const SCurveSolver solver(v, a, d, j);
        Path path = AtRest();
        if (trial % 2 == 1) {
            // Start from the middle of a velocity change: cut a ramp at one of its knots.
            ASSERT_TRUE(solver.ChangeVelocity(path, (unit(random) * 2 - 1) * v));
            // Dropping the last knot leaves the path ending in mid-change, so MoveTo has to start
            // from a moving state. The lower bound of two keeps a knot of the ramp besides the
            // starting one.
            path.resize(std::max<std::size_t>(2, path.size() - 1));
        }
        // Targets lie on both sides of zero and reach up to 20 * v^2 / min(a, d), for example 160
        // for v = 20 and d = 50, so that short moves and moves with a long cruise both occur.
        const double target = (unit(random) * 2 - 1) * 20 * v * v / std::min(a, d);
        ASSERT_TRUE(solver.MoveTo(path, target)) << "trial " << trial;
        EXPECT_NEAR(path.back().position, target, 1e-6 * (1 + std::fabs(target))) << "trial " << trial;
        EXPECT_EQ(path.back().velocity, 0.0) << "trial " << trial;
        EXPECT_TRUE(IsConsistentSCurve(path, v, a, d, j)) << "trial " << trial;
    }
}

// Moves from rest whose one limit is far below the other, so that the move is long against the
// short ramp of the small limit, and a move barely longer than that ramp: each plans, ends at rest
// on target within the limits.
TEST(SCurveSolverTest, MovesWithLimitsFarApartPlan)
{
    struct Move {
        double v, a, d, j, target;
    };
    for (const Move& m : {
             Move{87.511285106570753, 12.309781724154631, 947.88197076806659, 25053.940406784241, -51.882717742123788},
             Move{40.324539945161263, 890.91589062201172, 11.128783858874012, 20532.515929406847, -45.581092707784791},
             Move{18.683058821423987, 58.084381938460609, 624.3646403674594, 28372.637598567278,
                  0.00071277923106310634},
             Move{37.944810612537879, 12.468212591256222, 958.07365924661042, 28227.260136061996, -42.487449187655287},
         }) {
        SCOPED_TRACE(::testing::Message()
                     << "v=" << m.v << " a=" << m.a << " d=" << m.d << " j=" << m.j << " target=" << m.target);
        const SCurveSolver solver(m.v, m.a, m.d, m.j);
        Path path = AtRest();
        ASSERT_TRUE(solver.MoveTo(path, m.target));
        EXPECT_NEAR(path.back().position, m.target, 1e-9 * (1 + std::fabs(m.target)));
        EXPECT_EQ(path.back().velocity, 0.0);
        EXPECT_TRUE(IsConsistentSCurve(path, m.v, m.a, m.d, m.j));
    }
}

TEST(SCurveSolverTest, PositionCrossingsOnJerkSegmentsSolveTheCubic)
{
    const SCurveSolver solver(kV, kA, kD, kJ);
    Path path = AtRest();
    ASSERT_TRUE(solver.MoveTo(path, 100));
    // Inside the first jerk phase: x = J t^3 / 6.
    const double x = 0.1;
    PositionCrossing crossing;
    ASSERT_TRUE(FindPositionCrossing(path, x, crossing, SegmentShape::LinearAcceleration));
    // t is about 0.0843 s, within the first phase, which ends at 0.1 s and position 0.166667.
    // Velocity and acceleration then follow from the same t.
    const double t = std::cbrt(6 * x / kJ);
    EXPECT_NEAR(crossing.time, t, 1e-12);
    EXPECT_NEAR(crossing.velocity, kJ * t * t / 2, 1e-9);
    EXPECT_NEAR(crossing.acceleration, kJ * t, 1e-9);

    // On the cruise the answer is exact.
    ASSERT_TRUE(FindPositionCrossing(path, 50, crossing, SegmentShape::LinearAcceleration));
    // The cruise starts at 0.3 s and position 3, so position 50 is passed 47/20 = 2.35 s later, at
    // 2.65 s.
    EXPECT_NEAR(crossing.time, 0.3 + (50 - 3) / 20.0, 1e-12);
    EXPECT_EQ(crossing.velocity, 20);
}

}  // namespace
