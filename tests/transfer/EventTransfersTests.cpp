/*
 * Checks how event settings move between a drive's cached objects, the two copies of its model and
 * a simulated drive. A test seeds the host's cache through the editor, then FromCache fills copy 0
 * and Sync brings copy 1, the working copy, level with it. It then edits copy 1, and ToCache
 * compares, stores and sends what changed. Results are read from three places: the model, the
 * host's cache and the drive's own dictionary, with the recorded writes showing what really went
 * out. Models live in a registry keyed by the drive pointer, so the fixture releases them between
 * runs.
 */
#include "transfer/MovingTransferHost.h"

#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "storage/StorageCacheForms.h"
#include "transfer/status/EventTransfers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace jov::motion::drive::transfer::status {
namespace {

using testing::MovingTransferHost;

// The low bits hold whole milliseconds and bit 15 is set when the response is disabled. So 0.5 s
// is 500, or 0x01F4, and the same time disabled is 0x81F4.
TEST(ResponseTimeWordTest, MillisecondsAndTheDisableBit)
{
    EXPECT_EQ(ResponseTimeWord(0.5, false), 0x81F4);
    EXPECT_EQ(ResponseTimeWord(0.5, true), 0x01F4);
    // 1.5 ms becomes 2; truncation would give 1 and fail here.
    EXPECT_EQ(ResponseTimeWord(0.0015, true), 2);  // half a millisecond rounds up
    EXPECT_DOUBLE_EQ(ResponseTimeOf(0x81F4), 0.5);
    EXPECT_FALSE(ResponseEnabledOf(0x81F4));
    EXPECT_TRUE(ResponseEnabledOf(0x01F4));
}

class EventTransfersTest : public ::testing::Test {
protected:
    // The registry outlives the fixture, so models left behind would carry their edits into the
    // next test.
    ~EventTransfersTest() override { model::ReleaseAllDriveModels(); }

    // Starts afresh for one protocol version, and may be called repeatedly within a test. The
    // ASSERT leaves only this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop
    // as well.
    void Start(int protocolIndex)
    {
        model::ReleaseAllDriveModels();
        host = std::make_unique<MovingTransferHost>(protocolIndex);
        ASSERT_TRUE(host->opened);
    }
    // Returns a reference into the model, so edits through it are what ToCache later finds. Copy 0
    // is the state last loaded or stored, copy 1 the working copy.
    model::EventAction& Action(int copy, std::size_t event)
    {
        return model::GetDriveModel(drive, copy)->GetStatus().eventActions.GetActions()[event];
    }
    model::Events& Events(int copy) { return model::GetDriveModel(drive, copy)->GetStatus().events; }
    // Reads the simulated drive's dictionary rather than the host's cache, so a match proves that
    // the value was sent.
    template <class T>
    T OnDrive(int objectId, int parameterId)
    {
        T value{};
        EXPECT_TRUE(host->drive.Dictionary().WithEditor(
            [&](config::CacheEditor& editor) { return editor.getValue<T>(objectId, parameterId, value); }));
        return value;
    }
    // Taking the writes also empties the record, so a second call returns only what was sent since
    // the first.
    std::vector<std::uint16_t> IndexesWritten()
    {
        std::vector<std::uint16_t> indexes;
        for (const auto& address : host->front.TakeWrites())
            indexes.push_back(address.index);
        return indexes;
    }

    // An arbitrary address that serves as the key to the model registry; the tests never
    // dereference it.
    DriveController* drive = reinterpret_cast<DriveController*>(0x5183);
    std::unique_ptr<MovingTransferHost> host;
};

// Event 5 (current limit active) keeps its response time in object 53 parameter 6.
TEST_F(EventTransfersTest, ResponseTimeWordsMoveBothWays)
{
    ASSERT_NO_FATAL_FAILURE(Start(42));
    EventActionsTransfer transfer(drive, host.get());
    // This goes into the host's cache only, which is where FromCache reads. 0x81F4 must arrive as
    // 0.5 s with the delay inactive.
    ASSERT_TRUE(host->editor.setValue<unsigned short>(53, 6, 0x81F4));
    transfer.FromCache(0);
    transfer.Sync();
    EXPECT_DOUBLE_EQ(Action(0, 5).GetResponseTime(), 0.5);
    EXPECT_FALSE(Action(0, 5).GetDelayActive());

    // 0.25 s is 250, or 0x00FA. The delay is still inactive, so bit 15 stays set and the word is
    // 0x80FA.
    Action(1, 5).SetResponseTime(0.25);
    ASSERT_TRUE(transfer.ToCache(true, true));
    EXPECT_EQ(OnDrive<unsigned short>(53, 6), 0x80FA);
    // Drops the writes of the first store, so that the check below sees only those of the second.
    host->front.TakeWrites();

    // The flag alone is no change of the response time: nothing is written for it.
    Action(1, 5).SetDelayActive(true);
    // The store succeeds although the drive's word keeps its disable bit: the response time is
    // what decides whether the word is written.
    ASSERT_TRUE(transfer.ToCache(true, true));
    EXPECT_TRUE(IndexesWritten().empty());
    EXPECT_EQ(OnDrive<unsigned short>(53, 6), 0x80FA);
    EXPECT_EQ(*host->failures, 0);
}

// From index 17 the at-command response time goes to the CiA 402 window delays and the
// qualification time; the three delay objects are sent whenever the group is.
TEST_F(EventTransfersTest, AtCommandResponseGoesToTheWindowDelays)
{
    ASSERT_NO_FATAL_FAILURE(Start(42));
    EventActionsTransfer transfer(drive, host.get());
    transfer.FromCache(0);
    transfer.Sync();
    ASSERT_EQ(Action(0, 17).GetActionByte(2), 1);
    // 0.04 s is 40 ms, so the word is 0x0028, or 0x8028 while the delay is inactive. The
    // expectations take the flag from the working copy and hold in either case.
    Action(1, 17).SetResponseTime(0.04);
    ASSERT_TRUE(transfer.ToCache(false, true));
    unsigned short cached = 0;
    for (int object : {173, 174}) {
        EXPECT_EQ(OnDrive<unsigned short>(object, 0), ResponseTimeWord(0.04, Action(1, 17).GetDelayActive())) << object;
    }
    // The qualification time follows in the cache; it reaches the drive with its own group.
    ASSERT_TRUE(host->editor.getValue<unsigned short>(11, 6, cached));
    // Read from the host's cache and not through OnDrive, because this store only prepares the
    // value for the other group.
    EXPECT_EQ(cached, ResponseTimeWord(0.04, Action(1, 17).GetDelayActive()));
    const auto indexes = IndexesWritten();
    // In CiA 402 these are the position window time, the velocity window time and the velocity
    // threshold time. Only their presence is checked, since other objects of the group may be sent
    // too.
    for (std::uint16_t index : {0x6068, 0x606E, 0x6070})
        EXPECT_NE(std::find(indexes.begin(), indexes.end(), index), indexes.end()) << std::hex << index;
    EXPECT_EQ(*host->failures, 0);
}

// No cache value is set and Sync is not called: loading alone must give copy 0 these values. Bit n
// of the allowed mask permits action n, so 1 << 7 leaves event 39 with action 7 as its single
// choice.
TEST_F(EventTransfersTest, EventsWithoutParametersTakeTheDefaults)
{
    ASSERT_NO_FATAL_FAILURE(Start(42));
    EventActionsTransfer transfer(drive, host.get());
    transfer.FromCache(0);
    EXPECT_EQ(Action(0, 39).GetAction(), 7);
    EXPECT_EQ(Action(0, 39).GetAllowedActions(), 1 << 7);
    EXPECT_EQ(Action(0, 29).GetAction(), 1);
    EXPECT_EQ(Action(0, 10).GetAction(), 0);
    EXPECT_DOUBLE_EQ(Action(0, 66).GetRecoveryTime(), 0.5);
    EXPECT_EQ(Action(0, 64).GetMaximumRecoveries(), 1);
    // Event 3's action parameter takes only the codes its validator allows.
    EXPECT_TRUE(Action(0, 3).IsActionAllowed(2));
    EXPECT_TRUE(Action(0, 3).IsActionAllowed(5));
    EXPECT_FALSE(Action(0, 3).IsActionAllowed(0));
}

// From protocol index 15 the switch flag is a byte of the user record, from 26 of the private
// record: it loads from there and a change is edited into the record, the rest of it kept.
TEST_F(EventTransfersTest, SwitchFlagLivesInTheStorageRecord)
{
    namespace storage = host::FileTransfer;
    // One version on each side of 26, so both records are covered.
    for (const int version : {20, 30}) {
        SCOPED_TRACE(version);
        ASSERT_NO_FATAL_FAILURE(Start(version));
        // Reads the flag back from the record that the version uses, together with a neighbouring
        // field that shows whether the rest of the record survived.
        const auto read = [&](bool& flag, double& kept) {
            if (version < 26) {
                storage::QORDataStorage_User_DataStruct record;
                const bool ok = storage::GetUserStorage(host->editor, record);
                flag = record.IsBrakeStopEnabled;
                kept = record.PosScaling;
                return ok;
            }
            storage::QORPrivateStorage_DataStruct record;
            const bool ok = storage::GetPrivateStorage(host->editor, record);
            flag = record.IsBrakeStopEnabled;
            kept = record.PosScaling;
            return ok;
        };
        // Generic because the two record types are unrelated but share these field names. The
        // scaling of 2.5 is the witness that must still be there after the store.
        const auto set = [](auto& record) {
            record.IsBrakeStopEnabled = true;
            record.PosScaling = 2.5;
            return true;
        };
        ASSERT_TRUE(version < 26 ? storage::ModifyUserStorage(host->editor, set)
                                 : storage::ModifyPrivateStorage(host->editor, set));
        EventActionsTransfer transfer(drive, host.get());
        transfer.FromCache(0);
        transfer.Sync();
        auto& working = model::GetDriveModel(drive, 1)->GetStatus().eventActions;
        EXPECT_TRUE(working.GetSwitchFlag());

        working.SetSwitchFlag(false);
        ASSERT_TRUE(transfer.ToCache(false, true));
        // Both start at values the checks below reject, so a read that left them untouched could
        // not pass.
        bool flag = true;
        double kept = 0.0;
        ASSERT_TRUE(read(flag, kept));
        EXPECT_FALSE(flag);
        EXPECT_DOUBLE_EQ(kept, 2.5);
    }
}

TEST_F(EventTransfersTest, ClearingAHistoryFlagResetsItOnTheDrive)
{
    ASSERT_NO_FATAL_FAILURE(Start(42));
    EventsTransfer transfer(drive, host.get());
    // Bit n stands for event n, so 0x0021 marks events 0 and 5.
    ASSERT_TRUE(host->editor.setValue<unsigned short>(39, 3, 0x0021));
    transfer.FromCache(0);
    EXPECT_TRUE(Events(0).At(5).inHistory);
    EXPECT_TRUE(Events(0).At(0).inHistory);
    transfer.Sync();
    host->front.TakeWrites();

    // Event 0 stays set in both copies and must not show up in the reset word, which is 1 << 5 =
    // 0x0020 for event 5 alone.
    Events(1).At(5).inHistory = false;
    Events(1).At(100).inHistory = true;  // setting one never writes
    ASSERT_TRUE(transfer.ToCache(false, true));
    unsigned short reset = 0;
    ASSERT_TRUE(host->editor.getValue<unsigned short>(28, 3, reset));
    EXPECT_EQ(reset, 0x0020);
    // A single write also proves that event 100, newly set in the working copy, sent nothing.
    EXPECT_EQ(IndexesWritten().size(), 1u);
    EXPECT_EQ(*host->failures, 0);
}

TEST_F(EventTransfersTest, CountersOfEventsWithoutOneReadZero)
{
    ASSERT_NO_FATAL_FAILURE(Start(42));
    EventCountersTransfer transfer(drive, host.get());
    ASSERT_TRUE(host->editor.setValue<unsigned short>(56, 22, 9));  // event 7's counter
    // The counter time is divided by 1000 on loading, so 90000 becomes 90.0.
    ASSERT_TRUE(host->editor.setValue<long long>(56, 0, 90000));
    EXPECT_TRUE(transfer.FromCache(0));
    EXPECT_EQ(Events(0).At(7).count, 9);
    // Sync has not been called: the load itself fills the working copy as well.
    EXPECT_EQ(Events(1).At(7).count, 9);
    EXPECT_DOUBLE_EQ(Events(0).counterTime, 90.0);
    for (std::size_t event : {10u, 11u, 112u})
        EXPECT_EQ(Events(0).At(event).count, 0) << event;
    // Counters are only read from the drive, so the store reports that nothing was written.
    EXPECT_FALSE(transfer.ToCache(false, true));
}

}  // namespace
}  // namespace jov::motion::drive::transfer::status
