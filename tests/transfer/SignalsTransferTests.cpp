#include "transfer/CatalogueTransferHost.h"

#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/TransferSet.h"
#include "transfer/status/SignalsTransfer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace jov::motion::drive::transfer {
namespace {

using status::SignalsTransfer;
using status::SignalTable;
using testing::CatalogueTransferHost;

constexpr int kSinCosObject = 85;
const double kSinCosResolution = std::ldexp(1.0, -14);

using testing::DriveKey;

// A drive's transfer set over a catalogue drive of the protocol version.
class SignalsTransferTest : public ::testing::Test {
protected:
    void SetUp() override { TransferSet::SetEnvironment(&host, &factory); }
    void TearDown() override
    {
        TransferSet::Remove(nullptr);
        TransferSet::SetEnvironment(nullptr, nullptr);
        model::ReleaseAllDriveModels();
    }
    SignalsTransfer& Signals()
    {
        return dynamic_cast<SignalsTransfer&>(*TransferSet::Get(drive)->GetTransfer(kSignalsGroup));
    }
    model::DriveModel& Model(int copy) { return *model::GetDriveModel(drive, copy); }
    const model::SignalsSettings& Entry(int copy, int id) { return Model(copy).GetStatus().signalTable[id]; }

    CatalogueTransferHost host{42};
    DriveTransferFactory factory;
    DriveController* drive = DriveKey(0x4500);
};

// What every drive offers: signal 0 never, the empty rows at the end always, widths and signs
// from the table, and the loop rows following the active configuration's mode.
TEST_F(SignalsTransferTest, PublishesTheSignalsTheDriveOffers)
{
    SignalsTransfer& signals = Signals();
    EXPECT_FALSE(Entry(0, 0).GetAvailable());
    for (int id = 150; id < SignalTable::kSignalCount; ++id) {
        EXPECT_TRUE(Entry(0, id).GetAvailable()) << id;
        EXPECT_EQ(signals.GetTable()[id][SignalTable::LowCode], 0) << id;
    }
    EXPECT_EQ(Entry(0, 1).GetSizeCode(), 2);
    EXPECT_EQ(Entry(0, 44).GetSizeCode(), 1);
    EXPECT_EQ(Entry(0, 1).GetAttribute(), 1);
    EXPECT_EQ(Entry(0, 44).GetAttribute(), 0);
    EXPECT_FALSE(Entry(0, 102).GetAvailable());
    // A new configuration runs the current loop: the loop rows are the current rows.
    EXPECT_EQ(signals.GetTable()[1][SignalTable::ScaleGroup], 17);
    EXPECT_EQ(Entry(0, 1), Entry(1, 1));

    Model(0).GetControl().driveConfiguration.GetConfiguration(0).SetMode(3);
    TransferSet::Get(drive)->TransferFromCache(kSignalsGroup, 0);
    EXPECT_EQ(signals.GetTable()[1][SignalTable::ScaleGroup], 37);
}

// The signals table is a group like any other: loading an unchanged drive reports no change,
// a change of the model that moves a unit does.
TEST_F(SignalsTransferTest, ReportsAChangeExactlyWhenAnEntryDiffers)
{
    SignalsTransfer& signals = Signals();
    EXPECT_FALSE(signals.FromCache(0));
    EXPECT_FALSE(signals.FromCache(1));

    Model(0).GetElectrical().GetMotor().linear = 1;
    EXPECT_TRUE(signals.FromCache(0));
    EXPECT_EQ(Entry(0, 31).GetDefinitionWord(), 18);
    EXPECT_EQ(signals.GetTable()[31][SignalTable::UnitId], 48);
    signals.Sync();
    EXPECT_FALSE(signals.FromCache(0));
    EXPECT_FALSE(signals.ToCache(true, true));
}

// A raw sample becomes a value in user units through the scaling group's format and scale;
// a signal no group scales passes unchanged.
TEST_F(SignalsTransferTest, ConvertsRawSamplesThroughTheScalingGroup)
{
    SignalsTransfer& signals = Signals();
    EXPECT_DOUBLE_EQ(signals.ConvertToUserUnits(3, 1234.0), 1234.0);
    EXPECT_DOUBLE_EQ(signals.ConvertToUserUnits(99, 17.0), 17.0);
    EXPECT_DOUBLE_EQ(signals.ConvertToUserUnits(67, 100.0), kSinCosResolution * 100.0 * 20.0);
    EXPECT_DOUBLE_EQ(signals.GetExtraFactor(67), 1.0);
    Model(1).GetElectrical().GetPowerBoard().ratedPeakCurrent = 30.0;
    signals.SelectModel(1);
    EXPECT_DOUBLE_EQ(signals.GetExtraFactor(149), 0.3);
    EXPECT_EQ(signals.FindSignalId(112), 67);
    EXPECT_EQ(signals.FindSignalId(9999), 0);
    EXPECT_EQ(SignalsTransfer::GetSignalSelector(1), 59u * 65536u + 58u);
}

// Reading signals: only the entries a view uses, value times the group's scale.
TEST_F(SignalsTransferTest, ExchangeReadsTheSignalsInUse)
{
    SignalsTransfer& signals = Signals();
    ASSERT_TRUE(host.drive.Dictionary().WithEditor([](config::CacheEditor& editor) {
        return editor.setValue<double>(kSinCosObject, 0, 0.25) && editor.setValue<double>(kSinCosObject, 1, 0.5);
    }));
    Model(0).GetStatus().signalTable[67].ChangeUseCount(true);
    EXPECT_TRUE(signals.Exchange(true));
    EXPECT_EQ(*host.failures, 0);
    EXPECT_DOUBLE_EQ(Entry(0, 67).GetValue(), 0.25 * 20.0);
    EXPECT_DOUBLE_EQ(Entry(0, 68).GetValue(), 0.0);  // not in use: not read
}

// The acquisition thread converts while the user-interface thread reloads the table.
TEST_F(SignalsTransferTest, ConvertsWhileTheTableIsReloaded)
{
    SignalsTransfer& signals = Signals();
    std::atomic<bool> done{false};
    std::thread acquisition([&] {
        while (!done.load())
            EXPECT_DOUBLE_EQ(signals.ConvertToUserUnits(67, 4.0), kSinCosResolution * 4.0 * 20.0);
    });
    for (int n = 0; n < 50; ++n)
        TransferSet::Get(drive)->TransferFromCache(kSignalsGroup, n % 2);
    done = true;
    acquisition.join();
}

// Rows that move with the protocol version: each drive keeps its own copy.
TEST(SignalsTransferVersions, EachDriveGetsTheRowsOfItsOwnVersion)
{
    CatalogueTransferHost older{9};
    CatalogueTransferHost newer{11};
    SignalsTransfer first{DriveKey(0x4509), &older};
    SignalsTransfer second{DriveKey(0x4511), &newer};
    for (int n = 0; n < 8; ++n)
        model::GetDriveModel(DriveKey(0x4509), 0)
            ->GetControl()
            .driveConfiguration.GetConfiguration(0)
            .SetFilterLocation(n, 1);
    for (int n = 0; n < 8; ++n)
        model::GetDriveModel(DriveKey(0x4511), 0)
            ->GetControl()
            .driveConfiguration.GetConfiguration(0)
            .SetFilterLocation(n, 1);
    first.FromCache(0);
    second.FromCache(0);

    EXPECT_EQ(first.GetTable()[54][SignalTable::FormatObject], 123);
    EXPECT_EQ(second.GetTable()[54][SignalTable::FormatObject], 12);
    EXPECT_EQ(second.GetTable()[57][SignalTable::FormatParameter], 13);
    EXPECT_EQ(first.GetTable()[24][SignalTable::FormatParameter], 23);

    const auto& olderSignals = model::GetDriveModel(DriveKey(0x4509), 0)->GetStatus().signalTable;
    const auto& newerSignals = model::GetDriveModel(DriveKey(0x4511), 0)->GetStatus().signalTable;
    EXPECT_TRUE(olderSignals[112].GetAvailable());
    EXPECT_FALSE(olderSignals[113].GetAvailable());  // stage 6: older drives filter six stages
    EXPECT_FALSE(olderSignals[114].GetAvailable());
    EXPECT_TRUE(newerSignals[114].GetAvailable());
    model::ReleaseAllDriveModels();
}

}  // namespace
}  // namespace jov::motion::drive::transfer
