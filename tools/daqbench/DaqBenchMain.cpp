// daqbench: whether a drive collector keeps up with the simulated drive's
// scope at its highest sample rate over UDP (the loopback). An immediate
// capture runs for a while; the drive stops its capture when a buffer fills
// while the other is still full, so a collector that falls behind loses
// blocks. Prints the blocks received against those the drive filled in that
// time (blocks lost, goal 0) and the collecting thread's CPU share.
//
// A measurement, not a test: it is built with the tools and run by hand.

#include "channel/EthernetChannel.h"
#include "comm/IDriveConnector.h"
#include "comm/ObjectRequester.h"
#include "control/controller/DriveController.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/HostResources.h"
#include "daq/collect/CollectorTiming.h"
#include "daq/collect/DataCollection.h"
#include "daq/signals/SignalFactory.h"
#include "daq/trigger/RealTriggerConfig.h"
#include "drivesim/CatalogueDrive.h"
#include "drivesim/RunningDrive.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"

#include <boost/program_options.hpp>

#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

namespace po = boost::program_options;
namespace daq = jov::motion::host::DataAcquisition;
using namespace jov::motion;
using Clock = std::chrono::steady_clock;

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A drive collection that also notes the CPU time of the thread its collector
// reports from: the collector's own, which sends a debug text at every poll.
class MeasuredCollection : public daq::RealDataCollection {
public:
    ~MeasuredCollection() override { StopForDestruction(); }
    void OnDebugMessage(const std::string& text) override
    {
        const double cpu = ThreadCpuSeconds();
        const auto now = Clock::now();
        {
            std::lock_guard lock(mutex_);
            if (!measuring_) {
                measuring_ = true;
                firstCpu_ = cpu;
                firstWall_ = now;
            }
            lastCpu_ = cpu;
            lastWall_ = now;
        }
        RealDataCollection::OnDebugMessage(text);
    }
    double CpuShare()
    {
        std::lock_guard lock(mutex_);
        const double wall = std::chrono::duration<double>(lastWall_ - firstWall_).count();
        return wall > 0 ? (lastCpu_ - firstCpu_) / wall : 0.0;
    }

private:
    std::mutex mutex_;
    bool measuring_ = false;
    double firstCpu_ = 0, lastCpu_ = 0;
    Clock::time_point firstWall_, lastWall_;
};

// Counts what arrives.
class Counter : public daq::IDataCollectionSubscriber {
public:
    explicit Counter(daq::IDataCollection& collection) : collection_(collection) {}
    void OnDataAvailable() override { Count(collection_.TakeDataFiles(this)); }
    void OnErrorCode(std::int32_t code) override
    {
        std::lock_guard lock(mutex_);
        if (firstError == 0)
            firstError = code;
    }
    void OnDataFiles(const std::vector<daq::DataFilePtr>& files) override { Count(files); }
    void OnDebugMessage(const std::string& text) override
    {
        std::lock_guard lock(mutex_);
        if (!text.starts_with("Sleeping") && !text.starts_with("Entering") && !text.starts_with("Buffer Ready") &&
            !text.starts_with("Successfully"))
            lastProblem = text;
    }

    std::mutex mutex_;
    long files = 0;
    long records = 0;
    std::int32_t firstError = 0;
    std::string lastProblem;

private:
    void Count(const std::vector<daq::DataFilePtr>& batch)
    {
        std::lock_guard lock(mutex_);
        for (const auto& file : batch) {
            ++files;
            records += file->GetRecordCount();
        }
    }
    daq::IDataCollection& collection_;
};

}  // namespace

int main(int argc, char** argv)
{
    double seconds = 10.0;
    int signals = 1;
    int rate = 0;
    po::options_description options("Usage: daqbench [options]");
    options.add_options()("help", "this text")("seconds", po::value(&seconds)->default_value(seconds),
                                               "how long the capture runs")(
        "signals", po::value(&signals)->default_value(signals), "how many 32-bit signals are recorded (1 to 8)")(
        "decimation", po::value(&rate)->default_value(rate), "the decimation rate: 0 samples every 50 us (0 to 14)");
    po::variables_map values;
    try {
        po::store(po::parse_command_line(argc, argv, options), values);
        po::notify(values);
    } catch (const po::error& error) {
        std::cerr << "daqbench: " << error.what() << "\n" << options;
        return 2;
    }
    if (values.count("help") != 0 || seconds <= 0 || signals < 1 || signals > 8 || rate < 0 || rate > 14) {
        std::cout << options;
        return values.count("help") != 0 ? 0 : 2;
    }

    try {
        drivesim::SimulationSettings motion;
        drivesim::CatalogueDriveSettings settings;
        drivesim::MovingDrive::Prepare(settings, motion);
        drivesim::SimulatorLog log;
        drivesim::WallClock clock;
        drivesim::CatalogueDrive catalogue(settings, log);
        drivesim::MovingDrive moving(catalogue, motion, clock, log);
        drivesim::RunningUdpDrive drive(moving.Store(), "127.0.0.1", 0);

        host::DriveController controller;
        drive::IDriveConnector& connector = *controller.GetConnector(0);
        fieldbus::EthernetChannel ethernet;
        ethernet.SetAddress(0x7F000001);
        ethernet.SetPort(drive.server.Port());
        connector.SetChannel(&ethernet);
        connector.SetNodeAddress(1);
        if (!connector.PrepareLink({}) || !connector.Connect())
            throw std::runtime_error("the drive controller did not connect");
        host::ChannelResources& link = *controller.GetHostResources().GetLink(0);
        host::comm::ObjectRequester requester = link.CreateRequester();

        // Position feedback is a 32-bit signal of every drive.
        daq::SignalList trace;
        daq::SignalRefs refs;
        for (int i = 0; i < signals; ++i) {
            trace.push_back(daq::CreateSignal(36, daq::SignalScaling{}));
            refs.push_back(trace.back().get());
        }
        daq::RealTriggerConfig trigger;
        trigger.SetTraceSignals(refs);
        trigger.WriteConfig(&requester);

        MeasuredCollection collection;
        Counter counter(collection);
        collection.AddSubscriber(&counter);
        collection.SetOperationalMode(daq::E_DataAqOperationalMode{2});
        collection.SetDecimationRate(static_cast<daq::E_DataAqDecimationRate>(rate));
        collection.WriteConfig(&requester);  // the drive starts capturing
        const auto start = Clock::now();
        collection.Start(&trigger,
                         [&link] { return std::make_unique<host::comm::ObjectRequester>(link.CreateRequester()); });
        while (collection.IsCollecting() && Clock::now() - start < std::chrono::duration<double>(seconds))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        collection.Stop();
        collection.RemoveSubscriber(&counter);

        const std::int64_t fillTime = daq::BufferFillTime(refs, rate);
        const long filled = static_cast<long>(elapsed * 1e6 / static_cast<double>(fillTime));
        std::lock_guard lock(counter.mutex_);
        std::printf("immediate capture of %d signal(s) every %lld us over UDP for %.1f s\n", signals,
                    static_cast<long long>(daq::SamplePeriodMicroseconds(rate)), elapsed);
        std::printf("  a buffer of %d records fills every %.2f ms\n",
                    daq::RecordsPerBlock(daq::GetSignalListSize(refs)), static_cast<double>(fillTime) / 1000.0);
        std::printf("  blocks received: %ld (%ld records); filled by the drive in that time: about %ld\n",
                    counter.files, counter.records, filled);
        std::printf("  blocks lost: %ld%s\n", filled > counter.files ? filled - counter.files : 0L,
                    counter.firstError != 0 ? " (the capture ended with an error)" : "");
        if (counter.firstError != 0)
            std::printf("  error %d: %s\n", counter.firstError, counter.lastProblem.c_str());
        std::printf("  collecting thread's CPU share: %.1f %%\n", 100.0 * collection.CpuShare());
        connector.Disconnect();
    } catch (const std::exception& failure) {
        std::cerr << "daqbench: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
