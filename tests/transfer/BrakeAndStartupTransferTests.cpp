/*
 * Edits two groups of settings in model copy 1, has a transfer carry them through the cache to the
 * test host's drive, and checks the raw words that arrive. On success ToCache also brings copy 0
 * level with copy 1. The way back needs a fixed order: Exchange(true) refreshes the cache,
 * FromCache loads a copy from it, and Sync then lines copy 1 up with copy 0. The fixture reads and
 * writes the drive's dictionary directly, apart from the cache, so a value that stopped in the
 * cache does not pass as sent.
 */
#include "transfer/CatalogueTransferHost.h"

#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "transfer/control/BrakeControlTransfer.h"
#include "transfer/control/StartupOptionsTransfer.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::transfer {
namespace {

using testing::CatalogueTransferHost;

class OptionTransferTest : public ::testing::TestWithParam<int> {
protected:
    // The models sit in a registry outside the fixture and are found by the drive pointer, which
    // is the same in each test, so without the release one test's settings would show up in the
    // next.
    ~OptionTransferTest() override { model::ReleaseAllDriveModels(); }

    template <class T>
    T OnDrive(int objectId, int parameterId)
    {
        // EXPECT_TRUE does not stop the test, so a failed read is reported and then yields zero.
        T value{};
        EXPECT_TRUE(host.drive.Dictionary().WithEditor([&](config::CacheEditor& editor) {
            return editor.getValue<T>(objectId, parameterId, value);
        })) << objectId
            << "/" << parameterId;
        return value;
    }
    template <class T>
    void SetOnDrive(int objectId, int parameterId, T value)
    {
        // ASSERT_TRUE needs a void function and leaves only this helper; the calling test carries
        // on after a failure.
        ASSERT_TRUE(host.drive.Dictionary().WithEditor([&](config::CacheEditor& editor) {
            return editor.setValue<T>(objectId, parameterId, value);
        })) << objectId
            << "/" << parameterId;
    }
    model::Control& Control(int copy) { return model::GetDriveModel(drive, copy)->GetControl(); }

    CatalogueTransferHost host{GetParam()};
    // No controller exists at this address. It serves as a key for the models and must not be
    // dereferenced.
    DriveController* drive = reinterpret_cast<DriveController*>(0x5300);
};

using BrakeControlTransferTest = OptionTransferTest;

// The delays reach the drive as a whole object, or parameter by parameter, and come back.
TEST_P(BrakeControlTransferTest, DelaysRoundTripThroughTheDrive)
{
    ASSERT_TRUE(host.opened);
    control::BrakeControlTransfer transfer{drive, &host};
    ASSERT_TRUE(transfer.Exchange(true));
    for (bool writeEachParameter : {false, true}) {
        const std::int32_t apply = writeEachParameter ? 1250 : 250;
        // 65535 is the largest delay that fits the unsigned 16-bit word.
        const std::int32_t release = writeEachParameter ? 1500 : 65535;
        Control(1).brakeControl.SetApplyDelay(apply);
        Control(1).brakeControl.SetReleaseDelay(release);
        ASSERT_TRUE(transfer.ToCache(writeEachParameter, true));
        EXPECT_EQ(OnDrive<unsigned short>(68, 0), apply);
        EXPECT_EQ(OnDrive<unsigned short>(68, 1), release);
        EXPECT_TRUE(Control(0).brakeControl == Control(1).brakeControl);
    }
    EXPECT_EQ(*host.failures, 0);

    SetOnDrive<unsigned short>(68, 0, 40);
    ASSERT_TRUE(transfer.Exchange(true));
    // Copy 0 still holds 1250 from the loop, so loading 40 changes it; after Sync copy 1 holds 40
    // too, and loading it reports no change.
    EXPECT_TRUE(transfer.FromCache(0));
    EXPECT_EQ(Control(0).brakeControl.applyDelay, 40);
    transfer.Sync();
    EXPECT_FALSE(transfer.FromCache(1));
}

// A delay without a 16-bit drive word is refused; neither delay reaches cache or drive.
TEST_P(BrakeControlTransferTest, DelayBeyondSixteenBitsIsRefused)
{
    control::BrakeControlTransfer transfer{drive, &host};
    for (std::int32_t delay : {65536, 70000, -1}) {
        // The apply delay of 10 is valid by itself. It must still not be stored, which shows that
        // both delays are checked before either is written.
        Control(1).brakeControl.SetApplyDelay(10);
        Control(1).brakeControl.SetReleaseDelay(delay);
        EXPECT_FALSE(transfer.ToCache(false, true)) << delay;
        // Starts at a value other than the expected 0, so the check depends on what was really
        // read.
        unsigned short cached = 99;
        ASSERT_TRUE(host.editor.getValue<unsigned short>(68, 0, cached));
        EXPECT_EQ(cached, 0) << delay;
        EXPECT_EQ(OnDrive<unsigned short>(68, 1), 0) << delay;
        EXPECT_EQ(Control(0).brakeControl.applyDelay, 0);
    }
    double step = 0.0;
    // The limits start out wrong, so they pass only if the call fills them in.
    double min = 1.0;
    double max = 0.0;
    transfer.GetScaledLimits(68, 1, step, min, max);
    EXPECT_EQ(min, 0.0);
    EXPECT_EQ(max, 65535.0);
}

INSTANTIATE_TEST_SUITE_P(ProtocolVersions, BrakeControlTransferTest, ::testing::Values(13, 26));

using StartupOptionsTransferTest = OptionTransferTest;

// Every option reaches its bit on the drive; the real-time trigger from protocol index 17, the
// crash-stop flags from 23; the whole object is sent even when each parameter is asked for.
TEST_P(StartupOptionsTransferTest, OptionsReachTheirDriveBits)
{
    ASSERT_TRUE(host.opened);
    control::StartupOptionsTransfer transfer{drive, &host};
    ASSERT_TRUE(transfer.Exchange(true));
    model::StartupOptions& options = Control(1).startupOptions;
    options.sequenceField0Inverted = 0;  // field 0 := 1
    options.sequenceField1 = 1;
    options.startupPhaseDetect = 2;  // field 2 := 1, parameter 1 := 1
    options.sequenceField4 = 1;
    options.realtimeTrigger = 1;
    options.crashStopDetection = {1, 0, 1, 0, 0, 1};
    ASSERT_TRUE(transfer.ToCache(true, true));
    EXPECT_EQ(*host.failures, 0);

    // Fields 0, 1, 2 and 4 are set and field 3 stays clear, giving 23.
    EXPECT_EQ(OnDrive<unsigned short>(42, 0), 0b10111);
    EXPECT_EQ(OnDrive<unsigned short>(42, 1), 1);
    if (GetParam() >= 17) {
        EXPECT_EQ(OnDrive<unsigned short>(42, 2) & 1, 1);
    }
    if (GetParam() >= 23) {
        // Flag n lands in bit n + 1: flags 0, 2 and 5 set bits 1, 3 and 6, and bit 0 stays clear.
        EXPECT_EQ(OnDrive<unsigned short>(42, 3), 0b1001010);
    }
    EXPECT_TRUE(Control(0).startupOptions == Control(1).startupOptions);

    // Back from the drive into a cleared copy: what the version keeps returns.
    Control(0).startupOptions = model::StartupOptions{};
    ASSERT_TRUE(transfer.Exchange(true));
    transfer.FromCache(0);
    // A copy, while options refers to copy 1 itself, so clearing what older versions lack leaves
    // the model alone.
    model::StartupOptions expected = options;
    if (GetParam() < 17)
        expected.realtimeTrigger = 0;
    if (GetParam() < 23)
        expected.ClearCrashStopDetection();
    EXPECT_TRUE(Control(0).startupOptions == expected);
}

// Field 0 is stored inverted; phase detection off clears both its field and its method.
TEST_P(StartupOptionsTransferTest, InvertedSequenceFlagAndPhaseDetectOff)
{
    control::StartupOptionsTransfer transfer{drive, &host};
    // Bits 0 and 2 are set: field 0 reads back inverted as 0, and field 2 with method 0 gives
    // choice 1.
    SetOnDrive<unsigned short>(42, 0, 0b00101);
    SetOnDrive<unsigned short>(42, 1, 0);
    ASSERT_TRUE(transfer.Exchange(true));
    transfer.FromCache(0);
    EXPECT_EQ(Control(0).startupOptions.sequenceField0Inverted, 0);
    EXPECT_EQ(Control(0).startupOptions.startupPhaseDetect, 1);

    transfer.Sync();
    Control(1).startupOptions.sequenceField0Inverted = 1;
    Control(1).startupOptions.startupPhaseDetect = 0;
    ASSERT_TRUE(transfer.ToCache(false, true));
    EXPECT_EQ(OnDrive<unsigned short>(42, 0), 0);
    EXPECT_EQ(OnDrive<unsigned short>(42, 1), 0);

    // A choice outside 0 to 2 writes neither the field nor the method.
    Control(1).startupOptions.startupPhaseDetect = 7;
    SetOnDrive<unsigned short>(42, 1, 1);
    host.editor.setValue<unsigned short>(42, 1, 1);
    // Field 2 is set only in the cache, so finding it on the drive shows that the word was sent
    // with that field untouched.
    host.editor.setField<unsigned short>(42, 0, 2, 1);
    ASSERT_TRUE(transfer.ToCache(false, true));
    EXPECT_EQ(OnDrive<unsigned short>(42, 0), 0b00100);
    EXPECT_EQ(OnDrive<unsigned short>(42, 1), 1);
}

// One version below 17, one from 17 to 22 and one from 23 up, so each set of options is covered.
INSTANTIATE_TEST_SUITE_P(ProtocolVersions, StartupOptionsTransferTest, ::testing::Values(13, 20, 26));

}  // namespace
}  // namespace jov::motion::drive::transfer
