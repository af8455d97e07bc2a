/*
 * Checks how TransferSet creates transfers on demand together with those they depend on, passes
 * loads, stores and queries to them, and tells subscribers about the results. A factory makes
 * transfers that only write to a journal, with dependencies from a fixed table, so the counts in
 * the journal show what the set did. The registry of sets and its environment are static, so the
 * fixture installs its factory before each test and clears both afterwards. The last test stores
 * from a second thread while the main thread subscribes and unsubscribes.
 */
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "transfer/ITransferSubscriber.h"
#include "transfer/TransferSet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>
#include <vector>

namespace jov::motion::drive::transfer {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The dependencies each group lists, as the transfer classes declare them.
const std::map<int, std::vector<int>>& Dependencies()
{
    // Groups 19, 52 and 60 have no entry, and the factory gives null for them. The entries contain
    // a cycle: 8 lists 45 and 45 lists 8, so creation that simply followed the lists would not
    // end.
    static const std::map<int, std::vector<int>> table{
        {0, {11, 18, 45}},
        {1, {11, 18, 30, 57, 59}},
        {2, {1}},
        {3, {0}},
        {4, {}},
        {5, {}},
        {6, {}},
        {7, {31, 40, 45}},
        {8, {11, 45}},
        {9, {18, 38, 57}},
        {10, {18, 30}},
        {11, {12, 38}},
        {12, {51}},
        {13, {}},
        {14, {38, 17}},
        {15, {30, 56}},
        {16, {38}},
        {17, {38}},
        {18, {11, 12}},
        {20, {}},
        {21, {}},
        {22, {}},
        {23, {11, 12, 18, 30}},
        {24, {11, 18}},
        {25, {59, 18}},
        {26, {}},
        {27, {59, 18}},
        {28, {}},
        {29, {}},
        {30, {}},
        {31, {12, 6}},
        {32, {11}},
        {33, {38}},
        {34, {18, 30}},
        {35, {18}},
        {36, {18, 59}},
        {37, {18}},
        {38, {}},
        {39, {38}},
        {40, {31}},
        {41, {18, 59}},
        {42, {11, 18, 30, 38}},
        {43, {42}},
        {44, {}},
        {45, {8, 11, 18, 30, 39, 57, 59}},
        {46, {}},
        {47, {11, 18, 38}},
        {48, {30, 57}},
        {49, {}},
        {50, {57, 45}},
        {51, {}},
        {53, {18, 30, 59}},
        {54, {18, 30, 38, 59}},
        {55, {18, 59}},
        {56, {38}},
        {57, {18}},
        {58, {38, 18, 59}},
        {59, {}},
        {61, {18, 57}},
        {62, {30, 18}},
        {63, {30, 18}},
    };
    return table;
}

// What the transfers of one test did, by group.
struct Journal {
    // Kept in order of creation and with duplicates, so a group made twice shows up as two
    // entries.
    std::vector<int> created;
    std::map<int, int> fromCacheCalls;
    std::map<int, int> toCacheCalls;
    std::map<int, int> syncCalls;
    // A store of a group in this set is still counted, but reports false.
    std::set<int> failingToCache;
    // One switch for the transfers of all groups: the result of each load.
    bool fromCacheChanges = true;
};

class JournalTransfer : public ClassTransfer {
public:
    // The base gets a null host, so the overrides must work without cache or requester. The at()
    // call throws for a group without an entry, which the factory rules out beforehand.
    JournalTransfer(DriveController* drive, int groupId, Journal& journal)
        : ClassTransfer(drive, groupId, nullptr), journal_(journal), dependencies_(Dependencies().at(groupId))
    {}

    std::span<const int> GetDependencies() const override { return dependencies_; }
    bool ToCache(bool, bool) override
    {
        ++journal_.toCacheCalls[GetGroupId()];
        return !journal_.failingToCache.contains(GetGroupId());
    }
    bool FromCache(int model) override
    {
        SelectModel(model);
        ++journal_.fromCacheCalls[GetGroupId()];
        return journal_.fromCacheChanges;
    }
    bool Exchange(bool) override { return true; }
    void Sync() override { ++journal_.syncCalls[GetGroupId()]; }
    double GetScale(int, int) override { return -2.0; }

private:
    Journal& journal_;
    // An own copy, so the span handed out stays valid as long as the transfer lives.
    std::vector<int> dependencies_;
};

class JournalFactory : public ITransferFactory {
public:
    explicit JournalFactory(Journal& journal) : journal_(journal) {}
    std::unique_ptr<ClassTransfer> Create(int index, DriveController* drive, ITransferHost*) const override
    {
        // Checked before the journal is written, so a refused index leaves no trace in it.
        if (!Dependencies().contains(index))
            return nullptr;
        journal_.created.push_back(index);
        return std::make_unique<JournalTransfer>(drive, index, journal_);
    }

private:
    Journal& journal_;
};

class RecordingSubscriber : public ITransferSubscriber {
public:
    bool OnTransferChanged(int groupId) override { return Hear(0, groupId); }
    bool OnTransferredToCache(int groupId) override { return Hear(1, groupId); }
    bool OnTransferredFromCache(int groupId) override { return Hear(2, groupId); }

    std::vector<std::pair<int, int>> heard;
    bool answer = true;

private:
    // Events are 0 for changed, 1 for stored to the cache and 2 for loaded from it. The call is
    // recorded before the answer is given, so a refusing subscriber also shows what it heard.
    bool Hear(int event, int groupId)
    {
        heard.emplace_back(event, groupId);
        return answer;
    }
};

class TransferSetTest : public ::testing::Test {
protected:
    TransferSetTest() { TransferSet::SetEnvironment(nullptr, &factory); }
    ~TransferSetTest() override
    {
        // Null removes the sets of all drives. This comes first because their transfers refer to
        // the journal; then the environment must let go of the factory, which ends with the
        // fixture.
        TransferSet::Remove(nullptr);
        TransferSet::SetEnvironment(nullptr, nullptr);
        model::ReleaseAllDriveModels();
    }

    model::DriveConfiguration& Configuration()
    {
        return model::GetDriveModel(drive, model::kReferenceModel)->GetControl().driveConfiguration;
    }
    int CreatedCount(int index) const
    {
        return static_cast<int>(std::count(journal.created.begin(), journal.created.end(), index));
    }

    // Declared before the factory, which keeps a reference to it, and therefore destroyed after
    // it.
    Journal journal;
    JournalFactory factory{journal};
    // An arbitrary address that serves as the key of the set and the models; the test transfers
    // never read through it.
    DriveController* drive = reinterpret_cast<DriveController*>(0x2000);
};

TEST_F(TransferSetTest, IndexesWithoutClassGiveNullAndCreateNothing)
{
    TransferSet* set = TransferSet::Get(drive);
    // The first three are gaps in the table, -1 and 64 lie outside its range.
    for (int index : {19, 52, 60, -1, 64}) {
        EXPECT_EQ(set->GetTransfer(index), nullptr) << index;
        set->EnsureTransfer(index);
        EXPECT_FALSE(set->HasTransfer(index)) << index;
    }
    // An existing test transfer would answer -2.0, so 0.0 shows that none was asked.
    EXPECT_EQ(set->GetScale(kNoTransfer, 1, 1), 0.0);
    EXPECT_THAT(journal.created, IsEmpty());
}

// Every transfer of a closure is made once, loaded from copy 0 and synchronised; the cycle
// between the signals (45) and capture (8) transfers ends at the slot filled first.
TEST_F(TransferSetTest, ClosureIsCreatedOnceWithDriveConfigurationFollowUp)
{
    TransferSet* set = TransferSet::Get(drive);
    ClassTransfer* status = set->GetTransfer(3);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetGroupId(), 3);
    EXPECT_EQ(set->GetTransfer(3), status);

    // The dependencies of 3 lead through 0 to 11, 18 and 45, and on to 12, 38, 51, 8, 30, 39, 57
    // and 59. The remaining seven, 32, 35, 53, 9, 61, 25 and 27, are in none of these lists; they
    // come with the drive configuration, group 18.
    for (int index : {3, 0, 11, 12, 18, 45, 8, 30, 39, 38, 57, 59, 51, 32, 35, 53, 9, 61, 25, 27}) {
        EXPECT_EQ(CreatedCount(index), 1) << index;
        EXPECT_TRUE(set->HasTransfer(index)) << index;
        EXPECT_EQ(journal.fromCacheCalls[index], 1) << index;
    }
    // The firmware transfer is synchronised again by the drive-configuration follow-up.
    EXPECT_EQ(journal.syncCalls[12], 2);
    EXPECT_EQ(journal.syncCalls[11], 1);
    // The set drops duplicates, so equal sizes prove single creation for groups not listed above
    // as well.
    const std::set<int> unique(journal.created.begin(), journal.created.end());
    EXPECT_EQ(unique.size(), journal.created.size());
}

TEST_F(TransferSetTest, DriveConfigurationBringsTheTransfersOfItsSourcesAndOptions)
{
    // The sources and options are set before 18 is first requested, so that its follow-up finds
    // them.
    auto& configuration = Configuration();
    configuration.SetControlSource(4, {model::control::SourceKind::AnalogInput, 1});
    configuration.SetControlSource(2, {model::control::SourceKind::AnalogInput, 0});
    configuration.SetControlSource(6, {model::control::SourceKind::Encoder, 0});
    configuration.activateOption(0, 1);
    configuration.activateOption(8, 1);
    configuration.activateOption(10, 1);

    TransferSet* set = TransferSet::Get(drive);
    ASSERT_NE(set->GetTransfer(18), nullptr);
    // Groups 1, 23, 8 and 0 are not reached by the dependencies of 18 or of the other groups
    // listed here. Group 8 would also come with 0, by way of 45.
    for (int index : {1, 23, 8, 0, 32, 35, 53, 9, 61, 25, 27})
        EXPECT_TRUE(set->HasTransfer(index)) << index;
    EXPECT_FALSE(set->HasTransfer(49));
    EXPECT_FALSE(set->HasTransfer(19));
}

TEST_F(TransferSetTest, CommandSourceInSlotZeroIsRefreshedWhenItExists)
{
    TransferSet* set = TransferSet::Get(drive);
    RecordingSubscriber subscriber;
    const int indexes[] = {34};
    set->Subscribe(&subscriber, indexes);
    // Creation loads the group once without telling the subscriber, although it is already
    // subscribed. The refresh below is therefore the second load but the first event heard.
    set->EnsureTransfer(34);
    Configuration().GetConfiguration(1).SetSource(0, {model::control::SourceKind::CommutationSensor, 0});

    set->CreateSourceTransfers();
    EXPECT_EQ(journal.fromCacheCalls[34], 2);
    EXPECT_THAT(subscriber.heard, ElementsAre(std::pair{2, 34}));
    set->Unsubscribe(&subscriber);
}

TEST_F(TransferSetTest, ToCacheWorksOnlyOnExistingTransfersAndTellsSubscribers)
{
    TransferSet* set = TransferSet::Get(drive);
    RecordingSubscriber subscriber;
    const int indexes[] = {4, 5};
    set->Subscribe(&subscriber, indexes);

    // A store does not create the transfer it lacks, while the load below does.
    EXPECT_FALSE(set->TransferToCache(4, false, true));
    EXPECT_FALSE(set->HasTransfer(4));
    EXPECT_TRUE(set->TransferFromCache(4, 0));
    EXPECT_TRUE(set->HasTransfer(4));
    EXPECT_TRUE(set->TransferToCache(4, false, true));

    journal.failingToCache.insert(5);
    set->EnsureTransfer(5);
    EXPECT_FALSE(set->TransferToCache(5, false, true));
    journal.fromCacheChanges = false;
    EXPECT_FALSE(set->TransferFromCache(5, 0));
    // Only the two successful calls are heard: neither the failed store of 5 nor its load without
    // changes is announced.
    EXPECT_THAT(subscriber.heard, ElementsAre(std::pair{2, 4}, std::pair{1, 4}));

    // A refusal makes the store's result false; a load keeps its own result.
    subscriber.answer = false;
    EXPECT_FALSE(set->TransferToCache(4, false, true));
    journal.fromCacheChanges = true;
    EXPECT_TRUE(set->TransferFromCache(4, 0));
    set->Unsubscribe(&subscriber);
}

TEST_F(TransferSetTest, SubscribersHearTheirGroupsUntilOneRefuses)
{
    TransferSet* set = TransferSet::Get(drive);
    RecordingSubscriber subscribers[3];
    // The repeated 4 must not make a subscriber hear the group twice.
    const int both[] = {4, 5, 4};
    const int five[] = {5};
    for (auto& subscriber : subscribers)
        set->Subscribe(&subscriber, both);
    // An empty list adds nothing and leaves the existing subscription as it is.
    set->Subscribe(&subscribers[0], std::span<const int>{});

    // Ordered by address: the middle one refuses, the last hears nothing.
    subscribers[1].answer = false;
    EXPECT_FALSE(set->NotifyChanged(4));
    EXPECT_THAT(subscribers[0].heard, ElementsAre(std::pair{0, 4}));
    EXPECT_THAT(subscribers[2].heard, IsEmpty());
    // Nobody subscribed to 7, and without a refusal the result is true.
    EXPECT_TRUE(set->NotifyChanged(7));
    // There is no event 3, so the result is false and nobody is called; the middle subscriber's
    // count of 1 below confirms it.
    EXPECT_FALSE(set->Notify(4, 3));

    // Each index is held once: removing 4 leaves 5, removing 5 too drops the subscriber.
    set->Unsubscribe(&subscribers[1], both);
    set->Unsubscribe(&subscribers[1], five);
    subscribers[0].heard.clear();
    subscribers[2].heard.clear();
    // The middle subscriber still answers false, so a true result shows that it is no longer
    // asked.
    EXPECT_TRUE(set->NotifyChanged(5));
    EXPECT_THAT(subscribers[0].heard, ElementsAre(std::pair{0, 5}));
    EXPECT_THAT(subscribers[2].heard, ElementsAre(std::pair{0, 5}));
    EXPECT_EQ(subscribers[1].heard.size(), 1u);
    // Destroying the set lets the remaining subscribers go without deleting them.
    TransferSet::Remove(drive);
}

TEST_F(TransferSetTest, RemovingEverythingStartsANewRegistry)
{
    TransferSet* first = TransferSet::Get(drive);
    first->EnsureTransfer(30);
    // This destroys the first set, so its pointer must not be used afterwards. The new set is
    // recognised by the missing transfer 30, not by its address, which could be the same again.
    TransferSet::Remove(nullptr);
    TransferSet* second = TransferSet::Get(drive);
    EXPECT_FALSE(second->HasTransfer(30));
    EXPECT_EQ(TransferSet::Get(drive), second);
    TransferSet::Remove(reinterpret_cast<DriveController*>(0x3000));  // a drive without a set
    EXPECT_EQ(TransferSet::Get(drive), second);
}

TEST_F(TransferSetTest, CommandTransfersStoreOnlyExistingTransfers)
{
    TransferSet* set = TransferSet::Get(drive);
    set->EnsureTransfer(18);  // brings 35, 53, 9, 25, 27
    Configuration().GetConfiguration(0).SetSource(0, {model::control::SourceKind::StepAndDirection, 0});
    EXPECT_FALSE(set->HasTransfer(47));
    // The step-and-direction source needs group 47. Without that transfer the store reports false
    // and does not create it.
    EXPECT_FALSE(set->CommandTransfersToCache());
    set->EnsureTransfer(47);
    EXPECT_TRUE(set->CommandTransfersToCache());
    EXPECT_EQ(journal.toCacheCalls[47], 1);
    // Group 61 is not the command source's transfer, so it is not stored.
    EXPECT_EQ(journal.toCacheCalls[61], 0);

    const model::control::ControlSource network{model::control::SourceKind::Network, 0};
    const model::control::ControlSource constant{model::control::SourceKind::Constant, 0};
    // No source and a constant source both count as success. The network source succeeds too, and
    // group 26 exists afterwards.
    EXPECT_TRUE(set->SourceTransferToCache(nullptr));
    EXPECT_TRUE(set->SourceTransferToCache(&constant));
    EXPECT_TRUE(set->SourceTransferToCache(&network));
    EXPECT_TRUE(set->HasTransfer(26));
}

TEST_F(TransferSetTest, ValueQueriesForwardOrGiveZeros)
{
    TransferSet* set = TransferSet::Get(drive);
    // Starting from 7 shows that the zeros are really written when no transfer exists.
    std::uint32_t low = 7, high = 7;
    set->GetWordPair(19, 1, 1, low, high);
    EXPECT_EQ(low, 0u);
    EXPECT_EQ(high, 0u);
    set->GetWordPair(4, 1, 1, low, high);
    EXPECT_EQ(low, 0u);
    // The test transfer does not override this query, so 0 and 1 are the base class's answer.
    EXPECT_EQ(high, 1u);
    EXPECT_EQ(set->GetScale(4, 1, 1), -2.0);
    EXPECT_EQ(set->GetFormat(4, 1, 1), nullptr);  // no configuration
    double step = 1, min = 1, max = 1;
    set->GetValueInfo(52, 1, 1, step, min, max);
    EXPECT_EQ(step + min + max, 0.0);
}

// The scope acquisition's thread stores its trace group and its subscribers hear it while the
// user-interface thread subscribes, unsubscribes and works with other groups of the set.
TEST_F(TransferSetTest, AcquisitionThreadStoresWhileSubscribersComeAndGo)
{
    TransferSet* set = TransferSet::Get(drive);
    // Created before the thread starts: a store of a missing transfer fails, and the count would
    // fall short of 2000.
    set->EnsureTransfer(50);
    RecordingSubscriber monitor;
    const int trace[] = {50};
    set->Subscribe(&monitor, trace);

    std::atomic<bool> done{false};
    std::atomic<int> stored{0};
    std::thread acquisition([&] {
        for (int n = 0; n < 2000; ++n) {
            if (TransferSet::Get(drive)->TransferToCache(50, false, true))
                ++stored;
        }
        done = true;
    });
    while (!done) {
        // The form ends with each turn of the loop, so the set must not call it any more once
        // Unsubscribe has returned.
        RecordingSubscriber form;
        const int groups[] = {50, 4};
        set->Subscribe(&form, groups);
        // The form may hear group 50 from the other thread at this moment. Its vector has no lock,
        // so the set has to keep the two calls apart.
        set->NotifyChanged(4);
        set->Unsubscribe(&form);
    }
    // The monitor's vector is filled by the other thread and may be read only after the join.
    acquisition.join();
    EXPECT_EQ(stored, 2000);
    EXPECT_EQ(std::count(monitor.heard.begin(), monitor.heard.end(), std::pair{1, 50}), 2000);
    set->Unsubscribe(&monitor);
}

}  // namespace
}  // namespace jov::motion::drive::transfer
