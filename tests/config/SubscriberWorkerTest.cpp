#include "config/workers/PubSubMessage.h"
#include "config/workers/SubscriberWorker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <latch>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace JOV_SHARED::PUB_SUB {
namespace {

// Records what the messages did, from whichever thread they ran on.
class Journal {
public:
    void Add(std::string entry)
    {
        std::lock_guard lock(mutex_);
        entries_.push_back(std::move(entry));
    }
    std::vector<std::string> Entries() const
    {
        std::lock_guard lock(mutex_);
        return entries_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;
};

// Notes its execution and its deletion.
class JournalMessage : public IPubSubMessage {
public:
    JournalMessage(Journal& journal, std::string name, std::function<void()> action = {})
        : journal_(journal), name_(std::move(name)), action_(std::move(action))
    {}
    ~JournalMessage() override { journal_.Add("delete " + name_); }
    void Execute() override
    {
        journal_.Add("execute " + name_);
        if (action_) {
            action_();
        }
    }

private:
    Journal& journal_;
    std::string name_;
    std::function<void()> action_;
};

std::unique_ptr<IPubSubMessage> Note(Journal& journal, std::string name, std::function<void()> action = {})
{
    return std::make_unique<JournalMessage>(journal, std::move(name), std::move(action));
}

TEST(SubscriberWorkerTest, StopExecutesEveryQueuedMessageInOrderAndDeletesEachBeforeTheNext)
{
    Journal journal;
    SubscriberWorker worker;
    for (int i = 1; i <= 5; ++i) {
        worker.Post(Note(journal, std::to_string(i)));
    }
    EXPECT_EQ(worker.GetQueueSize(), 5u);

    // Stopping straight after starting must still drain the queue.
    worker.Start();
    worker.Stop();

    EXPECT_EQ(worker.GetQueueSize(), 0u);
    const std::vector<std::string> expected = {"execute 1", "delete 1",  "execute 2", "delete 2",  "execute 3",
                                               "delete 3",  "execute 4", "delete 4",  "execute 5", "delete 5"};
    EXPECT_EQ(journal.Entries(), expected);
}

TEST(SubscriberWorkerTest, ExecutesMessagesOnItsOwnThreadWhileRunning)
{
    SubscriberWorker worker;
    worker.Start();
    std::thread::id executedOn;
    std::latch executed(1);
    worker.Post(std::make_unique<PubSubMessage<>>([&] {
        executedOn = std::this_thread::get_id();
        executed.count_down();
    }));
    executed.wait();
    EXPECT_NE(executedOn, std::this_thread::get_id());
    EXPECT_TRUE(worker.Poll());
    worker.Stop();
}

TEST(SubscriberWorkerTest, KeepsTheOrderOfEachPosterUnderConcurrentPosts)
{
    constexpr int kPosters = 4;
    constexpr int kMessagesEach = 200;
    std::vector<std::vector<int>> seen(kPosters);  // touched only on the worker's thread
    SubscriberWorker worker;
    worker.Start();
    std::vector<std::thread> posters;
    for (int poster = 0; poster < kPosters; ++poster) {
        posters.emplace_back([&worker, &seen, poster] {
            for (int i = 0; i < kMessagesEach; ++i) {
                worker.Post(std::make_unique<PubSubMessage<>>([&seen, poster, i] { seen[poster].push_back(i); }));
            }
        });
    }
    for (auto& poster : posters) {
        poster.join();
    }
    worker.Stop();

    for (int poster = 0; poster < kPosters; ++poster) {
        ASSERT_EQ(seen[poster].size(), static_cast<std::size_t>(kMessagesEach));
        for (int i = 0; i < kMessagesEach; ++i) {
            EXPECT_EQ(seen[poster][i], i);
        }
    }
}

// A message for the worker's next turn wakes no thread: it runs, in its place in the order, with
// the next message that does, and on its own once the worker's wait ends; none is left behind.
TEST(SubscriberWorkerTest, AMessageForTheNextTurnRunsInOrderAndIsNeverLeftBehind)
{
    Journal journal;
    SubscriberWorker worker;
    worker.Start();
    std::latch idle(1);
    worker.Post(Note(journal, "first", [&idle] { idle.count_down(); }));
    idle.wait();

    std::latch woken(1);
    worker.Post(Note(journal, "quiet 1"), SubscriberWorker::Wake::AtNextTurn);
    worker.Post(Note(journal, "quiet 2"), SubscriberWorker::Wake::AtNextTurn);
    worker.Post(Note(journal, "waking", [&woken] { woken.count_down(); }));
    woken.wait();

    std::promise<void> alone;
    worker.Post(Note(journal, "quiet alone", [&alone] { alone.set_value(); }), SubscriberWorker::Wake::AtNextTurn);
    EXPECT_EQ(alone.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    worker.Stop();

    const std::vector<std::string> expected = {
        "execute first",  "delete first",   "execute quiet 1", "delete quiet 1",      "execute quiet 2",
        "delete quiet 2", "execute waking", "delete waking",   "execute quiet alone", "delete quiet alone"};
    EXPECT_EQ(journal.Entries(), expected);
}

TEST(SubscriberWorkerTest, MessagesPostedWhileStoppedRunAfterTheNextStart)
{
    Journal journal;
    SubscriberWorker worker;
    worker.Start();
    worker.Stop();
    worker.Post(Note(journal, "late"));
    EXPECT_EQ(worker.GetQueueSize(), 1u);
    EXPECT_TRUE(journal.Entries().empty());

    worker.Start();
    worker.Stop();
    const std::vector<std::string> expected = {"execute late", "delete late"};
    EXPECT_EQ(journal.Entries(), expected);
}

TEST(SubscriberWorkerTest, DestroyingDeletesMessagesThatNeverRan)
{
    Journal journal;
    {
        SubscriberWorker worker;
        worker.Post(Note(journal, "orphan"));
    }
    const std::vector<std::string> expected = {"delete orphan"};
    EXPECT_EQ(journal.Entries(), expected);
}

TEST(SubscriberWorkerTest, AThrowingMessageEndsTheTaskAndLeavesTheRestQueued)
{
    Journal journal;
    SubscriberWorker worker;
    worker.Post(Note(journal, "1"));
    worker.Post(Note(journal, "2", [] { throw std::runtime_error("file full"); }));
    worker.Post(Note(journal, "3"));
    worker.Post(Note(journal, "4"));
    worker.Start();

    try {
        worker.Stop();
        FAIL() << "the message's exception was lost";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "file full");
    }
    EXPECT_EQ(worker.GetQueueSize(), 2u);

    worker.Start();
    worker.Stop();
    const std::vector<std::string> expected = {"execute 1", "delete 1", "execute 2", "delete 2",
                                               "execute 3", "delete 3", "execute 4", "delete 4"};
    EXPECT_EQ(journal.Entries(), expected);
}

TEST(SubscriberWorkerTest, AnEmptyCallableIsReportedAsAFailure)
{
    SubscriberWorker worker;
    worker.Post(std::make_unique<PubSubMessage<>>(std::function<void()>()));
    worker.Start();
    EXPECT_THROW(worker.Stop(), std::bad_function_call);
}

TEST(SubscriberWorkerTest, RefusesANullMessage)
{
    SubscriberWorker worker;
    EXPECT_THROW(worker.Post(nullptr), std::invalid_argument);
    EXPECT_EQ(worker.GetQueueSize(), 0u);
}

}  // namespace
}  // namespace JOV_SHARED::PUB_SUB
