/*
 * Checks copying and comparison of the limiters and of the jerk-limiting velocity profiler.
 * Limiters exchange values only within their own kind, and the profiler compares its maximum
 * velocity with a small tolerance.
 */
#include "model/control/CommandLimiter.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::model::control {
namespace {

TEST(CommandLimiterTest, AssignOnlyBetweenTheSameKind)
{
    CurrentFDLimiter current;
    current.SetPositiveTargetPositiveChange(3.0);
    VelocityFDLimiter velocity;
    velocity.SetPositiveTargetPositiveChange(7.0);
    velocity.SetNegativeTargetNegativeChange(-2.0);

    // Assigning from another kind changes nothing and reports nothing: the value stays 3, not 7.
    current.Assign(velocity);
    EXPECT_EQ(current.GetPositiveTargetPositiveChange(), 3.0);
    EXPECT_FALSE(current.Equals(velocity));

    VelocityFDLimiter copy;
    copy.Assign(velocity);
    EXPECT_EQ(copy.GetNegativeTargetNegativeChange(), -2.0);
    EXPECT_TRUE(copy.Equals(velocity));
    // Changes one field after the copy, so equality has to look at that field too.
    copy.SetNegativeTargetPositiveChange(1.0);
    EXPECT_FALSE(copy.Equals(velocity));
}

TEST(CommandLimiterTest, PositionLimiterComparesJerkSmoothing)
{
    PositionSCLimiter a;
    PositionSCLimiter b;
    a.SetMaxVelocity(100.0);
    b.Assign(a);
    EXPECT_TRUE(a.Equals(b));
    b.SetJerkSmoothing(2);
    EXPECT_FALSE(a.Equals(b));
    EXPECT_EQ(a.GetKind(), CommandLimiter::kPositionSC);
}

TEST(CommandLimiterTest, ProfilerDefaultsAndTolerance)
{
    const JerkLimitVelProfiler fresh;
    EXPECT_EQ(fresh.GetJerkTime(), 0);
    EXPECT_EQ(fresh.GetMaxPositiveAccel(), 1.0);
    EXPECT_EQ(fresh.GetMaxNegativeAccel(), 1.0);
    EXPECT_EQ(fresh.GetMaxVelocity(), 0.0);

    struct Case {
        double difference;
        bool equal;
    };
    // The tolerance lies between 5e-7 and 2e-6: 100.0000005 equals 100, 100.000002 does not. The
    // negative row shows that a small difference is accepted in either direction.
    for (const Case& c : {Case{5e-7, true}, Case{2e-6, false}, Case{-5e-7, true}}) {
        JerkLimitVelProfiler a;
        JerkLimitVelProfiler b;
        a.SetMaxVelocity(100.0);
        b.SetMaxVelocity(100.0 + c.difference);
        EXPECT_EQ(a.Equals(b), c.equal) << c.difference;
    }

    JerkLimitVelProfiler a;
    JerkLimitVelProfiler b;
    b.SetJerkTime(5);
    b.SetMaxNegativeAccel(3.0);
    EXPECT_FALSE(a.Equals(b));
    a.Assign(b);
    EXPECT_TRUE(a.Equals(b));
}

}  // namespace
}  // namespace jov::motion::drive::model::control
