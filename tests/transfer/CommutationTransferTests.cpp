/*
 * Checks how the commutation settings of a drive travel between the feedback objects in the host's
 * cache, the drive and the two model copies. Tests first give source 6 an encoder, because the
 * commutation word is looked for in the object that source resolves to. They then put an encoded
 * word in the cache and load it with FromCache. Tests that store also call Sync after loading,
 * edit copy 1, call ToCache, and reload copy 0 to see the value come back.
 */
#include "transfer/CatalogueTransferHost.h"

#include "config/commutation/CommutationConfigFactory.h"
#include "config/commutation/IncCommutationConfigs.h"
#include "config/commutation/SerialCommutationConfigs.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "transfer/FeedbackObject.h"
#include "transfer/TransferSet.h"
#include "transfer/electrical/CommutationTransfer.h"

#include <gtest/gtest.h>

#include <numbers>

namespace jov::motion::drive::transfer {
namespace {

namespace me = model::electrical;
using testing::CatalogueTransferHost;

class CommutationTransferTest : public ::testing::Test {
protected:
    ~CommutationTransferTest() override
    {
        // The destructor body runs before the members are destroyed, so host and transfer still
        // exist while the set and the models keyed by this drive are released. The model registry
        // outlives the fixture, and without the release the next test would find this one's models
        // under the same key.
        TransferSet::Remove(drive);
        model::ReleaseAllDriveModels();
    }

    model::DriveModel& Model(int copy) { return *model::GetDriveModel(drive, copy); }
    // Null while the copy has no commutation. Fetch it again after each load, since a load can
    // replace or clear it.
    me::Commutation* Commutation(int copy) { return Model(copy).GetElectrical().GetCommutation(); }
    // Drive-level source 6 is the encoder of port 0, incremental or, with `serial`, a BiSS encoder.
    void UseFeedback(bool serial)
    {
        for (int copy : {0, 1}) {
            // Both copies get the source because ResolveFeedbackObject takes the copy as an
            // argument and looks at that copy's configuration.
            Model(copy).GetControl().driveConfiguration.SetControlSource(6, {model::control::SourceKind::Encoder, 0});
            if (serial)
                Model(copy).GetDigital().GetFunctionality().SetFeedbackDefaults(0, 2, 1);
        }
    }
    // The feedback objects as the drive holds them, as after an upload.
    void Upload()
    {
        // Call this before SetWord: reading an object from the drive would replace a word that
        // exists only in the cache. A failed assertion here ends this helper, not the calling
        // test.
        for (int objectId : {124, 125, 126})
            ASSERT_TRUE(host.CreateRequester(drive)->TransferObject(objectId, true, true)) << objectId;
    }
    void SetWord(int objectId, const config::CommutationConfigBase& config)
    {
        // Parameter 0 holds the encoded word. Only the host's cache gets it; the drive keeps its
        // own value.
        ASSERT_TRUE(host.editor.setValue<unsigned int>(objectId, 0, config.Encode()));
    }
    unsigned short Cached(int objectId, int parameterId)
    {
        unsigned short value = 0;
        EXPECT_TRUE(host.editor.getValue<unsigned short>(objectId, parameterId, value));
        return value;
    }

    // The declaration order matters: transfer is initialised from drive and host, so both must
    // come before it.
    CatalogueTransferHost host{42};
    DriveController* drive = reinterpret_cast<DriveController*>(0x5430);
    electrical::CommutationTransfer transfer{drive, &host};
};

TEST_F(CommutationTransferTest, FeedbackObjectOfTheCommutationSource)
{
    EXPECT_EQ(ResolveFeedbackObject(drive, 0, 0), (FeedbackObjectRef{125, 1, 1}));
    // Source 6 names no feedback until UseFeedback assigns it an encoder.
    EXPECT_FALSE(ResolveFeedbackObject(drive, 0, 6).IsFeedback());
    UseFeedback(false);
    EXPECT_EQ(ResolveFeedbackObject(drive, 0, 6), (FeedbackObjectRef{124, 0, 1}));
    UseFeedback(true);
    EXPECT_EQ(ResolveFeedbackObject(drive, 1, 6), (FeedbackObjectRef{126, 2, 2}));
    // Port 0 stays serial from the step above, so the answer 125 comes from the port number alone.
    Model(0).GetControl().driveConfiguration.SetControlSource(6, {model::control::SourceKind::Encoder, 1});
    EXPECT_EQ(ResolveFeedbackObject(drive, 0, 6).objectId, 125);
    // A port the board does not have names no feedback.
    Model(0).GetControl().driveConfiguration.SetControlSource(6, {model::control::SourceKind::Encoder, 7});
    EXPECT_FALSE(ResolveFeedbackObject(drive, 0, 6).IsFeedback());
}

// Without motor feedback nothing is read or written, and that is success.
TEST_F(CommutationTransferTest, NoMotorFeedbackTouchesNothing)
{
    // Copy 1 gets a commutation while copy 0 has none, so a store that did run would have a
    // difference to write.
    auto commutation = me::CreateCommutation(me::CommutationType::Trapezoidal);
    Model(1).GetElectrical().SetCommutation(commutation.get());
    EXPECT_TRUE(transfer.FromCache(0));
    EXPECT_EQ(Commutation(0), nullptr);
    EXPECT_TRUE(transfer.ToCache(false, true));
    EXPECT_EQ(Commutation(0), nullptr);
    EXPECT_FALSE(transfer.Exchange(true));
}

// The word's configuration kind and the feedback family choose the type on loading copy 0.
TEST_F(CommutationTransferTest, TypeFollowsTheWordAndTheFeedback)
{
    UseFeedback(false);
    SetWord(124, *config::CreateDefaultCommutationConfig(config::CommutationType::Sinusoidal, 124));
    transfer.FromCache(0);
    ASSERT_NE(Commutation(0), nullptr);
    EXPECT_EQ(Commutation(0)->GetType(), me::CommutationType::IncrementalSinusoidal);

    UseFeedback(true);
    SetWord(126, *config::CreateDefaultCommutationConfig(config::CommutationType::Sinusoidal, 126));
    transfer.FromCache(0);
    ASSERT_NE(Commutation(0), nullptr);
    EXPECT_EQ(Commutation(0)->GetType(), me::CommutationType::AbsoluteSinusoidal);

    // A stepper word gives no commutation.
    SetWord(126, *config::CreateDefaultCommutationConfig(config::CommutationType::Stepper, 126));
    // Copy 0 still holds the absolute commutation of the previous step, so the null below shows
    // that a failed load clears it.
    EXPECT_FALSE(transfer.FromCache(0));
    EXPECT_EQ(Commutation(0), nullptr);
}

// Loop configurations 1 and 4 set the loop flag; 2 does not. A stepper word builds no commutation
// in copy 0, but sets the loop of the stepper commutation copy 1 holds.
TEST_F(CommutationTransferTest, InternalModeSetsTheFlag)
{
    UseFeedback(false);
    for (const auto& [mode, flag] : {std::pair{2, false}, std::pair{1, true}}) {
        config::SineIncCommutationConfig word(124);
        word.SetLoopConfig(config::CommutationLoopConfig{mode});
        SetWord(124, word);
        transfer.FromCache(0);
        const auto* internal = dynamic_cast<const me::InternalCommutation*>(Commutation(0));
        ASSERT_NE(internal, nullptr);
        EXPECT_EQ(internal->GetLoopConfig(), mode);
        EXPECT_EQ(internal->GetLoopFlag(), flag) << mode;
    }
    auto stepper = me::CreateCommutation(me::CommutationType::IncrementalStepper);
    Model(1).GetElectrical().SetCommutation(stepper.get());
    config::StepperIncCommutationConfig word(124);
    word.SetLoopConfig(config::CommutationLoopConfig{4});
    SetWord(124, word);
    // Loads straight into copy 1, where the stepper commutation already stands to receive the loop
    // setting.
    transfer.FromCache(1);
    const auto* internal = dynamic_cast<const me::InternalCommutation*>(Commutation(1));
    ASSERT_NE(internal, nullptr);
    EXPECT_EQ(internal->GetLoopConfig(), 4);
    EXPECT_TRUE(internal->GetLoopFlag());
}

// A 16-bit angle is a full turn in 65536 counts: 90 degrees is 16384, and 16384 reads as pi / 2.
TEST_F(CommutationTransferTest, AnglesAreCountsOfAFullTurn)
{
    UseFeedback(false);
    Upload();
    SetWord(124, *config::CreateDefaultCommutationConfig(config::CommutationType::Sinusoidal, 124));
    transfer.FromCache(0);
    // Gives copy 1 the commutation just loaded into copy 0; until then it has none to edit.
    transfer.Sync();
    // The scale is in degrees per count although the model holds radians: pi / 2 is 90 degrees,
    // and 90 / (360 / 65536) = 16384.
    EXPECT_DOUBLE_EQ(transfer.GetScale(124, 5), 360.0 / 65536.0);

    auto* working = dynamic_cast<me::IncrementalCommutation*>(Commutation(1));
    ASSERT_NE(working, nullptr);
    // The angles in use sit in channel 2 when the index is used, otherwise in channel 1. The check
    // after the reload must choose the same way.
    me::CommutationChannel& channel = *working->GetChannel(working->GetIndexUsed() ? 2 : 1);
    channel.SetEnabled(true);
    channel.SetAngle(0, std::numbers::pi / 2);
    channel.SetAngle(1, -std::numbers::pi / 2);
    ASSERT_TRUE(transfer.ToCache(false, true));
    EXPECT_EQ(Cached(124, 5), 16384);
    // -90 degrees is -16384 counts, which wraps to 65536 - 16384 = 49152 in the unsigned word.
    EXPECT_EQ(Cached(124, 6), 49152);  // -90 degrees is 270
    unsigned short onDrive = 0;
    // Reads the drive's own dictionary, not the host's cache. The angle is expected there even
    // though ToCache was called with false as its first argument.
    ASSERT_TRUE(host.drive.Dictionary().WithEditor(
        [&](config::CacheEditor& editor) { return editor.getValue<unsigned short>(124, 5, onDrive); }));
    EXPECT_EQ(onDrive, 16384);

    transfer.FromCache(0);
    const auto* loaded = dynamic_cast<const me::IncrementalCommutation*>(Commutation(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_DOUBLE_EQ(loaded->GetChannel(loaded->GetIndexUsed() ? 2 : 1)->GetAngle(0), std::numbers::pi / 2);
}

// An absolute commutation's null-torque angle goes to the serial encoder's object.
TEST_F(CommutationTransferTest, OffsetAngleOfAnAbsoluteCommutation)
{
    UseFeedback(true);
    Upload();
    SetWord(126, *config::CreateDefaultCommutationConfig(config::CommutationType::Sinusoidal, 126));
    transfer.FromCache(0);
    transfer.Sync();
    auto* absolute = dynamic_cast<me::AbsoluteMotorFrameCommutation*>(Commutation(1));
    ASSERT_NE(absolute, nullptr);
    absolute->SetOffset(std::numbers::pi);
    ASSERT_TRUE(transfer.ToCache(false, true));
    // Half a turn is 65536 / 2 = 32768, one more than a signed 16-bit value can hold.
    EXPECT_EQ(Cached(126, 5), 32768);
    transfer.FromCache(0);
    EXPECT_DOUBLE_EQ(dynamic_cast<me::AbsoluteMotorFrameCommutation*>(Commutation(0))->GetOffset(), std::numbers::pi);
}

// A word the decoder refuses is reported and the load fails.
TEST_F(CommutationTransferTest, UndecodableWordFailsTheLoad)
{
    // Needed for the failure to mean anything: without motor feedback FromCache succeeds without
    // reading the word.
    UseFeedback(false);
    ASSERT_TRUE(host.editor.setValue<unsigned int>(124, 0, 7u));
    EXPECT_FALSE(transfer.FromCache(0));
}

}  // namespace
}  // namespace jov::motion::drive::transfer
