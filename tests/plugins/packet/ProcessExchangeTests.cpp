#include "channel/IProcessSource.h"
#include "channel/StatusClass.h"
#include "plugins/packet/ProcessExchangeThread.h"
#include "plugins/packet/SimulatedLink.h"
#include "WaitUntil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <deque>
#include <thread>

namespace jov::motion::fieldbus {
namespace {

using drivesim::ObjectAccess;
using drivesim::ObjectAddress;
using ::testing::ElementsAre;
using Bytes = std::vector<std::uint8_t>;
using std::chrono::milliseconds;

// A spooler stand-in: a queue of output blocks, the last state it was given,
// and the count of blocks the link confirmed sent.
class QueueSource : public IProcessSource, public IProcessTracker {
public:
    explicit QueueSource(bool olderDrive) : olderDrive_(olderDrive) {}

    void Queue(int blocks)
    {
        std::lock_guard lock(lock_);
        for (int i = 0; i < blocks; ++i)
            queue_.push_back(Bytes(16, static_cast<std::uint8_t>(i + 1)));
    }

    int GetDataSize(int kind) override { return kind == 12 ? 2 : 16; }
    bool ConsumeInputs(int kind, const std::uint8_t* data, int length, int*) override
    {
        if (kind == 12 && length == 2)
            lastState = data[0] | (data[1] << 8);
        ++cycles;
        return true;
    }
    void BeginOutputs() override { lock_.lock(); }
    bool HasOutput() override { return !queue_.empty(); }
    bool FillOutput(void*, int, std::uint8_t* buffer, int capacity, int* written) override
    {
        const Bytes& block = queue_.front();
        if (static_cast<int>(block.size()) > capacity)
            return false;
        std::copy(block.begin(), block.end(), buffer);
        *written = static_cast<int>(block.size());
        queue_.pop_front();
        return true;
    }
    void EndOutputs() override { lock_.unlock(); }
    bool IsActive() override { return false; }
    double GetBufferedTime() override { return bufferedTime; }
    bool IsProtocolBefore(int versionIndex) override { return olderDrive_ && versionIndex == 22; }

    void OnCycleDone() override { ++sent; }

    std::atomic<int> lastState{-1};
    std::atomic<int> cycles{0};
    std::atomic<int> sent{0};
    // 8 ms cycles.
    std::atomic<double> bufferedTime{0.05};

private:
    bool olderDrive_;
    std::mutex lock_;
    std::deque<Bytes> queue_;
};

struct Generation {
    bool olderDrive;
    ObjectAddress state;
    ObjectAddress points;
    ObjectAddress command;
    int commandSize;
};

void PrintTo(const Generation& generation, std::ostream* out)
{
    *out << (generation.olderDrive ? "PVT block" : "PVT command");
}

class ProcessExchangeTest : public ::testing::TestWithParam<Generation> {
protected:
    ProcessExchangeTest() : source_(GetParam().olderDrive)
    {
        const Generation& generation = GetParam();
        sim_.store.Add(generation.state, 2, ObjectAccess::ReadOnly, {0x34, 0x12});
        sim_.store.Add(generation.points, 16, ObjectAccess::WriteOnly);
        if (generation.command != generation.points)
            sim_.store.Add(generation.command, generation.commandSize, ObjectAccess::WriteOnly);
        sim_.store.Add({0x2100, 1}, 4, ObjectAccess::ReadWrite);
    }

    testing::SimulatedLink sim_;
    QueueSource source_;
};

TEST_P(ProcessExchangeTest, ExchangeStartsWithItsCommandAndSendsEveryQueuedBlock)
{
    const Generation& generation = GetParam();
    ASSERT_EQ(sim_.Open(), open_result::Opened);
    ASSERT_TRUE(sim_.link->SetProcessSource(&source_));
    EXPECT_FALSE(sim_.link->StartProcessExchange()) << "no tracker";
    EXPECT_EQ(sim_.store.AppliedWrites(generation.command), 0) << "the drive is not told to start";
    ASSERT_TRUE(sim_.link->SetProcessTracker(&source_));

    ASSERT_TRUE(sim_.link->StartProcessExchange());
    // Read before any block is queued: an older drive takes its blocks in the
    // command's own object, so a block sent meanwhile would overwrite it.
    const Bytes command = sim_.store.Value(generation.command);
    EXPECT_EQ(command[command.size() == 16 ? 12 : 0], generation.olderDrive ? 5 : 4);

    source_.Queue(5);
    EXPECT_TRUE(qortest::WaitUntil([&] { return source_.sent.load() == 5; }));
    EXPECT_EQ(source_.lastState.load(), 0x1234);
    EXPECT_FALSE(sim_.link->SetProcessSource(nullptr)) << "refused while the exchange runs";
    EXPECT_FALSE(sim_.link->SetProcessTracker(nullptr));

    source_.Queue(3);
    EXPECT_TRUE(qortest::WaitUntil([&] { return source_.sent.load() == 8; }));
    ASSERT_TRUE(sim_.link->StopProcessExchange());
    const int pointWrites =
        sim_.store.AppliedWrites(generation.points) - (generation.points == generation.command ? 1 : 0);
    EXPECT_EQ(pointWrites, 8);
    EXPECT_TRUE(sim_.link->SetProcessSource(nullptr));
    EXPECT_TRUE(sim_.link->SetProcessTracker(nullptr));
}

TEST_P(ProcessExchangeTest, ProgramRequestsInterleaveWithTheExchangeAndCloseStopsIt)
{
    ASSERT_EQ(sim_.Open(), open_result::Opened);
    ASSERT_TRUE(sim_.link->SetProcessSource(&source_));
    ASSERT_TRUE(sim_.link->SetProcessTracker(&source_));
    ASSERT_TRUE(sim_.link->ResumeProcessExchange());
    for (int i = 0; i < 40; ++i) {
        const Bytes value = {static_cast<std::uint8_t>(i), 1, 2, 3};
        ASSERT_EQ(sim_.link->WriteObject(0x2100, 1, value.data(), 4), status_class::Success);
        Bytes back(4);
        int received = 0;
        ASSERT_EQ(sim_.link->ReadObject(0x2100, 1, back.data(), 4, &received), status_class::Success);
        ASSERT_EQ(back, value);
        if (i % 10 == 0)
            source_.Queue(1);
    }
    EXPECT_TRUE(qortest::WaitUntil([&] { return source_.sent.load() == 4; }));
    EXPECT_TRUE(sim_.link->Close());
    const int cycles = source_.cycles.load();
    std::this_thread::sleep_for(milliseconds(30));
    EXPECT_EQ(source_.cycles.load(), cycles) << "no cycle after Close";
    EXPECT_TRUE(sim_.logger.Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Generations, ProcessExchangeTest,
                         ::testing::Values(Generation{true, {0x200C, 1}, {0x2047, 1}, {0x2047, 1}, 16},
                                           Generation{false, {0x201D, 4}, {0x2049, 2}, {0x2049, 1}, 2}),
                         [](const auto& info) { return info.param.olderDrive ? "PvtBlock" : "PvtCommand"; });

TEST(ProcessExchangeThreadTest, CycleFollowsTheBufferedTime)
{
    EXPECT_EQ(ProcessExchangeThread::CyclePeriod(0.05), milliseconds(8));
    EXPECT_EQ(ProcessExchangeThread::CyclePeriod(1.0), milliseconds(175));
    EXPECT_EQ(ProcessExchangeThread::CyclePeriod(0.0), milliseconds(0));
    EXPECT_EQ(ProcessExchangeThread::CyclePeriod(-1.0), milliseconds(0));
    EXPECT_EQ(ProcessExchangeThread::CyclePeriod(std::nan("")), milliseconds(0));
    EXPECT_EQ(ProcessExchangeThread::CyclePeriod(1e300), milliseconds(24 * 3600 * 1000));
}

TEST(ProcessExchangeThreadTest, CyclesKeepTheirPace)
{
    testing::SimulatedLink sim;
    sim.store.Add({0x201D, 4}, 2, ObjectAccess::ReadOnly);
    ASSERT_EQ(sim.Open(), open_result::Opened);
    QueueSource source(false);
    ProcessExchangeThread exchange(*sim.link);
    ASSERT_TRUE(exchange.SetSource(&source));
    ASSERT_TRUE(exchange.SetTracker(&source));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(exchange.Start());
    EXPECT_TRUE(exchange.Start()) << "already running";
    EXPECT_TRUE(qortest::WaitUntil([&] { return source.cycles.load() >= 5; }));
    exchange.Stop();
    const auto ran = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(exchange.IsRunning());
    // 8 ms cycles: however late the thread runs, the n-th cycle starts no
    // earlier than n - 1 periods after the first.
    EXPECT_LE(source.cycles.load(), ran / milliseconds(8) + 1);
}

TEST(ProcessExchangeThreadTest, StopDoesNotWaitForThePace)
{
    testing::SimulatedLink sim;
    sim.store.Add({0x201D, 4}, 2, ObjectAccess::ReadOnly);
    ASSERT_EQ(sim.Open(), open_result::Opened);
    QueueSource source(false);
    // A minute between cycles.
    source.bufferedTime = 343.0;
    ASSERT_EQ(ProcessExchangeThread::CyclePeriod(source.bufferedTime), milliseconds(60025));
    ProcessExchangeThread exchange(*sim.link);
    ASSERT_TRUE(exchange.SetSource(&source));
    ASSERT_TRUE(exchange.SetTracker(&source));
    ASSERT_TRUE(exchange.Start());
    ASSERT_TRUE(qortest::WaitUntil([&] { return source.cycles.load() == 1; }));
    const auto stopStart = std::chrono::steady_clock::now();
    exchange.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopStart, std::chrono::seconds(30));
    EXPECT_FALSE(exchange.IsRunning());
    EXPECT_EQ(source.cycles.load(), 1);
}

}  // namespace
}  // namespace jov::motion::fieldbus
