// The data collection as a switchboard, with a collector the test drives by
// hand: subscriber queues and their limit, the hand-over when a collector
// stops, the refusals while collecting, and the lock that gives up.

#include "daq/collect/DataCollection.h"

#include "comm/IMessageExecutor.h"
#include "daq/DataAcquisitionException.h"
#include "daq/collect/RealDataCollector.h"
#include "daq/data/DataFile.h"
#include "daq/signals/SignalFactory.h"
#include "daq/collect/CollectorTiming.h"
#include "daq/subscribers/CsvFileDataSubscriber.h"
#include "daq/trigger/MockTriggerConfig.h"
#include "daq/trigger/RealTriggerConfig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace jov::motion::host::DataAcquisition {
namespace {

using namespace std::chrono_literals;

// What a subscriber was told, in order, as "files n", "error c", "data", "handed n".
class RecordingSubscriber : public IDataCollectionSubscriber {
public:
    // The collection pointer may be null only when takes is false, since OnDataAvailable calls
    // TakeDataFiles through it.
    explicit RecordingSubscriber(IDataCollection* collection = nullptr, bool takes = true)
        : collection_(collection), takes_(takes)
    {}
    // A subscriber leaves before it goes: the collection's worker may still be calling it.
    ~RecordingSubscriber()
    {
        // This runs before mutex_ and events_ are destroyed, so a late callback cannot write into
        // members that are gone. It relies on RemoveSubscriber accepting a subscriber that was
        // never added or has already left.
        if (collection_ != nullptr)
            collection_->RemoveSubscriber(this);
    }
    void OnDataAvailable() override
    {
        // The list stays empty when takes_ is false, so the event reads "data 0" while the files
        // remain queued at the collection for the test to take later.
        std::vector<DataFilePtr> files;
        if (takes_)
            files = collection_->TakeDataFiles(this);
        Record("data " + std::to_string(files.size()));
    }
    void OnErrorCode(std::int32_t code) override { Record("error " + std::to_string(code)); }
    // Frame numbers keep the order in which they were handed over: files 7 and 8 give "handed 7
    // 8", and an empty list gives plain "handed".
    void OnDataFiles(const std::vector<DataFilePtr>& files) override
    {
        std::string frames;
        for (const auto& file : files)
            frames += " " + std::to_string(file->GetFrameNumber());
        Record("handed" + frames);
    }
    void OnDebugMessage(const std::string& text) override { Record("debug " + text); }

    // Returns a copy made under the lock, because callbacks may append from the collection's
    // worker while the test compares.
    std::vector<std::string> Events()
    {
        std::lock_guard lock(mutex_);
        return events_;
    }
    // Events recorded before the call count too, and more than count may have arrived by the time
    // it returns. After 20 s it returns false, so a missing event fails the test instead of
    // hanging it.
    bool WaitForEvents(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 20s, [&] { return events_.size() >= count; });
    }

private:
    void Record(std::string event)
    {
        {
            // The inner scope ends the lock before the notification, so a woken WaitForEvents does
            // not run straight into a mutex that is still held.
            std::lock_guard lock(mutex_);
            events_.push_back(std::move(event));
        }
        changed_.notify_all();
    }

    IDataCollection* collection_;
    bool takes_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
};

// A collector the test fills and finishes by hand.
class HandCollector : public IDataCollector {
public:
    void Start() override { started = true; }
    // There is no thread to wait for, so stopping makes IsFinished true at once.
    void Stop() override { finished = true; }
    bool IsFinished() override { return finished; }
    // The swap empties files, so each file is given out once and a second call returns nothing.
    std::vector<DataFilePtr> TakeDataFiles() override
    {
        std::vector<DataFilePtr> taken;
        taken.swap(files);
        return taken;
    }

    std::vector<DataFilePtr> files;
    bool started = false;
    bool finished = false;
};

// Supplies the base class with a HandCollector in place of a real one. The configuration calls are
// empty, so no drive connection is needed.
class HandCollection : public DataCollectionBase {
public:
    HandCollection() : DataCollectionBase(kSimulated) {}
    // Has to happen in this class: while this body runs the overrides below can still be called,
    // but once the base destructor runs they cannot.
    ~HandCollection() override { StopForDestruction(); }
    void ReadConfig(comm::IMessageExecutor*) override {}
    void WriteConfig(comm::IMessageExecutor*) override {}

    // Does not own the collector. It is null until the first CreateCollector, and afterwards valid
    // only as long as the collection keeps the collector it was given.
    HandCollector* collector = nullptr;

protected:
    std::unique_ptr<IDataCollector> CreateCollector(const ITriggerConfig&, const RequesterFactory&) override
    {
        // The raw pointer is noted before ownership moves out with the return, because made is
        // empty after that.
        auto made = std::make_unique<HandCollector>();
        collector = made.get();
        return made;
    }
};

// The file has no signals and no records. The switchboard tests tell files apart by frame number
// alone.
DataFilePtr FileNumbered(std::int32_t frame)
{
    return std::make_shared<DataFile>(frame, 0, std::vector<std::int32_t>{});
}

// Turns a refusal into its error code, with 0 standing for "did not throw". An exception of
// another type passes through and fails the calling test.
std::int32_t CodeOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const DataAcquisitionException& error) {
        return error.code;
    }
    return 0;
}

class DataCollectionTest : public ::testing::Test {
protected:
    // Returns void because the ASSERT macros leave a function with a plain return. The second
    // check guards Publish, which uses the collector pointer unchecked.
    void StartCollecting()
    {
        ASSERT_TRUE(collection.Start(&trigger, {}));
        ASSERT_NE(collection.collector, nullptr);
        ASSERT_TRUE(collection.IsCollecting());
    }
    // Needs StartCollecting first, as the collector is null until then. The files are placed in
    // the collector before the collection is told of them, so one call announces the whole batch.
    void Publish(std::initializer_list<std::int32_t> frames)
    {
        for (const std::int32_t frame : frames)
            collection.collector->files.push_back(FileNumbered(frame));
        collection.OnDataAvailable();
    }

    // Declared before the collection and so destroyed after it: the trigger whose address Start
    // received is still there when the collection stops.
    MockTriggerConfig trigger;
    HandCollection collection;
};

TEST_F(DataCollectionTest, SubscribersAreCountedOnceAndNullIsRefused)
{
    RecordingSubscriber subscriber(&collection);
    EXPECT_EQ(CodeOf([&] { collection.AddSubscriber(nullptr); }), 2);
    EXPECT_EQ(CodeOf([&] { collection.TakeDataFiles(nullptr); }), 2);
    EXPECT_FALSE(collection.IsSubscribed(&subscriber));
    collection.AddSubscriber(&subscriber);
    // Adding twice must leave a single entry, which the one removal below proves by ending the
    // subscription. The second removal finds nothing and must not throw.
    collection.AddSubscriber(&subscriber);
    EXPECT_TRUE(collection.IsSubscribed(&subscriber));
    collection.RemoveSubscriber(&subscriber);
    collection.RemoveSubscriber(&subscriber);
    EXPECT_FALSE(collection.IsSubscribed(&subscriber));
    // Taking files for someone who is not subscribed gives an empty list, unlike a null
    // subscriber, which is refused with code 2.
    EXPECT_TRUE(collection.TakeDataFiles(&subscriber).empty());
}

TEST_F(DataCollectionTest, ASubscriberThatDoesNotKeepUpKeepsTheNewest21AndIsToldOfEachLoss)
{
    RecordingSubscriber slow(&collection, false);
    collection.AddSubscriber(&slow);
    StartCollecting();
    // One batch of 25 against a limit of 21 loses 25 - 21 = 4 files, the oldest, frames 1 to 4.
    // That makes four "error 105" events, followed by one "data" for the whole batch.
    Publish({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25});
    ASSERT_TRUE(slow.WaitForEvents(5));
    EXPECT_EQ(slow.Events(), (std::vector<std::string>{"error 105", "error 105", "error 105", "error 105", "data 0"}));

    const auto files = collection.TakeDataFiles(&slow);
    ASSERT_EQ(files.size(), 21U);
    EXPECT_EQ(files.front()->GetFrameNumber(), 5);  // oldest first
    EXPECT_EQ(files.back()->GetFrameNumber(), 25);
    // The first call emptied the queue, so files are not delivered twice.
    EXPECT_TRUE(collection.TakeDataFiles(&slow).empty());
}

TEST_F(DataCollectionTest, AStoppingCollectorHandsItsFilesToEverySubscriberBeforeTheirOwnPendingOnes)
{
    RecordingSubscriber first(&collection, false);
    RecordingSubscriber second(&collection, false);
    collection.AddSubscriber(&first);
    collection.AddSubscriber(&second);
    StartCollecting();
    // Neither subscriber takes these, so frames 1 and 2 are still pending in both queues when the
    // collector's last files arrive.
    Publish({1, 2});
    collection.OnDataFiles({FileNumbered(7), FileNumbered(8), FileNumbered(9)});
    for (RecordingSubscriber* subscriber : {&first, &second}) {
        ASSERT_TRUE(subscriber->WaitForEvents(2));
        // The order is by origin and not by frame number: 7 8 9 from the stopping collector come
        // first, then the pending 1 2. The hand-over also clears the queue, so a later take finds
        // nothing.
        EXPECT_EQ(subscriber->Events(), (std::vector<std::string>{"data 0", "handed 7 8 9 1 2"}));
        EXPECT_TRUE(collection.TakeDataFiles(subscriber).empty());
    }
}

TEST_F(DataCollectionTest, SettingsAreRefusedWhileCollectingAndStopIsIdempotent)
{
    RecordingSubscriber subscriber(&collection);
    collection.AddSubscriber(&subscriber);
    StartCollecting();
    // Kept for comparison: CreateCollector overwrites the pointer, so a changed value would reveal
    // a second collector.
    HandCollector* running = collection.collector;
    EXPECT_TRUE(collection.Start(&trigger, {}));  // a second Start makes no new collector
    EXPECT_EQ(collection.collector, running);
    EXPECT_EQ(CodeOf([&] { collection.SetSignalScaling(SignalScaling{}); }), 3);
    collection.Stop();
    EXPECT_FALSE(collection.IsCollecting());
    // The same call that gave code 3 while collecting now gives 0, so the refusal depends on the
    // running capture and not on the scaling passed in.
    EXPECT_EQ(CodeOf([&] { collection.SetSignalScaling(SignalScaling{}); }), 0);
    collection.Stop();
}

TEST(TimedLockTest, AHeldLockIsGivenUpOnAfter100Milliseconds)
{
    TimedLock lock;
    lock.Acquire();
    // Taken before the thread starts, so the measured span covers the whole wait of the second
    // Acquire and cannot come out shorter than it.
    const auto start = std::chrono::steady_clock::now();
    std::int32_t code = 0;
    std::thread other([&] { code = CodeOf([&] { lock.Acquire(); }); });
    // The join also makes reading code below free of a race, since the other thread has finished
    // writing it.
    other.join();
    EXPECT_EQ(code, 106);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    lock.Release();
    // The attempt that gave up must not leave the lock taken or half counted, or this Acquire
    // would throw 106 as well.
    lock.Acquire();  // free again
    lock.Release();
}

// A request handle that is never used: the collector below never starts.
class UnusedRequester : public comm::IMessageExecutor {
public:
    std::unique_ptr<Messages::ErrorMessage> Execute(Messages::IMessage*) override { return nullptr; }
};

TEST(RealDataCollectorTest, ACaptureDurationDecidesHowManyBuffersASingleTriggerCaptureReads)
{
    // Declared ahead of the collectors that are given a reference to it, so it is destroyed after
    // them.
    struct Quiet : IDataCollectionSubscriber {
        void OnDataAvailable() override {}
        void OnErrorCode(std::int32_t) override {}
        void OnDataFiles(const std::vector<DataFilePtr>&) override {}
        void OnDebugMessage(const std::string&) override {}
    } subscriber;
    MockTriggerConfig trigger;
    const SignalPtr current = CreateSignal(38, SignalScaling{});
    // Only the raw pointer is passed, so ownership of the signal stays with current.
    trigger.SetTraceSignals({current.get()});
    HandCollection collection;
    collection.SetOperationalMode(E_DataAqOperationalMode{4});
    collection.SetDecimationRate(E_DataAqDecimationRate{4});  // 1 ms

    RealDataCollectorBase withoutDuration(subscriber, trigger, collection, std::make_unique<UnusedRequester>());
    // Delivering a file by hand stands in for a capture. The file declares 100 records, and the
    // number of buffers wanted is read after it has arrived.
    withoutDuration.DeliverFile(std::make_unique<DataFile>(0, 100, std::vector<std::int32_t>{38}));
    EXPECT_EQ(withoutDuration.GetBuffersWanted(), 2);

    // The duration is the only setting changed between the two collectors, so it accounts for the
    // difference between 2 and 10 buffers. The 10 agrees with 1000 records of 1 ms split into
    // files of 100.
    collection.SetCaptureDuration(1000);
    RealDataCollectorBase withDuration(subscriber, trigger, collection, std::make_unique<UnusedRequester>());
    withDuration.DeliverFile(std::make_unique<DataFile>(0, 100, std::vector<std::int32_t>{38}));
    EXPECT_EQ(withDuration.GetBuffersWanted(), 10);
    EXPECT_EQ(withDuration.TakeDataFiles().size(), 1U);
    EXPECT_TRUE(withDuration.TakeDataFiles().empty());
}

TEST(MockDataCollectionTest, ASimulatedCaptureRecordsSinesOnOneTimeAxisWithoutADrive)
{
    // Declared before the subscriber, so the subscriber is destroyed first and its destructor can
    // still call RemoveSubscriber.
    MockDataCollection collection;
    RecordingSubscriber subscriber(&collection, false);
    collection.AddSubscriber(&subscriber);
    MockTriggerConfig trigger;
    const SignalPtr signal = CreateSignal(38, SignalScaling{});
    trigger.SetTraceSignals({signal.get()});
    trigger.WriteConfig(nullptr);
    collection.SetOperationalMode(E_DataAqOperationalMode{2});
    collection.SetDecimationRate(E_DataAqDecimationRate{0});  // every 50 us: a buffer in a few ms
    collection.WriteConfig(nullptr);
    ASSERT_TRUE(collection.Start(&trigger, {}));
    // Writing the configuration is refused with code 3 during a capture, although the same call
    // was accepted just before Start.
    EXPECT_EQ(CodeOf([&] { collection.WriteConfig(nullptr); }), 3);
    // Waiting for two events before taking lets more than one buffer build up, so the loop below
    // also crosses the boundary between two files.
    ASSERT_TRUE(subscriber.WaitForEvents(2));
    const auto files = collection.TakeDataFiles(&subscriber);
    // Ends the capture while trigger and signal still exist. Both are declared after the
    // collection and would otherwise be destroyed before it.
    collection.Stop();
    ASSERT_GE(files.size(), 2U);
    // Both counters run on across files and are never reset, so a gap, a repeat or a restart at a
    // block boundary fails. Record 2, for example, is expected at 0.0001 s.
    std::uint32_t recordId = 0;
    double time = 0.0;
    for (const auto& file : files) {
        EXPECT_EQ(file->GetRecordCount(), RecordsPerBlock(signal->GetSampleSize()));
        for (auto record = file->RecordsBegin(); record != file->RecordsEnd(); ++record) {
            EXPECT_EQ(record->recordId, recordId++);
            // The expected time is a running sum of 50e-6 and gathers rounding error, hence a
            // tolerance instead of equality.
            EXPECT_NEAR(record->time, time, 1e-9);
            time += 50e-6;
            ASSERT_EQ(record->signals.size(), 1U);
            EXPECT_LE(std::abs(record->signals[0]->GetValue()), 10.0 + 1e-3);
        }
    }
    EXPECT_EQ(subscriber.Events().front(), "data 0");
}

TEST(MockDataCollectionTest, OnlyTheImmediateModeIsSimulated)
{
    MockDataCollection collection;
    MockTriggerConfig trigger;
    collection.SetOperationalMode(E_DataAqOperationalMode{1});
    // Mode 1 passes here without an exception; the refusal comes from Start.
    collection.WriteConfig(nullptr);
    // Written out instead of using CodeOf because the message text is checked as well as the code.
    try {
        collection.Start(&trigger, {});
        FAIL();
    } catch (const DataAcquisitionException& error) {
        EXPECT_EQ(error.code, 1);
        EXPECT_EQ(std::string(error.what()), "Mock Operational Mode Auto Capture Mode is not currently supported.");
    }
    // A refused Start must leave the collection idle, so that the mode can be changed and written
    // again below.
    EXPECT_FALSE(collection.IsCollecting());

    // A drive's trigger configuration cannot drive a simulated capture.
    RealTriggerConfig real;
    // Mode 2 is the one the other simulated captures start with, so the refusal that follows comes
    // from the type of trigger.
    collection.SetOperationalMode(E_DataAqOperationalMode{2});
    collection.WriteConfig(nullptr);
    EXPECT_EQ(CodeOf([&] { collection.Start(&real, {}); }), 1);
}

// The line break at the end of the file yields no extra empty line, so the size minus one is the
// number of records under a header. A file that cannot be opened gives an empty list.
std::vector<std::string> LinesOf(const std::string& path)
{
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

TEST(FileSubscriberTest, ACsvSubscriberWritesEveryRecordOfTheCaptureUnderOneHeader)
{
    const std::string path = (std::filesystem::temp_directory_path() / "qor-capture-test.csv").string();
    MockDataCollection collection;
    // Takes nothing and merely tells the test how far the capture has come.
    RecordingSubscriber watcher(&collection, false);
    collection.AddSubscriber(&watcher);
    MockTriggerConfig trigger;
    const SignalPtr signal = CreateSignal(38, SignalScaling{});
    trigger.SetTraceSignals({signal.get()});
    trigger.WriteConfig(nullptr);
    collection.SetOperationalMode(E_DataAqOperationalMode{2});
    collection.SetDecimationRate(E_DataAqDecimationRate{0});
    collection.WriteConfig(nullptr);
    {
        // The inner block destroys both file subscribers before the subscription check and before
        // the file is read back.
        CSVFileDataSubscriber csv(path, collection);
        CSVFileDataSubscriber second((std::filesystem::temp_directory_path() / "qor-capture-2.csv").string(),
                                     collection);
        EXPECT_EQ(second.GetId(), csv.GetId() + 1);
        ASSERT_TRUE(collection.Start(&trigger, {}));
        ASSERT_TRUE(watcher.WaitForEvents(3));
        collection.Stop();
        EXPECT_EQ(csv.GetWriteError(), "");
    }
    EXPECT_TRUE(collection.IsSubscribed(&watcher));  // the file subscribers left, the watcher stays

    const auto lines = LinesOf(path);
    // The header plus at least two full blocks. The remainder check below then demands that no
    // block was written in part.
    ASSERT_GE(lines.size(), 1U + 2U * static_cast<std::size_t>(RecordsPerBlock(signal->GetSampleSize())));
    EXPECT_EQ(lines[0], "RECORD_ID, TIME (s), " + signal->GetName() + " (" + signal->GetUnitAbbreviation() + ")");
    EXPECT_EQ((lines.size() - 1) % static_cast<std::size_t>(RecordsPerBlock(signal->GetSampleSize())), 0U);
    // Record ids start at 0, so line i begins with i - 1. Searching with rfind from position 0
    // tests the prefix only, and the ", " keeps id 1 from matching 10.
    for (std::size_t i = 1; i < lines.size(); ++i)
        ASSERT_EQ(lines[i].rfind(std::to_string(i - 1) + ", ", 0), 0U) << lines[i];
    std::filesystem::remove(path);
}

TEST(FileSubscriberTest, AFileThatCannotBeWrittenSaysSo)
{
    MockDataCollection collection;
    EXPECT_EQ(CodeOf([&] { CSVFileDataSubscriber("/nonexistent-folder/capture.csv", collection); }), 2);
    // On Linux this device can be opened but fails each write for lack of space, which separates a
    // write error from the open error tested above.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    MockTriggerConfig trigger;
    const SignalPtr signal = CreateSignal(38, SignalScaling{});
    trigger.SetTraceSignals({signal.get()});
    trigger.WriteConfig(nullptr);
    collection.SetOperationalMode(E_DataAqOperationalMode{2});
    collection.SetDecimationRate(E_DataAqDecimationRate{0});
    collection.WriteConfig(nullptr);
    CSVFileDataSubscriber full("/dev/full", collection);
    ASSERT_TRUE(collection.Start(&trigger, {}));
    // The write fails while the capture runs, at a moment the test is not told of, so it polls.
    // The deadline turns a missing error into a failed comparison instead of an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (full.GetWriteError().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    collection.Stop();
    EXPECT_EQ(full.GetWriteError(), "Failed to write file.");
}

}  // namespace
}  // namespace jov::motion::host::DataAcquisition
