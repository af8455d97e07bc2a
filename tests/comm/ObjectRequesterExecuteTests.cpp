#include "comm/ObjectRequester.h"

#include "channel/StatusClass.h"
#include "comm/CommanderMessages.h"
#include "comm/RequesterTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <span>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace jov::motion::host::comm {
namespace {

using fieldbus::testing::Bytes;
using fieldbus::testing::FakeChannel;
using Messages::ErrorMessage;
using testing::RecordingPolicy;

// A read of 4 bytes at 0x2007/1 that keeps what it receives; its sub-index
// query fails when asked to.
class ProbeMessage : public Messages::IMessage {
public:
    explicit ProbeMessage(const char* subIndexFailure = nullptr) : subIndexFailure_(subIndexFailure) {}

    std::uint16_t GetPayloadSize() const override { return 4; }
    std::uint16_t GetIndex() const override { return 0x2007; }
    std::uint8_t GetSubIndex() const override
    {
        if (subIndexFailure_ != nullptr)
            throw std::invalid_argument(subIndexFailure_);
        return 1;
    }
    bool IsError() const override { return false; }
    bool IsRead() const override { return true; }
    std::unique_ptr<Messages::MessageBuffer> Serialize() override { return nullptr; }
    void Deserialize(std::unique_ptr<Messages::MessageBuffer> buffer) override
    {
        received = Bytes(buffer->GetData(), buffer->GetData() + buffer->GetSize());
    }

    Bytes received;

private:
    const char* subIndexFailure_;
};

class ObjectRequesterExecuteTest : public ::testing::Test {
protected:
    testing::FakeRequesterResources resources;
    std::shared_ptr<RecordingPolicy::Log> log = std::make_shared<RecordingPolicy::Log>();
    ObjectRequester requester{&resources, resources.knownDrive, 0, std::make_unique<RecordingPolicy>(log)};
};

TEST_F(ObjectRequesterExecuteTest, ReadsAndWritesOneObjectEach)
{
    resources.channel.SetObject({0x2007, 1}, {1, 2, 3, 4});
    ProbeMessage probe;
    EXPECT_EQ(requester.Execute(&probe), nullptr);
    EXPECT_EQ(probe.received, (Bytes{1, 2, 3, 4}));

    Messages::RW_NextCommanderAction action(Messages::RW_NextCommanderAction::E_CommandAction{3});
    EXPECT_EQ(requester.Execute(&action), nullptr);
    EXPECT_EQ(resources.channel.GetObject({0x20F0, 2}), (Bytes{3, 0}));
    const std::vector<FakeChannel::Call> calls = resources.channel.GetCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].isRead);
    EXPECT_FALSE(calls[1].isRead);
    // The link's worker is idle: the caller, who waits anyway, sends them itself.
    EXPECT_EQ(calls[0].thread, std::this_thread::get_id());
    EXPECT_EQ(calls[1].thread, std::this_thread::get_id());
    EXPECT_EQ(resources.bindings, 2);  // looked up afresh for every operation
}

TEST_F(ObjectRequesterExecuteTest, ARefusedRequestNamesItsStatusAndObject)
{
    resources.channel.SetStatus({0x2007, 1}, fieldbus::status_class::UnknownObjectOrParameter);
    ProbeMessage probe;
    const std::unique_ptr<ErrorMessage> failure = requester.Execute(&probe);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->GetText(), "SDO Failed with Return Status: 7, Command: 0x2007/1\n");
    EXPECT_EQ(failure->GetKind(), ErrorMessage::RequestFailed);
    EXPECT_TRUE(failure->IsError());
    EXPECT_TRUE(failure->IsRead());
    EXPECT_EQ(failure->GetIndex(), 0x2007);
    EXPECT_EQ(failure->GetFailedSubIndex(), 1);
    EXPECT_EQ(failure->GetPayloadSize(), 4);  // the message's size, not the text's
    EXPECT_TRUE(probe.received.empty());
    EXPECT_TRUE(log->reports.empty());  // messages report through their result only

    resources.channel.SetStatus({0x20F0, 2}, fieldbus::status_class::NoReply);
    Messages::RW_NextCommanderAction action(Messages::RW_NextCommanderAction::E_CommandAction{1});
    EXPECT_EQ(requester.Execute(&action)->GetText(), "SDO Failed with Return Status: 13, Command: 0x20f0/2\n");
}

TEST_F(ObjectRequesterExecuteTest, EncodingAndDecodingFailuresOfTheMessage)
{
    resources.channel.SetObject({0x20F0, 1}, {0xFF, 0xFF});
    Messages::RO_CommanderStatus status;
    std::unique_ptr<ErrorMessage> failure = requester.Execute(&status);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->GetKind(), ErrorMessage::EncodingFailed);
    EXPECT_EQ(failure->GetText(), "RawValue 65535 is invalid based on validity mask 2047");
    EXPECT_EQ(failure->GetIndex(), 0x20F0);

    Messages::RW_CommanderRampTime ramp(70000, 0);
    failure = requester.Execute(&ramp);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->GetKind(), ErrorMessage::EncodingFailed);
    EXPECT_EQ(failure->GetText(), "Value is greater than max allowed value of 65535");
    EXPECT_FALSE(failure->IsRead());
    EXPECT_EQ(failure->GetFailedSubIndex(), 5);
    EXPECT_EQ(failure->GetPayloadSize(), 4);
    EXPECT_EQ(resources.channel.GetCalls().size(), 1u);  // the write never left
}

TEST_F(ObjectRequesterExecuteTest, MessagesWithoutARequestSendNothing)
{
    ProbeMessage unnamed("no sub-index for gain type 9");
    std::unique_ptr<ErrorMessage> failure = requester.Execute(&unnamed);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->GetKind(), ErrorMessage::NoRequest);
    EXPECT_EQ(failure->GetText(), "no sub-index for gain type 9");
    EXPECT_EQ(failure->GetFailedSubIndex(), 0xFFFF);
    EXPECT_EQ(failure->GetIndex(), 0x2007);
    EXPECT_EQ(failure->GetPayloadSize(), 4);

    ProbeMessage silent("");
    EXPECT_EQ(requester.Execute(&silent)->GetText(), "Unknown exception");

    failure = requester.Execute(nullptr);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->GetKind(), ErrorMessage::NoRequest);
    EXPECT_EQ(failure->GetText(), "message is nullptr.");
    EXPECT_TRUE(resources.channel.GetCalls().empty());
}

TEST_F(ObjectRequesterExecuteTest, ALinkWithoutARunningWorkerFailsAtOnce)
{
    const std::string lineFailure = "SDO Failed with Return Status: 1, Command: 0x2007/1\n";
    ProbeMessage probe;
    resources.worker->Stop();
    EXPECT_EQ(requester.Execute(&probe)->GetText(), lineFailure);

    resources.linkPresent = false;
    EXPECT_EQ(requester.Execute(&probe)->GetText(), lineFailure);

    ObjectRequester otherDrive(&resources, nullptr, 0, nullptr);
    EXPECT_EQ(otherDrive.Execute(&probe)->GetText(), lineFailure);
    EXPECT_TRUE(resources.channel.GetCalls().empty());
}

// A read of 4 bytes at 0x2007/2.
class SecondProbe : public ProbeMessage {
public:
    std::uint8_t GetSubIndex() const override { return 2; }
};

TEST_F(ObjectRequesterExecuteTest, ABatchEndsAtAFailureOrWhereAConditionHoldsItBack)
{
    resources.channel.SetObject({0x2007, 1}, {1, 2, 3, 4});
    struct Case {
        const char* name;
        std::uint8_t wanted;  // the first byte the second message's condition asks of the first reply
        int thirdStatus;
        std::size_t executed;
        std::size_t calls;
        std::string error;
    };
    const Case cases[] = {
        {"all sent", 1, fieldbus::status_class::Success, 3, 3, ""},
        {"held back", 9, fieldbus::status_class::Success, 1, 1, ""},
        {"third refused", 1, fieldbus::status_class::NoReply, 2, 3,
         "SDO Failed with Return Status: 13, Command: 0x2007/2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resources.channel.SetStatus({0x2007, 2}, c.thirdStatus);
        const std::size_t callsBefore = resources.channel.GetCalls().size();
        ProbeMessage first;
        ProbeMessage second;
        SecondProbe third;
        const auto firstByteWanted = [&c](const Messages::IMessage& previous) {
            return static_cast<const ProbeMessage&>(previous).received.at(0) == c.wanted;
        };
        const BatchMessage batch[] = {{&first, {}}, {&second, firstByteWanted}, {&third, {}}};
        const BatchOutcome outcome = requester.ExecuteBatch(batch);
        EXPECT_EQ(outcome.executed, c.executed);
        EXPECT_EQ(resources.channel.GetCalls().size() - callsBefore, c.calls);
        EXPECT_EQ(outcome.error != nullptr ? outcome.error->GetText() : "", c.error);
        EXPECT_EQ(first.received, (Bytes{1, 2, 3, 4}));  // decoded once, for the condition
    }

    // A reply that a condition needs and that does not decode ends the batch with its failure.
    resources.channel.SetObject({0x20F0, 1}, {0xFF, 0xFF});
    Messages::RO_CommanderStatus status;
    ProbeMessage after;
    const BatchMessage undecodable[] = {{&status, {}}, {&after, [](const Messages::IMessage&) { return true; }}};
    const std::size_t callsBefore = resources.channel.GetCalls().size();
    const BatchOutcome outcome = requester.ExecuteBatch(undecodable);
    EXPECT_EQ(outcome.executed, 0u);
    ASSERT_NE(outcome.error, nullptr);
    EXPECT_EQ(outcome.error->GetKind(), ErrorMessage::EncodingFailed);
    EXPECT_EQ(resources.channel.GetCalls().size() - callsBefore, 1u);

    // A message that cannot be sent stops the batch before anything goes out.
    ProbeMessage unnamed("no sub-index");
    const BatchMessage unsendable[] = {{&after, {}}, {&unnamed, {}}};
    EXPECT_EQ(requester.ExecuteBatch(unsendable).error->GetText(), "no sub-index");
    EXPECT_EQ(resources.channel.GetCalls().size() - callsBefore, 1u);
}

// Executes single messages through a link's handle and batches one message
// after the other on the calling thread: the interface's own batch.
class OneByOneExecutor : public IMessageExecutor {
public:
    explicit OneByOneExecutor(ObjectRequester& requester) : requester_(requester) {}
    std::unique_ptr<ErrorMessage> Execute(Messages::IMessage* message) override { return requester_.Execute(message); }

private:
    ObjectRequester& requester_;
};

TEST_F(ObjectRequesterExecuteTest, APollSendsItsFirstMessageAgainUntilAReplyEndsIt)
{
    OneByOneExecutor oneByOne(requester);
    const std::pair<const char*, IMessageExecutor*> executors[] = {{"on the link's thread", &requester},
                                                                   {"on the calling thread", &oneByOne}};
    for (const auto& [name, executor] : executors) {
        SCOPED_TRACE(name);
        resources.channel.SetObject({0x2007, 1}, {0, 0, 0, 0});
        resources.channel.SetObject({0x2007, 2}, {5, 6, 7, 8});
        ProbeMessage status;
        SecondProbe after;
        std::vector<std::uint8_t> seen;
        BatchMessage poll{&status, {}};
        poll.pollAgainAt =
            [&](const Messages::IMessage& reply) -> std::optional<std::chrono::steady_clock::time_point> {
            const std::uint8_t value = static_cast<const ProbeMessage&>(reply).received.at(0);
            seen.push_back(value);
            if (value == 3)
                return std::nullopt;
            resources.channel.SetObject({0x2007, 1}, {static_cast<std::uint8_t>(value + 1), 0, 0, 0});
            return std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
        };
        const auto lastSeen = [](const Messages::IMessage& previous) {
            return static_cast<const ProbeMessage&>(previous).received.at(0) == 3;
        };
        const BatchMessage batch[] = {poll, {&after, lastSeen}};
        const BatchOutcome outcome = executor->ExecuteBatch(batch);
        EXPECT_EQ(outcome.error, nullptr);
        EXPECT_EQ(outcome.executed, 2u);
        EXPECT_EQ(seen, (std::vector<std::uint8_t>{0, 1, 2, 3}));
        EXPECT_EQ(after.received, (Bytes{5, 6, 7, 8}));

        // A reply that does not decode ends the poll with its failure.
        resources.channel.SetObject({0x20F0, 1}, {0xFF, 0xFF});
        Messages::RO_CommanderStatus undecodable;
        int asked = 0;
        BatchMessage badPoll{&undecodable, {}};
        badPoll.pollAgainAt = [&asked](const Messages::IMessage&) {
            ++asked;
            return std::optional(std::chrono::steady_clock::now());
        };
        const std::size_t callsBefore = resources.channel.GetCalls().size();
        const BatchMessage failing[] = {badPoll, {&after, {}}};
        const BatchOutcome failed = executor->ExecuteBatch(failing);
        EXPECT_EQ(failed.executed, 0u);
        ASSERT_NE(failed.error, nullptr);
        EXPECT_EQ(failed.error->GetKind(), ErrorMessage::EncodingFailed);
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(resources.channel.GetCalls().size() - callsBefore, 1u);
    }

    // Started, a poll runs on the link while its caller goes on.
    resources.channel.SetObject({0x2007, 1}, {0, 0, 0, 0});
    ProbeMessage polled;
    BatchMessage standing{&polled};
    standing.pollAgainAt = [](const Messages::IMessage& reply) -> std::optional<std::chrono::steady_clock::time_point> {
        if (static_cast<const ProbeMessage&>(reply).received.at(0) == 3)
            return std::nullopt;
        return std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
    };
    const std::size_t callsBefore = resources.channel.GetCalls().size();
    const std::unique_ptr<PendingBatch> pending = requester.StartBatch(std::span(&standing, 1));
    ASSERT_TRUE(resources.channel.WaitForCalls(callsBefore + 2));
    resources.channel.SetObject({0x2007, 1}, {3, 0, 0, 0});
    const BatchOutcome outcome = pending->Wait();
    EXPECT_EQ(outcome.error, nullptr);
    EXPECT_EQ(outcome.executed, 1u);
    EXPECT_EQ(polled.received.at(0), 3);
}

TEST_F(ObjectRequesterExecuteTest, CopiesHaveTheirOwnPolicy)
{
    {
        ObjectRequester copy(requester);
        EXPECT_NE(&copy.GetErrorPolicy(), &requester.GetErrorPolicy());
        EXPECT_EQ(copy.GetDriveKey(), requester.GetDriveKey());
        ObjectRequester assigned(&resources, nullptr, 1, nullptr);
        assigned = copy;
        EXPECT_EQ(assigned.GetLinkIndex(), 0);
        EXPECT_EQ(log->deleted, 0);
    }
    EXPECT_EQ(log->deleted, 2);
}

}  // namespace
}  // namespace jov::motion::host::comm
