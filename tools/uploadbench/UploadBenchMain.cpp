// uploadbench: how fast the drive controller uploads a drive's whole
// configuration into the value cache, over UDP (the loopback) and over the
// COM-port plug-in on a pseudo-terminal paced at the baud rate, against the
// limit of one request at a time: a bare loop over a pair of sockets (UDP) or
// a paced pseudo-terminal (serial) that carries again exactly the frames the
// simulated drive handled during the upload (the same sizes both ways, in the
// same order), each request waiting for its reply, a round of each in turn.
// What the plug-in, the drive controller and the drive do beyond moving those
// frames is what the upload costs over the bare loop. Prints both, the ratio
// of their total times and the median round's ratio.
//
// A measurement, not a test: it is built with the tools and run by hand.

#include "channel/EthernetChannel.h"
#include "channel/ICommInterface.h"
#include "channel/SerialChannel.h"
#include "channel/StatusClass.h"
#include "comm/IDriveConnector.h"
#include "control/controller/DriveController.h"
#include "control/resources/HostResources.h"
#include "drivesim/CatalogueDrive.h"
#include "drivesim/CatalogueIdentity.h"
#include "drivesim/PacketServer.h"
#include "drivesim/RunningDrive.h"
#include "linkbench/BarePtyLoop.h"
#include "linkbench/BareUdpLoop.h"

#include <boost/program_options.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

namespace po = boost::program_options;
using namespace jov::motion;
using Clock = std::chrono::steady_clock;
using linkbench::ExchangeSize;

// Processor time of the whole process (every thread, the simulated drive's included), user and system.
double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Measurement {
    long requests = 0;
    double seconds = 0;
    // Processor time spent meanwhile: what the host costs per request, which the
    // machine's load changes much less than the time taken.
    double processorSeconds = 0;

    Measurement& operator+=(const Measurement& other)
    {
        requests += other.requests;
        seconds += other.seconds;
        processorSeconds += other.processorSeconds;
        return *this;
    }
};

// The frames the simulated drive handles while it records, as the bare loop carries them again.
class FrameRecorder {
public:
    explicit FrameRecorder(drivesim::PacketServer& server) : server_(server)
    {
        server_.SetFrameObserver([this](std::size_t request, std::size_t reply) {
            std::lock_guard lock(lock_);
            if (recording_)
                frames_.push_back({static_cast<int>(request), static_cast<int>(reply)});
        });
    }
    ~FrameRecorder() { server_.SetFrameObserver({}); }
    FrameRecorder(const FrameRecorder&) = delete;
    FrameRecorder& operator=(const FrameRecorder&) = delete;

    void Start()
    {
        std::lock_guard lock(lock_);
        frames_.clear();
        recording_ = true;
    }
    std::vector<ExchangeSize> Stop()
    {
        std::lock_guard lock(lock_);
        recording_ = false;
        return std::move(frames_);
    }

private:
    drivesim::PacketServer& server_;
    std::mutex lock_;
    bool recording_ = false;
    std::vector<ExchangeSize> frames_;
};

// One whole upload through a drive controller connected on the channel, and the
// frames the drive handled meanwhile.
Measurement MeasureUpload(fieldbus::Channel& channel, FrameRecorder& recorder, std::vector<ExchangeSize>& frames)
{
    host::DriveController controller;
    drive::IDriveConnector& connector = *controller.GetConnector(0);
    connector.SetChannel(&channel);
    connector.SetNodeAddress(1);
    if (!connector.PrepareLink({}) || !connector.Connect())
        throw std::runtime_error("the drive controller did not connect");
    recorder.Start();
    const double processorStart = ProcessorSeconds();
    const auto start = Clock::now();
    const bool uploaded = controller.UploadAll() == 1;
    const auto stop = Clock::now();
    const double processorStop = ProcessorSeconds();
    frames = recorder.Stop();
    connector.Disconnect();
    if (!uploaded)
        throw std::runtime_error("the upload failed");
    if (frames.empty())
        throw std::runtime_error("the drive handled no frame during the upload");
    return {static_cast<long>(frames.size()), std::chrono::duration<double>(stop - start).count(),
            processorStop - processorStart};
}

// The upload's frames again, one request at a time, over the bare loop.
Measurement MeasureBareLoop(linkbench::BareLoop& bare, const std::vector<ExchangeSize>& frames)
{
    const double processorStart = ProcessorSeconds();
    const double seconds = bare.Run(frames);
    return {static_cast<long>(frames.size()), seconds, ProcessorSeconds() - processorStart};
}

void Print(const char* line, const Measurement& upload, const Measurement& bare,
           const std::vector<ExchangeSize>& frames, std::vector<double>& roundRatios)
{
    long bytes = 0;
    for (const ExchangeSize& frame : frames)
        bytes += frame.request + frame.reply;
    const auto report = [](const char* what, const Measurement& measurement) {
        std::printf("  %s %ld requests in %.3f s: %.0f requests/s, %.1f us of processor time each\n", what,
                    measurement.requests, measurement.seconds, measurement.requests / measurement.seconds,
                    1e6 * measurement.processorSeconds / static_cast<double>(measurement.requests));
    };
    std::printf("%s, %zu rounds\n", line, roundRatios.size());
    std::printf("  each upload: %zu requests, %ld bytes both ways; the bare loop carries the same frames\n",
                frames.size(), bytes);
    report("upload through the drive controller:", upload);
    report("bare request/reply loop:            ", bare);
    // A round that a busy machine held up weighs on the whole run; the median round shows what it is without.
    std::ranges::sort(roundRatios);
    std::printf("  ratio to the bare loop: %.3f (total times), %.3f (median round); goal at least 0.9\n",
                bare.seconds / upload.seconds, roundRatios[roundRatios.size() / 2]);
}

// Measures the upload and the bare loop on one line, a round of each in turn, so that a
// machine whose load changes slows both alike.
void MeasureLine(const char* name, fieldbus::Channel& channel, int rounds, drivesim::SimulatedDrive& served,
                 linkbench::BareLoop& bare)
{
    FrameRecorder recorder(served.Server());
    std::vector<ExchangeSize> frames;
    Measurement upload;
    Measurement replay;
    std::vector<double> roundRatios;
    for (int round = 0; round < rounds; ++round) {
        const Measurement uploaded = MeasureUpload(channel, recorder, frames);
        const Measurement replayed = MeasureBareLoop(bare, frames);
        upload += uploaded;
        replay += replayed;
        roundRatios.push_back(replayed.seconds / uploaded.seconds);
    }
    Print(name, upload, replay, frames, roundRatios);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string protocol = "42";
    // Enough rounds for each ratio to hold to a hundredth from run to run on an idle machine: the
    // paced serial line is steady by itself, an upload over the loopback takes milliseconds.
    int serialRounds = 3;
    int udpRounds = 30;
    int baud = 115200;
    po::options_description options("Usage: uploadbench [options]");
    options.add_options()("help", "this text")("protocol", po::value(&protocol)->default_value(protocol),
                                               "the drive's protocol version: its index or its name")(
        "serial-rounds", po::value(&serialRounds)->default_value(serialRounds),
        "how often the upload runs over the serial line, and the bare loop (0: not measured)")(
        "udp-rounds", po::value(&udpRounds)->default_value(udpRounds),
        "how often the upload runs over UDP, and the bare loop (0: not measured)")(
        "baud", po::value(&baud)->default_value(baud), "baud rate of the serial line");
    po::variables_map values;
    try {
        po::store(po::parse_command_line(argc, argv, options), values);
        po::notify(values);
    } catch (const po::error& error) {
        std::cerr << "uploadbench: " << error.what() << "\n" << options;
        return 2;
    }
    if (values.count("help") != 0 || serialRounds < 0 || udpRounds < 0 || baud <= 0) {
        std::cout << options;
        return values.count("help") != 0 ? 0 : 2;
    }

    try {
        drivesim::CatalogueDriveSettings settings;
        settings.protocolIndex = drivesim::ParseProtocolVersion(protocol);
        drivesim::SimulatorLog log;
        drivesim::CatalogueDrive catalogue(settings, log);
        std::printf("whole-configuration upload of protocol version %d\n", settings.protocolIndex);
        if (serialRounds > 0) {
            drivesim::RunningPtyDrive drive(catalogue.Store(), baud);
            fieldbus::RS232Channel serial;
            serial.SetPortName(drive.server.DevicePath());
            serial.SetBaudRate(baud);
            linkbench::BarePtyLoop bare(baud);
            MeasureLine("COM port (pseudo-terminal paced at the baud rate both ways; the bare loop keeps the line's "
                        "3.5-character silence too)",
                        serial, serialRounds, drive.drive, bare);
        }
        if (udpRounds > 0) {
            drivesim::RunningUdpDrive drive(catalogue.Store(), "127.0.0.1", 0);
            fieldbus::EthernetChannel ethernet;
            ethernet.SetAddress(0x7F000001);
            ethernet.SetPort(drive.server.Port());
            linkbench::BareUdpLoop bare;
            MeasureLine("UDP (loopback; the bare loop is a pair of sockets)", ethernet, udpRounds, drive.drive, bare);
        }
    } catch (const std::exception& failure) {
        std::cerr << "uploadbench: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
