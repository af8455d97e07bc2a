#include "transfer/CatalogueTransferHost.h"

#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "transfer/control/CurrentLoopTransfer.h"
#include "transfer/control/LoopQuantities.h"
#include "transfer/control/CurrentMonitorControlTransfer.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::transfer {
namespace {

using testing::CatalogueTransferHost;

using control::kTwoPi;

class CurrentTransfersTest : public ::testing::Test {
protected:
    ~CurrentTransfersTest() override { model::ReleaseAllDriveModels(); }

    // 20 A peak current, a current-loop rate of 4000 Hz, in both copies.
    void Start(int protocolIndex)
    {
        model::ReleaseAllDriveModels();
        host = std::make_unique<CatalogueTransferHost>(protocolIndex);
        ASSERT_TRUE(host->opened);
        for (int copy : {0, 1}) {
            Model(copy).GetElectrical().GetPowerBoard().ratedPeakCurrent = 20.0;
            Model(copy).GetElectrical().GetServoTiming().SetServoPeriod(2.5e-4);
        }
        loop = std::make_unique<control::CurrentLoopTransfer>(drive, host.get());
        monitor = std::make_unique<control::CurrentMonitorControlTransfer>(drive, host.get());
    }
    model::DriveModel& Model(int copy) { return *model::GetDriveModel(drive, copy); }
    model::CurrentLoop& Loop(int copy) { return Model(copy).GetControl().currentLoop; }
    model::CurrentMonitor& Monitor(int copy) { return Model(copy).GetControl().currentMonitor; }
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
    template <class Transfer>
    void Load(Transfer& transfer)
    {
        ASSERT_TRUE(transfer.Exchange(true));
        transfer.FromCache(0);
        transfer.Sync();
    }

    DriveController* drive = reinterpret_cast<DriveController*>(0x6700);
    std::unique_ptr<CatalogueTransferHost> host;
    std::unique_ptr<control::CurrentLoopTransfer> loop;
    std::unique_ptr<control::CurrentMonitorControlTransfer> monitor;
};

// Before version 22 the gains are object 3's, scaled by the rated current and the loop rate; from
// version 17 a torque gain also goes to the d-axis loop, and both copies then hold what the
// cache holds.
TEST_F(CurrentTransfersTest, LegacyGainsAndTheDAxisTwin)
{
    Start(21);
    SetOnDrive<double>(3, 1, 0.5);
    SetOnDrive<double>(3, 2, 0.25);
    SetOnDrive<double>(3, 10, 2.0);
    Load(*loop);
    EXPECT_DOUBLE_EQ(Loop(0).torqueProportionalGain, 0.5 / 20.0);
    EXPECT_DOUBLE_EQ(Loop(0).torqueIntegralGain, 0.25 * 4000.0 / 20.0);
    EXPECT_DOUBLE_EQ(Loop(0).fluxProportionalGain, 2.0 / 20.0);

    Loop(1).torqueProportionalGain = 1.5 / 20.0;
    Loop(1).fluxIntegralGain = 0.125 * 4000.0 / 20.0;
    EXPECT_TRUE(loop->ToCache(false, true));
    EXPECT_DOUBLE_EQ(OnDrive<double>(3, 1), 1.5);
    EXPECT_DOUBLE_EQ(OnDrive<double>(3, 8), 1.5);
    EXPECT_DOUBLE_EQ(OnDrive<double>(3, 11), 0.125);
    EXPECT_TRUE(Loop(0) == Loop(1));
    EXPECT_FALSE(loop->FromCache(0));
    EXPECT_EQ(*host->failures, 0);
}

// From version 22 the four gains of object 178 load together; the torque gains also feed the
// second torque loop, and the field-weakening speed of object 131 reaches the drive with them.
TEST_F(CurrentTransfersTest, SecondFormGainsAndFieldWeakening)
{
    Start(23);
    SetOnDrive<double>(178, 1, 0.5);
    SetOnDrive<double>(178, 2, 0.25);
    SetOnDrive<double>(178, 5, 3.0);
    SetOnDrive<double>(178, 6, 4.0);
    SetOnDrive<unsigned short>(131, 4, 1500);
    Load(*loop);
    EXPECT_DOUBLE_EQ(Loop(0).torqueProportionalGain, 0.5 / 20.0);
    EXPECT_DOUBLE_EQ(Loop(0).torqueIntegralGain, 0.25 * 4000.0 / kTwoPi);
    EXPECT_DOUBLE_EQ(Loop(0).fluxProportionalGain, 3.0);
    EXPECT_DOUBLE_EQ(Loop(0).fluxIntegralGain, 4.0);
    EXPECT_DOUBLE_EQ(Loop(0).fifthValue, 1500.0);

    Loop(1).torqueIntegralGain = 0.5 * 4000.0 / kTwoPi;
    Loop(1).fifthValue = 1800.0;
    EXPECT_TRUE(loop->ToCache(false, true));
    EXPECT_DOUBLE_EQ(OnDrive<double>(178, 2), 0.5);
    EXPECT_DOUBLE_EQ(OnDrive<double>(178, 4), 0.5);
    EXPECT_EQ(OnDrive<unsigned short>(131, 4), 1800);
    EXPECT_FALSE(loop->FromCache(0));

    // Without a rated current no gain can be formed: the store is refused and nothing is sent.
    for (int copy : {0, 1})
        Model(copy).GetElectrical().GetPowerBoard().ratedPeakCurrent = 0.0;
    Loop(1).torqueProportionalGain = 1.0;
    const std::size_t sent = host->SentBlocks();
    EXPECT_FALSE(loop->ToCache(true, true));
    EXPECT_EQ(host->SentBlocks(), sent);
    EXPECT_DOUBLE_EQ(OnDrive<double>(178, 1), 0.5);
}

// Before version 5 the field-weakening speed is object 3's, read and stored there.
TEST_F(CurrentTransfersTest, OldDrivesKeepTheFieldWeakeningSpeedInTheLoopObject)
{
    Start(4);
    SetOnDrive<unsigned short>(3, 16, 1200);
    Load(*loop);
    EXPECT_DOUBLE_EQ(Loop(0).fifthValue, 1200.0);
    Loop(1).fifthValue = 900.4;
    EXPECT_TRUE(loop->ToCache(true, true));
    EXPECT_EQ(OnDrive<unsigned short>(3, 16), 900);
    EXPECT_DOUBLE_EQ(Loop(0).fifthValue, 900.0);
    EXPECT_DOUBLE_EQ(Loop(1).fifthValue, 900.0);
}

// The monitor's delay counts milliseconds, its levels fractions of the rated peak current.
TEST_F(CurrentTransfersTest, MonitorLoadsInSecondsAndAmperes)
{
    Start(23);
    SetOnDrive<unsigned short>(186, 0, 3);
    SetOnDrive<unsigned short>(186, 1, 250);
    SetOnDrive<double>(186, 2, 0.75);
    SetOnDrive<double>(186, 4, 0.5);
    Load(*monitor);
    EXPECT_EQ(Monitor(0).configuration, 3);
    EXPECT_DOUBLE_EQ(Monitor(0).warningDelay, 0.25);
    EXPECT_DOUBLE_EQ(Monitor(0).faultEnableLevel, 15.0);
    EXPECT_DOUBLE_EQ(Monitor(0).warningDisableLevel, 10.0);
    EXPECT_FALSE(monitor->FromCache(0));
}

// A delay is stored in whole milliseconds (0.0999 s as 99, 0.3 s as 300); a level that moved by
// less than 0.0001 A stays; each changed parameter reaches the drive when asked for one by one.
TEST_F(CurrentTransfersTest, MonitorStore)
{
    Start(23);
    Load(*monitor);
    Monitor(1).warningDelay = 0.0999;
    Monitor(1).faultEnableLevel = Monitor(0).faultEnableLevel + 0.00005;
    Monitor(1).warningEnableLevel = 5.0;
    EXPECT_TRUE(monitor->ToCache(true, true));
    EXPECT_EQ(OnDrive<unsigned short>(186, 1), 99);
    EXPECT_DOUBLE_EQ(OnDrive<double>(186, 3), 0.25);
    EXPECT_DOUBLE_EQ(Monitor(0).warningDelay, 0.099);
    EXPECT_TRUE(Monitor(0) == Monitor(1));

    Monitor(1).warningDelay = 0.3;
    Monitor(1).configuration = 1;
    EXPECT_TRUE(monitor->ToCache(false, true));
    EXPECT_EQ(OnDrive<unsigned short>(186, 1), 300);
    EXPECT_EQ(OnDrive<unsigned short>(186, 0), 1);
    EXPECT_FALSE(monitor->FromCache(0));
    EXPECT_EQ(*host->failures, 0);
}

}  // namespace
}  // namespace jov::motion::drive::transfer
