#include "comm/RequestWorker.h"

#include "channel/StatusClass.h"
#include "comm/FakeChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace jov::motion::fieldbus {
namespace {

using testing::Bytes;
using testing::FakeChannel;

// A request of 2 bytes on (index, sub-index) with its own buffer.
struct Access {
    Access(bool isRead, std::uint16_t index, std::uint8_t subIndex, Bytes bytes = Bytes(2, 0))
        : buffer(std::move(bytes)),
          request(std::make_shared<SDORequest>(0, 0, isRead, buffer.data(),
                                               SDOAddress{index, subIndex, static_cast<std::int32_t>(buffer.size())}))
    {}
    Bytes buffer;
    std::shared_ptr<SDORequest> request;
};

std::vector<std::uint16_t> CalledIndexes(const FakeChannel& channel)
{
    std::vector<std::uint16_t> indexes;
    for (const FakeChannel::Call& call : channel.GetCalls())
        indexes.push_back(call.index);
    return indexes;
}

class RequestWorkerTest : public ::testing::Test {
protected:
    FakeChannel channel;
    RequestWorker worker{&channel};
};

TEST_F(RequestWorkerTest, ExecutesReadsAndWritesInQueuedOrderWithTheirStatus)
{
    channel.SetObject({0x2001, 0}, {0x34, 0x12});
    channel.SetStatus({0x2003, 2}, status_class::NoWriteAccess);
    Access read(true, 0x2001, 0);
    Access write(false, 0x2002, 1, {0xAB, 0xCD});
    Access refused(false, 0x2003, 2, {1, 2});
    ASSERT_TRUE(worker.Start());
    for (Access* access : {&read, &write, &refused})
        EXPECT_TRUE(worker.Enqueue(access->request));
    for (Access* access : {&read, &write, &refused})
        access->request->Wait();

    EXPECT_EQ(read.request->status, status_class::Success);
    EXPECT_EQ(read.buffer, (Bytes{0x34, 0x12}));
    EXPECT_EQ(write.request->status, status_class::Success);
    EXPECT_EQ(channel.GetObject({0x2002, 1}), (Bytes{0xAB, 0xCD}));
    EXPECT_EQ(refused.request->status, status_class::NoWriteAccess);
    const std::vector<FakeChannel::Call> calls = channel.GetCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_TRUE(calls[0].isRead);
    EXPECT_EQ(calls[1].subIndex, 1);
    EXPECT_EQ(calls[2].bytes, (Bytes{1, 2}));
}

TEST_F(RequestWorkerTest, HeldWorkerServesOnlyThePriorityQueueUntilReleased)
{
    ASSERT_TRUE(worker.Start());
    worker.Hold();
    Access first(false, 0x2001, 0);
    Access second(false, 0x2002, 0);
    Access priority(false, 0x2200, 1);
    worker.Enqueue(first.request);
    worker.Enqueue(second.request);
    worker.EnqueuePriority(priority.request);
    priority.request->Wait();
    EXPECT_FALSE(first.request->IsDone());
    EXPECT_FALSE(second.request->IsDone());
    EXPECT_EQ(CalledIndexes(channel), (std::vector<std::uint16_t>{0x2200}));

    worker.ReleaseHold();
    second.request->Wait();
    EXPECT_EQ(CalledIndexes(channel), (std::vector<std::uint16_t>{0x2200, 0x2001, 0x2002}));
}

TEST_F(RequestWorkerTest, HoldDuringADrainTakesEffectAfterIt)
{
    channel.Gate({0x2001, 0});
    ASSERT_TRUE(worker.Start());
    Access first(false, 0x2001, 0);
    Access second(false, 0x2002, 0);
    Access priority(false, 0x2200, 1);
    worker.Enqueue(first.request);
    worker.Enqueue(second.request);
    ASSERT_TRUE(channel.WaitUntilGated({0x2001, 0}));
    worker.Hold();
    worker.EnqueuePriority(priority.request);
    Access third(false, 0x2003, 0);
    worker.Enqueue(third.request);
    channel.OpenGate({0x2001, 0});

    // The drain in progress empties the normal queue, the request queued
    // after the hold included; the priority request follows.
    priority.request->Wait();
    EXPECT_EQ(CalledIndexes(channel), (std::vector<std::uint16_t>{0x2001, 0x2002, 0x2003, 0x2200}));
}

TEST_F(RequestWorkerTest, ABatchRunsInOneGoAndSkipsWhatItsConditionsHoldBack)
{
    channel.Gate({0x2001, 0});
    ASSERT_TRUE(worker.Start());
    Access busy(false, 0x2001, 0);
    worker.Enqueue(busy.request);
    ASSERT_TRUE(channel.WaitUntilGated({0x2001, 0}));

    // Queued while the worker is busy: the batch, then another handle's request.
    Access first(true, 0x2002, 0);
    Access held(false, 0x2003, 0);
    Access last(false, 0x2004, 0);
    held.request->sendIf = [&first] { return first.request->status != status_class::Success; };
    last.request->sendIf = [] { return true; };
    const std::shared_ptr<SDORequest> batch[] = {first.request, held.request, last.request};
    ASSERT_TRUE(worker.Enqueue(batch));
    Access other(false, 0x2005, 0);
    worker.Enqueue(other.request);
    channel.OpenGate({0x2001, 0});

    other.request->Wait();
    EXPECT_EQ(CalledIndexes(channel), (std::vector<std::uint16_t>{0x2001, 0x2002, 0x2004, 0x2005}));
    EXPECT_TRUE(held.request->IsDone());
    EXPECT_TRUE(held.request->skipped);
    EXPECT_EQ(held.request->status, status_class::LineFailure);
    EXPECT_FALSE(last.request->skipped);
    EXPECT_EQ(last.request->status, status_class::Success);

    worker.Stop();
    Access late(false, 0x2006, 0);
    const std::shared_ptr<SDORequest> refused[] = {late.request};
    EXPECT_FALSE(worker.Enqueue(refused));
    EXPECT_EQ(late.request->status, status_class::LineFailure);
}

TEST_F(RequestWorkerTest, APollRepeatsOnTheWorkerAndLetsOtherRequestsThrough)
{
    ASSERT_TRUE(worker.Start());
    Access poll(true, 0x2100, 1);
    Access follower(false, 0x2200, 2);
    Access other(false, 0x2005, 0);
    // Polls again until the other handle's request, queued while it polls,
    // has been served.
    poll.request->repeatAt = [&other]() -> std::optional<std::chrono::steady_clock::time_point> {
        if (other.request->IsDone())
            return std::nullopt;
        return std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
    };
    const std::shared_ptr<SDORequest> batch[] = {poll.request, follower.request};
    ASSERT_TRUE(worker.EnqueuePoll(batch));
    ASSERT_TRUE(channel.WaitForCalls(1));
    EXPECT_FALSE(poll.request->IsDone());
    worker.Enqueue(other.request);
    follower.request->Wait();

    const std::vector<std::uint16_t> indexes = CalledIndexes(channel);
    ASSERT_GE(indexes.size(), 4u);
    EXPECT_EQ(indexes.back(), 0x2200);
    EXPECT_EQ(indexes[indexes.size() - 2], 0x2100);  // the poll that saw the other request done
    EXPECT_EQ(std::count(indexes.begin(), indexes.end(), 0x2005), 1);
    EXPECT_EQ(std::count(indexes.begin(), indexes.end(), 0x2200), 1);
    EXPECT_EQ(poll.request->status, status_class::Success);
    EXPECT_EQ(follower.request->status, status_class::Success);
}

TEST_F(RequestWorkerTest, AFailedPollEndsAtOnceAndStopFailsAWaitingPoll)
{
    ASSERT_TRUE(worker.Start());
    channel.SetStatus({0x2100, 1}, status_class::NoReply);
    Access failing(true, 0x2100, 1);
    int asked = 0;
    failing.request->repeatAt = [&asked] {
        ++asked;
        return std::optional(std::chrono::steady_clock::now());
    };
    Access afterFailure(false, 0x2200, 2);
    afterFailure.request->sendIf = [&failing] { return failing.request->status == status_class::Success; };
    const std::shared_ptr<SDORequest> failed[] = {failing.request, afterFailure.request};
    worker.EnqueuePoll(failed);
    afterFailure.request->Wait();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(failing.request->status, status_class::NoReply);
    EXPECT_TRUE(afterFailure.request->skipped);

    // A poll waiting for its next run when the worker stops fails, with what follows it.
    Access waiting(true, 0x2101, 1);
    waiting.request->repeatAt = [] { return std::optional(std::chrono::steady_clock::now() + std::chrono::hours(1)); };
    Access unsent(false, 0x2200, 2);
    const std::shared_ptr<SDORequest> parked[] = {waiting.request, unsent.request};
    worker.EnqueuePoll(parked);
    ASSERT_TRUE(channel.WaitForCalls(2));
    worker.Stop();
    ASSERT_TRUE(unsent.request->IsDone());
    EXPECT_EQ(waiting.request->status, status_class::LineFailure);
    EXPECT_EQ(unsent.request->status, status_class::LineFailure);
    EXPECT_EQ(channel.GetCalls().size(), 2u);
    EXPECT_FALSE(worker.EnqueuePoll(parked));
}

TEST_F(RequestWorkerTest, StopExecutesTheCurrentPassAndFailsWhatIsLeft)
{
    channel.Gate({0x2200, 1});
    ASSERT_TRUE(worker.Start());
    worker.Hold();
    Access held(false, 0x2001, 0);
    Access priority(false, 0x2200, 1);
    Access laterPriority(false, 0x2200, 2);
    worker.Enqueue(held.request);
    worker.EnqueuePriority(priority.request);
    ASSERT_TRUE(channel.WaitUntilGated({0x2200, 1}));
    worker.EnqueuePriority(laterPriority.request);

    std::thread stopper([this] { worker.Stop(); });
    // Stop has to wait for the pass in progress.
    while (worker.IsRunning())
        std::this_thread::yield();
    EXPECT_FALSE(priority.request->IsDone());
    channel.OpenGate({0x2200, 1});
    stopper.join();

    EXPECT_EQ(priority.request->status, status_class::Success);
    EXPECT_EQ(laterPriority.request->status, status_class::Success);
    ASSERT_TRUE(held.request->IsDone());
    EXPECT_EQ(held.request->status, status_class::LineFailure);
    EXPECT_EQ(channel.GetCalls().size(), 2u);
}

TEST_F(RequestWorkerTest, RequestsToAWorkerThatDoesNotRunFailAtOnce)
{
    Access beforeStart(false, 0x2001, 0);
    EXPECT_FALSE(worker.Enqueue(beforeStart.request));
    ASSERT_TRUE(beforeStart.request->IsDone());
    EXPECT_EQ(beforeStart.request->status, status_class::LineFailure);

    ASSERT_TRUE(worker.Start());
    EXPECT_FALSE(worker.Start());
    worker.Stop();
    Access afterStop(true, 0x2001, 0);
    EXPECT_FALSE(worker.EnqueuePriority(afterStop.request));
    ASSERT_TRUE(afterStop.request->IsDone());
    EXPECT_EQ(afterStop.request->status, status_class::LineFailure);
    EXPECT_TRUE(channel.GetCalls().empty());

    // A stopped worker starts again.
    ASSERT_TRUE(worker.Start());
    Access again(false, 0x2001, 0);
    EXPECT_TRUE(worker.Enqueue(again.request));
    again.request->Wait();
    EXPECT_EQ(again.request->status, status_class::Success);
}

TEST_F(RequestWorkerTest, AnAbandonedRequestStillRunsAndAMissingChannelFailsRequests)
{
    ASSERT_TRUE(worker.Start());
    {
        // The caller does not wait and lets go of its request at once.
        Access abandoned(false, 0x2005, 0, {7, 7});
        worker.Enqueue(std::move(abandoned.request));
        ASSERT_TRUE(channel.WaitForCalls(1));
    }
    worker.SetChannel(nullptr);
    Access noChannel(true, 0x2001, 0);
    worker.Enqueue(noChannel.request);
    noChannel.request->Wait();
    EXPECT_EQ(noChannel.request->status, status_class::LineFailure);
    EXPECT_EQ(channel.GetCalls().size(), 1u);
}

TEST(RequestWorkerDestructionTest, DestroyingTheWorkerReleasesEveryWaiter)
{
    FakeChannel channel;
    Access held(false, 0x2001, 0);
    {
        RequestWorker worker(&channel);
        ASSERT_TRUE(worker.Start());
        worker.Hold();
        worker.Enqueue(held.request);
    }
    ASSERT_TRUE(held.request->IsDone());
    EXPECT_EQ(held.request->status, status_class::LineFailure);
}

// A channel object that notes on which thread each request reached it.
class ThreadNotingChannel : public FakeChannel {
public:
    int ReadObject(std::uint16_t index, std::uint8_t subIndex, void* buffer, int length, int* received) override
    {
        Note();
        return FakeChannel::ReadObject(index, subIndex, buffer, length, received);
    }
    int WriteObject(std::uint16_t index, std::uint8_t subIndex, const void* data, int length) override
    {
        Note();
        return FakeChannel::WriteObject(index, subIndex, data, length);
    }
    std::vector<std::thread::id> Threads() const
    {
        std::lock_guard lock(threadsLock_);
        return threads_;
    }

private:
    void Note()
    {
        std::lock_guard lock(threadsLock_);
        threads_.push_back(std::this_thread::get_id());
    }
    mutable std::mutex threadsLock_;
    std::vector<std::thread::id> threads_;
};

class RequestWorkerCallerRunTest : public ::testing::Test {
protected:
    ThreadNotingChannel channel;
    RequestWorker worker{&channel};
};

TEST_F(RequestWorkerCallerRunTest, AnIdleWorkerLetsTheCallerRunItsRequestsWithNothingBetweenThem)
{
    channel.SetObject({0x2002, 0}, {0x34, 0x12});
    channel.Gate({0x2001, 0});
    ASSERT_TRUE(worker.Start());
    Access gated(false, 0x2001, 0);
    Access read(true, 0x2002, 0);
    std::thread::id callerThread;
    bool ran = false;
    std::thread caller([&] {
        callerThread = std::this_thread::get_id();
        const std::shared_ptr<SDORequest> requests[] = {gated.request, read.request};
        ran = worker.RunOnCaller(requests);
        // Done on return: nothing left to wait for.
        ran = ran && gated.request->IsDone() && read.request->IsDone();
    });
    ASSERT_TRUE(channel.WaitUntilGated({0x2001, 0}));
    // Another handle's request waits for the caller's last one.
    Access other(false, 0x2003, 0);
    worker.Enqueue(other.request);
    channel.OpenGate({0x2001, 0});
    caller.join();
    other.request->Wait();

    EXPECT_TRUE(ran);
    EXPECT_EQ(read.request->status, status_class::Success);
    EXPECT_EQ(read.buffer, (Bytes{0x34, 0x12}));
    EXPECT_EQ(CalledIndexes(channel), (std::vector<std::uint16_t>{0x2001, 0x2002, 0x2003}));
    const std::vector<std::thread::id> threads = channel.Threads();
    ASSERT_EQ(threads.size(), 3u);
    EXPECT_EQ(threads[0], callerThread);
    EXPECT_EQ(threads[1], callerThread);
    EXPECT_NE(threads[2], callerThread);
}

TEST_F(RequestWorkerCallerRunTest, ABusyOrHeldWorkerQueuesTheCallersRequestsBehindWhatCameFirst)
{
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "busy");
        ThreadNotingChannel line;
        RequestWorker busyWorker(&line);
        ASSERT_TRUE(busyWorker.Start());
        Access first(false, 0x2001, 0);
        if (held) {
            busyWorker.Hold();
            busyWorker.Enqueue(first.request);
        } else {
            line.Gate({0x2001, 0});
            busyWorker.Enqueue(first.request);
            ASSERT_TRUE(line.WaitUntilGated({0x2001, 0}));
        }
        Access mine(false, 0x2002, 0);
        const std::shared_ptr<SDORequest> requests[] = {mine.request};
        EXPECT_TRUE(busyWorker.RunOnCaller(requests));
        EXPECT_FALSE(mine.request->IsDone());
        if (held)
            busyWorker.ReleaseHold();
        else
            line.OpenGate({0x2001, 0});
        mine.request->Wait();
        EXPECT_EQ(CalledIndexes(line), (std::vector<std::uint16_t>{0x2001, 0x2002}));
        EXPECT_NE(line.Threads().back(), std::this_thread::get_id());
    }
}

// An urgent request (a stop) waits only for the request on the line: it goes before the rest of a
// batch the worker drains, and before the next request of a caller running its own, on that
// caller's thread. While held it waits like the normal queue.
TEST(RequestWorkerUrgentTest, AnUrgentRequestGoesRightAfterTheRequestOnTheLine)
{
    {
        SCOPED_TRACE("a batch the worker drains");
        FakeChannel line;
        RequestWorker worker(&line);
        line.Gate({0x2001, 0});
        ASSERT_TRUE(worker.Start());
        Access first(false, 0x2001, 0);
        Access second(false, 0x2002, 0);
        Access third(false, 0x2003, 0);
        const std::shared_ptr<SDORequest> batch[] = {first.request, second.request, third.request};
        ASSERT_TRUE(worker.Enqueue(batch));
        ASSERT_TRUE(line.WaitUntilGated({0x2001, 0}));
        Access urgent(false, 0x2200, 0);
        ASSERT_TRUE(worker.EnqueueUrgent(urgent.request));
        line.OpenGate({0x2001, 0});
        third.request->Wait();
        EXPECT_EQ(CalledIndexes(line), (std::vector<std::uint16_t>{0x2001, 0x2200, 0x2002, 0x2003}));
    }
    {
        SCOPED_TRACE("a caller running its own requests");
        FakeChannel line;
        RequestWorker worker(&line);
        line.Gate({0x2001, 0});
        ASSERT_TRUE(worker.Start());
        Access gated(false, 0x2001, 0);
        Access next(false, 0x2002, 0);
        std::thread::id callerThread;
        std::thread caller([&] {
            callerThread = std::this_thread::get_id();
            const std::shared_ptr<SDORequest> requests[] = {gated.request, next.request};
            worker.RunOnCaller(requests);
        });
        ASSERT_TRUE(line.WaitUntilGated({0x2001, 0}));
        Access urgent(false, 0x2200, 0);
        ASSERT_TRUE(worker.EnqueueUrgent(urgent.request));
        line.OpenGate({0x2001, 0});
        caller.join();
        EXPECT_TRUE(urgent.request->IsDone());
        const std::vector<FakeChannel::Call> calls = line.GetCalls();
        EXPECT_EQ(CalledIndexes(line), (std::vector<std::uint16_t>{0x2001, 0x2200, 0x2002}));
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[1].thread, callerThread) << "the caller ran it before its own next one";
    }
    {
        SCOPED_TRACE("held");
        FakeChannel line;
        RequestWorker worker(&line);
        ASSERT_TRUE(worker.Start());
        worker.Hold();
        Access urgent(false, 0x2200, 0);
        ASSERT_TRUE(worker.EnqueueUrgent(urgent.request));
        Access priority(false, 0x2300, 0);
        worker.EnqueuePriority(priority.request);
        priority.request->Wait();
        EXPECT_FALSE(urgent.request->IsDone()) << "the hold keeps it";
        worker.ReleaseHold();
        urgent.request->Wait();
        EXPECT_EQ(CalledIndexes(line), (std::vector<std::uint16_t>{0x2300, 0x2200}));
    }
}

TEST_F(RequestWorkerCallerRunTest, StopWaitsForTheCallersCurrentRequestAndFailsTheRest)
{
    channel.Gate({0x2001, 0});
    ASSERT_TRUE(worker.Start());
    Access gated(false, 0x2001, 0);
    Access next(false, 0x2002, 0);
    std::thread caller([&] {
        const std::shared_ptr<SDORequest> requests[] = {gated.request, next.request};
        worker.RunOnCaller(requests);
    });
    ASSERT_TRUE(channel.WaitUntilGated({0x2001, 0}));
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        worker.Stop();
        stopped = true;
    });
    while (worker.IsRunning())
        std::this_thread::yield();
    // No request reaches the channel object once Stop has returned.
    EXPECT_FALSE(stopped.load());
    channel.OpenGate({0x2001, 0});
    stopper.join();
    caller.join();

    EXPECT_EQ(gated.request->status, status_class::Success);
    ASSERT_TRUE(next.request->IsDone());
    EXPECT_EQ(next.request->status, status_class::LineFailure);
    EXPECT_EQ(CalledIndexes(channel), (std::vector<std::uint16_t>{0x2001}));

    // A worker that does not run fails the caller's requests at once.
    Access late(true, 0x2003, 0);
    const std::shared_ptr<SDORequest> refused[] = {late.request};
    EXPECT_FALSE(worker.RunOnCaller(refused));
    EXPECT_EQ(late.request->status, status_class::LineFailure);
}

// A channel object that tries to stop its own worker from inside a request.
class SelfStoppingChannel : public FakeChannel {
public:
    int WriteObject(std::uint16_t index, std::uint8_t subIndex, const void* data, int length) override
    {
        try {
            worker->Stop();
        } catch (const std::system_error& failure) {
            error = failure.code();
        }
        return FakeChannel::WriteObject(index, subIndex, data, length);
    }
    RequestWorker* worker = nullptr;
    std::error_code error;
};

TEST(RequestWorkerSelfStopTest, TheWorkerThreadCannotStopItself)
{
    SelfStoppingChannel channel;
    RequestWorker worker(&channel);
    channel.worker = &worker;
    ASSERT_TRUE(worker.Start());
    Access write(false, 0x2001, 0);
    worker.Enqueue(write.request);
    write.request->Wait();
    EXPECT_EQ(channel.error, std::errc::resource_deadlock_would_occur);
    EXPECT_EQ(write.request->status, status_class::Success);
    EXPECT_TRUE(worker.IsRunning());
}

// Requests of many threads all run exactly once, one at a time.
TEST_F(RequestWorkerTest, ManyCallerThreadsShareOneWorker)
{
    ASSERT_TRUE(worker.Start());
    constexpr int kThreads = 4;
    constexpr int kPerThread = 50;
    std::vector<std::thread> callers;
    for (int t = 0; t < kThreads; ++t)
        callers.emplace_back([this, t] {
            for (int i = 0; i < kPerThread; ++i) {
                Access access(false, static_cast<std::uint16_t>(0x3000 + t), static_cast<std::uint8_t>(i));
                if (i % 5 == 0)
                    worker.EnqueuePriority(access.request);
                else
                    worker.Enqueue(access.request);
                access.request->Wait();
            }
        });
    for (std::thread& caller : callers)
        caller.join();
    const std::vector<FakeChannel::Call> calls = channel.GetCalls();
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(kThreads * kPerThread));
    for (int t = 0; t < kThreads; ++t) {
        std::vector<int> subIndexes;
        for (const FakeChannel::Call& call : calls)
            if (call.index == 0x3000 + t)
                subIndexes.push_back(call.subIndex);
        ASSERT_EQ(subIndexes.size(), static_cast<std::size_t>(kPerThread));
        for (int i = 0; i < kPerThread; ++i)
            EXPECT_EQ(subIndexes[static_cast<std::size_t>(i)], i);
    }
}

}  // namespace
}  // namespace jov::motion::fieldbus
