#include "WaitUntil.h"
#include "transfer/MovingTransferHost.h"

#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/TransferSet.h"
#include "transfer/status/ScopeAcquisition.h"
#include "transfer/status/ScopeTransfer.h"
#include "transfer/status/TraceBlock.h"
#include "transfer/status/TraceTransfer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace jov::motion::drive::transfer::status {
namespace {

using testing::MovingTransferHost;
using namespace std::chrono_literals;

constexpr int kProtocol = 42;
// Signals of the drive's table: the q-axis current target (two words, codes 1 and 2) and a
// one-word signal (code 3, the current demand).
constexpr int kTwoWordSignal = 24;
constexpr int kOneWordSignal = 28;

TEST(ScopeWindowTest, WindowsCoverTheTotalInWholeRows)
{
    struct Case {
        unsigned total;
        unsigned row;
        std::vector<int> parameters;
    };
    const Case cases[] = {
        {300, 3, {7, 2}},  // 84 rows of the largest window, then 48 words in the 54-word window
        {26, 2, {1}},     {27, 2, {2}}, {253, 1, {7}}, {254, 1, {7, 1}}, {0, 1, {}}, {2, 3, {}}, {8, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.total << " words in rows of " << c.row);
        std::vector<int> parameters;
        for (const ScopeTransfer::Window& window : ScopeTransfer::PlanWindows(c.total, c.row))
            parameters.push_back(window.parameter);
        EXPECT_EQ(parameters, c.parameters);
    }
}

TEST(TraceBlockTest, WordsBecomeValuesSignalBySignal)
{
    const std::vector<model::status::TracedSignal> signals{{7, 1}, {24, 2}};
    const auto signedIf24 = [](int number) { return number == 24; };
    // Two rows: a one-word value and a signed 32-bit value each.
    const std::vector<std::uint16_t> words{0xFFFF, 0xFFFE, 0xFFFF, 5, 3, 0};
    std::vector<double> values;
    ParseTraceBlock(words, signals, signedIf24, values);
    EXPECT_EQ(values, (std::vector<double>{65535.0, -2.0, 5.0, 3.0}));

    values.clear();
    ParseTraceBlock({}, signals, signedIf24, values);
    ParseTraceBlock(words, std::vector<model::status::TracedSignal>{{7, 0}}, signedIf24, values);
    EXPECT_TRUE(values.empty());
    // A 32-bit value cut off at the end of the block is dropped.
    ParseTraceBlock(std::span(words).first(2), signals, signedIf24, values);
    EXPECT_EQ(values, (std::vector<double>{65535.0}));
}

TEST(TraceBlockTest, CountMustFitTheReplyAndTheObject)
{
    std::vector<std::uint8_t> reply(12, 0);
    reply[4] = 3;  // 6 + 2 x 3 = 12 bytes
    EXPECT_EQ(TraceBlockLength(reply, 255), std::optional<std::size_t>(12));
    reply[4] = 4;
    EXPECT_FALSE(TraceBlockLength(reply, 255));
    reply[4] = 3;
    EXPECT_FALSE(TraceBlockLength(reply, 5));
    EXPECT_FALSE(TraceBlockLength(std::span(reply).first(5), 255));
}

TEST(TraceModeWordTest, ModesAndTriggerFormats)
{
    const auto& signed32 = config::FixedPointFormat::Get(true, 32, 16);
    const auto& unsigned32 = config::FixedPointFormat::Get(false, 32, 16);
    const auto& signed16 = config::FixedPointFormat::Get(true, 16, 14);
    EXPECT_EQ(TraceTransfer::ModeWord(2, 0, &signed32), 3);
    EXPECT_EQ(TraceTransfer::ModeWord(3, 0, &signed32), 2);
    EXPECT_EQ(TraceTransfer::ModeWord(4, 0, &signed32), 1);
    EXPECT_EQ(TraceTransfer::ModeWord(1, 0, &unsigned32), 8);
    EXPECT_EQ(TraceTransfer::ModeWord(1, 1, &signed32), 11);
    EXPECT_EQ(TraceTransfer::ModeWord(0, 0, &signed16), 6);
    EXPECT_EQ(TraceTransfer::ModeWord(1, 0, nullptr), 4);
}

// A trigger level reaches the drive in its counts whatever the signal's scale: a scale not known
// yet (0) or a level beyond 32 bits must not turn into an undefined conversion.
TEST(TraceTriggerLevelTest, LevelsInCountsForEveryScale)
{
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const struct {
        double level;
        double unitsPerCount;
        std::int32_t counts;
    } cases[] = {
        {2.5, 0.001, 2500},
        {-1.0, 0.5, -1},  // as the set-up always rounded: toward zero after adding a half
        {7.0, 0.0, 7},
        {7.0, kInfinity, 7},
        {7.0, std::nan(""), 7},
        {1.5e10, 1.0, std::numeric_limits<std::int32_t>::max()},
        {-kInfinity, 1.0, std::numeric_limits<std::int32_t>::min()},
        {std::nan(""), 1.0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TraceTransfer::RawTriggerLevel(c.level, c.unitsPerCount), c.counts)
            << c.level << " at " << c.unitsPerCount;
}

// What the subscribers hear, in order, with the samples taken during each data call.
class RecordingSubscriber : public ITraceSubscriber {
public:
    enum Event { Restarted, Data, Fault, Running, Idle };

    explicit RecordingSubscriber(const model::status::Trace& trace) : trace_(trace) {}

    void OnTraceRestarted() override { Add(Restarted); }
    void OnTraceData(int) override
    {
        std::vector<double> samples = trace_.CopySamples();
        std::lock_guard lock(mutex_);
        events_.push_back(Data);
        batches_.push_back(std::move(samples));
    }
    void OnTraceFault() override { Add(Fault); }
    void OnTraceRunning() override { Add(Running); }
    void OnTraceIdle() override { Add(Idle); }

    std::vector<Event> Events() const
    {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<std::vector<double>> Batches() const
    {
        std::lock_guard lock(mutex_);
        return batches_;
    }
    int Count(Event event) const
    {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count(events_.begin(), events_.end(), event));
    }

private:
    void Add(Event event)
    {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }

    const model::status::Trace& trace_;
    mutable std::mutex mutex_;
    std::vector<Event> events_;
    std::vector<std::vector<double>> batches_;
};

class ScopeAcquisitionTest : public ::testing::Test {
protected:
    ScopeAcquisitionTest() : host(kProtocol)
    {
        TransferSet::SetEnvironment(&host, &factory);
        // The trace group gives both traces the drive's buffer size.
        Set().EnsureTransfer(kTraceGroup);
    }
    ~ScopeAcquisitionTest() override
    {
        TransferSet::Remove(nullptr);
        TransferSet::SetEnvironment(nullptr, nullptr);
        model::ReleaseAllDriveModels();
    }

    model::status::Trace& Trace(int copy) { return model::GetDriveModel(drive, copy)->GetStatus().trace; }
    TransferSet& Set() { return *TransferSet::Get(drive); }

    // A two-word and a one-word signal, 100 samples each: 300 words in rows of 3.
    void EditTrace(std::int32_t mode)
    {
        model::status::Trace& edited = Trace(1);
        edited.ClearSignals();
        model::SignalsSettings position(kTwoWordSignal);
        position.SetSizeCode(2);
        model::SignalsSettings oneWord(kOneWordSignal);
        oneWord.SetSizeCode(1);
        ASSERT_TRUE(edited.AddSignal(position));
        ASSERT_TRUE(edited.AddSignal(oneWord));
        edited.SetTriggerMode(mode);
        ASSERT_TRUE(edited.SetSamplePeriod(0.01));
        if (mode != model::status::Trace::kRoll) {
            ASSERT_EQ(edited.GetTotalSamples(), 300);
        }
    }

    // Waits for the condition while the drive's time moves on; generous for a loaded machine.
    bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit = 30s)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (condition())
                return true;
            host.clock.Advance(1ms);
            std::this_thread::sleep_for(1ms);
        }
        return condition();
    }

    template <class T>
    T OnDrive(int objectId, int parameterId)
    {
        T value{};
        EXPECT_TRUE(host.drive.Dictionary().WithEditor(
            [&](config::CacheEditor& editor) { return editor.getValue<T>(objectId, parameterId, value); }));
        return value;
    }

    DriveController* drive = reinterpret_cast<DriveController*>(0x5180);
    MovingTransferHost host;
    DriveTransferFactory factory;
};

// The set-up goes to the drive with the mode word held at 0; the armed word follows with the
// next set-up write.
TEST_F(ScopeAcquisitionTest, TraceSetupReachesTheDrive)
{
    ASSERT_TRUE(host.opened);
    ASSERT_NO_FATAL_FAILURE(EditTrace(2));
    Trace(1).SetTriggerSignal(&model::GetDriveModel(drive, 1)->GetStatus().signalTable[kTwoWordSignal]);
    Trace(1).SetTriggerLevel(2.7);
    ClassTransfer* trace = Set().GetTransfer(kTraceGroup);
    ASSERT_NE(trace, nullptr);
    ASSERT_TRUE(trace->ToCache(false, true));

    EXPECT_EQ(OnDrive<unsigned short>(kScopeSetupObject, 0), 0);
    EXPECT_EQ(OnDrive<int>(kScopeSetupObject, 2), 3);
    EXPECT_EQ(OnDrive<unsigned short>(kScopeSetupObject, 7), 300);
    const unsigned short codes[8] = {1, 2, 3, 0, 0, 0, 0, 0};
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ(OnDrive<unsigned short>(kScopeSetupObject, 8 + slot), codes[slot]) << slot;
    unsigned short mode = 0;
    ASSERT_TRUE(host.editor.getValue<unsigned short>(kScopeSetupObject, 0, mode));
    EXPECT_EQ(mode, 3);
    EXPECT_TRUE(Trace(0) == Trace(1));

    // A negative level rounds toward zero after the half is added; an unchanged trace sends nothing.
    Trace(1).SetTriggerLevel(-2.7);
    ASSERT_TRUE(trace->ToCache(false, true));
    EXPECT_EQ(OnDrive<int>(kScopeSetupObject, 2), -2);
    const std::size_t sent = host.logger.Blocks().size();
    EXPECT_TRUE(trace->ToCache(false, true));
    EXPECT_EQ(host.logger.Blocks().size(), sent);
    EXPECT_EQ(*host.failures, 0);
}

// The working trace changed while its set-up is on the way to the drive (the user picks another
// time base while the acquisition's thread writes): the applied trace is what the drive took, so
// the change is still to be written, and the next write brings it.
TEST_F(ScopeAcquisitionTest, ASetupChangedWhileItsWriteIsOnTheWayIsWrittenNext)
{
    ASSERT_NO_FATAL_FAILURE(EditTrace(2));
    ClassTransfer* trace = Set().GetTransfer(kTraceGroup);
    ASSERT_NE(trace, nullptr);
    const std::int32_t written = Trace(1).GetSampleDivider();
    host.front.duringWrite = [this](drivesim::ObjectAddress address) {
        if (address.index == 0x20B1)
            Trace(1).SetSamplePeriod(0.2);
    };
    ASSERT_TRUE(trace->ToCache(false, true));
    host.front.duringWrite = nullptr;
    const std::int32_t changed = Trace(1).GetSampleDivider();
    ASSERT_NE(changed, written);
    EXPECT_EQ(OnDrive<unsigned short>(kScopeSetupObject, TraceTransfer::kSampleDivider), written);
    EXPECT_EQ(Trace(0).GetSampleDivider(), written) << "the applied trace is what the drive took";
    EXPECT_FALSE(Trace(0) == Trace(1));

    ASSERT_TRUE(trace->ToCache(false, true));
    EXPECT_EQ(OnDrive<unsigned short>(kScopeSetupObject, TraceTransfer::kSampleDivider), changed);
    EXPECT_TRUE(Trace(0) == Trace(1));
    EXPECT_EQ(*host.failures, 0);
}

// A capture of 300 words in rows of 3 is read through the largest window (84 rows) and then the
// 54-word window (the last 16 rows).
TEST_F(ScopeAcquisitionTest, CaptureIsReadInWindowsFromTheDrive)
{
    ASSERT_NO_FATAL_FAILURE(EditTrace(2));
    ASSERT_TRUE(Set().GetTransfer(kTraceGroup)->ToCache(false, true));
    ScopeTransfer scope(drive, &host);
    ASSERT_TRUE(scope.WriteSetup());
    ASSERT_TRUE(WaitFor([&] { return scope.ReadStatus() && scope.GetStatusCode() == 0; }));

    ASSERT_TRUE(scope.RequestBlocks(300, 3));
    std::vector<unsigned> counts;
    while (scope.HasPendingBlocks()) {
        ASSERT_TRUE(scope.TakeBlock(host.cache));
        counts.push_back(scope.GetBlockWordCount());
    }
    EXPECT_EQ(counts, (std::vector<unsigned>{252, 48}));
    EXPECT_FALSE(scope.RequestBlocks(0, 3));
    EXPECT_TRUE(scope.RequestBlocks(2, 3));
    EXPECT_FALSE(scope.HasPendingBlocks());
    EXPECT_EQ(*host.failures, 0);
}

// A block whose word count reaches past the bytes the drive sent is refused and nothing of it is
// copied into the cache.
TEST_F(ScopeAcquisitionTest, BlockCountBeyondTheReplyIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(EditTrace(2));
    ASSERT_TRUE(Set().GetTransfer(kTraceGroup)->ToCache(false, true));
    ScopeTransfer scope(drive, &host);
    ASSERT_TRUE(scope.WriteSetup());
    ASSERT_TRUE(WaitFor([&] { return scope.ReadStatus() && scope.GetStatusCode() == 0; }));

    // The reply of the 54-word window (the object up to it: 56 words) has room for 53 data words.
    host.front.count = 54;
    ASSERT_TRUE(scope.RequestBlocks(27, 1));
    std::span<std::uint16_t> object;
    ASSERT_TRUE(host.cache.locateObject(kScopeTraceObject, object));
    std::fill(object.begin(), object.end(), 0xAAAA);
    ASSERT_TRUE(scope.HasPendingBlocks());
    EXPECT_FALSE(scope.TakeBlock(host.cache));
    EXPECT_TRUE(std::all_of(object.begin(), object.end(), [](std::uint16_t w) { return w == 0xAAAA; }));

    host.front.count = 0xFFFF;  // more than the trace object holds
    ASSERT_TRUE(scope.RequestBlocks(300, 3));
    EXPECT_FALSE(scope.TakeBlock(host.cache));
    host.front.count = -1;
    scope.DiscardBlocks();
    EXPECT_FALSE(scope.HasPendingBlocks());
}

// Repeated captures: nothing is read before Resume; then the settings are written once, and every
// capture brings 100 rows of the two signals.
TEST_F(ScopeAcquisitionTest, RepeatedCapturesReachTheSubscribers)
{
    ASSERT_NO_FATAL_FAILURE(EditTrace(2));
    ScopeAcquisition* acquisition = Set().GetScopeAcquisition();
    ASSERT_NE(acquisition, nullptr);
    RecordingSubscriber subscriber(Trace(0));
    acquisition->Subscribe(&subscriber);
    acquisition->Subscribe(&subscriber);
    EXPECT_TRUE(acquisition->IsPaused());
    acquisition->Start();
    const std::size_t sentBefore = host.logger.Blocks().size();
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(subscriber.Events().empty());
    EXPECT_EQ(host.logger.Blocks().size(), sentBefore);

    acquisition->Resume();
    ASSERT_TRUE(WaitFor([&] { return subscriber.Count(RecordingSubscriber::Data) >= 2; }));
    acquisition->Stop();
    EXPECT_FALSE(acquisition->IsActive());

    const auto events = subscriber.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), RecordingSubscriber::Restarted);
    EXPECT_EQ(subscriber.Count(RecordingSubscriber::Restarted), 1);
    EXPECT_EQ(subscriber.Count(RecordingSubscriber::Fault), 0);
    for (const auto& batch : subscriber.Batches())
        EXPECT_EQ(batch.size(), 200u);
    acquisition->Stop();  // a second stop has nothing left to do
    EXPECT_EQ(*host.failures, 0);
}

// A capture the drive has completed is read and handed over by the poll that finds it complete,
// not a poll period or two later: with polls an hour apart (here only when a command wakes the
// acquisition), that one poll brings the capture's data.
TEST_F(ScopeAcquisitionTest, ThePollThatFindsACaptureCompleteBringsItsData)
{
    ASSERT_NO_FATAL_FAILURE(EditTrace(2));
    ScopeAcquisition acquisition(drive, std::make_unique<ScopeTransfer>(drive, &host), &host, std::chrono::hours(1));
    RecordingSubscriber subscriber(Trace(0));
    acquisition.Subscribe(&subscriber);
    acquisition.Start();
    acquisition.Resume();
    // The settings written and the drive armed: the first poll finds the capture in progress,
    // since the drive's time stands still. The state lock is free once that step is over.
    ASSERT_TRUE(qortest::WaitUntil([&] { return subscriber.Count(RecordingSubscriber::Restarted) == 1; }));
    EXPECT_FALSE(acquisition.IsPaused());
    host.clock.Advance(2s);  // the capture's 100 rows, 10 ms apart
    acquisition.Resume();    // wakes the acquisition for one poll
    EXPECT_TRUE(qortest::WaitUntil([&] { return subscriber.Count(RecordingSubscriber::Data) == 1; }));
    acquisition.Stop();
    EXPECT_EQ(subscriber.Count(RecordingSubscriber::Fault), 0);
    EXPECT_EQ(*host.failures, 0);
}

// Two forms record the drive's trace at once (a scope beside a commutation form): the one that
// closes first gives back its hold, and the acquisition keeps running for the other.
TEST_F(ScopeAcquisitionTest, AFormClosingLeavesTheAcquisitionToAnotherThatHoldsIt)
{
    ASSERT_NO_FATAL_FAILURE(EditTrace(2));
    ScopeAcquisition* scope = Set().HoldScopeAcquisition();
    ScopeAcquisition* commutation = Set().HoldScopeAcquisition();
    ASSERT_NE(scope, nullptr);
    ASSERT_EQ(commutation, scope);
    RecordingSubscriber subscriber(Trace(0));
    scope->Subscribe(&subscriber);
    scope->Start();
    scope->Resume();
    ASSERT_TRUE(WaitFor([&] { return subscriber.Count(RecordingSubscriber::Data) >= 1; }));

    EXPECT_FALSE(Set().ReleaseScopeAcquisition());
    EXPECT_EQ(Set().GetScopeAcquisition(), scope);
    const int before = subscriber.Count(RecordingSubscriber::Data);
    ASSERT_TRUE(WaitFor([&] { return subscriber.Count(RecordingSubscriber::Data) > before; }));

    scope->Unsubscribe(&subscriber);
    EXPECT_TRUE(Set().ReleaseScopeAcquisition());
    EXPECT_EQ(*host.failures, 0);
}

// Settings changed while the drive's capture is still in progress: the drive, stopped while its
// set-up changes, is armed again with the new one and captures keep coming.
TEST_F(ScopeAcquisitionTest, SettingsChangedDuringACaptureArmTheDriveAgain)
{
    ASSERT_NO_FATAL_FAILURE(EditTrace(2));
    ScopeAcquisition* acquisition = Set().GetScopeAcquisition();
    RecordingSubscriber subscriber(Trace(0));
    acquisition->Subscribe(&subscriber);
    acquisition->Start();
    acquisition->Resume();
    ASSERT_TRUE(WaitFor([&] { return subscriber.Count(RecordingSubscriber::Data) >= 1; }));
    // The drive's time stands still: the capture armed after the collection stays in progress
    // until the acquisition has read so.
    const auto cachedStatus = [&] {
        unsigned int status = 0;
        host.editor.getValue<unsigned int>(kScopeTraceObject, 0, status);
        return status & 0xFFFFu;
    };
    ASSERT_TRUE(qortest::WaitUntil([&] { return cachedStatus() != 0; }));
    const int captures = subscriber.Count(RecordingSubscriber::Data);

    acquisition->Pause();
    Trace(1).SetTriggerLevel(5.0);
    acquisition->Resume();
    EXPECT_TRUE(WaitFor([&] { return subscriber.Count(RecordingSubscriber::Data) >= captures + 2; }, 10s));
    EXPECT_EQ(subscriber.Count(RecordingSubscriber::Restarted), 2);
    EXPECT_EQ(subscriber.Count(RecordingSubscriber::Fault), 0);
    acquisition->Stop();
    EXPECT_EQ(*host.failures, 0);
}

// The user interface edits the settings while the acquisition runs, never pausing it (the classic
// scope's set-up pane, a dragged trigger level): each change reaches the drive, the last one
// stays there, and captures keep coming.
TEST_F(ScopeAcquisitionTest, SettingsEditedWhileItRunsReachTheDrive)
{
    ASSERT_NO_FATAL_FAILURE(EditTrace(2));
    Trace(1).SetTriggerSignal(&model::GetDriveModel(drive, 1)->GetStatus().signalTable[kTwoWordSignal]);
    ScopeAcquisition* acquisition = Set().GetScopeAcquisition();
    RecordingSubscriber subscriber(Trace(0));
    acquisition->Subscribe(&subscriber);
    acquisition->Start();
    acquisition->Resume();
    ASSERT_TRUE(WaitFor([&] { return subscriber.Count(RecordingSubscriber::Data) >= 1; }));

    constexpr int kEdits = 12;
    for (int edit = 1; edit <= kEdits; ++edit) {
        Trace(1).SetTriggerLevel(10.0 * edit);
        Trace(1).SetTriggerEdge(edit % 2);
        const int restarts = subscriber.Count(RecordingSubscriber::Restarted);
        // Some edits land between two steps, others while one runs.
        if (edit % 3 == 0)
            ASSERT_TRUE(WaitFor([&] { return subscriber.Count(RecordingSubscriber::Restarted) > restarts; }));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(7 * edit));
    }
    ASSERT_TRUE(WaitFor([&] {
        const model::status::Trace applied = Trace(0);
        return applied == Trace(1);
    }));
    const int captures = subscriber.Count(RecordingSubscriber::Data);
    EXPECT_TRUE(WaitFor([&] { return subscriber.Count(RecordingSubscriber::Data) >= captures + 2; }));
    acquisition->Stop();

    auto* converter = dynamic_cast<ISignalConverter*>(Set().GetTransfer(kSignalsGroup));
    const double scale = converter != nullptr ? converter->ConvertToUserUnits(kTwoWordSignal, 1.0) : 1.0;
    EXPECT_EQ(OnDrive<int>(kScopeSetupObject, TraceTransfer::kTriggerLevel),
              TraceTransfer::RawTriggerLevel(10.0 * kEdits, scale));
    EXPECT_EQ(subscriber.Count(RecordingSubscriber::Fault), 0);
    EXPECT_EQ(*host.failures, 0);
}

// Single captures: after each capture the acquisition goes idle until Run.
TEST_F(ScopeAcquisitionTest, SingleCaptureWaitsForRun)
{
    ASSERT_NO_FATAL_FAILURE(EditTrace(1));
    ScopeAcquisition* acquisition = Set().GetScopeAcquisition();
    RecordingSubscriber subscriber(Trace(0));
    acquisition->Subscribe(&subscriber);
    acquisition->Start();
    acquisition->SetRunning(true);
    acquisition->Resume();
    ASSERT_TRUE(WaitFor([&] {
        return subscriber.Count(RecordingSubscriber::Data) == 1 && subscriber.Count(RecordingSubscriber::Idle) >= 1;
    }));
    // Running stays set, but the next capture starts only when a command wakes the acquisition.
    for (int pass = 0; pass < 20; ++pass) {
        host.clock.Advance(10ms);
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(subscriber.Count(RecordingSubscriber::Data), 1);

    acquisition->Run();
    ASSERT_TRUE(WaitFor([&] { return subscriber.Count(RecordingSubscriber::Data) == 2; }));
    acquisition->Stop();
    const auto events = subscriber.Events();
    const auto running = std::find(events.begin(), events.end(), RecordingSubscriber::Running);
    ASSERT_NE(running, events.end());
    EXPECT_EQ(std::count(events.begin(), running, RecordingSubscriber::Data), 1);
}

// Streaming: data keeps coming in whole rows as the drive has it ready.
TEST_F(ScopeAcquisitionTest, StreamingDeliversWholeRows)
{
    ASSERT_NO_FATAL_FAILURE(EditTrace(3));
    ASSERT_TRUE(Trace(1).SetSamplePeriod(0.001));
    ScopeAcquisition* acquisition = Set().GetScopeAcquisition();
    RecordingSubscriber subscriber(Trace(0));
    acquisition->Subscribe(&subscriber);
    acquisition->Start();
    acquisition->Resume();
    ASSERT_TRUE(WaitFor([&] { return subscriber.Count(RecordingSubscriber::Data) >= 3; }));
    acquisition->Pause();
    EXPECT_TRUE(acquisition->IsPaused());
    acquisition->Unsubscribe(&subscriber);
    acquisition->Stop();
    for (const auto& batch : subscriber.Batches()) {
        EXPECT_FALSE(batch.empty());
        EXPECT_EQ(batch.size() % 2, 0u);
    }
    EXPECT_EQ(subscriber.Count(RecordingSubscriber::Fault), 0);
}

// A drive that takes no settings: the write is tried a bounded number of times, the acquisition
// pauses, and Stop returns.
TEST_F(ScopeAcquisitionTest, FailingSettingsWritePausesAndStopReturns)
{
    ASSERT_NO_FATAL_FAILURE(EditTrace(2));
    host.worker->Stop();
    ScopeAcquisition* acquisition = Set().GetScopeAcquisition();
    RecordingSubscriber subscriber(Trace(0));
    acquisition->Subscribe(&subscriber);
    acquisition->Start();
    acquisition->Resume();
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(WaitFor([&] { return acquisition->IsPaused(); }));
    EXPECT_TRUE(subscriber.Events().empty()) << ::testing::PrintToString(subscriber.Events());
    Set().ReleaseScopeAcquisition();
}

}  // namespace
}  // namespace jov::motion::drive::transfer::status
