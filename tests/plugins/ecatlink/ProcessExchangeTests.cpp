/*
 * Two EcatLink drives share one simulated line and one channel, and these tests check when their
 * common cyclic exchange starts, goes operational and stops. Each drive is given a source, which
 * supplies outputs and takes inputs, and a tracker, which counts finished cycles. The exchange
 * runs on a thread of its own, so the tests poll the counters of the sources, trackers and slaves
 * with WaitUntil. The order is source and tracker, then start, then operation or readiness, and
 * what concerns the whole network waits until both drives have asked.
 */
#include "SimulatedLine.h"

#include "channel/EtherCATChannel.h"
#include "channel/IProcessSource.h"
#include "channel/StatusClass.h"
#include "plugins/ecatlink/EcatLink.h"
#include "plugins/ecatlink/EcatLinkSettings.h"
#include "plugins/ecatlink/master/EcatWire.h"
#include "WaitUntil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <regex>
#include <thread>

namespace jov::motion::fieldbus::ecatlink {
namespace {

using namespace std::chrono_literals;
using testing::SimulatedLine;

// A process-data source that writes its marker and a cycle count into its
// outputs and keeps the inputs it is given.
class MarkerSource : public IProcessSource {
public:
    MarkerSource(int outputBytes, int inputBytes, std::uint8_t marker)
        : outputBytes_(outputBytes), inputBytes_(inputBytes), marker_(marker)
    {}

    // Kind 0 asks for the output size and kind 1 for the input size: a source built with (2, 6,
    // ...) answers 2 and 6. Other kinds have no data and answer 0.
    int GetDataSize(int kind) override { return kind == 0 ? outputBytes_ : kind == 1 ? inputBytes_ : 0; }
    bool ConsumeInputs(int kind, const std::uint8_t* data, int length, int*) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        EXPECT_EQ(kind, 0);
        lastInputs_.assign(data, data + length);
        // FillOutput puts the marker in byte 1 and the slave echoes its outputs into its inputs,
        // so the marker coming back there counts as one round trip. The length test keeps data[1]
        // within the buffer.
        if (length >= 2 && data[1] == marker_)
            ++echoes_;
        return true;
    }
    void BeginOutputs() override {}
    bool HasOutput() override { return true; }
    bool FillOutput(void* context, int kind, std::uint8_t* buffer, int capacity, int* written) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        EXPECT_EQ(kind, 0);
        EXPECT_EQ(capacity, outputBytes_);
        // The caller must pass a pointer to an int as context.
        readySeen_ = *static_cast<int*>(context);
        std::fill(buffer, buffer + capacity, 0);
        // The byte wraps while fills_ goes on: with marker 0xA1 and 4 bytes, fill 0 writes 00 A1
        // 00 00, and fill 256 writes the same again.
        buffer[0] = static_cast<std::uint8_t>(fills_++);
        if (capacity > 1)
            buffer[1] = marker_;
        *written = capacity;
        return true;
    }
    void EndOutputs() override {}
    bool IsActive() override { return true; }
    double GetBufferedTime() override { return 0.05; }

    int Echoes()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return echoes_;
    }
    int Fills()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return fills_;
    }

private:
    const int outputBytes_;
    const int inputBytes_;
    const std::uint8_t marker_;
    // Guards the counters and the inputs, as the cyclic thread calls the source while the test's
    // thread reads Echoes and Fills.
    std::mutex lock_;
    std::vector<std::uint8_t> lastInputs_;
    int echoes_ = 0;
    int fills_ = 0;
    int readySeen_ = 0;
};

class CountingTracker : public IProcessTracker {
public:
    void OnCycleDone() override { ++cycles; }
    // Atomic because the cyclic thread raises it while the test polls it.
    std::atomic<int> cycles{0};
};

class ProcessExchangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A file left by an earlier run would spoil the check that no statistics exist before the
        // last close.
        std::filesystem::remove_all(statisticsFolder_);
        EcatLinkSettings settings = testing::SimulatedLineSettings(line_, "sim0", statisticsFolder_);
        // The exchange times here are the scheduler's: on a loaded machine a
        // calibration that drops outliers may take any number of cycles. The
        // statistics' own tests cover the outliers; here every sample counts,
        // so the first 100 cycles calibrate and the rest fill the histogram.
        settings.statistics.outlierLimit = std::numeric_limits<std::uint32_t>::max();
        SetEcatLinkSettings(settings);
        // This name has to equal the one given to SimulatedLineSettings; the link maker there
        // answers any other name with an error.
        channel_.SetAdapterName("sim0");
        channel_.SetCycleTime(0.001);

        // The sizes match firstSource_ (4 out, 4 in) and, on the next line, secondSource_ (2 out,
        // 6 in); a source of other sizes is refused.
        line_.AddSlave(4, 4);
        line_.AddSlave(2, 6);
        // Address 0x1001 is the slave at position 1 and 0x1002 the one at position 2, so
        // drives_[0] belongs to SimulatedStatus(1).
        for (int node : {0x1001, 0x1002}) {
            drives_.push_back(std::make_unique<EcatLink>());
            drives_.back()->SetNodeAddress(node);
            ASSERT_EQ(drives_.back()->Open(&channel_), open_result::Opened);
        }
    }

    void TearDown() override
    {
        // The drives go first: the last one stops the cycle that calls the sources.
        drives_.clear();
        // Puts the defaults back, so that the link maker holding this test's network does not
        // carry over into the next test.
        SetEcatLinkSettings({});
    }

    std::uint16_t SimulatedStatus(int position)
    {
        return line_.network->WithSlave(position, [](ecatsim::SimulatedSlave& slave) { return slave.AlStatus(); });
    }
    int OutputWrites()
    {
        // The first slave stands for the whole cycle: a growing count means it runs, a steady one
        // that it has stopped.
        return line_.network->WithSlave(1, [](ecatsim::SimulatedSlave& slave) { return slave.OutputWrites(); });
    }

    const std::filesystem::path statisticsFolder_ =
        std::filesystem::path(::testing::TempDir()) /
        ("ProcessExchangeTest_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    SimulatedLine line_;
    EtherCATChannel channel_;
    std::vector<std::unique_ptr<EcatLink>> drives_;
    // Members are destroyed in reverse order, so the sources and trackers would go before the
    // drives that call them if TearDown did not clear the drives first.
    MarkerSource firstSource_{4, 4, 0xA1};
    MarkerSource secondSource_{2, 6, 0xB2};
    CountingTracker firstTracker_;
    CountingTracker secondTracker_;
};

TEST_F(ProcessExchangeTest, SourcesMustMatchTheirSlavesImage)
{
    // Each source has just one size wrong for the 4/4 slave, which shows that outputs and inputs
    // are both checked.
    MarkerSource wrongOutputs(2, 4, 1);
    MarkerSource wrongInputs(4, 6, 1);
    EXPECT_FALSE(drives_[0]->SetProcessSource(&wrongOutputs));
    EXPECT_FALSE(drives_[0]->SetProcessSource(&wrongInputs));
    ASSERT_TRUE(drives_[0]->SetProcessTracker(&firstTracker_));
    EXPECT_FALSE(drives_[0]->StartProcessExchange()) << "the refused source left the slot empty";
    EXPECT_TRUE(drives_[0]->SetProcessSource(&firstSource_));
    EXPECT_TRUE(drives_[0]->StartProcessExchange());
    // Null is accepted and empties the slot, so the start after it must fail again.
    EXPECT_TRUE(drives_[0]->SetProcessSource(nullptr));
    EXPECT_FALSE(drives_[0]->StartProcessExchange());
}

TEST_F(ProcessExchangeTest, TheLastDriveToStartStartsTheCycleAndOperationNeedsAll)
{
    ASSERT_TRUE(drives_[0]->SetProcessSource(&firstSource_));
    ASSERT_TRUE(drives_[0]->SetProcessTracker(&firstTracker_));
    EXPECT_TRUE(drives_[0]->StartProcessExchange());
    // At a cycle time of 1 ms this leaves room for about 20 cycles, enough for a cycle started too
    // early to show.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(OutputWrites(), 0) << "nothing runs while the second drive has no source";
    EXPECT_EQ(firstSource_.Fills(), 0);

    ASSERT_TRUE(drives_[1]->SetProcessSource(&secondSource_));
    ASSERT_TRUE(drives_[1]->SetProcessTracker(&secondTracker_));
    EXPECT_TRUE(drives_[1]->StartProcessExchange());
    ASSERT_TRUE(qortest::WaitUntil([&] { return OutputWrites() > 5; }));
    EXPECT_EQ(SimulatedStatus(1), al_state::SafeOp);
    EXPECT_FALSE(drives_[0]->IsOperational());
    // While it runs no new source is taken, and starting again changes nothing.
    MarkerSource late(4, 4, 3);
    // Its sizes fit the slave, so only the running exchange can be the reason for the refusal.
    EXPECT_FALSE(drives_[0]->SetProcessSource(&late));
    EXPECT_TRUE(drives_[1]->ResumeProcessExchange());
    EXPECT_EQ(SimulatedStatus(2), al_state::SafeOp);

    // OPERATIONAL only once both drives ask.
    EXPECT_TRUE(drives_[0]->RequestOperation());
    // Asking twice from one drive must not count as two drives asking; the state stays SAFE-OP.
    EXPECT_TRUE(drives_[0]->RequestOperation());
    EXPECT_EQ(SimulatedStatus(1), al_state::SafeOp);
    EXPECT_TRUE(drives_[1]->RequestOperation());
    // Read without waiting: the request that completes the set has to return with the state
    // already reached.
    EXPECT_EQ(SimulatedStatus(1), al_state::Operational);
    EXPECT_EQ(SimulatedStatus(2), al_state::Operational);
    EXPECT_TRUE(drives_[1]->IsOperational());

    // Trackers are told only once both drives are ready.
    EXPECT_TRUE(drives_[0]->SetReady());
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(firstTracker_.cycles.load(), 0);
    EXPECT_TRUE(drives_[1]->SetReady());
    ASSERT_TRUE(qortest::WaitUntil([&] { return firstTracker_.cycles > 5 && secondTracker_.cycles > 5; }));

    // Each source sees its outputs come back (the simulated slaves echo them).
    ASSERT_TRUE(qortest::WaitUntil([&] { return firstSource_.Echoes() > 5 && secondSource_.Echoes() > 5; }));

    // One drive withdrawing takes the network back to SAFE-OP.
    EXPECT_TRUE(drives_[0]->ReleaseOperation());
    EXPECT_EQ(SimulatedStatus(1), al_state::SafeOp);
    EXPECT_FALSE(drives_[0]->IsOperational());
    // Releasing again, with nothing left to withdraw, still succeeds.
    EXPECT_TRUE(drives_[0]->ReleaseOperation());
    EXPECT_TRUE(drives_[0]->StopProcessExchange());
}

TEST_F(ProcessExchangeTest, OperationAskedForRightAfterTheStartIsReached)
{
    // The cyclic thread takes the network to SAFE-OP; OPERATIONAL asked for at
    // once must wait for that, as a slave refuses PRE-OP to OPERATIONAL.
    ASSERT_TRUE(drives_[0]->SetProcessSource(&firstSource_));
    ASSERT_TRUE(drives_[0]->SetProcessTracker(&firstTracker_));
    ASSERT_TRUE(drives_[0]->StartProcessExchange());
    // No cycle runs yet, so this succeeds as a noted wish; the second drive's request below is the
    // one that must wait for OPERATIONAL.
    ASSERT_TRUE(drives_[0]->RequestOperation());
    ASSERT_TRUE(drives_[1]->SetProcessSource(&secondSource_));
    ASSERT_TRUE(drives_[1]->SetProcessTracker(&secondTracker_));
    ASSERT_TRUE(drives_[1]->StartProcessExchange());
    EXPECT_TRUE(drives_[1]->RequestOperation());
    EXPECT_EQ(SimulatedStatus(1), al_state::Operational);
    EXPECT_EQ(SimulatedStatus(2), al_state::Operational);
    EXPECT_TRUE(drives_[0]->IsOperational());
}

TEST_F(ProcessExchangeTest, ATakenBackSourceIsNoLongerCalled)
{
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(drives_[i]->SetProcessSource(i == 0 ? &firstSource_ : &secondSource_));
        ASSERT_TRUE(drives_[i]->SetProcessTracker(i == 0 ? &firstTracker_ : &secondTracker_));
        ASSERT_TRUE(drives_[i]->StartProcessExchange());
    }
    ASSERT_TRUE(qortest::WaitUntil([&] { return firstSource_.Fills() > 3; }));

    // The program's stop sequence hands back null; the source may then be deleted.
    EXPECT_TRUE(drives_[0]->SetProcessSource(nullptr));
    EXPECT_TRUE(drives_[0]->SetProcessTracker(nullptr));
    // Taken after the source was handed back, so one later call would raise the count and fail the
    // test.
    const int fills = firstSource_.Fills();
    const int secondFills = secondSource_.Fills();
    // The other source being filled more than five times proves the cycle went on; otherwise an
    // unchanged count could just mean that everything had stopped.
    ASSERT_TRUE(qortest::WaitUntil([&] { return secondSource_.Fills() > secondFills + 5; }));
    EXPECT_EQ(firstSource_.Fills(), fills);
}

TEST_F(ProcessExchangeTest, TheLastCloseStopsTheCycleAndWritesTheStatistics)
{
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(drives_[i]->SetProcessSource(i == 0 ? &firstSource_ : &secondSource_));
        ASSERT_TRUE(drives_[i]->SetProcessTracker(i == 0 ? &firstTracker_ : &secondTracker_));
        ASSERT_TRUE(drives_[i]->StartProcessExchange());
        ASSERT_TRUE(drives_[i]->SetReady());
    }
    // Well beyond the 100 calibration samples.
    ASSERT_TRUE(qortest::WaitUntil([&] { return firstTracker_.cycles > 400; }));

    // Destroying the drive without calling Close must count as closing it.
    drives_[0].reset();
    const int writes = OutputWrites();
    EXPECT_TRUE(qortest::WaitUntil([&] { return OutputWrites() > writes; }))
        << "the other drive keeps the cycle running";
    EXPECT_FALSE(std::filesystem::exists(statisticsFolder_ / "ProcDataStat.txt"));

    drives_[1]->Close();
    EXPECT_EQ(SimulatedStatus(1), al_state::Init);
    const int stopped = OutputWrites();
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(OutputWrites(), stopped);

    std::ifstream file(statisticsFolder_ / "ProcDataStat.txt");
    ASSERT_TRUE(file.is_open());
    // Group 1 is the bin's centre, group 2 its optional exponent and group 3 the sample count:
    // "1.5e-05, 12" gives 1.5e-05 and 12. Reading group 2 as the count would be wrong.
    const std::regex lineForm(R"((-?[0-9.]+(e[-+][0-9]+)?), ([0-9]+))");
    std::vector<double> centres;
    unsigned long samples = 0;
    for (std::string line; std::getline(file, line);) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, lineForm)) << line;
        centres.push_back(std::stod(match[1]));
        samples += std::stoul(match[3]);
    }
    ASSERT_EQ(centres.size(), 322u);
    // More than 400 tracked cycles less the 100 for calibration leave at least 300 samples.
    EXPECT_GE(samples, 300u) << "every exchange after the 100 that calibrate is in the histogram";
    // Starts at 1 as each centre is compared with the one before; equal neighbours pass.
    for (std::size_t i = 1; i < centres.size(); ++i)
        EXPECT_GE(centres[i], centres[i - 1]);
}

}  // namespace
}  // namespace jov::motion::fieldbus::ecatlink
