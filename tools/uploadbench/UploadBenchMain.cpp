// uploadbench: how fast the drive controller uploads a drive's whole
// configuration into the value cache, over UDP (the loopback) and over the
// COM-port plug-in on a pseudo-terminal paced at the baud rate, against the
// limit of one request at a time: a bare loop that sends again exactly the
// requests the upload made (the objects' reads, the firmware configuration and
// the storage areas' exchanges, in the same order and with the same sizes),
// each waiting for its reply, through the same plug-in on the same line, a
// round of each in turn. Prints both and their ratio.
//
// A measurement, not a test: it is built with the tools and run by hand.

#include "channel/EthernetChannel.h"
#include "channel/ICommInterface.h"
#include "channel/SerialChannel.h"
#include "channel/StatusClass.h"
#include "comm/ChannelPlugin.h"
#include "comm/IDriveConnector.h"
#include "comm/PluginModule.h"
#include "control/controller/DriveController.h"
#include "control/resources/HostResources.h"
#include "drivesim/CatalogueDrive.h"
#include "drivesim/CatalogueIdentity.h"
#include "drivesim/RunningDrive.h"
#include "uploadbench/RecordedExchanges.h"

#include <boost/program_options.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <vector>

namespace {

namespace po = boost::program_options;
using namespace jov::motion;
using Clock = std::chrono::steady_clock;
using uploadbench::Exchange;
using uploadbench::ExchangeRecorder;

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

// One whole upload through a drive controller connected on the channel, and the
// requests it made as the drive carried them out.
Measurement MeasureUpload(fieldbus::Channel& channel, drivesim::SimulatedDrive& served, ExchangeRecorder& recorder,
                          std::vector<Exchange>& exchanges)
{
    host::DriveController controller;
    drive::IDriveConnector& connector = *controller.GetConnector(0);
    connector.SetChannel(&channel);
    connector.SetNodeAddress(1);
    if (!connector.PrepareLink({}) || !connector.Connect())
        throw std::runtime_error("the drive controller did not connect");
    const drivesim::ServerCounters before = served.Server().Counters();
    recorder.Start();
    const double processorStart = ProcessorSeconds();
    const auto start = Clock::now();
    const bool uploaded = controller.UploadAll() == 1;
    const auto stop = Clock::now();
    const double processorStop = ProcessorSeconds();
    exchanges = recorder.Stop();
    const drivesim::ServerCounters after = served.Server().Counters();
    connector.Disconnect();
    if (!uploaded)
        throw std::runtime_error("the upload failed");
    // Every request the drive served must have been carried out: a refused or
    // repeated one never reaches the dictionary, and the bare loop could not send it again.
    const long requests = after.requests - before.requests;
    if (requests != static_cast<long>(exchanges.size()))
        throw std::runtime_error("the drive served " + std::to_string(requests) + " requests but carried out " +
                                 std::to_string(exchanges.size()) + " (" +
                                 std::to_string(after.refused - before.refused) + " refused)");
    return {requests, std::chrono::duration<double>(stop - start).count(), processorStop - processorStart};
}

// The upload's requests again, one at a time, straight through a channel object of the plug-in.
Measurement MeasureBareLoop(const fieldbus::Channel& channel, const std::vector<Exchange>& exchanges)
{
    host::comm::PluginModule module;
    fieldbus::ICommInterface* link = nullptr;
    if (!host::comm::LoadCommInterface(channel.GetType(), link, module, {}))
        throw std::runtime_error(module.GetError());
    Measurement measurement;
    try {
        link->SetNodeAddress(1);
        if (link->Open(&channel) != fieldbus::open_result::Opened)
            throw std::runtime_error("the bare link did not open");
        std::vector<std::uint8_t> buffer(4096);
        const double processorStart = ProcessorSeconds();
        const auto start = Clock::now();
        for (const Exchange& exchange : exchanges) {
            int received = 0;
            const int status = exchange.write ? link->WriteObject(exchange.address.index, exchange.address.subIndex,
                                                                  exchange.data.data(), exchange.size)
                                              : link->ReadObject(exchange.address.index, exchange.address.subIndex,
                                                                 buffer.data(), exchange.size, &received);
            if (status != fieldbus::status_class::Success)
                throw std::runtime_error("a bare request failed: " + drivesim::FormatAddress(exchange.address));
            ++measurement.requests;
        }
        measurement.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        measurement.processorSeconds = ProcessorSeconds() - processorStart;
        link->Close();
    } catch (...) {
        host::comm::ReleaseCommInterface(link, module);
        throw;
    }
    host::comm::ReleaseCommInterface(link, module);
    return measurement;
}

void Print(const char* line, const Measurement& upload, const Measurement& bare, const std::vector<Exchange>& exchanges,
           std::vector<double>& roundRatios)
{
    long writes = 0;
    for (const Exchange& exchange : exchanges)
        writes += exchange.write ? 1 : 0;
    const auto report = [](const char* what, const Measurement& measurement) {
        std::printf("  %s %ld requests in %.3f s: %.0f requests/s, %.1f us of processor time each\n", what,
                    measurement.requests, measurement.seconds, measurement.requests / measurement.seconds,
                    1e6 * measurement.processorSeconds / static_cast<double>(measurement.requests));
    };
    std::printf("%s\n", line);
    std::printf("  each upload: %zu requests (%ld of them writes), the bare loop sends the same\n", exchanges.size(),
                writes);
    report("upload through the drive controller:", upload);
    report("bare request/reply loop:            ", bare);
    // A round that a busy machine held up weighs on the whole run; the median round shows what it is without.
    std::ranges::sort(roundRatios);
    std::printf("  ratio to one request at a time: %.3f (median round %.3f)\n", bare.seconds / upload.seconds,
                roundRatios[roundRatios.size() / 2]);
}

// Measures the upload and the bare loop on one line, a round of each in turn, so that a
// machine whose load changes slows both alike.
void MeasureLine(const char* name, fieldbus::Channel& channel, int rounds, drivesim::SimulatedDrive& served,
                 ExchangeRecorder& recorder)
{
    std::vector<Exchange> exchanges;
    Measurement upload;
    Measurement bare;
    std::vector<double> roundRatios;
    for (int round = 0; round < rounds; ++round) {
        const Measurement uploaded = MeasureUpload(channel, served, recorder, exchanges);
        const Measurement replayed = MeasureBareLoop(channel, exchanges);
        upload += uploaded;
        bare += replayed;
        roundRatios.push_back(replayed.seconds / uploaded.seconds);
    }
    Print(name, upload, bare, exchanges, roundRatios);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string protocol = "13";
    int rounds = 3;
    int baud = 115200;
    std::string line = "both";
    po::options_description options("Usage: uploadbench [options]");
    options.add_options()("help", "this text")(
        "protocol", po::value(&protocol)->default_value(protocol),
        "the drive's protocol version: its index or its name; its whole configuration must travel as plain objects "
        "(below index 15)")("rounds", po::value(&rounds)->default_value(rounds), "how often the upload runs")(
        "baud", po::value(&baud)->default_value(baud), "baud rate of the serial line")(
        "line", po::value(&line)->default_value(line), "the lines measured: serial, udp or both");
    po::variables_map values;
    try {
        po::store(po::parse_command_line(argc, argv, options), values);
        po::notify(values);
    } catch (const po::error& error) {
        std::cerr << "uploadbench: " << error.what() << "\n" << options;
        return 2;
    }
    if (values.count("help") != 0 || rounds <= 0 || baud <= 0 ||
        (line != "serial" && line != "udp" && line != "both")) {
        std::cout << options;
        return values.count("help") != 0 ? 0 : 2;
    }

    try {
        drivesim::CatalogueDriveSettings settings;
        settings.protocolIndex = drivesim::ParseProtocolVersion(protocol);
        drivesim::SimulatorLog log;
        drivesim::CatalogueDrive catalogue(settings, log);
        ExchangeRecorder recorder(catalogue.Store());
        std::printf("whole-configuration upload of protocol version %d, %d rounds\n", settings.protocolIndex, rounds);
        if (line != "udp") {
            drivesim::RunningPtyDrive drive(recorder, baud);
            fieldbus::RS232Channel serial;
            serial.SetPortName(drive.server.DevicePath());
            serial.SetBaudRate(baud);
            MeasureLine("COM port (pseudo-terminal; the simulated drive paces its replies at the baud rate)", serial,
                        rounds, drive.drive, recorder);
        }
        if (line != "serial") {
            drivesim::RunningUdpDrive drive(recorder, "127.0.0.1", 0);
            fieldbus::EthernetChannel ethernet;
            ethernet.SetAddress(0x7F000001);
            ethernet.SetPort(drive.server.Port());
            MeasureLine("UDP (loopback)", ethernet, rounds, drive.drive, recorder);
        }
    } catch (const std::exception& failure) {
        std::cerr << "uploadbench: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
