#include "comm/ObjectRequester.h"

#include "channel/StatusClass.h"
#include "comm/RequesterTestSupport.h"
#include "config/values/CachedParameter_Native.h"
#include "config/ConfigTestSupport.h"
#include "config/commands/JOVKalmirCommandSet.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <set>
#include <thread>

namespace jov::motion::host::comm {
namespace {

using drive::config::CachedParameter_Native;
using drive::config::ConfigObject;
using fieldbus::testing::Bytes;
using fieldbus::testing::FakeChannel;
using testing::RecordingPolicy;
using testing::Reported;
namespace status_class = fieldbus::status_class;

// An object at an index whose parameters are one sub-index each (sub-index =
// parameter id + 1), 16 or 32 bits wide.
class TestObject : public ConfigObject {
public:
    TestObject(int id, int index, std::initializer_list<int> words)
        : ConfigObject({.objectId = id, .versions = {0, 43}, .canOpenIndex = index})
    {
        int parameterId = 0;
        for (const int width : words) {
            if (width == 1)
                Add<CachedParameter_Native<std::uint16_t>>(parameterId++, {0, 43});
            else
                Add<CachedParameter_Native<std::uint32_t>>(parameterId++, {0, 43});
        }
    }
};

// The native command set, with selections that can be refused or left out
// to try the requester's handling of them.
class ScriptedCommandSet : public drive::config::JOVKalmirCommandSet {
public:
    using JOVKalmirCommandSet::JOVKalmirCommandSet;

    bool GetObjectSelects(int objectId, bool read, SelectList& selects) const override
    {
        if (objectsWithoutAccesses.count(objectId) != 0) {
            selects.clear();
            return true;
        }
        return JOVKalmirCommandSet::GetObjectSelects(objectId, read, selects);
    }
    bool GetParameterSelect(int objectId, int parameterId, Select& select) const override
    {
        if (!JOVKalmirCommandSet::GetParameterSelect(objectId, parameterId, select))
            return false;
        if (parameterId == oversizedParameter)
            select.size += 2;
        return true;
    }
    bool GetSelectParameter(const std::shared_ptr<Select>& select, int& objectId, int& parameterId) const override
    {
        if (select->subIndex == unresolvedSubIndex)
            return false;
        return JOVKalmirCommandSet::GetSelectParameter(select, objectId, parameterId);
    }

    std::set<int> objectsWithoutAccesses;
    int unresolvedSubIndex = -1;
    // Parameters of kObject whose access claims one word more than they have.
    int oversizedParameter = -1;
};

constexpr int kObject = 10;
constexpr std::uint16_t kIndex = 0x2010;
constexpr int kFileTransfer = ObjectRequester::kFileTransferObjectId;
const FakeChannel::Key kFileStatus{0x2200, 1};
const FakeChannel::Key kFileCommand{0x2200, 2};

class ObjectRequesterTest : public ::testing::Test {
protected:
    ObjectRequesterTest()
    {
        resources.commandSet = &commandSet;
        resources.valueCache = &drive.cache;
        resources.configVersion = &drive.version;
        commandSet.SetCacheEditor(&drive.editor);
    }

    ObjectRequester MakeRequester() const
    {
        return ObjectRequester(&resources, resources.knownDrive, 0, std::make_unique<RecordingPolicy>(log));
    }

    // Writes a command word (file type 3, the given action and transfer type) to the drive.
    bool SendFileCommand(ObjectRequester& handle, unsigned int action, unsigned int transferType,
                         std::unique_ptr<ISDOErrorPolicy> policy = nullptr)
    {
        EXPECT_TRUE(drive.editor.setValue<unsigned int>(kFileTransfer, 1, action | 0x30u | transferType << 8, 0));
        return handle.TransferParameter(kFileTransfer, 1, false, true, std::move(policy));
    }

    std::vector<FakeChannel::Key> CalledKeys() const
    {
        std::vector<FakeChannel::Key> keys;
        for (const FakeChannel::Call& call : resources.channel.GetCalls())
            keys.emplace_back(call.index, call.subIndex);
        return keys;
    }

    std::vector<std::vector<Reported>> Reports() const { return log->reports; }

    TestObject object{kObject, kIndex, {1, 2, 1}};
    TestObject fileTransfer{kFileTransfer, 0x2200, {1, 2}};
    TestObject prefix{4, 0x20B0, {1, 2, 1}};
    drive::config::testing_support::TestDrive drive{{&prefix, &object, &fileTransfer}, 20};
    ScriptedCommandSet commandSet{&drive.version};
    mutable testing::FakeRequesterResources resources;
    std::shared_ptr<RecordingPolicy::Log> log = std::make_shared<RecordingPolicy::Log>();
    ObjectRequester requester = MakeRequester();
};

TEST_F(ObjectRequesterTest, ParametersMoveBetweenDriveAndCache)
{
    resources.channel.SetObject({kIndex, 2}, {0x78, 0x56, 0x34, 0x12});
    EXPECT_TRUE(requester.TransferParameter(kObject, 1, true, true));
    unsigned int value = 0;
    ASSERT_TRUE(drive.editor.getValue<unsigned int>(kObject, 1, value, 0));
    EXPECT_EQ(value, 0x12345678u);

    ASSERT_TRUE(drive.editor.setValue<unsigned short>(kObject, 2, 0xBEEF, 0));
    EXPECT_TRUE(requester.TransferParameter(kObject, 2, false, true));
    EXPECT_EQ(resources.channel.GetObject({kIndex, 3}), (Bytes{0xEF, 0xBE}));

    std::unique_ptr<Messages::MessageBuffer> read = requester.RequestParameter(kObject, 1, true);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Bytes(read->GetData(), read->GetData() + read->GetSize()), (Bytes{0x78, 0x56, 0x34, 0x12}));

    FilteredRequester writer(MakeRequester());
    EXPECT_TRUE(writer.WriteParameter(kObject, 2));
    EXPECT_TRUE(writer.ReadParameter(kObject, 1));
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ObjectRequesterTest, FailedParametersGoToThePolicyOfTheCall)
{
    resources.channel.SetStatus({kIndex, 2}, status_class::CannotReadParameter);
    EXPECT_FALSE(requester.TransferParameter(kObject, 1, true, true));
    EXPECT_EQ(Reports(), (std::vector<std::vector<Reported>>{{{kObject, 1, 9}}}));

    // A policy given with the call takes the report and is deleted with it.
    auto ownLog = std::make_shared<RecordingPolicy::Log>();
    EXPECT_FALSE(requester.TransferParameter(kObject, 1, true, true, std::make_unique<RecordingPolicy>(ownLog)));
    EXPECT_EQ(ownLog->reports.size(), 1u);
    EXPECT_EQ(ownLog->deleted, 1);
    EXPECT_EQ(requester.RequestParameter(kObject, 1, true, std::make_unique<RecordingPolicy>(ownLog)), nullptr);
    EXPECT_EQ(ownLog->reports.size(), 2u);
    EXPECT_EQ(ownLog->deleted, 2);
    EXPECT_EQ(Reports().size(), 1u);
}

TEST_F(ObjectRequesterTest, WithoutWaitingARefusalIsNeverReported)
{
    resources.channel.SetStatus({kIndex, 3}, status_class::NoWriteAccess);
    resources.channel.Gate({kIndex, 3});
    {
        // The request outlives the handle that made it.
        ObjectRequester shortLived = MakeRequester();
        EXPECT_TRUE(shortLived.TransferParameter(kObject, 2, false, false));
    }
    resources.channel.OpenGate({kIndex, 3});
    ASSERT_TRUE(resources.channel.WaitForCalls(1));
    resources.worker->Stop();  // the refused request has run
    EXPECT_EQ(resources.channel.GetCalls().at(0).status, status_class::NoWriteAccess);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ObjectRequesterTest, StorageRecordsTravelThroughTheirOwnExchange)
{
    EXPECT_TRUE(requester.TransferParameter(147, 2, true, false));
    EXPECT_TRUE(requester.TransferParameter(147, 2, false, true));
    EXPECT_TRUE(requester.TransferObject(147, true, true));
    resources.storageResult = false;
    EXPECT_FALSE(requester.TransferObject(147, false, false));
    EXPECT_EQ(resources.storageCalls, (std::vector<std::string>{"read from 2", "write", "read from 0", "write"}));
    EXPECT_EQ(resources.bindings, 0);
    EXPECT_TRUE(resources.channel.GetCalls().empty());
}

TEST_F(ObjectRequesterTest, AccessesThatCannotBePreparedSendNothing)
{
    EXPECT_FALSE(requester.TransferParameter(99, 0, true, true));
    EXPECT_FALSE(requester.TransferParameter(kObject, 7, true, true));
    EXPECT_EQ(requester.RequestParameter(99, 0, true), nullptr);
    EXPECT_FALSE(requester.TransferObject(99, true, true));
    // The command set refuses the third selection: not even the first two go out.
    commandSet.unresolvedSubIndex = 3;
    EXPECT_FALSE(requester.TransferObject(kObject, false, true));
    EXPECT_TRUE(resources.channel.GetCalls().empty());

    // An access reaching past the object's words in the cache is refused.
    commandSet.unresolvedSubIndex = -1;
    commandSet.oversizedParameter = 2;
    EXPECT_FALSE(requester.TransferParameter(kObject, 2, true, true));
    EXPECT_EQ(requester.RequestParameter(kObject, 2, true)->GetSize(), 4u);  // a buffer of its own has room
    EXPECT_EQ(resources.channel.GetCalls().size(), 1u);
    commandSet.oversizedParameter = -1;

    // Without the drive's resources (or its link) every access is refused.
    resources.linkPresent = false;
    EXPECT_FALSE(requester.TransferParameter(kObject, 0, true, false));
    EXPECT_FALSE(requester.TransferObject(kObject, true, false));
    EXPECT_TRUE(Reports().empty());

    // An object without accesses has nothing to move.
    resources.linkPresent = true;
    commandSet.objectsWithoutAccesses.insert(kObject);
    EXPECT_TRUE(requester.TransferObject(kObject, true, true));
    EXPECT_EQ(resources.channel.GetCalls().size(), 1u);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ObjectRequesterTest, APrefixParameterCarriesTheObjectFromItsFirstWord)
{
    resources.channel.SetObject({0x20B0, 2}, {0x11, 0x00, 0x22, 0x00, 0x33, 0x00});
    ASSERT_TRUE(drive.editor.setValue<unsigned short>(4, 2, 0x4444, 0));
    EXPECT_TRUE(requester.TransferParameter(4, 1, true, true));
    unsigned short first = 0;
    unsigned int second = 0;
    unsigned short third = 0;
    ASSERT_TRUE(drive.editor.getValue<unsigned short>(4, 0, first, 0));
    ASSERT_TRUE(drive.editor.getValue<unsigned int>(4, 1, second, 0));
    ASSERT_TRUE(drive.editor.getValue<unsigned short>(4, 2, third, 0));
    EXPECT_EQ(first, 0x11);
    EXPECT_EQ(second, 0x00330022u);
    EXPECT_EQ(third, 0x4444);  // beyond the access: untouched
}

TEST_F(ObjectRequesterTest, AStoppedWorkerFailsRequestsAtOnce)
{
    resources.worker->Stop();
    EXPECT_FALSE(requester.TransferParameter(kObject, 0, true, false));
    EXPECT_FALSE(requester.TransferObject(kObject, true, false));
    EXPECT_EQ(Reports(), (std::vector<std::vector<Reported>>{{{kObject, 0, 1}},
                                                             {{kObject, 0, 1}, {kObject, 1, 1}, {kObject, 2, 1}}}));
}

TEST_F(ObjectRequesterTest, AnObjectWithAFailureIsSentOnceMoreWhole)
{
    resources.channel.SetObject({kIndex, 2}, {4, 3, 2, 1});
    resources.channel.QueueStatuses({kIndex, 2}, {status_class::NoReply});
    EXPECT_TRUE(requester.TransferObject(kObject, true, true));
    const std::vector<FakeChannel::Key> sent = CalledKeys();
    EXPECT_EQ(sent, (std::vector<FakeChannel::Key>{
                        {kIndex, 1}, {kIndex, 2}, {kIndex, 3}, {kIndex, 1}, {kIndex, 2}, {kIndex, 3}}));
    unsigned int value = 0;
    ASSERT_TRUE(drive.editor.getValue<unsigned int>(kObject, 1, value, 0));
    EXPECT_EQ(value, 0x01020304u);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ObjectRequesterTest, OnlyTheFailuresOfTheSecondPassCount)
{
    resources.channel.SetStatus({kIndex, 2}, status_class::DataInvalid);
    resources.channel.QueueStatuses({kIndex, 3}, {status_class::NoReply});
    EXPECT_FALSE(requester.TransferObject(kObject, false, true));
    EXPECT_EQ(resources.channel.GetCalls().size(), 6u);
    EXPECT_EQ(Reports(), (std::vector<std::vector<Reported>>{{{kObject, 1, 10}}}));
}

TEST_F(ObjectRequesterTest, ObjectWithoutWaiting)
{
    resources.channel.SetStatus({kIndex, 1}, status_class::NoWriteAccess);
    EXPECT_TRUE(requester.TransferObject(kObject, false, false));
    ASSERT_TRUE(resources.channel.WaitForCalls(3));
    resources.worker->Stop();
    EXPECT_EQ(resources.channel.GetCalls().size(), 3u);  // no repetition without waiting
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ObjectRequesterTest, AParameterTheCallerWaitsForIsSentFromItsThreadWhileTheLinkIsIdle)
{
    const auto transfer = [this] { return requester.TransferParameter(kObject, 1, true, true); };
    const auto request = [this] { return requester.RequestParameter(kObject, 1, true) != nullptr; };
    for (const std::function<bool()>& access : {std::function<bool()>(transfer), std::function<bool()>(request)})
        ASSERT_TRUE(access());
    // Without waiting the worker sends it.
    EXPECT_TRUE(requester.TransferParameter(kObject, 1, true, false));
    ASSERT_TRUE(resources.channel.WaitForCalls(3));
    resources.worker->Stop();
    const std::vector<FakeChannel::Call> calls = resources.channel.GetCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].thread, std::this_thread::get_id());
    EXPECT_EQ(calls[1].thread, std::this_thread::get_id());
    EXPECT_NE(calls[2].thread, std::this_thread::get_id());
}

TEST_F(ObjectRequesterTest, AWriteSendsTheCacheAsItWasWhenAskedFor)
{
    // The write waits for the link while the caller goes on editing the cache.
    resources.worker->Hold();
    ASSERT_TRUE(drive.editor.setValue<unsigned short>(kObject, 2, 0x1111, 0));
    EXPECT_TRUE(requester.TransferParameter(kObject, 2, false, false));
    ASSERT_TRUE(drive.editor.setValue<unsigned short>(kObject, 2, 0x2222, 0));
    resources.worker->ReleaseHold();
    ASSERT_TRUE(resources.channel.WaitForCalls(1));
    EXPECT_EQ(resources.channel.GetCalls().front().bytes, (Bytes{0x11, 0x11}));
}

TEST_F(ObjectRequesterTest, RepliesLandInTheCacheWholeWhileAnotherThreadReadsIt)
{
    // Replies alternate between two values that differ in every byte: a reader that saw part of
    // one reply and part of the next would read neither. The worker copies them in while this
    // thread reads the same words through the editor, as a form does while a monitor polls.
    constexpr int kReplies = 200;
    std::deque<Bytes> replies;
    for (int i = 0; i < kReplies; ++i)
        replies.push_back(i % 2 == 0 ? Bytes{0xFF, 0xFF, 0xFF, 0xFF} : Bytes{0x00, 0x00, 0x00, 0x00});
    resources.channel.QueueValues({kIndex, 2}, replies);
    for (int i = 0; i < kReplies; ++i)
        ASSERT_TRUE(requester.TransferParameter(kObject, 1, true, false));
    for (int i = 0; i < 4 * kReplies; ++i) {
        unsigned int value = 1;
        ASSERT_TRUE(drive.editor.getValue<unsigned int>(kObject, 1, value, 0));
        ASSERT_TRUE(value == 0u || value == 0xFFFFFFFFu) << std::hex << value;
    }
    ASSERT_TRUE(resources.channel.WaitForCalls(kReplies));
    resources.worker->Stop();
    unsigned int last = 1;
    ASSERT_TRUE(drive.editor.getValue<unsigned int>(kObject, 1, last, 0));
    EXPECT_EQ(last, 0u);
}

TEST_F(ObjectRequesterTest, CommandWordsOfDataTransfersAreOrdinaryWrites)
{
    EXPECT_TRUE(SendFileCommand(requester, 2, 8));  // scope deep-trace data
    EXPECT_EQ(CalledKeys(), (std::vector<FakeChannel::Key>{kFileCommand}));
    EXPECT_EQ(resources.channel.GetObject(kFileCommand), (Bytes{0x32, 0x08, 0x00, 0x00}));
}

TEST_F(ObjectRequesterTest, ParameterFileCommandsPollUntilTheDriveIsDone)
{
    // Busy (store in progress, then an undefined code), then idle.
    resources.channel.QueueValues(kFileStatus, {{0x37, 0x00}, {0x3A, 0x00}, {0x30, 0x00}});
    EXPECT_TRUE(SendFileCommand(requester, 4, 9));
    EXPECT_EQ(CalledKeys(), (std::vector<FakeChannel::Key>{kFileCommand, kFileStatus, kFileStatus, kFileStatus}));

    // The transfer types up to 16 are parameter files; a final state ends the poll at once.
    resources.channel.QueueValues(kFileStatus, {{0x35, 0x00}});
    EXPECT_TRUE(SendFileCommand(requester, 3, 16));
    EXPECT_EQ(resources.channel.GetCalls().size(), 6u);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ObjectRequesterTest, ParameterFileErrorsOfTheDriveAreFailures)
{
    drive::config::testing_support::DebugCapture debug;
    for (const std::uint8_t state : {0x38, 0x39}) {
        resources.channel.QueueValues(kFileStatus, {{0x36, 0x00}, {state, 0x00}});
        EXPECT_FALSE(SendFileCommand(requester, 3, 12));
    }
    EXPECT_EQ(Reports(), (std::vector<std::vector<Reported>>{{{kFileTransfer, 0, status_class::ApplicationError}},
                                                             {{kFileTransfer, 0, status_class::ApplicationError}}}));
    ASSERT_EQ(debug.lines.size(), 2u);
    EXPECT_EQ(debug.lines[0], "Parameter file command failed: the drive reports Parameter File Load Error.\n");
    EXPECT_EQ(debug.lines[1], "Parameter file command failed: the drive reports Parameter File Read Error.\n");
}

TEST_F(ObjectRequesterTest, ParameterFileCommandsHoldTheLink)
{
    ObjectRequester other = MakeRequester();
    resources.channel.Gate(kFileStatus);
    resources.channel.QueueValues(kFileStatus, {{0x37, 0x00}, {0x30, 0x00}});
    std::thread store([this] { EXPECT_TRUE(SendFileCommand(requester, 4, 9)); });
    ASSERT_TRUE(resources.channel.WaitUntilGated(kFileStatus));
    // Another handle's request waits while the drive stores its files.
    EXPECT_TRUE(other.TransferParameter(kObject, 0, false, false));
    resources.channel.OpenGate(kFileStatus);
    store.join();
    EXPECT_TRUE(other.TransferParameter(kObject, 0, true, true));
    EXPECT_EQ(CalledKeys(),
              (std::vector<FakeChannel::Key>{kFileCommand, kFileStatus, kFileStatus, {kIndex, 1}, {kIndex, 1}}));
}

TEST_F(ObjectRequesterTest, ABusyDriveDoesNotHoldTheLinkForEver)
{
    drive::config::testing_support::DebugCapture debug;
    resources.channel.SetObject(kFileStatus, {0x36, 0x00});
    requester.SetParameterFileTimeLimit(std::chrono::milliseconds(50));
    auto ownLog = std::make_shared<RecordingPolicy::Log>();
    EXPECT_FALSE(SendFileCommand(requester, 3, 9, std::make_unique<RecordingPolicy>(ownLog)));
    EXPECT_EQ(ownLog->reports, (std::vector<std::vector<Reported>>{{{kFileTransfer, 0, status_class::NoReply}}}));
    EXPECT_EQ(ownLog->deleted, 1);
    ASSERT_EQ(debug.lines.size(), 1u);
    EXPECT_EQ(debug.lines[0],
              "Parameter file command gave up after 50 ms: the drive still reports Parameter File Load In Progress.\n");

    // The hold is released: ordinary requests run again.
    EXPECT_TRUE(requester.TransferParameter(kObject, 0, true, true));
}

TEST_F(ObjectRequesterTest, RefusedParameterFileCommandsAndPolls)
{
    resources.channel.QueueStatuses(kFileCommand, {status_class::CommandError});
    EXPECT_FALSE(SendFileCommand(requester, 4, 9));
    resources.channel.QueueStatuses(kFileStatus, {status_class::NoReply});
    EXPECT_FALSE(SendFileCommand(requester, 4, 9));
    EXPECT_EQ(Reports(), (std::vector<std::vector<Reported>>{{{kFileTransfer, 1, status_class::CommandError}},
                                                             {{kFileTransfer, 0, status_class::NoReply}}}));
    EXPECT_EQ(CalledKeys(), (std::vector<FakeChannel::Key>{kFileCommand, kFileCommand, kFileStatus}));
    EXPECT_TRUE(requester.TransferParameter(kObject, 0, true, true));
}

}  // namespace
}  // namespace jov::motion::host::comm
