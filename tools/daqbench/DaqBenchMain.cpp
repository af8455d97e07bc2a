// daqbench: whether a drive collector keeps up with the simulated drive's
// scope at its highest sample rate over UDP (the loopback). An immediate
// capture runs for a while; the drive stops its capture when a buffer fills
// while the other is still full, so a collector that falls behind loses
// blocks. Prints the blocks received against those the drive filled in that
// time (blocks lost, goal 0) and the collecting thread's CPU share.
//
// In the same run, on a drive of its own, a bare loop sends the same drive
// messages straight through a channel object of the UDP plug-in (no request
// worker, no state machine, no files): what it loses is what this machine's
// scheduling costs any collector, the reference the collector is read against.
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
#include "daqbench/BareCollector.h"
#include "drivesim/CatalogueDrive.h"
#include "drivesim/RunningDrive.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"

#include <boost/program_options.hpp>

#include <dirent.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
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

// What the kernel counted for each thread of this process so far: the time it ran and the time
// it was ready to run but waited for a processor, and how many times it was put on one
// (/proc/self/task/<id>/schedstat: nanoseconds, nanoseconds, turns).
// Both are counted per thread, so a busy machine does not blur what the host's threads spent on
// the processor; the wait is what a busy machine cost them.
struct ThreadTime {
    double ran = 0;     // s
    double waited = 0;  // s
    double turns = 0;
};
using ThreadTimes = std::map<long, ThreadTime>;

ThreadTimes ReadThreadTimes()
{
    ThreadTimes times;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return times;
    while (const dirent* entry = readdir(tasks)) {
        const long id = std::strtol(entry->d_name, nullptr, 10);
        if (id <= 0)
            continue;
        std::ifstream stat(std::string("/proc/self/task/") + entry->d_name + "/schedstat");
        double ran = 0;
        double waited = 0;
        double turns = 0;
        if (stat >> ran >> waited >> turns)
            times[id] = {ran * 1e-9, waited * 1e-9, turns};
    }
    closedir(tasks);
    return times;
}

// The time the threads not in `excluded` ran and waited between two readings; a thread that
// began meanwhile counts from 0.
ThreadTime HostTime(const ThreadTimes& before, const ThreadTimes& after, const std::set<long>& excluded)
{
    ThreadTime sum;
    for (const auto& [id, time] : after) {
        if (excluded.count(id) != 0)
            continue;
        const auto earlier = before.find(id);
        const ThreadTime start = earlier != before.end() ? earlier->second : ThreadTime{};
        sum.ran += time.ran - start.ran;
        sum.waited += time.waited - start.waited;
        sum.turns += time.turns - start.turns;
    }
    return sum;
}

std::set<long> ThreadIds(const ThreadTimes& times)
{
    std::set<long> ids;
    for (const auto& entry : times)
        ids.insert(entry.first);
    return ids;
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

drivesim::CatalogueDriveSettings TunedFor(const drivesim::SimulationSettings& motion)
{
    drivesim::CatalogueDriveSettings settings;
    drivesim::MovingDrive::Prepare(settings, motion);
    return settings;
}

// A simulated drive on the loopback, a drive controller connected to it and
// the trace (signals 32-bit position feedback) written to its acquisition module.
class BenchDrive {
public:
    explicit BenchDrive(int signals)
    {
        // The simulated drive's threads run from here on; every thread made later is the host's.
        // This thread runs the host's side too (the bare loop), so it is no drive thread.
        driveThreads = ThreadIds(ReadThreadTimes());
        driveThreads.erase(mainThread);
        ethernet.SetAddress(0x7F000001);
        ethernet.SetPort(server.server.Port());
        connector.SetChannel(&ethernet);
        connector.SetNodeAddress(1);
        if (!connector.PrepareLink({}) || !connector.Connect())
            throw std::runtime_error("the drive controller did not connect");
        for (int i = 0; i < signals; ++i) {
            trace.push_back(daq::CreateSignal(36, daq::SignalScaling{}));
            refs.push_back(trace.back().get());
        }
        trigger.SetTraceSignals(refs);
        host::comm::ObjectRequester requester = Link().CreateRequester();
        trigger.WriteConfig(&requester);
    }
    ~BenchDrive() { connector.Disconnect(); }
    BenchDrive(const BenchDrive&) = delete;
    BenchDrive& operator=(const BenchDrive&) = delete;

    host::ChannelResources& Link() { return *controller.GetHostResources().GetLink(0); }
    // Writes the capture's mode and rate, which starts it.
    void StartCapture(daq::RealDataCollection& collection, int rate)
    {
        collection.SetOperationalMode(daq::E_DataAqOperationalMode{2});
        collection.SetDecimationRate(static_cast<daq::E_DataAqDecimationRate>(rate));
        host::comm::ObjectRequester requester = Link().CreateRequester();
        collection.WriteConfig(&requester);
    }

    drivesim::SimulationSettings motion;
    drivesim::SimulatorLog log;
    drivesim::WallClock clock;
    drivesim::CatalogueDrive catalogue{TunedFor(motion), log};
    drivesim::MovingDrive moving{catalogue, motion, clock, log};
    drivesim::RunningUdpDrive server{moving.Store(), "127.0.0.1", 0};
    host::DriveController controller;
    drive::IDriveConnector& connector = *controller.GetConnector(0);
    fieldbus::EthernetChannel ethernet;
    daq::SignalList trace;
    daq::SignalRefs refs;
    daq::RealTriggerConfig trigger;
    std::set<long> driveThreads;
    static inline const long mainThread = static_cast<long>(gettid());
};

struct Capture {
    daqbench::CaptureCount count;
    // The longest the simulated drive stood still (its threads not run by the
    // machine) before simulating that time at once: a buffer's fill time or
    // more fills a buffer in one go, as no real drive does, and an overrun in
    // such a run may be the simulation's, not the collector's.
    double driveStall = 0;  // s
    double cpuShare = 0;
    std::int32_t error = 0;
    std::string problem;
    // What the host's threads (all but the simulated drive's) ran and waited for a processor
    // during the capture.
    ThreadTime host;
};

Capture MeasureCollector(int signals, int rate, double seconds)
{
    BenchDrive drive(signals);
    MeasuredCollection collection;
    Counter counter(collection);
    collection.AddSubscriber(&counter);
    drive.StartCapture(collection, rate);
    drive.moving.Motion().TakeLongestCatchUp();
    const ThreadTimes before = ReadThreadTimes();
    const auto start = Clock::now();
    host::ChannelResources& link = drive.Link();
    collection.Start(&drive.trigger,
                     [&link] { return std::make_unique<host::comm::ObjectRequester>(link.CreateRequester()); });
    while (collection.IsCollecting() && Clock::now() - start < std::chrono::duration<double>(seconds))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Capture capture;
    capture.count.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    capture.host = HostTime(before, ReadThreadTimes(), drive.driveThreads);
    collection.Stop();
    collection.RemoveSubscriber(&counter);
    std::lock_guard lock(counter.mutex_);
    capture.count.blocks = counter.files;
    capture.count.records = counter.records;
    capture.count.stoppedByTheDrive = counter.firstError != 0;
    capture.error = counter.firstError;
    capture.problem = counter.lastProblem;
    capture.cpuShare = collection.CpuShare();
    capture.driveStall = drive.moving.Motion().TakeLongestCatchUp().count();
    return capture;
}

Capture MeasureBareLoop(int signals, int rate, double seconds, std::int64_t fillTime)
{
    BenchDrive drive(signals);
    daq::RealDataCollection collection;
    drive.StartCapture(collection, rate);
    // The collector's shortest poll step.
    const std::chrono::microseconds step(std::max<std::int64_t>(100, fillTime / 40));
    daqbench::BareCollector bare(drive.ethernet, step);
    drive.moving.Motion().TakeLongestCatchUp();
    Capture capture;
    const ThreadTimes before = ReadThreadTimes();
    capture.count = bare.Run(std::chrono::duration<double>(seconds));
    capture.host = HostTime(before, ReadThreadTimes(), drive.driveThreads);
    capture.driveStall = drive.moving.Motion().TakeLongestCatchUp().count();
    return capture;
}

// The blocks the drive filled in the capture's whole time less those received:
// after an overrun the drive records nothing more, so every block it would
// have filled until the end counts as lost. In a capture the collector ended
// itself, the block filled last may still have been on its way when it
// stopped: that one is not counted lost.
long Lost(const daqbench::CaptureCount& count, double seconds, std::int64_t fillTime)
{
    const double span = count.stoppedByTheDrive ? std::max(seconds, count.seconds) : count.seconds;
    const long filled = static_cast<long>(span * 1e6 / static_cast<double>(fillTime));
    const long expected = count.stoppedByTheDrive ? filled : filled - 1;
    return expected > count.blocks ? expected - count.blocks : 0L;
}

// Whether the simulated drive's own stall may have overrun it: after standing
// still it simulates that time at once, so a collector has only the rest of a
// fill time to see a buffer full and read it. Less than one poll step and a
// block's read (the bare loop's mean, when it ran) is no collector's fault.
bool DriveMayHaveOverrun(const Capture& capture, std::int64_t fillTime, double readSeconds)
{
    const double step = static_cast<double>(std::max<std::int64_t>(100, fillTime / 40)) * 1e-6;
    const double left = static_cast<double>(fillTime) * 1e-6 - capture.driveStall;
    return left <= 0 || (readSeconds > 0 && left < step + readSeconds);
}

void PrintCapture(const char* name, const Capture& capture, double seconds, std::int64_t fillTime, double readSeconds)
{
    const daqbench::CaptureCount& count = capture.count;
    if (count.stoppedByTheDrive)
        std::printf("%s: the drive overran and stopped the capture after %.2f s of %.1f s\n", name, count.seconds,
                    seconds);
    else
        std::printf("%s: recorded for %.2f s\n", name, count.seconds);
    std::printf("  blocks received: %ld (%ld records); blocks lost: %ld\n", count.blocks, count.records,
                Lost(count, seconds, fillTime));
    if (capture.error != 0)
        std::printf("  error %d: %s\n", capture.error, capture.problem.c_str());
    const char* verdict = "";
    if (1e6 * capture.driveStall >= static_cast<double>(fillTime))
        verdict = ", a buffer's fill time or more: the drive itself may have overrun";
    else if (DriveMayHaveOverrun(capture, fillTime, readSeconds))
        verdict = ", leaving less than a poll step and a block's read of the fill time: the drive itself may have "
                  "overrun";
    std::printf("  the simulated drive stood still for at most %.2f ms%s\n", 1000 * capture.driveStall, verdict);
    if (count.blocks > 0)
        std::printf("  the host's threads a block: %.1f us on a processor in %.1f turns, %.1f us ready but waiting for "
                    "one\n",
                    1e6 * capture.host.ran / static_cast<double>(count.blocks),
                    capture.host.turns / static_cast<double>(count.blocks),
                    1e6 * capture.host.waited / static_cast<double>(count.blocks));
}

double LoadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

}  // namespace

int main(int argc, char** argv)
{
    double seconds = 10.0;
    int signals = 1;
    int rate = 0;
    bool reference = true;
    po::options_description options("Usage: daqbench [options]");
    options.add_options()("help", "this text")("seconds", po::value(&seconds)->default_value(seconds),
                                               "how long each capture runs")(
        "signals", po::value(&signals)->default_value(signals), "how many 32-bit signals are recorded (1 to 8)")(
        "decimation", po::value(&rate)->default_value(rate), "the decimation rate: 0 samples every 50 us (0 to 14)")(
        "reference", po::value(&reference)->default_value(reference),
        "also run the bare loop on a drive of its own (true or false)");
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
        daq::SignalList trace;
        daq::SignalRefs refs;
        for (int i = 0; i < signals; ++i) {
            trace.push_back(daq::CreateSignal(36, daq::SignalScaling{}));
            refs.push_back(trace.back().get());
        }
        const std::int64_t fillTime = daq::BufferFillTime(refs, rate);
        std::printf("immediate capture of %d signal(s) every %lld us over UDP; load average %.2f\n", signals,
                    static_cast<long long>(daq::SamplePeriodMicroseconds(rate)), LoadAverage());
        std::printf("  a buffer of %d records fills every %.2f ms\n",
                    daq::RecordsPerBlock(daq::GetSignalListSize(refs)), static_cast<double>(fillTime) / 1000.0);

        const Capture collected = MeasureCollector(signals, rate, seconds);
        std::optional<Capture> bare;
        if (reference)
            bare = MeasureBareLoop(signals, rate, seconds, fillTime);
        // The bare loop's mean time from a full status to the block in.
        const double readSeconds =
            bare && bare->count.blocks > 0 ? bare->count.readSeconds / static_cast<double>(bare->count.blocks) : 0.0;
        PrintCapture("drive collector", collected, seconds, fillTime, readSeconds);
        std::printf("  collecting thread's CPU share: %.1f %%\n", 100.0 * collected.cpuShare);
        if (bare) {
            PrintCapture("bare loop on the calling thread (the reference)", *bare, seconds, fillTime, readSeconds);
            std::printf("  a block's read from its full status: %.3f ms on average\n", 1000 * readSeconds);
            std::printf("blocks lost by the collector / by the bare loop: %ld / %ld; load average %.2f\n",
                        Lost(collected.count, seconds, fillTime), Lost(bare->count, seconds, fillTime), LoadAverage());
        }
    } catch (const std::exception& failure) {
        std::cerr << "daqbench: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
