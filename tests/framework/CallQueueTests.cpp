#include "framework/CallQueue.h"
#include "framework/QtTestEnvironment.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QString>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using jov::mfcext::mvc::CallQueue;

// Runs the user-interface thread's events until `done` holds.
template <class Condition>
void RunEventsUntil(Condition done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// A worker hands over values it made (plain strings and QStrings, no atomics): each call runs on
// the queue's thread, in the order posted, and sees the values whole. ThreadSanitizer follows the
// hand-over; through a queued Qt call it took every one of these values for a race.
TEST(CallQueueTest, PostedCallsRunOnTheQueuesThreadInOrderAndSeeWhatTheWorkerMade)
{
    qortest::EnsureApplication();
    CallQueue queue;
    std::vector<std::string> received;
    std::vector<QString> texts;
    bool elsewhere = false;
    std::atomic<bool> ended{false};
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) {
            std::string value(64, static_cast<char>('a' + i % 26));
            queue.Post([&, value = std::move(value), text = QString::number(i)] {
                elsewhere = elsewhere || QThread::currentThread() != queue.thread();
                received.push_back(value);
                texts.push_back(text);
            });
        }
        ended = true;
    });
    RunEventsUntil([&] { return ended && received.size() == 200; });
    worker.join();
    EXPECT_FALSE(elsewhere);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(received[i], std::string(64, static_cast<char>('a' + i % 26))) << i;
        EXPECT_EQ(texts[i], QString::number(i)) << i;
    }
}

// Call returns once its call ran on the queue's thread, so the worker may read what the call
// wrote; on the queue's own thread it runs at once.
TEST(CallQueueTest, CallWaitsForItsCallOnTheQueuesThread)
{
    qortest::EnsureApplication();
    CallQueue queue;
    std::string answer;
    queue.Call([&] { answer = "at once"; });
    EXPECT_EQ(answer, "at once");

    std::string seen;
    std::atomic<bool> ended{false};
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) {
            queue.Call([&answer, i] { answer = "answer " + std::to_string(i); });
            // Read after the call: no lock, the hand-over orders it.
            seen += answer + ";";
        }
        ended = true;
    });
    RunEventsUntil([&] { return ended.load(); });
    worker.join();
    std::string expected;
    for (int i = 0; i < 50; ++i)
        expected += "answer " + std::to_string(i) + ";";
    EXPECT_EQ(seen, expected);
}

// Calls still waiting when the queue goes never run, also when a call destroys its own queue
// (a dialog that closes itself): the calls after it are dropped, nothing touches the queue again.
TEST(CallQueueTest, AQueueThatGoesDropsItsWaitingCalls)
{
    qortest::EnsureApplication();
    int runs = 0;
    auto queue = std::make_unique<CallQueue>();
    std::thread([&] {
        for (int i = 0; i < 3; ++i)
            queue->Post([&runs] { ++runs; });
    }).join();
    queue.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);

    queue = std::make_unique<CallQueue>();
    std::thread([&] {
        queue->Post([&runs] { ++runs; });
        queue->Post([&queue] { queue.reset(); });
        queue->Post([&runs] { runs += 10; });
    }).join();
    RunEventsUntil([&] { return queue == nullptr; });
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

}  // namespace
