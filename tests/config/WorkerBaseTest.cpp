/*
 * Covers the life cycle of WorkerBase, which executes a virtual Run on its own thread between
 * Start and Stop. Poll tells whether Run is still executing, whereas the running flag stays set
 * until Stop. An exception that leaves Run is kept and handed once to whichever of Stop, Poll or
 * Start comes next, or logged if the worker is destroyed first. TestWorker publishes its progress
 * in atomics, since test and worker threads read them concurrently.
 */
#include "config/workers/WorkerBase.h"
#include "DebugLogCapture.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace JOV_SHARED::PUB_SUB {
namespace {

using namespace std::chrono_literals;

// Loops while running, or returns by itself, or throws, as the test sets it up.
class TestWorker : public WorkerBase {
public:
    enum class Behaviour { LoopUntilStopped, ReturnAtOnce, Throw };

    // The optional counter lives outside the worker, so it can still be read after the worker has
    // been destroyed. It must outlive the worker.
    explicit TestWorker(Behaviour behaviour = Behaviour::LoopUntilStopped, std::atomic<int>* finishedRuns = nullptr)
        : behaviour_(behaviour), finishedRuns_(finishedRuns)
    {}
    // Has to happen in this destructor: Run uses members of this class, which are gone by the time
    // the base class destructor runs.
    ~TestWorker() override { StopForDestruction(); }

    std::atomic<int> runs{0};
    std::atomic<bool> inRun{false};
    std::atomic<bool> sawRunningFlag{false};
    std::atomic<bool> ranOnCallerThread{false};
    std::thread::id callerThread = std::this_thread::get_id();

protected:
    void Run() override
    {
        // Sampled on entry, to show that the flag is already set when Run begins.
        sawRunningFlag = IsRunning();
        ranOnCallerThread = std::this_thread::get_id() == callerThread;
        ++runs;
        inRun = true;
        if (behaviour_ == Behaviour::Throw) {
            // Cleared before the throw because nothing after it executes; the tests wait for this
            // to know the run is ending.
            inRun = false;
            throw std::runtime_error("drive answered nonsense");
        }
        while (behaviour_ == Behaviour::LoopUntilStopped && IsRunning()) {
            std::this_thread::sleep_for(1ms);
        }
        inRun = false;
        if (finishedRuns_) {
            // Counts only runs that return normally, not those that throw.
            ++*finishedRuns_;
        }
    }

private:
    Behaviour behaviour_;
    std::atomic<int>* finishedRuns_;
};

TEST(WorkerBaseTest, RunsOnceOnAnotherThreadUntilStopped)
{
    TestWorker worker;
    worker.Start();
    ASSERT_TRUE(qortest::WaitUntil([&] { return worker.inRun.load(); }));
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_TRUE(worker.Poll());
    EXPECT_TRUE(worker.sawRunningFlag);
    EXPECT_FALSE(worker.ranOnCallerThread);

    worker.Start();  // still executing: nothing happens
    worker.Stop();
    EXPECT_FALSE(worker.inRun);  // Stop returns only after Run has returned
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_FALSE(worker.Poll());
    EXPECT_EQ(worker.runs, 1);
}

TEST(WorkerBaseTest, StopOnAWorkerNeverStartedDoesNothing)
{
    TestWorker worker;
    worker.Stop();
    EXPECT_FALSE(worker.Poll());
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.runs, 0);
}

TEST(WorkerBaseTest, AWorkerThatFinishedByItselfCanBeStartedAgain)
{
    TestWorker worker(TestWorker::Behaviour::ReturnAtOnce);
    worker.Start();
    // Poll turns false once Run has returned, without any call to Stop.
    ASSERT_TRUE(qortest::WaitUntil([&] { return !worker.Poll(); }));
    EXPECT_TRUE(worker.IsRunning());  // only Stop clears the flag

    worker.Start();
    ASSERT_TRUE(qortest::WaitUntil([&] { return worker.runs == 2; }));
    worker.Stop();
    EXPECT_FALSE(worker.IsRunning());
    worker.Start();
    worker.Stop();
    // The third Start is followed at once by Stop, yet the run is counted: Stop waits for a run
    // that has barely begun and does not cancel it.
    EXPECT_EQ(worker.runs, 3);
}

TEST(WorkerBaseTest, StopReportsAnExceptionThatEndedRunOnce)
{
    TestWorker worker(TestWorker::Behaviour::Throw);
    worker.Start();
    ASSERT_TRUE(qortest::WaitUntil([&] { return worker.runs == 1 && !worker.inRun; }));
    // EXPECT_THROW checks only the type. The inner handler compares the message and rethrows, so
    // that the outer check still sees the exception.
    EXPECT_THROW(
        {
            try {
                worker.Stop();
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "drive answered nonsense");
                throw;
            }
        },
        std::runtime_error);
    // The exception has been delivered, so further calls are quiet.
    EXPECT_NO_THROW(worker.Stop());
    EXPECT_NO_THROW(worker.Poll());
}

TEST(WorkerBaseTest, PollReportsAnExceptionThatEndedRunOnce)
{
    TestWorker worker(TestWorker::Behaviour::Throw);
    worker.Start();
    bool reported = false;
    ASSERT_TRUE(qortest::WaitUntil([&] {
        try {
            return !worker.Poll();
        } catch (const std::runtime_error&) {
            // Records that the wait ended through the exception and not through Poll simply
            // returning false.
            reported = true;
            return true;
        }
    }));
    EXPECT_TRUE(reported);
    EXPECT_FALSE(worker.Poll());
    EXPECT_NO_THROW(worker.Stop());
}

TEST(WorkerBaseTest, StartReportsAnUncollectedExceptionBeforeStartingAgain)
{
    TestWorker worker(TestWorker::Behaviour::Throw);
    worker.Start();
    ASSERT_TRUE(qortest::WaitUntil([&] { return worker.runs == 1 && !worker.inRun; }));
    // The exception may still be on its way out of Run, and Start does nothing while the worker is
    // executing. The call is therefore repeated until one Start throws.
    ASSERT_TRUE(qortest::WaitUntil([&] {
        try {
            worker.Start();
            return false;
        } catch (const std::runtime_error&) {
            return true;
        }
    }));
    // The Start that reports the old exception does not begin a new run; that takes another call.
    EXPECT_EQ(worker.runs, 1);

    worker.Start();
    ASSERT_TRUE(qortest::WaitUntil([&] { return worker.runs == 2; }));
    EXPECT_THROW(worker.Stop(), std::runtime_error);
}

// The error goes into the debug log, not onto the program's standard streams.
TEST(WorkerBaseTest, DestroyingAWorkerWithAnUnreportedExceptionLogsIt)
{
    // Declared outside the inner scope, so it is still capturing when the worker's destructor
    // writes its message.
    qortest::DebugLogCapture log;
    {
        TestWorker worker(TestWorker::Behaviour::Throw);
        worker.Start();
        ASSERT_TRUE(qortest::WaitUntil([&] { return worker.runs == 1; }));
    }
    EXPECT_EQ(log.Streams(), "");
    EXPECT_NE(log.Text().find("never reported: drive answered nonsense"), std::string::npos) << log.Text();
}

TEST(WorkerBaseTest, DestroyingARunningWorkerStopsIt)
{
    std::atomic<int> finishedRuns{0};
    {
        TestWorker worker(TestWorker::Behaviour::LoopUntilStopped, &finishedRuns);
        worker.Start();
        ASSERT_TRUE(qortest::WaitUntil([&] { return worker.inRun.load(); }));
    }
    // Read right after the scope ends: a value of 1 shows that the destructor waited until Run had
    // returned.
    EXPECT_EQ(finishedRuns, 1);
}

TEST(WorkerBaseTest, StartAndStopFromManyThreads)
{
    TestWorker worker;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&worker] {
            // Up to 100 runs are possible, but a Start that meets a running worker does nothing,
            // so the exact number depends on timing and only a minimum can be checked below.
            for (int i = 0; i < 25; ++i) {
                worker.Start();
                worker.Poll();
                worker.Stop();
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Each thread ends with Stop, so after the joins no run can be left over.
    EXPECT_FALSE(worker.Poll());
    EXPECT_GE(worker.runs, 1);
}

}  // namespace
}  // namespace JOV_SHARED::PUB_SUB
