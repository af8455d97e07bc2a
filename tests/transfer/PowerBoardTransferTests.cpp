#include "transfer/CatalogueTransferHost.h"

#include "config/cache/ObjectIds.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "model/electrical/PowerBoard.h"
#include "transfer/electrical/PowerBoardTransfer.h"

#include <gtest/gtest.h>

#include <string>

namespace jov::motion::drive::transfer {
namespace {

using model::electrical::PowerBoard;
using testing::CatalogueTransferHost;

using config::kPowerBoardConfig;

class PowerBoardTransferTest : public ::testing::TestWithParam<int> {
protected:
    ~PowerBoardTransferTest() override { model::ReleaseAllDriveModels(); }

    template <class T>
    void SetOnDrive(int parameterId, T value)
    {
        ASSERT_TRUE(host.drive.Dictionary().WithEditor([&](config::CacheEditor& editor) {
            return editor.setValue<T>(kPowerBoardConfig, parameterId, value);
        })) << parameterId;
    }
    void ReadFromDrive()
    {
        ASSERT_TRUE(host.opened);
        ASSERT_TRUE(transfer.Exchange(true));
        EXPECT_EQ(*host.failures, 0);
    }
    PowerBoard& Board(int copy) { return model::GetDriveModel(drive, copy)->GetElectrical().GetPowerBoard(); }

    CatalogueTransferHost host{GetParam()};
    DriveController* drive = reinterpret_cast<DriveController*>(0x5200);
    electrical::PowerBoardTransfer transfer{drive, &host};
};

// The grouped layout: scaled ratings, the current-sense word, PWM periods, segments and the
// hold times that only take values above their floor.
TEST_P(PowerBoardTransferTest, GroupedLayoutLoadsScaledBoardData)
{
    SetOnDrive<unsigned short>(46, 0x0203);
    SetOnDrive<std::string>(48, "B2");
    SetOnDrive<unsigned short>(56, 0x0301);
    SetOnDrive<unsigned short>(57, 300);
    SetOnDrive<unsigned short>(61, 2000);   // 2.0 s: below the floor, ignored
    SetOnDrive<unsigned short>(62, 65500);  // 65.5 s
    SetOnDrive<unsigned short>(68, 500);
    SetOnDrive<unsigned short>(69, 100);
    SetOnDrive<unsigned short>(70, 0x3219);
    SetOnDrive<unsigned short>(80, 150);
    if (GetParam() >= 23)
        SetOnDrive<unsigned short>(86, 1200);
    if (GetParam() >= 28)
        SetOnDrive<unsigned int>(88, 70000);
    ReadFromDrive();

    EXPECT_TRUE(transfer.FromCache(0));
    const PowerBoard& board = Board(0);
    EXPECT_EQ(board.version, "B2");
    EXPECT_EQ(board.currentSenseMode, 1);
    EXPECT_EQ(board.GetShuntType(), model::electrical::ShuntType::Both);
    ASSERT_NE(board.GetInternalShunt(), nullptr);
    EXPECT_NE(board.GetExternalShunt(), nullptr);
    EXPECT_DOUBLE_EQ(board.GetInternalShunt()->power, 150.0);
    EXPECT_DOUBLE_EQ(board.ratedPeakCurrent, 30.0);
    EXPECT_DOUBLE_EQ(board.GetPeakHoldTime(), PowerBoard::kTimeFloor);
    EXPECT_DOUBLE_EQ(board.GetFoldbackTime(), 65.5);
    EXPECT_DOUBLE_EQ(board.GetDefaultPwmPeriod(), 5e-5);
    EXPECT_NEAR(board.GetDefaultPwmFrequency(), 20000.0, 1e-6);
    ASSERT_EQ(board.GetSegments().count(0), 1u);
    EXPECT_DOUBLE_EQ(board.GetSegments().at(0).pwmPeriod, 1e-5);
    EXPECT_DOUBLE_EQ(board.GetSegments().at(0).ratingA, 0.25);
    EXPECT_DOUBLE_EQ(board.GetSegments().at(0).ratingB, 0.5);
    EXPECT_DOUBLE_EQ(board.thermalTimeConstant, GetParam() >= 23 ? 120.0 : 0.0);
    EXPECT_EQ(board.currentSlewRate, GetParam() >= 28 ? 70000u : 0u);

    transfer.Sync();
    EXPECT_TRUE(Board(0) == Board(1));
    EXPECT_FALSE(transfer.FromCache(1));
    EXPECT_FALSE(transfer.ToCache(true, true));

    // Forms show the working copy's values; a parameter without a board field shows 0.
    Board(1).ratedContinuousCurrent = 12.5;
    EXPECT_DOUBLE_EQ(transfer.GetDisplayValue(kPowerBoardConfig, 11, 1.0), 30.0);
    EXPECT_DOUBLE_EQ(transfer.GetDisplayValue(kPowerBoardConfig, 12, 1.0), 12.5);
    EXPECT_DOUBLE_EQ(transfer.GetDisplayValue(kPowerBoardConfig, 26, 1.0), 150.0);
    EXPECT_DOUBLE_EQ(transfer.GetDisplayValue(kPowerBoardConfig, 57, 1.0), 0.0);
}

INSTANTIATE_TEST_SUITE_P(ProtocolVersions, PowerBoardTransferTest, ::testing::Values(22, 27, 28, 42));

class LegacyPowerBoardTransferTest : public PowerBoardTransferTest {};

// Up to version 6 the board object has its older layout, the PWM frequency in kilohertz.
TEST_P(LegacyPowerBoardTransferTest, LegacyLayoutLoadsScaledBoardData)
{
    SetOnDrive<std::string>(2, "A1");
    SetOnDrive<unsigned short>(11, 300);
    SetOnDrive<unsigned short>(13, 6600);
    SetOnDrive<unsigned short>(34, 1);
    SetOnDrive<unsigned short>(32, 47);
    SetOnDrive<double>(35, 20.0);
    ReadFromDrive();

    EXPECT_TRUE(transfer.FromCache(0));
    const PowerBoard& board = Board(0);
    EXPECT_EQ(board.version, "A1");
    EXPECT_DOUBLE_EQ(board.ratedPeakCurrent, 30.0);
    EXPECT_DOUBLE_EQ(board.GetPeakHoldTime(), 66.0);
    ASSERT_NE(board.GetInternalShunt(), nullptr);
    EXPECT_EQ(board.GetExternalShunt(), nullptr);
    EXPECT_DOUBLE_EQ(board.GetInternalShunt()->resistance, 47.0);
    EXPECT_DOUBLE_EQ(board.GetDefaultPwmFrequency(), 20000.0);
}

INSTANTIATE_TEST_SUITE_P(ProtocolVersions, LegacyPowerBoardTransferTest, ::testing::Values(6));

}  // namespace
}  // namespace jov::motion::drive::transfer
