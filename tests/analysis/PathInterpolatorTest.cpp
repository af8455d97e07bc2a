/*
 * Checks sampling of a planned path at fixed time steps, for paths with constant acceleration per
 * segment and for jerk-limited ones. A solver first appends knots to a path, an interpolator is
 * then built on that path, and repeated Next calls fill one sample per step until it returns
 * false. Expected values come from the closed motion formulas, so the tests do not depend on a
 * recorded output.
 */
#include "analysis/path/AccelDecelSolver.h"
#include "analysis/path/PathInterpolator.h"
#include "analysis/path/SCurveSolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using jov::motion::analysis::path::AccelDecelInterpolator;
using jov::motion::analysis::path::AccelDecelSolver;
using jov::motion::analysis::path::Path;
using jov::motion::analysis::path::PathSample;
using jov::motion::analysis::path::SCurveInterpolator;
using jov::motion::analysis::path::SCurveSolver;

// A trapezoidal move from 0 to 10 that ends at rest at 1.15 s.
Path TrapezoidMove()
{
    // Knot fields are time, position, velocity, acceleration. Speeding up takes 10/100 = 0.1 s
    // over 0.5 units and braking 10/50 = 0.2 s over 1 unit; the other 8.5 units at speed 10 take
    // 0.85 s, which gives 1.15 s.
    Path path{{0, 0, 0, 0}};
    AccelDecelSolver(10, 100, 50).MoveTo(path, 10);
    return path;
}

std::vector<PathSample> SampleAll(jov::motion::analysis::path::PathInterpolator& interpolator)
{
    std::vector<PathSample> samples;
    PathSample sample;
    // The cap ends the loop if Next keeps returning true, so a path that never finishes fails an
    // expectation instead of hanging. Sampling goes on from the interpolator's current time, not
    // from the start of the path.
    while (samples.size() < 100000 && interpolator.Next(sample))
        samples.push_back(sample);
    return samples;
}

// The time of the last sample, from the path's start: the sum of the steps taken.
double EndTime(const std::vector<PathSample>& samples)
{
    double time = 0;
    for (const PathSample& sample : samples)
        time += sample.step;
    return time;
}

TEST(PathInterpolatorTest, StepsShrinkOrGrowByWholeMillisecondsSoTheLastSampleFallsOnTheEnd)
{
    const Path path = TrapezoidMove();
    // 1150 ms is no multiple of 4 ms: 287 steps leave 2 ms over, so the steps cannot all be 4 ms
    // long. The first one still is, and the last is 5 ms.
    AccelDecelInterpolator interpolator(path, 0.004);
    const auto samples = SampleAll(interpolator);
    ASSERT_FALSE(samples.empty());
    EXPECT_NEAR(EndTime(samples), 1.15, 1e-9);
    EXPECT_NEAR(samples.back().position, 10.0, 1e-9);
    EXPECT_EQ(samples.back().velocity, 0.0);
    EXPECT_NEAR(samples.front().step, 0.004, 1e-15);
    EXPECT_NEAR(samples.back().step, 0.005, 1e-12);
    EXPECT_EQ(samples.back().count, static_cast<int>(samples.size()));

    // 253 ms at 10 ms leaves 3 ms after 25 steps, so here the last step has to come out at 11 ms.
    Path shortPath{{0, 0, 0, 0}, {0.253, 1.0, 0, 0}};
    AccelDecelInterpolator coarse(shortPath, 0.01);
    const auto coarseSamples = SampleAll(coarse);
    EXPECT_NEAR(coarseSamples.back().step, 0.011, 1e-12);
    EXPECT_NEAR(EndTime(coarseSamples), 0.253, 1e-9);
}

TEST(PathInterpolatorTest, SamplesFollowTheTrapezoid)
{
    const Path path = TrapezoidMove();
    AccelDecelInterpolator interpolator(path, 0.001);
    PathSample sample;
    interpolator.StepBy(49);  // 0.049 s
    // Next advances before it samples: after 49 steps of 1 ms this sample lies at 0.05 s, halfway
    // up the ramp, at position 0.125.
    ASSERT_TRUE(interpolator.Next(sample));
    EXPECT_NEAR(sample.position, 0.5 * 100 * 0.05 * 0.05, 1e-9);
    EXPECT_NEAR(sample.velocity, 5.0, 1e-9);
    EXPECT_NEAR(sample.acceleration, 100.0, 1e-9);

    interpolator.SetTime(0.5);
    ASSERT_TRUE(interpolator.Next(sample));
    // The sample is one step past the set time, at 0.501 s. The ramp covered 0.5 units in its 0.1
    // s, and the cruise adds 0.401 * 10, giving 4.51.
    EXPECT_NEAR(sample.position, 0.5 + (0.501 - 0.1) * 10, 1e-9);
    EXPECT_NEAR(sample.velocity, 10.0, 1e-12);
}

TEST(PathInterpolatorTest, WithoutExtrapolationARestEndingPathHasNoSampleAtItsEnd)
{
    const Path path = TrapezoidMove();
    AccelDecelInterpolator interpolator(path, 0.004);
    interpolator.DisableExtrapolation();
    const auto samples = SampleAll(interpolator);
    ASSERT_FALSE(samples.empty());
    EXPECT_LT(samples.back().position, 10.0);
    // The steps must add up to less than 1.147 s, so the sampling stops more than 3 ms before the
    // path's end.
    EXPECT_LT(EndTime(samples), 1.15 - 0.003);
}

TEST(PathInterpolatorTest, OffsetsOriginStopAndAOneKnotPath)
{
    const Path path = TrapezoidMove();
    AccelDecelInterpolator interpolator(path, 0.01);
    interpolator.SetPositionOffset(100);
    interpolator.SetTimeOrigin(5, 5);
    PathSample sample;
    ASSERT_TRUE(interpolator.Next(sample));
    // The origin shifts the reported time only: the first 0.01 s step reads as 5.01, while the
    // position is still that of 0.01 s into the path, plus the offset of 100.
    EXPECT_NEAR(interpolator.GetTime(), 5.01, 1e-12);
    EXPECT_NEAR(sample.position, 100 + 0.5 * 100 * 0.01 * 0.01, 1e-9);
    EXPECT_EQ(interpolator.GetEndPosition(), 110);

    interpolator.Stop();
    // A refused Next must not count a further sample, so the count is compared with the one from
    // before the call.
    const PathSample before = sample;
    EXPECT_FALSE(interpolator.Next(sample));
    EXPECT_EQ(sample.count, before.count);

    // One knot with velocity 3 and no acceleration carries on at that speed: two steps of 0.5 s
    // lead from 2 to 5.
    const Path moving{{0, 2, 3, 0}};
    SCurveInterpolator constant(moving, 0.5);
    ASSERT_TRUE(constant.Next(sample));
    ASSERT_TRUE(constant.Next(sample));
    EXPECT_NEAR(sample.position, 2 + 3 * 1.0, 1e-12);
    EXPECT_EQ(sample.velocity, 3);

    const Path empty;
    AccelDecelInterpolator none(empty, 0.01);
    EXPECT_FALSE(none.Next(sample));
}

TEST(PathInterpolatorTest, SCurveSamplesFollowTheJerkPhases)
{
    Path path{{0, 0, 0, 0}};
    const SCurveSolver solver(20, 100, 50, 1000);
    ASSERT_TRUE(solver.MoveTo(path, 100));
    const auto interpolator = solver.CreateInterpolator(path, 0.001);
    PathSample sample;
    interpolator->StepBy(49);
    ASSERT_TRUE(interpolator->Next(sample));  // t = 0.05, inside the first jerk phase
    EXPECT_NEAR(sample.acceleration, 1000 * 0.05, 1e-9);
    EXPECT_NEAR(sample.velocity, 1000 * 0.05 * 0.05 / 2, 1e-9);
    EXPECT_NEAR(sample.position, 1000 * std::pow(0.05, 3) / 6, 1e-9);

    const auto all = SampleAll(*interpolator);
    EXPECT_NEAR(all.back().position, 100, 1e-9);
    // Sampling resumes at 0.05 s, so EndTime covers only the rest of the path and the part already
    // passed is added back.
    EXPECT_NEAR(0.05 + EndTime(all), 5.375, 1e-9);
}

}  // namespace
