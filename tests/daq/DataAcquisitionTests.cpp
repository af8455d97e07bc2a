// The acquisition object: one per process, the capture-mode and sample-rate
// settings, the checks before a file subscriber is made, and a whole
// simulated capture written to a CSV file.

#include "daq/acquisition/DataAcquisitionBase.h"

#include "daq/DaqTestSupport.h"
#include "daq/DataAcquisitionException.h"
#include "daq/acquisition/OutputFileCheck.h"
#include "daq/collect/CollectorTiming.h"
#include "daq/collect/DataCollection.h"
#include "daq/signals/SignalFactory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace jov::motion::host::DataAcquisition {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using testing::Thrown;

// The caller owns the only instance there may be, so another can be made only after the returned
// pointer has let go of it. No host resources are passed, which leaves the scaling at its
// defaults.
std::unique_ptr<IDataAcquisition> Create(std::int32_t kind)
{
    std::unique_ptr<IDataAcquisition> acquisition;
    CreateDataAcquisition(acquisition, kind, nullptr);
    return acquisition;
}

// Both casts are to references and throw std::bad_cast on a mismatch, so this works only for an
// acquisition of the simulated kind. The reference is valid as long as the acquisition is.
const MockDataCollection& CollectionOf(const IDataAcquisition& acquisition)
{
    return dynamic_cast<const MockDataCollection&>(
        dynamic_cast<const DataAcquisitionBase&>(acquisition).GetCollection());
}

// A folder of its own per test, removed afterwards.
class ScratchFolder {
public:
    // The process id keeps test processes running side by side apart. Within one process the name
    // repeats, which works because each folder is removed before the next test makes its own; two
    // at once would share a path.
    ScratchFolder() : path_(fs::temp_directory_path() / ("qor-acquisition-" + std::to_string(::getpid())))
    {
        fs::create_directories(path_);
    }
    ~ScratchFolder() { fs::remove_all(path_); }
    // Only joins the names and creates nothing, so a test can also ask for a path whose folder
    // does not exist.
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// Counts the files the collection hands it and lets a test wait for a number of them.
class FileCounter : public IDataCollectionSubscriber {
public:
    // The counter must be declared after the acquisition: it is then destroyed first and can still
    // unsubscribe from it.
    explicit FileCounter(IDataAcquisition& acquisition) : acquisition_(acquisition) { acquisition.AddSubscriber(this); }
    ~FileCounter() { acquisition_.RemoveSubscriber(this); }

    void OnDataAvailable() override
    {
        // Taking the files happens outside the lock, which covers just the addition.
        const std::size_t taken = acquisition_.TakeDataFiles(this).size();
        {
            std::lock_guard lock(mutex_);
            files_ += taken;
        }
        changed_.notify_all();
    }
    void OnErrorCode(std::int32_t) override {}
    void OnDataFiles(const std::vector<DataFilePtr>&) override {}
    void OnDebugMessage(const std::string&) override {}

    bool WaitForFiles(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        // Files counted before the wait began satisfy it at once; after 20 s it gives up and
        // returns false.
        return changed_.wait_for(lock, 20s, [&] { return files_ >= count; });
    }

private:
    IDataAcquisition& acquisition_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t files_ = 0;
};

TEST(DataAcquisitionTest, OnlyOneObjectExistsAtATime)
{
    {
        // Named, not a temporary, so that it still exists while the second creation is tried; the
        // inner scope then ends it before the next check.
        const auto first = Create(IDataAcquisition::kSimulated);
        EXPECT_TRUE(IDataAcquisition::InstanceExists());
        // The second object is of the other kind, which shows that the limit spans both kinds.
        const auto second = Thrown([] { Create(IDataAcquisition::kDrive); });
        EXPECT_EQ(second.code, 4);
        EXPECT_STREQ(second.what(), "Only one instance of the scope is supported at a time.");
    }
    EXPECT_FALSE(IDataAcquisition::InstanceExists());

    // A kind that does not exist leaves no object behind.
    std::unique_ptr<IDataAcquisition> none;
    // Kind 2 fails after the first object is gone, so its code is 2 for a bad argument and not 4
    // for a second instance.
    const auto invalid = Thrown([&] { CreateDataAcquisition(none, 2, nullptr); });
    EXPECT_EQ(invalid.code, 2);
    EXPECT_STREQ(invalid.what(), "Invalid Type: 2");
    EXPECT_EQ(none, nullptr);
    EXPECT_FALSE(IDataAcquisition::InstanceExists());
    // Making an object now proves that the failed attempt did not keep the single place occupied.
    // The temporary is gone at the end of the statement.
    EXPECT_EQ(Create(IDataAcquisition::kDrive)->GetType(), IDataAcquisition::kDrive);
}

TEST(DataAcquisitionTest, CaptureModesStandForTheCollectionsOperationalModes)
{
    const auto acquisition = Create(IDataAcquisition::kSimulated);
    // Capture mode i and the operational mode it stands for.
    const std::pair<std::int32_t, unsigned short> table[] = {{0, 0}, {1, 4}, {2, 3}, {3, 1}, {4, 2}};
    // The numbering differs between the two sides, for instance 1 becomes 4 and 4 becomes 2, so
    // each mode is checked in both directions: what the collection received and what is read back.
    for (const auto& [captureMode, operationalMode] : table) {
        acquisition->SetCaptureMode(captureMode);
        EXPECT_EQ(static_cast<unsigned short>(CollectionOf(*acquisition).GetOperationalMode()), operationalMode);
        EXPECT_EQ(acquisition->GetCaptureMode(), captureMode);
    }
    // The nearest values outside 0..4 on either side.
    for (const std::int32_t invalid : {5, -1}) {
        const auto failure = Thrown([&] { acquisition->SetCaptureMode(invalid); });
        EXPECT_EQ(failure.code, 2);
        EXPECT_EQ(std::string(failure.what()), "Invalid Trigger Type: " + std::to_string(invalid));
    }
    // The last valid mode of the loop above is still set: a refused one changes nothing.
    EXPECT_EQ(acquisition->GetCaptureMode(), 4);
}

TEST(DataAcquisitionTest, SampleRatesAreTheCollectionsDecimationRates)
{
    const auto acquisition = Create(IDataAcquisition::kSimulated);
    acquisition->SetSampleRate(E_SampleRate{7});
    EXPECT_EQ(static_cast<int>(CollectionOf(*acquisition).GetDecimationRate()), 7);
    EXPECT_EQ(static_cast<int>(acquisition->GetSampleRate().Get()), 7);

    // 15 is one past the last rate with a period. Having none, it appears in the message as 0 s.
    const auto failure = Thrown([&] { acquisition->SetSampleRate(E_SampleRate{15}); });
    EXPECT_EQ(failure.code, 2);
    EXPECT_STREQ(failure.what(), "Invalid Sample Rate: 0 s");
    // The refused rate left the earlier 7 in place.
    EXPECT_EQ(static_cast<int>(acquisition->GetSampleRate().Get()), 7);
}

TEST(DataAcquisitionTest, AFileSubscriberNeedsAWritableFolderAndTheCsvFormat)
{
    ScratchFolder folder;
    const auto acquisition = Create(IDataAcquisition::kSimulated);

    const std::string missing = folder.File("missing/capture.csv");
    const auto noFolder = Thrown([&] { acquisition->AddFileSubscriber(missing, 0); });
    EXPECT_EQ(noFolder.code, 2);
    // Searching backwards from position 0 can match only at the start, so this compares the
    // beginning of the message and leaves its ending open.
    EXPECT_EQ(std::string(noFolder.what())
                  .rfind("Invalid File Path: " + missing +
                             ", Error: Directory where file should be written does not exist."
                             "Parent path for path is not a directory.",
                         0),
              0U)
        << noFolder.what();
    EXPECT_FALSE(acquisition->IsValidFilePath(missing));

    // The path is checked before the format: the check leaves an empty file behind.
    const std::string path = folder.File("capture.txt");
    // Here the path is good and the format is not, which gives code 1 where a bad path gives 2.
    const auto format = Thrown([&] { acquisition->AddFileSubscriber(path, 1); });
    EXPECT_EQ(format.code, 1);
    EXPECT_STREQ(format.what(), "Unsupported file format.");
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0U);

    // The check appends: what a file holds survives it.
    const std::string kept = folder.File("kept.csv");
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // check opens the file.
    std::ofstream(kept) << "earlier capture\n";
    EXPECT_TRUE(acquisition->IsValidFilePath(kept));
    // 15 characters and the line end.
    EXPECT_EQ(fs::file_size(kept), 16U);

    // Ids are handed out in sequence, and removing the same one twice is allowed.
    const std::int32_t first = acquisition->AddFileSubscriber(folder.File("a.csv"), 0);
    const std::int32_t second = acquisition->AddFileSubscriber(folder.File("b.csv"), 0);
    EXPECT_EQ(second, first + 1);
    acquisition->RemoveFileSubscriber(second + 100);  // an id never handed out changes nothing
    acquisition->RemoveFileSubscriber(first);
    acquisition->RemoveFileSubscriber(first);
}

TEST(DataAcquisitionTest, ValidateSignalsTellsTooManyFromOtherFaults)
{
    const auto acquisition = Create(IDataAcquisition::kSimulated);
    // Returns the owning list; the pointers made by refs are valid only while that list exists,
    // which is why the lists below are named.
    auto make = [](int id, std::size_t count) {
        SignalList signals;
        for (std::size_t i = 0; i < count; ++i)
            signals.push_back(CreateSignal(id, SignalScaling{}));
        return signals;
    };
    auto refs = [](const SignalList& signals) {
        SignalRefs result;
        for (const SignalPtr& signal : signals)
            result.push_back(signal.get());
        return result;
    };
    const SignalList two = make(38, 2);
    const SignalList seventeen = make(5, 17);
    const SignalList nineLong = make(1, 9);  // 36 bytes a record
    EXPECT_EQ(acquisition->ValidateSignals(refs(two)), 0);
    // Seventeen signals are too many and have a code of their own, 1; a record that is too long
    // and a null entry share code 2.
    EXPECT_EQ(acquisition->ValidateSignals(refs(seventeen)), 1);
    EXPECT_EQ(acquisition->ValidateSignals(refs(nineLong)), 2);
    EXPECT_EQ(acquisition->ValidateSignals({two[0].get(), nullptr}), 2);
}

TEST(DataAcquisitionTest, WithoutADriveTheScalingIsTheDefaultAndReachesTheCollection)
{
    const auto acquisition = Create(IDataAcquisition::kSimulated);
    // Spoils two values first, so that the defaults found afterwards can only come from the
    // update.
    acquisition->GetSignalScaling().currentFullScale = 7.0;
    acquisition->GetSignalScaling().positionUnitName = "mm";
    acquisition->UpdateSignalScaling(nullptr);
    const SignalScaling defaults;
    // Looks at the acquisition's scaling and at the collection's, since an update has to reach
    // both. The cast gives the two pointers the same const type, which a braced list in a loop
    // needs.
    for (const SignalScaling* scaling : {static_cast<const SignalScaling*>(&acquisition->GetSignalScaling()),
                                         &CollectionOf(*acquisition).GetSignalScaling()}) {
        EXPECT_EQ(scaling->currentFullScale, defaults.currentFullScale);
        EXPECT_EQ(scaling->positionUnitName, "Cts");
        EXPECT_EQ(scaling->velocityUnitName, "CtsPerSec");
    }
}

TEST(DataAcquisitionTest, ASimulatedCaptureIsWrittenToACsvFile)
{
    ScratchFolder folder;
    const std::string path = folder.File("capture.csv");
    const auto acquisition = Create(IDataAcquisition::kSimulated);
    // Must live through both captures, because the acquisition is handed a plain pointer to it.
    const SignalPtr signal = CreateSignal(38, acquisition->GetSignalScaling());
    acquisition->SetSelectedSignals({signal.get()});
    acquisition->SetCaptureMode(4);               // immediate
    acquisition->SetSampleRate(E_SampleRate{0});  // every 50 us: a buffer in a few ms
    FileCounter counter(*acquisition);
    // Added before Start, so the file begins with record 0, as the loop over the lines expects.
    acquisition->AddFileSubscriber(path, 0);
    ASSERT_TRUE(acquisition->Start(nullptr));
    EXPECT_TRUE(acquisition->IsCollecting());
    // Two files are enough to show that record ids run on from one buffer to the next.
    ASSERT_TRUE(counter.WaitForFiles(2));

    // While collecting, nothing that describes the capture may change; the path is not even looked at.
    EXPECT_EQ(Thrown([&] { acquisition->AddFileSubscriber("/no/such/folder/x.csv", 7); }).code, 3);
    const auto write = Thrown([&] { acquisition->WriteConfiguration(nullptr); });
    EXPECT_EQ(write.code, 3);
    EXPECT_STREQ(write.what(), "Cannot Write Configuration while Collecting Data.");
    // Collecting ends before the file is read, so the line count is final.
    acquisition->Stop();
    EXPECT_FALSE(acquisition->IsCollecting());

    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    const auto perBlock = static_cast<std::size_t>(RecordsPerBlock(signal->GetSampleSize()));
    ASSERT_GE(lines.size(), 1 + 2 * perBlock);
    EXPECT_EQ(lines[0], "RECORD_ID, TIME (s), " + signal->GetName() + " (" + signal->GetUnitAbbreviation() + ")");
    // 314 records a block for this 2-byte signal: past the heading, no block is cut short.
    EXPECT_EQ((lines.size() - 1) % perBlock, 0U);
    for (std::size_t i = 1; i < lines.size(); ++i)
        ASSERT_EQ(lines[i].rfind(std::to_string(i - 1) + ", ", 0), 0U) << lines[i];

    // The file subscriber lived for one capture: the next one needs a new subscriber.
    ASSERT_TRUE(acquisition->Start(nullptr));
    acquisition->Stop();
    std::ifstream again(path);
    std::size_t count = 0;
    for (std::string line; std::getline(again, line);)
        ++count;
    // The same count as before means that the second capture neither added to the file nor emptied
    // it.
    EXPECT_EQ(count, lines.size());
}

TEST(OutputFileCheckTest, AFileInAPlainFileIsRefused)
{
    ScratchFolder folder;
    // An ordinary file used as if it were a folder: the parent of the path exists but cannot hold
    // anything.
    const std::string plain = folder.File("plain");
    std::ofstream(plain) << "x";
    const OutputFileCheck check = CheckOutputFile(plain + "/capture.csv");
    EXPECT_FALSE(check.ok);
    // The message starts with the sentence about the parent path; the one about a folder that does
    // not exist, seen with a missing folder, does not come first here.
    EXPECT_EQ(check.message.rfind("Parent path for path is not a directory.", 0), 0U) << check.message;
    // A path that passes carries no message at all.
    EXPECT_TRUE(CheckOutputFile(folder.File("fine.csv")).message.empty());
}

}  // namespace
}  // namespace jov::motion::host::DataAcquisition
