// Captures against the simulated drive's acquisition module, running in real
// time: the collector resets the file-transfer system, waits for full buffers,
// reads them block by block and hands them to the subscribers, in each of the
// operational modes.

#include "daq/DaqDriveLink.h"

#include "comm/AcquisitionModuleMessages.h"

#include "daq/collect/CollectorTiming.h"
#include "daq/collect/DataCollection.h"
#include "daq/trigger/RealTriggerConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <span>
#include <thread>
#include <utility>
#include <vector>

namespace jov::motion::host::DataAcquisition {
namespace {

using namespace std::chrono_literals;
using testing::DriveLink;
using testing::Refs;
using testing::Trace;
namespace sim = drivesim;

constexpr int kCurrentSignal = 38;
constexpr auto kImmediateCapture = E_DataAqOperationalMode{2};
constexpr auto kNormalTrigger = E_DataAqOperationalMode{3};
constexpr auto kSingleTrigger = E_DataAqOperationalMode{4};
constexpr auto kEveryMillisecond = E_DataAqDecimationRate{4};

// Takes every file as it comes and keeps what it was told.
class Recorder : public IDataCollectionSubscriber {
public:
    explicit Recorder(IDataCollection& collection) : collection_(collection) {}

    void OnDataAvailable() override
    {
        auto files = collection_.TakeDataFiles(this);
        std::lock_guard lock(mutex_);
        files_.insert(files_.end(), files.begin(), files.end());
        changed_.notify_all();
    }
    void OnErrorCode(std::int32_t code) override
    {
        std::lock_guard lock(mutex_);
        codes_.push_back(code);
        changed_.notify_all();
    }
    void OnDataFiles(const std::vector<DataFilePtr>& files) override
    {
        std::lock_guard lock(mutex_);
        files_.insert(files_.end(), files.begin(), files.end());
        ++handOvers_;
        changed_.notify_all();
    }
    void OnDebugMessage(const std::string& text) override
    {
        std::lock_guard lock(mutex_);
        if (!text.starts_with("Sleeping"))
            debug_.push_back(text);
        else
            ++sleeping_;
    }

    // Waits until the condition holds or an error code arrived.
    template <class Condition>
    bool WaitFor(Condition condition)
    {
        // Some conditions change without a notification (a collector that ends by itself): look again now and then.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        std::unique_lock lock(mutex_);
        while (codes_.empty()) {
            lock.unlock();
            const bool met = condition();
            lock.lock();
            if (met)
                return codes_.empty();
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            changed_.wait_for(lock, 10ms);
        }
        return false;
    }
    std::size_t FileCount()
    {
        std::lock_guard lock(mutex_);
        return files_.size();
    }
    std::vector<DataFilePtr> Files()
    {
        std::lock_guard lock(mutex_);
        return files_;
    }
    std::vector<std::int32_t> Codes()
    {
        std::lock_guard lock(mutex_);
        return codes_;
    }
    std::vector<std::string> Debug()
    {
        std::lock_guard lock(mutex_);
        return debug_;
    }
    int HandOvers()
    {
        std::lock_guard lock(mutex_);
        return handOvers_;
    }
    // The "Sleeping" messages: one for every poll that found no buffer ready.
    int SleepingCount()
    {
        std::lock_guard lock(mutex_);
        return sleeping_;
    }

private:
    IDataCollection& collection_;
    std::mutex mutex_;
    int sleeping_ = 0;
    std::condition_variable changed_;
    std::vector<DataFilePtr> files_;
    std::vector<std::int32_t> codes_;
    std::vector<std::string> debug_;
    int handOvers_ = 0;
};

SignalHandle Trigger(int signalId, double level, std::uint8_t type)
{
    SignalPtr signal = CreateSignal(signalId, SignalScaling{});
    signal->SetValue(level);
    return SignalHandle(std::move(signal), 0, type, 0, 0);
}

class DataCollectionOnADrive : public ::testing::Test {
protected:
    DataCollectionOnADrive() { collection.AddSubscriber(&recorder); }
    ~DataCollectionOnADrive() override { collection.RemoveSubscriber(&recorder); }

    // Writes the trigger set-up and then the mode, which starts the drive's capture, and starts collecting.
    void Capture(E_DataAqOperationalMode mode)
    {
        trigger.SetTraceSignals(Refs(trace));
        trigger.WriteConfig(&drive.requester);
        collection.SetOperationalMode(mode);
        collection.SetDecimationRate(kEveryMillisecond);
        collection.WriteConfig(&drive.requester);
        ASSERT_TRUE(collection.Start(&trigger, [this] { return drive.NewRequester(); }));
    }

    std::int32_t RecordsPerFile() const { return RecordsPerBlock(trace.front()->GetSampleSize()); }

    // Each file's first record lies one sample period after the previous file's last.
    static void ExpectOneTimeAxis(const std::vector<DataFilePtr>& files)
    {
        for (std::size_t i = 1; i < files.size(); ++i) {
            ASSERT_NE(files[i - 1]->RecordsBegin(), files[i - 1]->RecordsEnd());
            ASSERT_NE(files[i]->RecordsBegin(), files[i]->RecordsEnd());
            EXPECT_NEAR(files[i]->RecordsBegin()->time, std::prev(files[i - 1]->RecordsEnd())->time + 0.001, 1e-9) << i;
        }
    }

    DriveLink drive{true};
    RealTriggerConfig trigger;
    SignalList trace = Trace({kCurrentSignal});
    RealDataCollection collection;
    Recorder recorder{collection};
};

TEST_F(DataCollectionOnADrive, AnImmediateCaptureDeliversFullBuffersOnOneTimeAxisUntilStopped)
{
    Capture(kImmediateCapture);
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.FileCount() >= 3; }))
        << ::testing::PrintToString(recorder.Codes()) << ::testing::PrintToString(recorder.Debug());
    collection.Stop();
    EXPECT_FALSE(collection.IsCollecting());
    EXPECT_EQ(recorder.Codes(), std::vector<std::int32_t>{});
    EXPECT_EQ(recorder.HandOvers(), 1);

    const auto files = recorder.Files();
    EXPECT_EQ(files.front()->RecordsBegin()->time, 0.0);
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i]->GetRecordCount(), RecordsPerFile());
        EXPECT_EQ(files[i]->GetSignalIds(), std::vector<std::int32_t>{kCurrentSignal});
        if (i > 0) {
            EXPECT_EQ(files[i]->GetFrameNumber(), files[i - 1]->GetFrameNumber() + 1);
        }
    }
    ExpectOneTimeAxis(files);
    const auto debug = recorder.Debug();
    EXPECT_EQ(debug.front(), "Entering State_Initialize");
    EXPECT_NE(std::find(debug.begin(), debug.end(), "Successfully Reset File Transfer System."), debug.end());
}

TEST_F(DataCollectionOnADrive, ASingleTriggerCaptureReadsTwoBuffersAndEndsByItself)
{
    trigger.SetTriggerCombination(E_TriggerCombination{1});
    trigger.SetTrigger1(Trigger(kCurrentSignal, -40.0, 6));  // current >= -40 A: fires at once
    Capture(kSingleTrigger);
    // The subscriber hears of the files and the machine's last state on a
    // thread of its own, in order: once the last state has arrived, so have the files.
    ASSERT_TRUE(recorder.WaitFor([&] {
        const auto debug = recorder.Debug();
        return !collection.IsCollecting() && !debug.empty() && debug.back() == "Entering State_Shutdown";
    })) << ::testing::PrintToString(recorder.Codes())
        << ::testing::PrintToString(recorder.Debug());
    EXPECT_EQ(recorder.FileCount(), 2U);
    ExpectOneTimeAxis(recorder.Files());
    collection.Stop();  // nothing more: the collector ended by itself
    EXPECT_EQ(recorder.HandOvers(), 0);
}

TEST_F(DataCollectionOnADrive, StoppingWhileTheDriveWaitsForATriggerEndsWithoutAnError)
{
    trigger.SetTriggerCombination(E_TriggerCombination{1});
    trigger.SetTrigger1(Trigger(kCurrentSignal, 45.0, 5));  // current > 45 A: never, at rest
    Capture(kNormalTrigger);
    ASSERT_TRUE(recorder.WaitFor([&] {
        const auto debug = recorder.Debug();
        return std::find(debug.begin(), debug.end(), "Entering State_WaitForBufferReady") != debug.end();
    }));
    collection.Stop();
    EXPECT_EQ(recorder.Codes(), std::vector<std::int32_t>{});
    EXPECT_EQ(recorder.FileCount(), 0U);
    EXPECT_EQ(recorder.HandOvers(), 1);
    EXPECT_EQ(recorder.Debug().back(), "Entering State_Shutdown");
}

// The recorded samples are the motor's own: with the drive turning at a set
// speed in velocity mode, the recorded position advances at that speed from
// sample to sample, across files too, and the recorded velocity matches it.
TEST_F(DataCollectionOnADrive, ACaptureFollowsTheMotorsOwnMotion)
{
    constexpr int kPositionMeasured = 58;
    constexpr int kVelocityMeasured = 51;
    constexpr double kSpeed = 200000;  // counts a second
    const sim::DriveHardware& hardware = drive.motion.hardware;
    // The drive records velocity in counts a velocity-loop cycle, in 16.16 fixed point.
    const double countsPerSecondPerRaw = hardware.currentLoopRate / hardware.velocityLoopDivider / 65536.0;
    // The drive measures velocity as encoder counts a velocity-loop cycle: a sample may be one count off.
    const double oneCount = hardware.currentLoopRate / hardware.velocityLoopDivider;
    drive.moving.Motion().With([](sim::MotionSimulation& motor) {
        motor.SetMode(sim::CommandMode::Velocity);
        motor.WriteControlword(sim::Cia402StateMachine::kShutdown);
        motor.WriteControlword(sim::Cia402StateMachine::kSwitchOnCommand);
        motor.WriteControlword(sim::Cia402StateMachine::kEnableOperationCommand);
        motor.SetVelocityTarget(kSpeed);
    });
    // Let the motor come up to speed before recording: until it has turned within the band the
    // samples are held to for a tenth of a second of the drive's own time, however slowly the
    // machine lets the drive run.
    double steadySince = -1;
    ASSERT_TRUE(recorder.WaitFor([&] {
        return drive.moving.Motion().With([&](sim::MotionSimulation& motor) {
            const sim::DriveSignals& now = motor.Signals();
            if (std::fabs(now.velocity - kSpeed) > oneCount + 0.01 * kSpeed)
                steadySince = -1;
            else if (steadySince < 0)
                steadySince = now.time;
            return steadySince >= 0 && now.time - steadySince >= 0.1;
        });
    }));

    trace = Trace({kPositionMeasured, kVelocityMeasured});
    Capture(kImmediateCapture);
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.FileCount() >= 3; }))
        << ::testing::PrintToString(recorder.Codes()) << ::testing::PrintToString(recorder.Debug());
    collection.Stop();

    std::vector<std::pair<double, double>> samples;  // position, velocity in counts and counts a second
    for (const DataFilePtr& file : recorder.Files()) {
        ASSERT_EQ(file->GetSignalIds(), (std::vector<std::int32_t>{kPositionMeasured, kVelocityMeasured}));
        for (auto record = file->RecordsBegin(); record != file->RecordsEnd(); ++record)
            samples.emplace_back(static_cast<double>(record->signals[0]->GetRaw()),
                                 static_cast<double>(record->signals[1]->GetRaw()) * countsPerSecondPerRaw);
    }
    ASSERT_GT(samples.size(), 2U);
    const double period = 0.001;
    double velocitySum = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        EXPECT_NEAR(samples[i].second, kSpeed, oneCount + 0.01 * kSpeed) << i;
        EXPECT_NEAR(samples[i].first - samples[i - 1].first, kSpeed * period, 0.01 * kSpeed * period) << i;
        velocitySum += samples[i].second;
    }
    const double slope = (samples.back().first - samples.front().first) / (period * (samples.size() - 1));
    EXPECT_NEAR(slope, kSpeed, 0.002 * kSpeed);
    EXPECT_NEAR(velocitySum / (samples.size() - 1), slope, 0.01 * kSpeed);
    // The recording is no older than the motor: its last position lies behind where the motor is now.
    const double now = drive.moving.Motion().With(
        [](sim::MotionSimulation& motor) { return static_cast<double>(motor.Signals().position); });
    EXPECT_LE(samples.back().first, now);
}

// The collector's request handle, noting the messages it is asked to send one
// at a time and how often it hands a batch to the link.
class SingleMessageLog : public comm::IMessageExecutor {
public:
    explicit SingleMessageLog(std::unique_ptr<comm::IMessageExecutor> link) : link_(std::move(link)) {}
    std::unique_ptr<Messages::ErrorMessage> Execute(Messages::IMessage* message) override
    {
        {
            std::lock_guard lock(mutex_);
            sent_.emplace_back(message->GetIndex(), message->GetSubIndex());
        }
        return link_->Execute(message);
    }
    comm::BatchOutcome ExecuteBatch(std::span<const comm::BatchMessage> batch) override
    {
        {
            std::lock_guard lock(mutex_);
            ++batches_;
        }
        return link_->ExecuteBatch(batch);
    }
    std::unique_ptr<comm::PendingBatch> StartBatch(std::span<const comm::BatchMessage> batch) override
    {
        {
            std::lock_guard lock(mutex_);
            ++batches_;
        }
        return link_->StartBatch(batch);
    }
    std::vector<std::pair<int, int>> Sent()
    {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    int Batches()
    {
        std::lock_guard lock(mutex_);
        return batches_;
    }

private:
    std::unique_ptr<comm::IMessageExecutor> link_;
    std::mutex mutex_;
    std::vector<std::pair<int, int>> sent_;
    int batches_ = 0;
};

TEST_F(DataCollectionOnADrive, TheLinkPollsForTheCollectorAndReadsEachBufferInOneHandOff)
{
    trigger.SetTraceSignals(Refs(trace));
    trigger.WriteConfig(&drive.requester);
    collection.SetOperationalMode(kImmediateCapture);
    collection.SetDecimationRate(kEveryMillisecond);
    collection.WriteConfig(&drive.requester);
    SingleMessageLog* log = nullptr;
    ASSERT_TRUE(collection.Start(&trigger, [this, &log] {
        auto handle = std::make_unique<SingleMessageLog>(drive.NewRequester());
        log = handle.get();
        return handle;
    }));
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.FileCount() >= 1; }));
    // The drive's other users still reach it while the link polls.
    Messages::RO_ModuleStatus status;
    EXPECT_EQ(drive.requester.Execute(&status), nullptr);
    ASSERT_TRUE(recorder.WaitFor([&] { return recorder.FileCount() >= 3; }))
        << ::testing::PrintToString(recorder.Codes()) << ::testing::PrintToString(recorder.Debug());
    const std::vector<std::pair<int, int>> sent = log->Sent();
    const int batches = log->Batches();
    collection.Stop();
    // Only the file-transfer reset and its status read went one at a time.
    EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{0x2200, 2}, {0x2200, 1}}));
    // The polls between two buffers went out without the collector's thread:
    // still, every one of them is in the debug messages.
    EXPECT_GT(recorder.SleepingCount(), 2 * batches) << batches;
}

TEST_F(DataCollectionOnADrive, BlocksOfOtherSignalsThanTheCollectorExpectsEndTheCaptureWithTheirReason)
{
    Capture(kImmediateCapture);
    collection.Stop();
    // The drive records the current; the collector is told to expect two signals.
    const SignalList expected = Trace({kCurrentSignal, kCurrentSignal});
    RealTriggerConfig other;
    other.SetTraceSignals(Refs(expected));
    ASSERT_TRUE(collection.Start(&other, [this] { return drive.NewRequester(); }));
    EXPECT_FALSE(recorder.WaitFor([] { return false; }));
    EXPECT_EQ(recorder.Codes(), std::vector<std::int32_t>{5});
    const auto debug = recorder.Debug();
    EXPECT_NE(std::find(debug.begin(), debug.end(), "Received wrong number of signals. Expected 2, but received 1"),
              debug.end())
        << ::testing::PrintToString(debug);
}

}  // namespace
}  // namespace jov::motion::host::DataAcquisition
