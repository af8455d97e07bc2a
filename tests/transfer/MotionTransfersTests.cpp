#include "transfer/TransferDriveFixture.h"

#include "model/control/ControlSource.h"
#include "transfer/motion/HomingTransfer.h"
#include "transfer/motion/JoggingTransfer.h"
#include "transfer/motion/MotionEngineTransfers.h"
#include "transfer/motion/PhaseDetectTransfer.h"

#include <numbers>

namespace jov::motion::drive::transfer {
namespace {

using testing::TransferDriveFixture;

constexpr int kHoming = 63;

class HomingTransferTest : public TransferDriveFixture<motion::HomingTransfer>,
                           public ::testing::WithParamInterface<int> {
protected:
    double LoopRate() { return Model(1).GetElectrical().GetServoTiming().GetPositionLoopRate(); }
    int HomeObject() const { return GetParam() >= 20 ? 175 : 60; }
    int HomeParameter() const { return GetParam() >= 20 ? 0 : 1; }
};

// Speeds are scaled by the position-loop rate, the home position lives in the object of the
// drive's version and reaches the drive with it, the back-off distance exists from version 23.
TEST_P(HomingTransferTest, StoresThroughTheDriveAndLoadsBack)
{
    Start(GetParam());
    const double r = LoopRate();
    model::Homing& working = Model(1).GetMotion().homing;
    working.SetSwitchSearchSpeed(0.25 * r);
    working.SetAcceleration(0.5 * r * r);
    working.SetHomePosition(-1234.0);
    ASSERT_TRUE(working.SetMethod(17));
    working.SetBackoffDistance(1000.0);

    ASSERT_TRUE(transfer->ToCache(false, true));
    EXPECT_EQ(*host->failures, 0);
    EXPECT_DOUBLE_EQ(OnDrive<double>(kHoming, 0), 0.25);
    EXPECT_DOUBLE_EQ(OnDrive<double>(kHoming, 3), 0.5);
    EXPECT_EQ(OnDrive<unsigned short>(kHoming, 2), 17);
    EXPECT_EQ(OnDrive<int>(HomeObject(), HomeParameter()), -1234);
    if (GetParam() >= 23) {
        EXPECT_NEAR(OnDrive<double>(kHoming, 4) * 4294967295.0, 1000.0, 1e-3);
    }
    EXPECT_DOUBLE_EQ(Model(0).GetMotion().homing.GetSwitchSearchSpeed(), 0.25 * r);
    EXPECT_DOUBLE_EQ(Model(0).GetMotion().homing.GetHomePosition(), -1234.0);

    // A home position changed on the drive comes back from the same object.
    SetOnDrive<int>(HomeObject(), HomeParameter(), 77);
    ASSERT_TRUE(transfer->Exchange(true));
    EXPECT_TRUE(transfer->FromCache(0));
    EXPECT_DOUBLE_EQ(Model(0).GetMotion().homing.GetHomePosition(), 77.0);
    EXPECT_EQ(Model(0).GetMotion().homing.GetMethod(), 17);
    transfer->Sync();
    EXPECT_TRUE(transfer->ToCache(false, true));
    EXPECT_EQ(*host->failures, 0);
}

// Per-parameter writes send each changed value at once; an unchanged group sends nothing.
TEST_P(HomingTransferTest, WritesEachParameterAndSkipsAnUnchangedGroup)
{
    Start(GetParam());
    SetOnDrive<double>(kHoming, 0, 0.5);
    ASSERT_TRUE(transfer->ToCache(true, true));
    EXPECT_DOUBLE_EQ(OnDrive<double>(kHoming, 0), 0.5);

    Model(1).GetMotion().homing.SetZeroSearchSpeed(0.125 * LoopRate());
    ASSERT_TRUE(transfer->ToCache(true, true));
    EXPECT_DOUBLE_EQ(OnDrive<double>(kHoming, 1), 0.125);
    EXPECT_EQ(*host->failures, 0);

    double step = 0, min = 0, max = 0;
    transfer->GetScaledLimits(kHoming, 1, step, min, max);
    EXPECT_DOUBLE_EQ(min, step);
    EXPECT_DOUBLE_EQ(step, LoopRate() / 65536.0);
}

INSTANTIATE_TEST_SUITE_P(ProtocolVersions, HomingTransferTest, ::testing::Values(19, 22, 23, 42));

class JoggingTransferTest : public TransferDriveFixture<motion::JoggingTransfer> {};

// Jog speeds are cut at the over-speed limit; the four speeds and both ramps round-trip.
TEST_F(JoggingTransferTest, RoundTripAndSpeedLimit)
{
    Start(42);
    const double r = Model(1).GetElectrical().GetServoTiming().GetPositionLoopRate();
    model::Jogging& working = Model(1).GetMotion().jogging;
    working.speeds = {0.5 * r, -0.25 * r, 2.0 * r, 3.0 * r};
    working.maxAcceleration = 4.0 * r * r;
    ASSERT_TRUE(transfer->ToCache(false, true));
    EXPECT_EQ(*host->failures, 0);
    EXPECT_DOUBLE_EQ(OnDrive<double>(115, 2), 0.5);
    EXPECT_DOUBLE_EQ(OnDrive<double>(115, 3), -0.25);
    EXPECT_DOUBLE_EQ(OnDrive<double>(115, 5), 3.0);
    EXPECT_DOUBLE_EQ(OnDrive<double>(115, 0), 4.0);

    SetOnDrive<double>(115, 5, 1.5);
    ASSERT_TRUE(transfer->Exchange(true));
    EXPECT_TRUE(transfer->FromCache(0));
    EXPECT_EQ(Model(0).GetMotion().jogging.speedCount, 4);
    EXPECT_DOUBLE_EQ(Model(0).GetMotion().jogging.speeds[3], 1.5 * r);

    Model(1).GetStatus().velocityIndication.overSpeedLimit = 100.0;
    transfer->SelectModel(1);
    double step = 0, min = 0, max = 0;
    transfer->GetScaledLimits(115, 4, step, min, max);
    EXPECT_DOUBLE_EQ(max, 100.0);
    EXPECT_DOUBLE_EQ(min, step);
    transfer->GetScaledLimits(115, 0, step, min, max);
    EXPECT_GT(max, 100.0);
}

class MotionEngineTransferTest : public TransferDriveFixture<motion::MotionEngineTransfer> {};

TEST_F(MotionEngineTransferTest, ReadsTheEngineStateOnlyFromADriveThatHasOne)
{
    Start(42);
    SetOnDrive<unsigned short>(110, 0, 0x0203);
    SetOnDrive<unsigned int>(110, 1, 0xFFFFFFFFu);
    SetOnDrive<unsigned short>(110, 3, 2);
    ASSERT_TRUE(transfer->Exchange(true));
    EXPECT_TRUE(transfer->FromCache(0));
    const model::SequenceStatus& status = Model(0).GetMotion().sequenceStatus;
    EXPECT_EQ(status.statusWord1, 2);
    EXPECT_EQ(status.statusWord2, 3);
    EXPECT_FALSE(status.IsStatusWord1Valid() && status.statusWord3 != -1);
    EXPECT_TRUE(status.IsExecuting());
    EXPECT_FALSE(transfer->ToCache(false, true));

    // Without a connection the cached state is cleared.
    host->connected = false;
    EXPECT_FALSE(transfer->Exchange(true));
    EXPECT_EQ(InCache<unsigned short>(110, 0), 0);
    EXPECT_EQ(InCache<unsigned int>(110, 1), 0u);

    // A drive without a motion engine is not asked.
    host->connected = true;
    Model(0).GetDigital().GetFunctionality().Disable(model::Feature::MotionEngine);
    EXPECT_TRUE(transfer->Exchange(true));
    EXPECT_EQ(InCache<unsigned short>(110, 3), 0);
}

class MotionEngineStartupTransferTest : public TransferDriveFixture<motion::MotionEngineStartupTransfer> {};

TEST_F(MotionEngineStartupTransferTest, FieldsOfTheConfigurationWordRoundTrip)
{
    Start(42);
    model::MotionEngineStartup& working = Model(1).GetMotion().motionEngineStartup;
    working.field0 = 3;
    working.field1 = 2;
    working.field2 = 5;
    working.enabled = 1;
    ASSERT_TRUE(transfer->ToCache(false, true));
    EXPECT_EQ(OnDrive<unsigned short>(108, 0), 3 | 2 << 3 | 5 << 5 | 1 << 9);
    EXPECT_TRUE(Model(0).GetMotion().motionEngineStartup == working);

    SetOnDrive<unsigned short>(108, 0, 1 << 3);
    ASSERT_TRUE(transfer->Exchange(true));
    EXPECT_TRUE(transfer->FromCache(0));
    EXPECT_EQ(Model(0).GetMotion().motionEngineStartup.field1, 1);
    EXPECT_EQ(Model(0).GetMotion().motionEngineStartup.enabled, 0);
}

class PhaseDetectTransferTest : public TransferDriveFixture<motion::PhaseDetectTransfer> {
protected:
    void UseCommutationSource(model::control::ControlSource source)
    {
        for (int copy : {0, 1})
            Model(copy).GetControl().driveConfiguration.SetControlSource(6, source);
    }
};

// Encoder 0 as commutation source: the limits live in object 124, the current in units of the
// board's peak current, the time in milliseconds.
TEST_F(PhaseDetectTransferTest, StoresTheLimitsOfTheCommutationEncoder)
{
    Start(42);
    UseCommutationSource({model::control::SourceKind::Encoder, 0});
    for (int copy : {0, 1})
        Model(copy).GetElectrical().GetPowerBoard().ratedPeakCurrent = 20.0;
    model::PhaseDetect& working = Model(1).GetMotion().phaseDetect;
    working.SetMaxCurrent(5.0);
    working.SetSettlingTime(0.5);
    // A quarter of an electrical cycle of a two-pole-pair motor.
    working.SetMaxMotion(std::numbers::pi / 2.0);
    working.SetMotionMode(1);

    ASSERT_TRUE(transfer->ToCache(true, true));
    EXPECT_EQ(*host->failures, 0);
    EXPECT_FLOAT_EQ(OnDrive<float>(124, 13), 0.25f);
    EXPECT_EQ(OnDrive<unsigned short>(124, 14), 500);
    EXPECT_EQ(OnDrive<unsigned short>(124, 12), 8192);
    EXPECT_EQ(OnDrive<unsigned short>(124, 11), 1);
    EXPECT_TRUE(Model(0).GetMotion().phaseDetect == working);

    transfer->SelectModel(1);
    double step = 0, min = 0, max = 0;
    transfer->GetScaledLimits(124, 12, step, min, max);
    EXPECT_DOUBLE_EQ(max, std::numbers::pi);
    working.SetMotionMode(0);
    transfer->GetScaledLimits(124, 12, step, min, max);
    EXPECT_DOUBLE_EQ(max, 0.95 * std::numbers::pi);
    EXPECT_DOUBLE_EQ(min, 0.0);
}

// A commutation source that is no encoder has no phase-detection parameters: nothing is stored,
// and asking the drive for its object fails.
TEST_F(PhaseDetectTransferTest, SourceWithoutEncoderObjectStoresNothing)
{
    Start(42);
    UseCommutationSource({model::control::SourceKind::AnalogInput, 0});
    const auto onDrive = OnDrive<unsigned short>(124, 14);
    const auto inCache = InCache<unsigned short>(124, 14);
    Model(1).GetMotion().phaseDetect.SetSettlingTime(0.25);
    EXPECT_TRUE(transfer->ToCache(false, true));
    EXPECT_EQ(OnDrive<unsigned short>(124, 14), onDrive);
    EXPECT_EQ(InCache<unsigned short>(124, 14), inCache);
    EXPECT_FALSE(transfer->Exchange(true));
}

}  // namespace
}  // namespace jov::motion::drive::transfer
