// The acquisition object of a drive: a capture configured, written and
// started through a drive controller's link to the simulated drive on UDP,
// and written to a CSV file.

#include "control/ControlTestSupport.h"
#include "control/resources/DriveTransferHost.h"
#include "daq/DataAcquisitionException.h"
#include "daq/acquisition/IDataAcquisition.h"
#include "daq/collect/CollectorTiming.h"
#include "daq/signals/SignalFactory.h"
#include "drivesim/RunningDrive.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "model/DriveModelRegistry.h"
#include "storage/StorageAreaRegistry.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/TransferSet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace jov::motion::host::DataAcquisition {
namespace {

using namespace std::chrono_literals;
namespace sim = drivesim;

constexpr int kCurrentSignal = 38;
constexpr int kImmediateCaptureMode = 4;
// Rate 4 is a period of 1000 us; the CSV times below are checked against it.
constexpr auto kEveryMillisecond = E_SampleRate{4};

// Returns the settings by value so that they can be built inside a member initializer, before the
// drive that takes them exists.
sim::CatalogueDriveSettings TunedFor(const sim::SimulationSettings& motion)
{
    sim::CatalogueDriveSettings drive;
    sim::MovingDrive::Prepare(drive, motion);
    return drive;
}

// The simulated drive with its motor and acquisition module running in real time, served on UDP.
struct ServedMovingDrive {
    // The server is bound to port 0, which lets the system pick a free port, so the channel has to
    // ask the running server for the number. The address is the loopback one in numeric form,
    // matching the text form the server gets.
    ServedMovingDrive()
    {
        channel.SetAddress(0x7F000001);
        channel.SetPort(served.server.Port());
    }

    // Members are built in this order and each uses those above it: the catalogue needs the motion
    // settings and the log, the moving drive needs the catalogue and the clock, and the server
    // needs the drive's store. Destruction runs backwards, so the server goes before the drive it
    // serves.
    sim::SimulationSettings motion;
    sim::SimulatorLog log;
    sim::WallClock clock;
    sim::CatalogueDrive catalogue{TunedFor(motion), log};
    sim::MovingDrive moving{catalogue, motion, clock, log};
    sim::RunningUdpDrive served{moving.Store(), "127.0.0.1", 0};
    fieldbus::EthernetChannel channel;
};

// Counts the files the collection hands it.
class FileCounter : public IDataCollectionSubscriber {
public:
    // Subscribing comes last: the mutex and the counters are already built when the body runs, so
    // a callback may arrive at once. The acquisition must outlive this object, whose destructor
    // calls it again.
    explicit FileCounter(IDataAcquisition& acquisition) : acquisition_(acquisition) { acquisition.AddSubscriber(this); }
    ~FileCounter() { acquisition_.RemoveSubscriber(this); }

    void OnDataAvailable() override
    {
        // The files are taken before the lock, so the collection is never called with mutex_ held.
        const std::size_t taken = acquisition_.TakeDataFiles(this).size();
        {
            std::lock_guard lock(mutex_);
            files_ += taken;
        }
        changed_.notify_all();
    }
    // Codes are only stored and wake nobody: WaitForFiles ends on the file count or its time
    // limit, and the test prints the codes when the wait fails.
    void OnErrorCode(std::int32_t code) override
    {
        std::lock_guard lock(mutex_);
        codes_.push_back(code);
    }
    // Files handed over through this call stay out of the count, which rests on TakeDataFiles
    // alone.
    void OnDataFiles(const std::vector<DataFilePtr>&) override {}
    void OnDebugMessage(const std::string&) override {}

    bool WaitForFiles(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        // The predicate is tested before sleeping too, so files that came before the wait count,
        // and spurious wake-ups do no harm. False means 30 s went by.
        return changed_.wait_for(lock, 30s, [&] { return files_ >= count; });
    }
    std::vector<std::int32_t> Codes()
    {
        std::lock_guard lock(mutex_);
        return codes_;
    }

private:
    IDataAcquisition& acquisition_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t files_ = 0;
    std::vector<std::int32_t> codes_;
};

TEST(DataAcquisitionOnADrive, AnImmediateCaptureThroughTheDriveControllersLinkIsWrittenToCsv)
{
    ServedMovingDrive drive;
    testing::ConnectedController connected(drive.channel);
    ASSERT_TRUE(connected.Connect());
    ChannelResources* link = connected.controller.GetHostResources().GetLink(0);
    testing::TemporaryFile csv("qor-acquisition-drive.csv");

    std::unique_ptr<IDataAcquisition> acquisition;
    CreateDataAcquisition(acquisition, IDataAcquisition::kDrive, nullptr);
    // The acquisition is given a plain pointer below, so this owner stays in scope for the whole
    // test.
    const SignalPtr current = CreateSignal(kCurrentSignal, acquisition->GetSignalScaling());
    acquisition->SetSelectedSignals({current.get()});
    acquisition->SetCaptureMode(kImmediateCaptureMode);
    acquisition->SetSampleRate(kEveryMillisecond);
    // A drive's configuration cannot be written without a link.
    EXPECT_EQ(
        [&] {
            // Turns the outcome into a number: the failure's code, or 0 when nothing was thrown,
            // which the expected 2 then rejects.
            try {
                acquisition->WriteConfiguration(nullptr);
            } catch (const DataAcquisitionException& failure) {
                return failure.code;
            }
            return 0;
        }(),
        2);

    // Both subscribers are in place before Start, because the CSV check below expects the first
    // line of data to be record 0.
    FileCounter counter(*acquisition);
    acquisition->AddFileSubscriber(csv.Path().string(), 0);
    // The only earlier write failed for want of a link, so the settings read back further down
    // reached the drive through this call.
    ASSERT_TRUE(acquisition->Start(link));
    ASSERT_TRUE(counter.WaitForFiles(2)) << ::testing::PrintToString(counter.Codes());
    acquisition->Stop();
    EXPECT_EQ(counter.Codes(), std::vector<std::int32_t>{});

    // What the drive holds now is what was written.
    acquisition->SetCaptureMode(0);
    // Mode and rate are first set to other values than those captured with; otherwise the
    // comparisons below would pass even if reading changed nothing.
    acquisition->SetSampleRate(E_SampleRate{0});
    acquisition->ReadConfiguration(link);
    EXPECT_EQ(acquisition->GetCaptureMode(), kImmediateCaptureMode);
    EXPECT_EQ(acquisition->GetSampleRate().Get(), static_cast<int>(kEveryMillisecond));
    ASSERT_EQ(acquisition->GetTraceSignals().size(), 1U);
    EXPECT_EQ(acquisition->GetTraceSignals().front()->GetId(), kCurrentSignal);

    std::ifstream file(csv.Path());
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    // A 2-byte signal gives 314 records a block, so two files and the heading make at least 629
    // lines.
    const auto perBlock = static_cast<std::size_t>(RecordsPerBlock(current->GetSampleSize()));
    ASSERT_GE(lines.size(), 1 + 2 * perBlock);
    EXPECT_EQ(lines[0], "RECORD_ID, TIME (s), " + current->GetName() + " (" + current->GetUnitAbbreviation() + ")");
    // Only whole blocks are written: without the heading, the line count is a multiple of 314.
    EXPECT_EQ((lines.size() - 1) % perBlock, 0U);
    // One sample a millisecond, on one time axis.
    // One sample a millisecond, on one time axis across the files.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string prefix = std::to_string(i - 1) + ", ";
        ASSERT_EQ(lines[i].rfind(prefix, 0), 0U) << lines[i];
        EXPECT_NEAR(std::stod(lines[i].substr(prefix.size())), 0.001 * static_cast<double>(i - 1), 1e-9) << lines[i];
    }
}

// The groups the scaling is read from, loaded into the working model from the uploaded cache.
class ScalingFromADrive : public ::testing::Test {
protected:
    // The order matters: the cache is filled by the upload, the transfer set needs its host and
    // factory, and only then can groups move from the cache into the model.
    void SetUp() override
    {
        ASSERT_TRUE(connected.Connect());
        ASSERT_EQ(connected.controller.UploadAll(), 1);
        drive::transfer::TransferSet::SetEnvironment(&host, &factory);
        drive::transfer::TransferSet& transfers = *drive::transfer::TransferSet::Get(&connected.controller);
        for (const int group : {18, 38, 57, 59})
            transfers.TransferFromCache(group, drive::model::kWorkingModel);
    }
    // The transfer environment holds pointers to two members of this fixture. It is cleared here,
    // before they are destroyed, and the registries are emptied so that the next test starts
    // without this drive's model.
    void TearDown() override
    {
        drive::transfer::TransferSet::Remove(nullptr);
        drive::transfer::TransferSet::SetEnvironment(nullptr, nullptr);
        jov::persist::storagearea::StorageAreaRegistry::Remove(nullptr);
        drive::model::ReleaseAllDriveModels();
    }

    ServedMovingDrive served;
    testing::ConnectedController connected{served.channel};
    DriveTransferHost host;
    drive::transfer::DriveTransferFactory factory;
};

TEST_F(ScalingFromADrive, TheScalingFollowsTheDrivesModelAndReachesTheCollection)
{
    HostResources& resources = connected.controller.GetHostResources();
    std::unique_ptr<IDataAcquisition> acquisition;
    CreateDataAcquisition(acquisition, IDataAcquisition::kDrive, &resources);

    const auto model = drive::model::GetDriveModel(&connected.controller, drive::model::kWorkingModel);
    // Held by reference, so the checks below read the acquisition's own scaling.
    const SignalScaling& scaling = acquisition->GetSignalScaling();
    // Compared for exact equality: the scaling takes the model's figure without converting it.
    EXPECT_EQ(scaling.currentFullScale, model->GetElectrical().GetPowerBoard().ratedPeakCurrent);
    EXPECT_EQ(scaling.velocityLoopRate, model->GetElectrical().GetServoTiming().GetVelocityLoopRate());
    // The bridge voltage was read from the drive just now.
    EXPECT_EQ(scaling.outputVoltageFullScale, model->GetControl().powerBridgeStatus.values[0]);
    EXPECT_GT(scaling.positionCountsPerUnit, 0.0);
    EXPECT_FALSE(scaling.positionUnitName.empty());
    EXPECT_FALSE(scaling.velocityUnitName.empty());

    // Without the drive the defaults come back, and the collection gets them too.
    acquisition->UpdateSignalScaling(nullptr);
    EXPECT_EQ(acquisition->GetSignalScaling().positionUnitName, "Cts");
}

}  // namespace
}  // namespace jov::motion::host::DataAcquisition
