#include "transfer/CatalogueTransferHost.h"

#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/TransferSet.h"
#include "transfer/control/GainSetTransfers.h"
#include "transfer/control/LoopQuantities.h"
#include "transfer/control/PositionLoopTransfer.h"
#include "transfer/control/VelocityLoopTransfer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace jov::motion::drive::transfer {
namespace {

using model::control::ControlSource;
using testing::CatalogueTransferHost;
namespace SourceKind = model::control::SourceKind;

using control::kTwoPi;

class LoopTransfersTest : public ::testing::Test {
protected:
    ~LoopTransfersTest() override
    {
        TransferSet::Remove(drive);
        model::ReleaseAllDriveModels();
    }

    // 20 A peak, loop rates of 2000 Hz, velocity feedback from the encoder on port 0 (an
    // incremental encoder: object 124), a rotary motor of 4 electrical cycles per revolution.
    void Start(int protocolIndex)
    {
        host = std::make_unique<CatalogueTransferHost>(protocolIndex);
        ASSERT_TRUE(host->opened);
        for (int copy : {0, 1}) {
            model::DriveModel& m = Model(copy);
            m.GetElectrical().GetPowerBoard().ratedPeakCurrent = 20.0;
            m.GetElectrical().GetServoTiming().SetServoPeriod(2.5e-4);
            m.GetElectrical().GetMotor().poles = 4.0;
            m.GetControl().driveConfiguration.SetControlSource(4, {SourceKind::Encoder, 0});
        }
        velocity = std::make_unique<control::VelocityLoopTransfer>(drive, host.get());
        position = std::make_unique<control::PositionLoopTransfer>(drive, host.get());
    }
    model::DriveModel& Model(int copy) { return *model::GetDriveModel(drive, copy); }
    model::VelocityLoop& VLoop(int copy) { return Model(copy).GetControl().velocityLoop; }
    model::PositionLoop& PLoop(int copy) { return Model(copy).GetControl().positionLoop; }
    template <class T>
    void SetOnDrive(int objectId, int parameterId, T value)
    {
        ASSERT_TRUE(host->drive.Dictionary().WithEditor(
            [&](config::CacheEditor& editor) { return editor.setValue<T>(objectId, parameterId, value); }));
    }
    template <class T>
    T OnDrive(int objectId, int parameterId)
    {
        T value{};
        EXPECT_TRUE(host->drive.Dictionary().WithEditor(
            [&](config::CacheEditor& editor) { return editor.getValue<T>(objectId, parameterId, value); }));
        return value;
    }
    void Load()
    {
        ASSERT_TRUE(velocity->Exchange(true));
        ASSERT_TRUE(position->Exchange(true));
        velocity->FromCache(0);
        velocity->Sync();
        position->FromCache(0);
        position->Sync();
    }

    DriveController* drive = reinterpret_cast<DriveController*>(0x6500);
    std::unique_ptr<CatalogueTransferHost> host;
    std::unique_ptr<control::VelocityLoopTransfer> velocity;
    std::unique_ptr<control::PositionLoopTransfer> position;
};

// The filter coefficient becomes a cutoff at the velocity-loop rate; a coefficient of 1 or more
// means no filter. Before version 22 it lives in object 31, from 22 in object 180.
TEST_F(LoopTransfersTest, FilterCoefficientLoadsAsCutoff)
{
    for (int version : {21, 23}) {
        SCOPED_TRACE(version);
        model::ReleaseAllDriveModels();
        Start(version);
        const int object = version < 22 ? 31 : 180;
        SetOnDrive<double>(object, 1, 0.25);
        ASSERT_TRUE(velocity->Exchange(true));
        EXPECT_TRUE(velocity->FromCache(0));
        EXPECT_NEAR(VLoop(0).feedbackFilter, std::fabs(std::log(0.75)) * 2000.0 / kTwoPi, 1e-6);
        EXPECT_EQ(VLoop(0).filterActive, 1);
        EXPECT_EQ(VLoop(1).filterActive, 1);

        SetOnDrive<double>(object, 1, 1.0);
        ASSERT_TRUE(velocity->Exchange(true));
        velocity->FromCache(0);
        EXPECT_EQ(VLoop(0).feedbackFilter, 0.0);
        EXPECT_EQ(VLoop(0).filterActive, 0);
        EXPECT_EQ(*host->failures, 0);
    }
}

// Stored as a whole from version 22, the cutoff and the decay rate reach the drive's object 180;
// a disabled filter goes as the coefficient 1. Both copies then agree.
TEST_F(LoopTransfersTest, FilterAndDecayReachTheDriveAsAWhole)
{
    Start(23);
    Load();
    VLoop(1).filterActive = 1;
    VLoop(1).feedbackFilter = 100.0;
    VLoop(1).integratorDecayRate = 0.5;
    EXPECT_TRUE(velocity->ToCache(false, true));
    EXPECT_NEAR(OnDrive<double>(180, 1), 1.0 - std::exp(-kTwoPi * 100.0 / 2000.0), 1e-8);
    EXPECT_DOUBLE_EQ(OnDrive<double>(180, 2), 0.5);
    EXPECT_TRUE(VLoop(0) == VLoop(1));
    EXPECT_FALSE(velocity->FromCache(0));

    VLoop(1).filterActive = 0;
    EXPECT_TRUE(velocity->ToCache(true, true));
    EXPECT_DOUBLE_EQ(OnDrive<double>(180, 1), 1.0);
    EXPECT_EQ(*host->failures, 0);
}

// Before version 22 the filter and the decay rate are parameters of object 31, sent one by one.
TEST_F(LoopTransfersTest, OldDrivesKeepTheFilterInTheLoopObject)
{
    Start(21);
    Load();
    VLoop(1).filterActive = 1;
    VLoop(1).feedbackFilter = 50.0;
    VLoop(1).integratorDecayRate = 0.125;
    EXPECT_TRUE(velocity->ToCache(true, true));
    EXPECT_NEAR(OnDrive<double>(31, 1), 1.0 - std::exp(-kTwoPi * 50.0 / 2000.0), 1e-8);
    EXPECT_DOUBLE_EQ(OnDrive<double>(31, 6), 0.125);
    EXPECT_TRUE(VLoop(0) == VLoop(1));
    EXPECT_FALSE(velocity->FromCache(0));
}

// The torque constant over inertia and the velocity-sense flag move only while the velocity
// feedback is an incremental encoder.
TEST_F(LoopTransfersTest, EncoderValuesFollowTheVelocityFeedback)
{
    Start(23);
    SetOnDrive<double>(124, 10, 2.0);
    SetOnDrive<unsigned short>(124, 18, 1);
    Load();
    // k = 4 cycles x 6 Hall edges x 1000/60 for a rotary motor with no encoder device.
    const double k = 4.0 * 6.0 * 16.666666666666668;
    velocity->SelectModel(0);
    EXPECT_NEAR(velocity->GetScale(124, 10), 2000.0 * 2000.0 / (20.0 * k), 1e-9);
    EXPECT_NEAR(VLoop(0).feedbackValue, 2.0 * 2000.0 * 2000.0 / (20.0 * k), 1e-6);
    EXPECT_EQ(VLoop(0).feedbackOption, 1);

    VLoop(1).feedbackOption = 0;
    EXPECT_TRUE(velocity->ToCache(true, true));
    EXPECT_EQ(OnDrive<unsigned short>(124, 18), 0);
    EXPECT_EQ(VLoop(0).feedbackOption, 0);

    // An analog velocity feedback: the encoder's values stay as they are.
    for (int copy : {0, 1})
        Model(copy).GetControl().driveConfiguration.SetControlSource(4, {SourceKind::AnalogInput, 0});
    SetOnDrive<double>(124, 10, 3.0);
    ASSERT_TRUE(velocity->Exchange(true));
    const double before = VLoop(0).feedbackValue;
    velocity->FromCache(0);
    EXPECT_EQ(VLoop(0).feedbackValue, before);
    VLoop(1).feedbackValue = before * 4.0;
    VLoop(1).feedbackOption = 1;
    EXPECT_TRUE(velocity->ToCache(true, true));
    EXPECT_DOUBLE_EQ(OnDrive<double>(124, 10), 3.0);
    EXPECT_EQ(OnDrive<unsigned short>(124, 18), 0);
}

// The coefficient's limits are cutoffs from one step to just below "no filter"; asking them
// changes no filter flag.
TEST_F(LoopTransfersTest, FilterLimitsAreCutoffs)
{
    Start(23);
    VLoop(0).filterActive = 1;
    VLoop(1).filterActive = 0;
    double step = -1.0;
    double min = -1.0;
    double max = -1.0;
    velocity->GetScaledLimits(180, 1, step, min, max);
    EXPECT_GT(step, 0.0);
    EXPECT_EQ(min, 0.0);
    EXPECT_GT(max, 1000.0);
    EXPECT_EQ(VLoop(0).filterActive, 1);
    EXPECT_EQ(VLoop(1).filterActive, 0);
    velocity->GetScaledLimits(68, 3, step, min, max);
    EXPECT_EQ(min, step);
    EXPECT_GT(step, 0.0);
}

// The position decay rate lives in object 1 before version 24 and in object 187 from then on; a
// decay rate the drive never reported is not stored.
TEST_F(LoopTransfersTest, PositionDecayRateFollowsTheVersion)
{
    for (int version : {23, 24}) {
        SCOPED_TRACE(version);
        model::ReleaseAllDriveModels();
        Start(version);
        const int object = version < 24 ? 1 : 187;
        SetOnDrive<double>(object, 6, 0.375);
        Load();
        EXPECT_DOUBLE_EQ(PLoop(0).integratorDecayRate, 0.375);
        EXPECT_EQ(PLoop(0).decayRateRead, 1);

        PLoop(1).integratorDecayRate = 0.5;
        EXPECT_TRUE(position->ToCache(false, true));
        EXPECT_DOUBLE_EQ(OnDrive<double>(object, 6), 0.5);
        EXPECT_TRUE(PLoop(0) == PLoop(1));
        EXPECT_FALSE(position->FromCache(0));

        PLoop(0).decayRateRead = 0;
        PLoop(1).integratorDecayRate = 0.25;
        const std::size_t sent = host->SentBlocks();
        EXPECT_TRUE(position->ToCache(true, true));
        EXPECT_EQ(host->SentBlocks(), sent);
        EXPECT_DOUBLE_EQ(OnDrive<double>(object, 6), 0.5);
        EXPECT_EQ(*host->failures, 0);
    }
}

// The quick-stop deceleration of the position modes is scaled by the position-loop rate squared,
// which GetScale2 takes out again.
TEST_F(LoopTransfersTest, QuickStopDecelerationScale)
{
    Start(42);
    position->SelectModel(1);
    EXPECT_DOUBLE_EQ(position->GetScale(68, 2), 4000000.0);
    EXPECT_DOUBLE_EQ(position->GetScaleRatio(68, 2), 1.0);
    Load();
    PLoop(1).quickStopDeceleration = 0.25 * 4000000.0;
    EXPECT_TRUE(position->ToCache(true, true));
    EXPECT_DOUBLE_EQ(OnDrive<double>(68, 2), 0.25);
    EXPECT_DOUBLE_EQ(PLoop(0).quickStopDeceleration, 1000000.0);
}

// The program's factory makes the loop and gain-set groups; the set creates what they depend on,
// and the velocity loop's feedback look-up from inside its creation finds the set it is made in.
TEST(LoopTransferFactoryTest, TransferSetMakesTheLoopGroups)
{
    CatalogueTransferHost host{42};
    const DriveTransferFactory factory;
    TransferSet::SetEnvironment(&host, &factory);
    auto* drive = reinterpret_cast<DriveController*>(0x6600);
    TransferSet* set = TransferSet::Get(drive);
    EXPECT_NE(dynamic_cast<control::VelocityLoopTransfer*>(set->GetTransfer(54)), nullptr);
    EXPECT_TRUE(set->HasTransfer(38));
    EXPECT_TRUE(set->HasTransfer(59));
    EXPECT_NE(dynamic_cast<control::PositionLoopTransfer*>(set->GetTransfer(36)), nullptr);
    EXPECT_NE(dynamic_cast<control::GainSet0Transfer*>(set->GetTransfer(62)), nullptr);
    auto* second = dynamic_cast<control::GainSet1Transfer*>(set->GetTransfer(63));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetGainSet(), 1);
    TransferSet::Remove(nullptr);
    TransferSet::SetEnvironment(nullptr, nullptr);
    model::ReleaseAllDriveModels();
}

}  // namespace
}  // namespace jov::motion::drive::transfer
