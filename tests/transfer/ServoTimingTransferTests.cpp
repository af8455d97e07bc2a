#include "transfer/CatalogueTransferHost.h"

#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "model/electrical/HardwareRecords.h"
#include "transfer/electrical/ServoTimingTransfer.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::transfer {
namespace {

using testing::CatalogueTransferHost;

constexpr int kTimingState = 139;
constexpr int kTimingConfig = 149;

class ServoTimingTransferTest : public ::testing::Test {
protected:
    ~ServoTimingTransferTest() override { model::ReleaseAllDriveModels(); }

    void Start(int protocolIndex)
    {
        host = std::make_unique<CatalogueTransferHost>(protocolIndex);
        transfer = std::make_unique<electrical::ServoTimingTransfer>(drive, host.get());
        ASSERT_TRUE(host->opened);
    }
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
    model::ServoTiming& Timing(int copy) { return model::GetDriveModel(drive, copy)->GetElectrical().GetServoTiming(); }

    DriveController* drive = reinterpret_cast<DriveController*>(0x5300);
    std::unique_ptr<CatalogueTransferHost> host;
    std::unique_ptr<electrical::ServoTimingTransfer> transfer;
};

// The PWM period's unit is finer from version 9 on; the configuration word exists from 15 on.
TEST_F(ServoTimingTransferTest, PeriodsAndConfigurationFollowTheVersion)
{
    struct Case {
        int protocolIndex;
        double pwmPeriod;
        bool hasConfig;
    };
    for (const Case& c : {Case{8, 5e-5, false}, Case{9, 5e-4, false}, Case{42, 5e-4, true}}) {
        SCOPED_TRACE(c.protocolIndex);
        model::ReleaseAllDriveModels();
        Start(c.protocolIndex);
        SetOnDrive<unsigned short>(kTimingState, 0, 50000);
        SetOnDrive<unsigned short>(kTimingState, 1, 62500);
        if (c.hasConfig)
            SetOnDrive<unsigned int>(kTimingConfig, 0, 0x104u);
        ASSERT_TRUE(transfer->Exchange(true));

        EXPECT_TRUE(transfer->FromCache(0));
        EXPECT_DOUBLE_EQ(Timing(0).GetPwmPeriod(), c.pwmPeriod);
        EXPECT_DOUBLE_EQ(Timing(0).GetServoPeriod(), 62500e-9);
        EXPECT_EQ(Timing(0).GetPwmConfigWord(), c.hasConfig ? 0x104 : 0);
        EXPECT_EQ(Timing(0).GetPwmSelection(), c.hasConfig ? 4 : 0);
        if (!c.hasConfig) {
            EXPECT_FALSE(transfer->ToCache(true, true));
        }
        EXPECT_EQ(*host->failures, 0);
    }
}

// Before the timing state exists nothing is read.
TEST_F(ServoTimingTransferTest, TooOldVersionReadsNothing)
{
    Start(7);
    Timing(0).SetServoPeriod(1e-4);
    EXPECT_FALSE(transfer->FromCache(0));
    EXPECT_DOUBLE_EQ(Timing(0).GetServoPeriod(), 1e-4);
}

// The selection goes into the working word and to the drive; one the field refuses sends nothing.
TEST_F(ServoTimingTransferTest, StoresTheSelectionIntoTheConfigurationWord)
{
    Start(42);
    Timing(1).SetPwmConfigWord(0x101);
    Timing(1).SetPwmConfig(3);
    EXPECT_TRUE(transfer->ToCache(false, true));
    EXPECT_EQ(OnDrive<unsigned int>(kTimingConfig, 0), 0x103u);
    EXPECT_EQ(Timing(0).GetPwmConfigWord(), 0x103);
    EXPECT_EQ(Timing(1).GetPwmConfigWord(), 0x103);

    const std::size_t sent = host->SentBlocks();
    Timing(1).SetPwmConfig(6);
    EXPECT_FALSE(transfer->ToCache(false, true));
    EXPECT_EQ(host->SentBlocks(), sent);
    EXPECT_EQ(OnDrive<unsigned int>(kTimingConfig, 0), 0x103u);
}

// Copies compare by word and by periods within a nanosecond; the selection takes no part.
TEST_F(ServoTimingTransferTest, ChangeIsJudgedByValue)
{
    Start(42);
    ASSERT_TRUE(transfer->Exchange(true));
    transfer->FromCache(0);
    transfer->Sync();
    Timing(1).SetPwmConfig(static_cast<std::uint16_t>(Timing(0).GetPwmSelection() + 1));
    EXPECT_FALSE(transfer->FromCache(0));
    for (double delta : {2e-9, -2e-9}) {
        Timing(1).SetServoPeriod(Timing(0).GetServoPeriod() + delta);
        EXPECT_TRUE(transfer->FromCache(0)) << delta;
    }
}

}  // namespace
}  // namespace jov::motion::drive::transfer
