#include "transfer/CatalogueTransferHost.h"

#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "transfer/control/StatusTransfers.h"

#include <gtest/gtest.h>

#include <numbers>

namespace jov::motion::drive::transfer {
namespace {

using testing::CatalogueTransferHost;

class StatusTransfersTest : public ::testing::Test {
protected:
    ~StatusTransfersTest() override { model::ReleaseAllDriveModels(); }

    void Start(int protocolIndex)
    {
        model::ReleaseAllDriveModels();
        host = std::make_unique<CatalogueTransferHost>(protocolIndex);
        ASSERT_TRUE(host->opened);
    }
    model::DriveModel& Model(int copy) { return *model::GetDriveModel(drive, copy); }
    model::Control& Control(int copy) { return Model(copy).GetControl(); }
    template <class T>
    void SetOnDrive(int objectId, int parameterId, T value)
    {
        ASSERT_TRUE(host->drive.Dictionary().WithEditor(
            [&](config::CacheEditor& editor) { return editor.setValue<T>(objectId, parameterId, value); }));
    }

    DriveController* drive = reinterpret_cast<DriveController*>(0x6800);
    std::unique_ptr<CatalogueTransferHost> host;
};

// Object 2 changes layout at version 8; before it, values 13 and 14 are never touched.
TEST_F(StatusTransfersTest, CurrentStatusFollowsTheLayout)
{
    struct Case {
        int version;
        int torqueMeasured, fluxTarget, limit;
    };
    for (const Case& c : {Case{7, 2, 4, 12}, Case{8, 25, 41, 20}}) {
        SCOPED_TRACE(c.version);
        Start(c.version);
        control::CurrentStatusTransfer transfer{drive, host.get()};
        SetOnDrive<double>(2, c.torqueMeasured, 0.5);
        SetOnDrive<double>(2, c.fluxTarget, -0.25);
        SetOnDrive<double>(2, c.limit, 0.75);
        if (c.version >= 8)
            SetOnDrive<double>(2, 33, 0.125);
        Control(0).currentStatus.SetValue(12, 9.0);
        ASSERT_TRUE(transfer.Exchange(true));
        EXPECT_TRUE(transfer.FromCache(1));
        const model::CurrentStatus& status = Control(0).currentStatus;
        EXPECT_DOUBLE_EQ(status.GetValue(0), 0.5);
        EXPECT_DOUBLE_EQ(status.GetValue(5), -0.25);
        EXPECT_DOUBLE_EQ(status.GetValue(14), 0.75);
        EXPECT_DOUBLE_EQ(status.GetValue(12), c.version >= 8 ? 0.125 : 9.0);
        EXPECT_EQ(Control(1).currentStatus.GetValue(0), 0.0);
        EXPECT_EQ(*host->failures, 0);

        EXPECT_FALSE(transfer.ToCache(true, true));
        transfer.Sync();
        EXPECT_FALSE(transfer.FromCache(0));
        EXPECT_FALSE(transfer.ToCache(false, true));
    }
}

// A rotor angle of 16384 counts is π/2, and its scale ratio turns counts into degrees; the old
// layout's flux-reference parameters show the flux current.
TEST_F(StatusTransfersTest, CurrentStatusScalesAndDisplay)
{
    Start(7);
    control::CurrentStatusTransfer transfer{drive, host.get()};
    transfer.SelectModel(0);
    EXPECT_DOUBLE_EQ(16384 * transfer.GetScale(2, 15), std::numbers::pi / 2.0);
    EXPECT_DOUBLE_EQ(transfer.GetScaleRatio(2, 16), std::numbers::pi / 180.0);
    EXPECT_DOUBLE_EQ(transfer.GetScale(129, 4), 0.0054931640625);
    Control(0).currentStatus.SetValue(5, 1.5);
    EXPECT_NEAR(transfer.GetDisplayValue(2, 8, 1.0), 1.5, 1e-3);
    EXPECT_NEAR(transfer.GetDisplayValue(2, 4, 1.0), 1.5, 1e-3);
    EXPECT_EQ(transfer.GetDisplayValue(2, 15, 1.0), 0.0);
}

// The phase outputs are fractions of the DC bus just loaded; parameters past the five values are
// not loaded.
TEST_F(StatusTransfersTest, PowerBridgeScalesWithTheBus)
{
    Start(42);
    control::PowerBridgeStatusTransfer transfer{drive, host.get()};
    Model(0).GetElectrical().GetPowerBoard().perUnitVoltage = 96.0;
    SetOnDrive<double>(7, 0, 0.5);
    SetOnDrive<double>(7, 1, 0.5);
    SetOnDrive<double>(7, 5, 0.25);
    ASSERT_TRUE(transfer.Exchange(true));
    EXPECT_TRUE(transfer.FromCache(0));
    const model::PowerBridgeStatus& status = Control(0).powerBridgeStatus;
    EXPECT_DOUBLE_EQ(status.values[0], 48.0);
    EXPECT_DOUBLE_EQ(status.values[1], 24.0);
    EXPECT_DOUBLE_EQ(status.values[4], 0.0);
    EXPECT_NEAR(transfer.GetDisplayValue(7, 1, 1.0), 24.0, 0.01);
}

// Velocities are scaled by the velocity-loop rate, positions read as signed counts.
TEST_F(StatusTransfersTest, LoopStates)
{
    Start(42);
    Model(0).GetElectrical().GetServoTiming().SetServoPeriod(2.5e-4);
    control::VelocityStatusTransfer velocity{drive, host.get()};
    control::PositionStatusTransfer position{drive, host.get()};
    SetOnDrive<double>(50, 2, 0.5);
    SetOnDrive<int>(59, 6, -1234);
    ASSERT_TRUE(velocity.Exchange(true));
    ASSERT_TRUE(position.Exchange(true));
    EXPECT_TRUE(velocity.FromCache(0));
    EXPECT_TRUE(position.FromCache(0));
    EXPECT_DOUBLE_EQ(Control(0).velocityStatus.values[2], 1000.0);
    EXPECT_DOUBLE_EQ(velocity.GetScaleRatio(50, 2), 1.0);
    EXPECT_DOUBLE_EQ(Control(0).positionStatus.values[6], -1234.0);
    EXPECT_EQ(*host->failures, 0);
}

}  // namespace
}  // namespace jov::motion::drive::transfer
