#include "transfer/CatalogueTransferHost.h"

#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "transfer/control/CommandLimiterTransfers.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::transfer {
namespace {

using model::control::CurrentFDLimiter;
using model::control::JerkLimitVelProfiler;
using model::control::PositionSCLimiter;
using testing::CatalogueTransferHost;

// A power board at 20 kHz and 10 A peak: the rate limits of a current command are scaled by
// 2 x 10 A x 10 kHz, the S-curve velocity by 10 kHz (no feedback calibration).
constexpr double kCurrentScale = 200000.0;
constexpr double kHalfFrequency = 10000.0;
// One step of the rate-limit word (2^-32) in amperes.
constexpr double kCurrentStep = kCurrentScale / 4294967296.0;

class LimiterTransferTest : public ::testing::TestWithParam<int> {
protected:
    LimiterTransferTest()
    {
        for (int copy : {0, 1}) {
            model::DriveModel& model = *model::GetDriveModel(drive, copy);
            model.GetElectrical().GetPowerBoard().ratedPeakCurrent = 10.0;
            model.GetElectrical().GetPowerBoard().SetDefaultPwmFrequency(20000.0);
            Configuration(copy, 0).SetMode(model::OperatingMode::Current);
            Configuration(copy, 0).SetLimiterType(model::LimiterType::RateLimit);
            Configuration(copy, 1).SetMode(model::OperatingMode::PositionOverVelocity);
            Configuration(copy, 1).SetLimiterType(model::LimiterType::SCurve);
        }
    }
    ~LimiterTransferTest() override { model::ReleaseAllDriveModels(); }

    model::CommandConfiguration& Configuration(int copy, int configuration)
    {
        return model::GetDriveModel(drive, copy)->GetControl().driveConfiguration.GetConfiguration(configuration);
    }
    CurrentFDLimiter& Current(int copy)
    {
        return dynamic_cast<CurrentFDLimiter&>(*Configuration(copy, 0).GetLimiter());
    }
    PositionSCLimiter& SCurve(int copy)
    {
        return dynamic_cast<PositionSCLimiter&>(*Configuration(copy, 1).GetLimiter());
    }
    template <class T>
    T OnDrive(int objectId, int parameterId)
    {
        T value{};
        EXPECT_TRUE(host.drive.Dictionary().WithEditor(
            [&](config::CacheEditor& editor) { return editor.getValue<T>(objectId, parameterId, value); }));
        return value;
    }
    template <class T>
    T Cached(int objectId, int parameterId)
    {
        T value{};
        EXPECT_TRUE(host.editor.getValue<T>(objectId, parameterId, value));
        return value;
    }

    CatalogueTransferHost host{GetParam()};
    DriveController* drive = reinterpret_cast<DriveController*>(0x5500);
};

using CommandLimiterTransferTest = LimiterTransferTest;

// A current rate limit is mirrored into the negative-target word; without the write-each flag
// only the cache changes, with it the changed words reach the drive.
TEST_P(CommandLimiterTransferTest, CurrentRateLimitIsMirroredAndSentOnlyWhenAsked)
{
    ASSERT_TRUE(host.opened);
    control::CommandLimiterTransfer transfer{drive, &host};
    ASSERT_TRUE(transfer.Exchange(true));
    Current(1).SetPositiveTargetPositiveChange(2.0);
    ASSERT_TRUE(transfer.ToCache(false, true));
    const double raw = Cached<double>(55, 0);
    EXPECT_NEAR(raw, 2.0 / kCurrentScale, 1e-9);
    EXPECT_EQ(Cached<double>(55, 3), raw);
    EXPECT_EQ(OnDrive<double>(55, 0), 0.0);
    EXPECT_NEAR(Current(0).GetPositiveTargetPositiveChange(), 2.0, kCurrentStep);

    Current(1).SetPositiveTargetNegativeChange(4.0);
    ASSERT_TRUE(transfer.ToCache(true, true));
    EXPECT_EQ(*host.failures, 0);
    EXPECT_EQ(OnDrive<double>(55, 1), Cached<double>(55, 1));
    EXPECT_EQ(OnDrive<double>(55, 2), Cached<double>(55, 1));
    // The whole object goes too: the first limit and its mirror arrive with it.
    EXPECT_EQ(OnDrive<double>(55, 3), raw);

    EXPECT_FALSE(transfer.FromCache(0));
    EXPECT_NEAR(Current(0).GetPositiveTargetNegativeChange(), 4.0, kCurrentStep);
}

// A new S-curve velocity rescales the stored accelerations so that their physical values hold.
TEST_P(CommandLimiterTransferTest, SCurveAccelerationsFollowTheVelocity)
{
    control::CommandLimiterTransfer transfer{drive, &host};
    ASSERT_TRUE(transfer.Exchange(true));
    SCurve(1).SetMaxVelocity(100.0);
    SCurve(1).SetMaxAcceleration(1000.0);
    SCurve(1).SetJerkSmoothing(3);
    ASSERT_TRUE(transfer.ToCache(true, true));
    EXPECT_NEAR(Cached<double>(55, 11), 100.0 / kHalfFrequency, 1e-9);
    EXPECT_NEAR(Cached<double>(55, 12), 1000.0 / (100.0 * kHalfFrequency), 1e-8);
    EXPECT_EQ(OnDrive<unsigned short>(55, 15), 3);

    SCurve(1).SetMaxVelocity(200.0);
    ASSERT_TRUE(transfer.ToCache(true, true));
    EXPECT_NEAR(Cached<double>(55, 11), 200.0 / kHalfFrequency, 1e-9);
    EXPECT_NEAR(Cached<double>(55, 12), 1000.0 / (200.0 * kHalfFrequency), 1e-8);
    // One step of the acceleration word (2^-27) at 200 x 10 kHz.
    EXPECT_NEAR(SCurve(0).GetMaxAcceleration(), 1000.0, 0.015);
    EXPECT_EQ(OnDrive<double>(55, 12), Cached<double>(55, 12));

    // A configuration without a limiter is left alone; the other is still stored.
    Configuration(0, 0).SetLimiterType(model::LimiterType::None);
    Configuration(1, 0).SetLimiterType(model::LimiterType::None);
    SCurve(1).SetMaxDeceleration(500.0);
    EXPECT_TRUE(transfer.ToCache(false, true));
    EXPECT_NEAR(Cached<double>(55, 13), 500.0 / (200.0 * kHalfFrequency), 1e-8);
}

INSTANTIATE_TEST_SUITE_P(ProtocolVersions, CommandLimiterTransferTest, ::testing::Values(13, 26));

using JerkLimiterVelocityTransferTest = LimiterTransferTest;

// The profilers go to the drive as integers and come back; the jerk time is never scaled.
TEST_P(JerkLimiterVelocityTransferTest, ProfilersRoundTripThroughTheDrive)
{
    control::JerkLimiterVelocityTransfer transfer{drive, &host};
    if (GetParam() < 22) {
        // The drive has no profiler object: nothing is read or stored.
        EXPECT_TRUE(transfer.FromCache(0));
        EXPECT_EQ(Configuration(0, 1).FindJerkProfiler(), nullptr);
        EXPECT_TRUE(transfer.ToCache(true, true));
        return;
    }
    ASSERT_TRUE(transfer.Exchange(true));
    transfer.FromCache(0);
    transfer.Sync();
    JerkLimitVelProfiler& profiler = Configuration(1, 1).GetJerkProfiler();
    profiler.SetJerkTime(150);
    profiler.SetMaxPositiveAccel(5000.7);
    profiler.SetMaxVelocity(123456.0);
    ASSERT_TRUE(transfer.ToCache(true, true));
    EXPECT_EQ(*host.failures, 0);
    EXPECT_EQ(OnDrive<unsigned short>(177, 4), 150);
    // Rounded to the word's step, then truncated.
    EXPECT_EQ(OnDrive<unsigned int>(177, 5), 5001u);
    EXPECT_EQ(OnDrive<unsigned int>(177, 7), 123456u);
    EXPECT_DOUBLE_EQ(profiler.GetMaxPositiveAccel(), 5001.0);

    host.editor.setValue<unsigned int>(177, 7, 1u);
    ASSERT_TRUE(transfer.Exchange(true));
    EXPECT_FALSE(transfer.FromCache(0));
    EXPECT_DOUBLE_EQ(Configuration(0, 1).GetJerkProfiler().GetMaxVelocity(), 123456.0);
}

INSTANTIATE_TEST_SUITE_P(ProtocolVersions, JerkLimiterVelocityTransferTest, ::testing::Values(20, 26));

}  // namespace
}  // namespace jov::motion::drive::transfer
