#include "transfer/CatalogueTransferHost.h"

#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "transfer/digital/ProgLimitSwitchTransfer.h"
#include "transfer/digital/RegistersTransfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace jov::motion::drive::transfer {
namespace {

using testing::CatalogueTransferHost;

constexpr int kPls = 121;
constexpr int kRegisters = 52;

class LimitSwitchTest : public ::testing::Test {
protected:
    // The link's log keeps every block, so that what reached the drive can be counted.
    LimitSwitchTest() { host.logger.SetVerbose(true); }
    ~LimitSwitchTest() override { model::ReleaseAllDriveModels(); }

    template <class T>
    T OnDrive(int objectId, int parameterId)
    {
        T value{};
        EXPECT_TRUE(host.drive.Dictionary().WithEditor(
            [&](config::CacheEditor& editor) { return editor.getValue<T>(objectId, parameterId, value); }));
        return value;
    }
    template <class T>
    void SetOnDrive(int objectId, int parameterId, T value)
    {
        ASSERT_TRUE(host.drive.Dictionary().WithEditor(
            [&](config::CacheEditor& editor) { return editor.setValue<T>(objectId, parameterId, value); }));
    }
    model::ProgLimitSwitch& Pls(int copy) { return model::GetDriveModel(drive, copy)->GetDigital().GetLimitSwitches(); }
    model::PulseGenerator& Gen(int copy, std::size_t g) { return Pls(copy).GetPulseGenerator(g); }
    // Both copies as the cache holds them.
    void Load()
    {
        transfer.FromCache(0);
        transfer.Sync();
    }

    CatalogueTransferHost host{42};
    DriveController* drive = reinterpret_cast<DriveController*>(0x5410);
    digital::ProgLimitSwitchTransfer transfer{drive, &host};
};

// With the default servo period the position loop runs at 10000 samples a second: a pulse of
// 1 ms is 10 samples, on the drive and back in both copies.
TEST_F(LimitSwitchTest, PulseWidthIsCountedInPositionLoopSamples)
{
    Load();
    ASSERT_EQ(model::GetDriveModel(drive, 0)->GetElectrical().GetServoTiming().GetPositionLoopRate(), 10000.0);
    Gen(1, 0).SetPulseWidth(0.001);
    ASSERT_TRUE(transfer.ToCache(false, true));
    EXPECT_EQ(OnDrive<unsigned short>(kPls, 6), 10);
    EXPECT_DOUBLE_EQ(Gen(0, 0).GetPulseWidth(), 0.001);
    EXPECT_DOUBLE_EQ(Gen(1, 0).GetPulseWidth(), 0.001);
    EXPECT_FALSE(transfer.FromCache(0));
}

// Without a position calibration positions are counts, rounded half away from zero.
TEST_F(LimitSwitchTest, PositionsRoundToWholeCounts)
{
    Load();
    for (const auto& [value, stored] : {std::pair{1.5, 2}, std::pair{-1.5, -2}, std::pair{7.4, 7}}) {
        Pls(1).SetRolloverPositionCount(value);
        ASSERT_TRUE(transfer.ToCache(true, true)) << value;
        EXPECT_EQ(OnDrive<int>(kPls, 1), stored);
        EXPECT_DOUBLE_EQ(Pls(0).GetRolloverPositionCount(), stored);
        EXPECT_DOUBLE_EQ(Pls(1).GetRolloverPositionCount(), stored);
    }
}

// Only the changed value goes to the drive: parameter by parameter one request, else the object.
TEST_F(LimitSwitchTest, OnlyTheChangedValueIsSent)
{
    Load();
    const std::size_t before = host.SentBlocks();
    Gen(1, 1).SetRepeatDelta(Gen(0, 1).GetRepeatDelta() + 25.0);
    ASSERT_TRUE(transfer.ToCache(true, true));
    EXPECT_EQ(host.SentBlocks() - before, 1u);
    EXPECT_EQ(OnDrive<int>(kPls, 10), static_cast<int>(std::lround(Gen(1, 1).GetRepeatDelta())));

    // Unchanged: nothing at all.
    const std::size_t after = host.SentBlocks();
    ASSERT_TRUE(transfer.ToCache(true, true));
    EXPECT_EQ(host.SentBlocks(), after);
}

// The configuration words: the switch's source (measured or demanded position) and the
// generator's fields come back as the drive holds them.
TEST_F(LimitSwitchTest, ConfigurationFieldsRoundTrip)
{
    Load();
    Pls(1).SetEnabled(2);
    Pls(1).SetConfigField2(1);
    Gen(1, 1).SetEnabled(true);
    Gen(1, 1).SetLevel(1);
    Gen(1, 1).SetDirection(2);
    Gen(1, 1).SetWidthKind(1);
    Gen(1, 1).SetConfigFlag2(true);
    Gen(1, 1).SetConfigField6(200);
    ASSERT_TRUE(transfer.ToCache(false, true));
    // Fields at bits 0 (source, four bits) and 15; generator: 0, 1, 2, 3, 4-5, 8-15.
    EXPECT_EQ(OnDrive<unsigned short>(kPls, 0) & 0x800F, 0x8002);
    EXPECT_EQ(OnDrive<unsigned short>(kPls, 7), 0x1 | 0x2 | 0x4 | 0x8 | (2 << 4) | (200 << 8));

    // A fresh cache read from the drive gives the same values.
    Pls(0) = model::ProgLimitSwitch{};
    std::ranges::fill(host.cache.GetWords(), std::uint16_t{0});
    ASSERT_TRUE(transfer.Exchange(true));
    EXPECT_FALSE(transfer.FromCache(0));  // the working copy holds the same
    EXPECT_EQ(Pls(0).GetEnabled(), 2);
    EXPECT_EQ(Pls(0).GetConfigField2(), 1u);
    EXPECT_TRUE(Gen(0, 1).GetEnabled());
    EXPECT_EQ(Gen(0, 1).GetDirection(), 2);
    EXPECT_EQ(Gen(0, 1).GetConfigField6(), 200);
}

// A value the drive cannot hold is a failed store, never success; the copies keep what the cache
// holds.
TEST_F(LimitSwitchTest, RefusedValuesFailTheStore)
{
    Load();
    const double rollover = Pls(0).GetRolloverPositionCount();
    Pls(1).SetRolloverPositionCount(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(transfer.ToCache(false, true));
    EXPECT_DOUBLE_EQ(Pls(0).GetRolloverPositionCount(), rollover);
    EXPECT_DOUBLE_EQ(Pls(1).GetRolloverPositionCount(), rollover);
    Gen(1, 0).SetLevel(5);  // a one-bit field
    EXPECT_FALSE(transfer.ToCache(false, true));
    EXPECT_EQ(Gen(1, 0).GetLevel(), Gen(0, 0).GetLevel());
}

// The pulse window's limits: edges bound each other unless the pulse is a one-way time pulse, and
// in rollover mode all stay within the rollover distance.
TEST_F(LimitSwitchTest, PulseWindowLimits)
{
    Load();
    transfer.SelectModel(1);
    Pls(1).SetConfigField2(1);  // rollover off
    Gen(1, 0).SetLowerPosition(10.0);
    Gen(1, 0).SetUpperPosition(40.0);
    double step = 0.0, min = 0.0, max = 0.0;
    transfer.GetScaledLimits(kPls, 3, step, min, max);
    EXPECT_DOUBLE_EQ(max, 40.0);
    transfer.GetScaledLimits(kPls, 4, step, min, max);
    EXPECT_DOUBLE_EQ(min, 10.0);
    transfer.GetScaledLimits(kPls, 5, step, min, max);
    EXPECT_DOUBLE_EQ(min, 31.0);
    transfer.GetScaledLimits(kPls, 6, step, min, max);
    EXPECT_DOUBLE_EQ(min, step);
    EXPECT_DOUBLE_EQ(step, 1e-4);

    Gen(1, 0).SetDirection(1);
    Gen(1, 0).SetWidthKind(1);
    transfer.GetScaledLimits(kPls, 3, step, min, max);
    EXPECT_DOUBLE_EQ(max, 2147483647.0);

    Pls(1).SetConfigField2(0);
    Pls(1).SetRolloverPositionCount(100.0);
    transfer.GetScaledLimits(kPls, 3, step, min, max);
    EXPECT_DOUBLE_EQ(min, 0.0);
    EXPECT_DOUBLE_EQ(max, 100.0);
    transfer.GetScaledLimits(kPls, 5, step, min, max);
    EXPECT_DOUBLE_EQ(max, 100.0);
    transfer.GetScaledLimits(kPls, 1, step, min, max);
    EXPECT_DOUBLE_EQ(min, 0.0);
}

class RegistersTest : public LimitSwitchTest {
protected:
    model::digital::Registers& Regs(int copy) { return model::GetDriveModel(drive, copy)->GetDigital().GetRegisters(); }
    digital::RegistersTransfer registers{drive, &host};
};

// Registers keep 16 fraction bits; each store comes back quantised in both copies.
TEST_F(RegistersTest, RegistersStoreQuantisedAndComeBack)
{
    registers.FromCache(0);
    registers.Sync();
    Regs(1).SetCommandedInput(2, 1.0 / 3.0);
    ASSERT_TRUE(registers.ToCache(false, true));
    const double stored = std::round(65536.0 / 3.0) / 65536.0;
    EXPECT_DOUBLE_EQ(Regs(0).GetCommandedInput(2), stored);
    EXPECT_DOUBLE_EQ(Regs(1).GetCommandedInput(2), stored);

    SetOnDrive<double>(kRegisters, 0, -2.5);
    ASSERT_TRUE(registers.Exchange(true));
    EXPECT_TRUE(registers.FromCache(0));
    EXPECT_DOUBLE_EQ(Regs(0).GetCommandedInput(0), -2.5);
}

// The count word is 4 even when nothing could be read.
TEST_F(RegistersTest, CountIsFourWithoutACache)
{
    digital::RegistersTransfer detached{drive, nullptr};
    Regs(0).SetCount(0);
    detached.FromCache(0);
    EXPECT_EQ(Regs(0).GetCount(), 4);
}

}  // namespace
}  // namespace jov::motion::drive::transfer
