/*
 * Checks a planner of constant-acceleration moves against motion worked out by hand. A test starts
 * a path with one knot, lets the solver append to it, then compares times, positions, velocities
 * and accelerations with the expected ones. A knot's acceleration belongs to the stretch after it,
 * so the solver also rewrites the knot it starts from. The worked numbers use a top speed of 10,
 * an acceleration of 100 and a deceleration of 50; the crossing test then searches and cuts a path
 * built this way.
 */
#include "analysis/path/AccelDecelSolver.h"

#include "PathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using jov::motion::analysis::path::AccelDecelSolver;
using jov::motion::analysis::path::FindPositionCrossing;
using jov::motion::analysis::path::Path;
using jov::motion::analysis::path::PathPoint;
using jov::motion::analysis::path::PositionCrossing;
using jov::motion::analysis::path::SegmentShape;
using jov::motion::analysis::path::TruncateAtPosition;
using path_test::AtRest;
using path_test::ExpectKnots;

// Knots of a trapezoidal path follow from one another at the acceleration each knot holds.
void ExpectConsistent(const Path& path)
{
    // The path must hold at least one knot, because back() is read after the loop.
    for (std::size_t i = 1; i < path.size(); ++i) {
        const PathPoint& p = path[i - 1];
        const PathPoint& k = path[i];
        const double dt = k.time - p.time;
        EXPECT_GE(dt, 0.0) << i;
        EXPECT_NEAR(p.velocity + p.acceleration * dt, k.velocity, 1e-9) << i;
        EXPECT_NEAR(p.position + (p.velocity + k.velocity) * dt / 2, k.position, 1e-9) << i;
    }
    // No stretch follows the last knot, so no acceleration may be left standing there.
    EXPECT_EQ(path.back().acceleration, 0.0);
}

TEST(AccelDecelSolverTest, ALongMoveAcceleratesCruisesAndStops)
{
    const AccelDecelSolver solver(10, 100, 50);
    Path path = AtRest();
    ASSERT_TRUE(solver.MoveTo(path, 10));
    // Reaching 10 at 100 takes 0.1 s and 0.5 units; stopping at 50 takes 0.2 s and 1 unit. The 8.5
    // units between them are cruised in 0.85 s, which puts the braking knot at 0.95 s and position
    // 9.
    ExpectKnots(path, 0, {{0, 0, 0, 100}, {0.1, 0.5, 10, 0}, {0.95, 9, 10, -50}, {1.15, 10, 0, 0}}, 1e-12);
}

TEST(AccelDecelSolverTest, AShortMoveIsTriangular)
{
    const AccelDecelSolver solver(10, 100, 50);
    Path path = AtRest();
    ASSERT_TRUE(solver.MoveTo(path, 1.0));
    // Full speed would need 0.5 + 1 = 1.5 units, so a move of 1 peaks lower. Solving v²/200 +
    // v²/100 = 1 gives a peak of about 8.165.
    const double peak = std::sqrt(2.0 * 1 * 100 * 50 / 150);
    ExpectKnots(path, 1, {{peak / 100, peak * peak / 200, peak, -50}, {peak / 100 + peak / 50, 1.0, 0, 0}}, 1e-12);
    EXPECT_NEAR(path[1].time, 0.0816, 1e-4);
    EXPECT_NEAR(path[2].time, 0.2449, 1e-4);

    Path still = AtRest(3.0);
    ASSERT_TRUE(solver.MoveTo(still, 3.0));  // nowhere to go
    // True does not mean that knots were added: a move to the present position succeeds and leaves
    // the path alone.
    EXPECT_EQ(still.size(), 1u);
}

TEST(AccelDecelSolverTest, MovesFromAMovingKnotInEveryCase)
{
    const AccelDecelSolver solver(10, 100, 50);
    struct Case {
        double velocity;
        double target;
    };
    // Away from the target; toward it too fast to stop; faster than V; toward it below V.
    for (const Case c : {Case{5, -4}, Case{8, 0.5}, Case{15, 20}, Case{4, 6}, Case{-4, -6}}) {
        // The starting knot claims no acceleration, so the path is only consistent once the solver
        // has set it. From velocity 8, stopping takes 64/100 = 0.64 units, more than the 0.5
        // available, so that move must overshoot and come back.
        Path path{{0, 0, c.velocity, 0}};
        ASSERT_TRUE(solver.MoveTo(path, c.target)) << c.velocity << " -> " << c.target;
        ExpectConsistent(path);
        EXPECT_NEAR(path.back().position, c.target, 1e-9);
        EXPECT_EQ(path.back().velocity, 0.0);
    }

    Path away{{0, 0, 5, 0}};
    ASSERT_TRUE(solver.MoveTo(away, -4));
    EXPECT_NEAR(away[1].velocity, 0.0, 1e-12);  // stops first
    EXPECT_NEAR(away[1].position, 0.25, 1e-12);
}

TEST(AccelDecelSolverTest, ChangeVelocityThroughZeroSlowsWithDAndSpeedsUpWithA)
{
    const AccelDecelSolver solver(10, 100, 50);
    Path path{{0, 0, 5, 0}};
    ASSERT_TRUE(solver.ChangeVelocity(path, -5));
    // Braking from 5 at 50 lasts 0.1 s and covers 0.25 units. Speeding up backward at 100 then
    // lasts 0.05 s and gives back 0.125, which is why the change needs a knot at zero velocity:
    // the two sides use different rates.
    ExpectKnots(path, 0, {{0, 0, 5, -50}, {0.1, 0.25, 0, -100}, {0.15, 0.125, -5, 0}}, 1e-12);

    // Asking for the velocity the path already ends with succeeds without a new knot, so repeated
    // requests do not grow the path.
    const std::size_t size = path.size();
    EXPECT_TRUE(solver.ChangeVelocity(path, -5));
    EXPECT_EQ(path.size(), size);
    // An empty path has no last knot to continue from, so both calls report failure.
    Path empty;
    EXPECT_FALSE(solver.ChangeVelocity(empty, 1));
    EXPECT_FALSE(solver.MoveTo(empty, 1));
}

TEST(AccelDecelSolverTest, LimitsThatAreNotPositiveNumbersAreRefused)
{
    // Comparisons with NaN are false, so a limit check written as "refuse when <= 0" would let it
    // through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const AccelDecelSolver& solver :
         {AccelDecelSolver(0, 100, 50), AccelDecelSolver(10, 0, 50), AccelDecelSolver(10, 100, nan)}) {
        Path path = AtRest();
        EXPECT_FALSE(solver.MoveTo(path, 5));
        EXPECT_EQ(path.size(), 1u);
    }
    // With sound limits, a target that is not a number must still be refused.
    const AccelDecelSolver solver(10, 100, 50);
    Path path = AtRest();
    EXPECT_FALSE(solver.MoveTo(path, nan));
}

TEST(AccelDecelSolverTest, PositionCrossingsAreSolvedOnEverySegment)
{
    const AccelDecelSolver solver(10, 100, 50);
    Path path = AtRest();
    ASSERT_TRUE(solver.MoveTo(path, 10));

    struct Case {
        double x;
        double time;
        double velocity;
        double acceleration;
    };
    // At 0.125 the velocity is sqrt(2 * 100 * 0.125) = 5, reached after 0.05 s. At 9.75 there are
    // 0.25 units left, so the velocity is sqrt(2 * 50 * 0.25) = 5, and braking from 10 to 5 adds
    // 0.1 s to 0.95.
    const Case cases[] = {
        {0.125, 0.05, 5, 100},         // accelerating
        {5.0, 0.1 + 4.5 / 10, 10, 0},  // cruising
        {9.75, 1.05, 5, -50},          // decelerating
    };
    for (const Case& c : cases) {
        PositionCrossing crossing;
        ASSERT_TRUE(FindPositionCrossing(path, c.x, crossing, SegmentShape::ConstantAcceleration)) << c.x;
        EXPECT_NEAR(crossing.time, c.time, 1e-12) << c.x;
        EXPECT_EQ(crossing.position, c.x);
        EXPECT_NEAR(crossing.velocity, c.velocity, 1e-9) << c.x;
        EXPECT_EQ(crossing.acceleration, c.acceleration) << c.x;
    }

    // The path ends at 10 and never meets 11. The 7 is a marker showing that a failed search
    // leaves the caller's result as it was.
    PositionCrossing untouched;
    untouched.time = 7;
    EXPECT_FALSE(FindPositionCrossing(path, 11, untouched, SegmentShape::ConstantAcceleration));
    EXPECT_EQ(untouched.time, 7);

    // A move in the negative direction is searched too.
    Path back = AtRest();
    ASSERT_TRUE(solver.MoveTo(back, -10));
    PositionCrossing crossing;
    ASSERT_TRUE(FindPositionCrossing(back, -5, crossing, SegmentShape::ConstantAcceleration));
    EXPECT_NEAR(crossing.velocity, -10, 1e-9);

    // This shortens the path itself, so it comes after the searches that need the whole move. The
    // knots at 0 and 0.5 stay, and the cut at 5 becomes the third.
    ASSERT_TRUE(TruncateAtPosition(path, 5.0, SegmentShape::ConstantAcceleration));
    ASSERT_EQ(path.size(), 3u);
    EXPECT_EQ(path.back().position, 5.0);
}

TEST(AccelDecelSolverTest, ReachVelocityAtArrivesAtThePositionWithTheVelocity)
{
    const AccelDecelSolver solver(10, 100, 50);
    struct Case {
        double startVelocity;
        double speed;
        double x;
    };
    // Cruise then slow to 2; a change that alone passes x; already at the speed; through the full speed.
    for (const Case c : {Case{0, 2, 10}, Case{0, 8, 0.2}, Case{3, 3, 1}, Case{0, 5, 1.0}}) {
        // Getting from rest to 8 takes 64/200 = 0.32 units, more than the 0.2 given in the second
        // case. The loop therefore checks where each path ends and that its knots agree, but not
        // the final velocity.
        Path path{{0, 0, c.startVelocity, 0}};
        ASSERT_TRUE(solver.ReachVelocityAt(path, c.speed, c.x)) << c.speed << " at " << c.x;
        EXPECT_NEAR(path.back().position, c.x, 1e-9) << c.speed << " at " << c.x;
        for (std::size_t i = 1; i < path.size(); ++i) {
            const PathPoint& p = path[i - 1];
            const PathPoint& k = path[i];
            EXPECT_NEAR(p.position + (p.velocity + k.velocity) * (k.time - p.time) / 2, k.position, 1e-9) << i;
        }
    }
    // Here there is room for the whole change: slowing from 10 to 2 takes (100 - 4)/100 = 0.96
    // units, so the final velocity can be checked as well.
    Path cruise = AtRest();
    ASSERT_TRUE(solver.ReachVelocityAt(cruise, 2, 10));
    EXPECT_NEAR(cruise.back().velocity, 2, 1e-9);
}

}  // namespace
