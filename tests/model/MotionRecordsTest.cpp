#include "model/digital/ProgLimitSwitch.h"
#include "model/motion/Motion.h"

#include <gtest/gtest.h>

#include <limits>

namespace jov::motion::drive::model {
namespace {

TEST(MotionRecordsTest, HomingMethodsFromTheTable)
{
    Homing homing;
    EXPECT_EQ(homing.GetMethod(), 35);
    EXPECT_EQ(homing.FindMethod(), 35);

    EXPECT_FALSE(homing.SetMethod(15));
    EXPECT_EQ(homing.GetMethod(), 35);

    ASSERT_TRUE(homing.SetMethod(254));
    EXPECT_EQ(homing.GetDirection(), 2);
    EXPECT_EQ(homing.GetDriveSpecific(), 1);

    homing.SetIndexPulse(0);
    homing.SetHomeSwitch(0);
    homing.SetLimitSwitch(2);
    homing.SetDirection(1);
    homing.SetDriveSpecific(0);
    EXPECT_EQ(homing.FindMethod(), 17);
    homing.SetHomeSwitch(3);
    EXPECT_EQ(homing.FindMethod(), Homing::kNoMethod);

    const std::vector<std::int16_t>& codes = GetHomingMethodCodes();
    ASSERT_EQ(codes.size(), 33u);
    EXPECT_EQ(codes.front(), 254);
    EXPECT_EQ(codes.back(), 35);
}

TEST(MotionRecordsTest, EqualityRules)
{
    Homing a;
    a.SetMethod(1);
    a.SetAcceleration(2.0);
    Homing b = a;
    EXPECT_EQ(b, a);
    b.SetBackoffDistance(0.5);
    EXPECT_NE(b, a);

    Jogging jogA;
    Jogging jogB;
    jogA.speeds[1] = std::numeric_limits<double>::quiet_NaN();
    jogB.speeds[1] = jogA.speeds[1];
    EXPECT_NE(jogA, jogB);

    Motion motionA;
    Motion motionB;
    EXPECT_EQ(motionA, motionB);
    motionB.phaseDetect.SetNegativeLimitDisabled(true);
    EXPECT_NE(motionA, motionB);
    motionA = motionB;
    EXPECT_EQ(motionA, motionB);
}

TEST(MotionRecordsTest, HomingCodeIsNotCompared)
{
    Homing a;
    Homing b;
    b.FindMethod();
    a.SetHomeSwitch(1);
    a.FindMethod();
    a.SetHomeSwitch(0);
    EXPECT_NE(a.GetMethod(), b.GetMethod());
    EXPECT_EQ(a, b);
}

TEST(MotionRecordsTest, SequenceStatesAndPhaseDetectFlags)
{
    SequenceStatus status;
    for (std::int32_t state = 0; state <= 13; ++state) {
        status.state = state;
        const bool error = state == 4 || state == 5 || state == 6 || (state >= 8 && state <= 11);
        EXPECT_EQ(status.IsError(), error) << state;
        EXPECT_EQ(status.IsStepping(), state == 12 || state == 13) << state;
        EXPECT_EQ(status.IsReadyOrBad(), state == 1 || state == 4) << state;
    }
    EXPECT_STREQ(SequenceStateName(SequenceState::BridgeWrong), "Bridge Wrong");
    status.statusWord1 = -1;
    EXPECT_FALSE(status.IsStatusWord1Valid());

    PhaseDetect detect;
    detect.SetFreeMotion(false);
    EXPECT_TRUE(detect.IsMotionRestricted());
    detect.SetPositiveLimitDisabled(true);
    detect.SetNegativeLimitDisabled(true);
    detect.SetPositiveLimitDisabled(false);
    EXPECT_EQ(detect.GetLimitFlags(), PhaseDetect::kNegativeLimitDisabled);
}

TEST(MotionRecordsTest, ProgLimitSwitchDefaultsAndEquality)
{
    ProgLimitSwitch fresh;
    EXPECT_EQ(fresh.GetEnabled(), 0);
    EXPECT_EQ(fresh.GetConfigField2(), 0u);
    EXPECT_EQ(fresh.GetRolloverPositionCount(), 3.1);
    for (std::size_t i = 0; i < ProgLimitSwitch::kGeneratorCount; ++i) {
        const PulseGenerator& generator = fresh.GetPulseGenerator(i);
        EXPECT_FALSE(generator.GetEnabled());
        EXPECT_EQ(generator.GetLowerPosition(), 1.0);
        EXPECT_EQ(generator.GetUpperPosition(), 1.2);
        EXPECT_EQ(generator.GetPulseWidth(), 0.0001);
        EXPECT_EQ(generator.GetRepeatDelta(), 1.4);
    }

    ProgLimitSwitch other;
    other.GetPulseGenerator(1).SetConfigField6(3);
    EXPECT_FALSE(other == fresh);
    fresh = other;
    EXPECT_TRUE(other == fresh);

    PulseGenerator generator;
    generator.SetWidthKind(PulseGenerator::kTimeWidth);
    EXPECT_FALSE(generator.IsSingleEdgeTimePulse());
    generator.SetDirection(PulseGenerator::kForward);
    EXPECT_TRUE(generator.IsSingleEdgeTimePulse());
}

}  // namespace
}  // namespace jov::motion::drive::model
