#include "model/devices/SimpleDevices.h"
#include "model/electrical/Commutation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace jov::motion::drive::model::electrical {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

TEST(CommutationTest, FactoryAndDefaults)
{
    EXPECT_EQ(CreateCommutation(9), nullptr);
    EXPECT_EQ(CreateCommutation(10), nullptr);
    EXPECT_EQ(CreateCommutation(-1), nullptr);

    const auto created = CreateCommutation(CommutationType::IncrementalSinusoidal);
    const auto* sinusoidal = dynamic_cast<const IncrementalSinusoidalCommutation*>(created.get());
    ASSERT_NE(sinusoidal, nullptr);
    EXPECT_EQ(sinusoidal->GetType(), 5);
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_FALSE(sinusoidal->GetChannel(channel)->enabled);
        EXPECT_EQ(sinusoidal->GetChannel(channel)->maxError, 20.0);
        EXPECT_EQ(sinusoidal->GetChannel(channel)->maxAdjust, 1.0);
    }
    EXPECT_EQ(sinusoidal->GetChannel(3), nullptr);
    EXPECT_TRUE(sinusoidal->GetLoopFlag());
    EXPECT_EQ(sinusoidal->GetRegistrationMethod(), 0);
}

TEST(CommutationTest, AssignCopiesSharedParts)
{
    IncrementalSinusoidalCommutation source;
    source.SetOptionWord(2);
    source.GetChannel(1)->SetEnabled(true);
    source.SetStartupMode(2);
    source.SetLoopConfig(4);

    TrapezoidalCommutation trapezoidal;
    trapezoidal.Assign(source);
    EXPECT_EQ(trapezoidal.GetRegistrationSource(), 2);
    EXPECT_TRUE(trapezoidal.GetChannel(1)->enabled);
    EXPECT_EQ(trapezoidal.GetType(), CommutationType::Trapezoidal);

    AbsoluteSinusoidalMotorFrameCommutation absolute;
    absolute.SetOffset(0.5);
    absolute.Assign(source);
    EXPECT_EQ(absolute.GetStartupMode(), 2);
    EXPECT_EQ(absolute.GetLoopConfig(), 4);
    EXPECT_EQ(absolute.GetOffset(), 0.5);

    AbsoluteACInductionMotorFrameCommutation a;
    AbsoluteACInductionMotorFrameCommutation b;
    b.SetOffset(1.0);
    EXPECT_TRUE(a.Equals(b));
    EXPECT_FALSE(a.OffsetEquals(b));

    const auto copy = CopyCommutation(&source);
    EXPECT_TRUE(copy->Equals(source));
    EXPECT_FALSE(trapezoidal.Equals(source));
}

TEST(CommutationTest, RegistrationMethod)
{
    IncrementalSinusoidalCommutation commutation;
    commutation.SetRegistrationMethod(1);  // no channel enabled: nothing
    EXPECT_EQ(commutation.GetRegistrationMethod(), 0);
    commutation.GetChannel(1)->SetEnabled(true);
    commutation.SetRegistrationMethod(1);
    EXPECT_EQ(commutation.GetRegistrationMethod(), 1);
    EXPECT_TRUE(commutation.GetRegistrationActive());
    EXPECT_TRUE(commutation.GetRegistrationFlag());
    commutation.SetOptionByte(true);
    commutation.SetRegistrationMethod(2);
    EXPECT_FALSE(commutation.GetIndexUsed());
    EXPECT_FALSE(commutation.GetRegistrationActive());
}

// The hall data of a commutation sensor.
class HallDataTest : public testing::Test {
protected:
    static double Degrees(const PolePhaseCommutation& halls, int state) { return halls.GetHallAngle(state) / kDegree; }

    Device_Simple_CommutationSensor halls_;
};

TEST_F(HallDataTest, AnglesWithAnOffset)
{
    halls_.SetHallAngle(0, 1.0);  // not in the mask: ignored
    halls_.ComputeHallAngles(30.0);
    const double expected[] = {0, 90, 330, 30, 210, 150, 270, 0};
    for (int state = 0; state < 8; ++state) {
        EXPECT_NEAR(Degrees(halls_, state), expected[state], 1e-9) << state;
    }
    halls_.ComputeHallAngles(-30.0);
    EXPECT_NEAR(Degrees(halls_, 1), 30.0, 1e-9);
    EXPECT_NEAR(Degrees(halls_, 3), 330.0, 1e-9);

    halls_.SetMethod(PolePhaseCommutation::kCustom);
    halls_.ComputeHallAngles(45.0);
    for (int state = 0; state < 8; ++state) {
        EXPECT_NEAR(Degrees(halls_, state), 45.0, 1e-9) << state;
    }
}

TEST_F(HallDataTest, OffsetEstimateAndCheck)
{
    std::int32_t offset = 99;
    EXPECT_TRUE(halls_.GetCommutationAngle(offset));
    EXPECT_EQ(offset, 0);
    halls_.ComputeHallAngles(20.0);
    EXPECT_TRUE(halls_.GetCommutationAngle(offset));
    EXPECT_EQ(offset, 20);
    halls_.SetHallAngle(4, halls_.GetHallAngle(4) + 5.0 * kDegree);
    EXPECT_FALSE(halls_.GetCommutationAngle(offset));

    halls_.SetMethod(PolePhaseCommutation::kCustom);
    offset = 7;
    EXPECT_FALSE(halls_.GetCommutationAngle(offset));
    EXPECT_EQ(offset, 7);
}

TEST_F(HallDataTest, HallCodes)
{
    halls_.DecodeHallCode(189);
    EXPECT_EQ(halls_.GetMethod(), PolePhaseCommutation::kHalls60);
    EXPECT_EQ(halls_.GetSequence(), 1);
    halls_.DecodeHallCode(231);
    EXPECT_EQ(halls_.GetSequence(), 4);
    halls_.DecodeHallCode(0x7E);
    EXPECT_EQ(halls_.GetMethod(), PolePhaseCommutation::kHalls120);
    EXPECT_EQ(halls_.GetSequence(), 4);
    halls_.DecodeHallCode(0);
    EXPECT_EQ(halls_.GetMethod(), PolePhaseCommutation::kCustom);
}

TEST_F(HallDataTest, SequenceDetectionWindow)
{
    struct Case {
        double offset;
        std::int32_t sequence;
        std::uint8_t mask;
    };
    for (const Case& c : {Case{20.0, 4, 231}, Case{-50.0, 4, 231}, Case{70.0, 0, 219}}) {
        Device_Simple_CommutationSensor halls;
        halls.SetMethod(PolePhaseCommutation::kHalls60);
        halls.SetHallMask(231);
        for (int state = 0; state < 8; ++state) {
            double degrees = std::fmod(c.offset + PolePhaseCommutation::TableAngle(0, 4, state), 360.0);
            degrees += degrees < 0.0 ? 360.0 : 0.0;
            halls.SetHallAngle(state, degrees * kDegree);
        }
        halls.DetectHallSequence();
        EXPECT_EQ(halls.GetSequence(), c.sequence) << c.offset;
        EXPECT_EQ(halls.GetHallMask(), c.mask) << c.offset;
    }
}

}  // namespace
}  // namespace jov::motion::drive::model::electrical
