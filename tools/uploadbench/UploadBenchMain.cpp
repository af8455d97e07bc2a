// uploadbench: how fast the drive controller uploads a drive's whole
// configuration into the value cache, over UDP (the loopback) and over the
// COM-port plug-in on a pseudo-terminal paced at the baud rate, against the
// limit of one request at a time: a bare loop that reads the same objects in
// the same frames, each request waiting for its reply, through the same
// plug-in on the same line, a round of each in turn. Prints both and their ratio.
//
// A measurement, not a test: it is built with the tools and run by hand.

#include "channel/EthernetChannel.h"
#include "channel/ICommInterface.h"
#include "channel/SerialChannel.h"
#include "channel/StatusClass.h"
#include "comm/ChannelPlugin.h"
#include "comm/IDriveConnector.h"
#include "comm/PluginModule.h"
#include "config/cache/ConfigObject.h"
#include "config/cache/ConfigVersion.h"
#include "config/commands/JOVKalmirCommandSet.h"
#include "control/controller/DriveController.h"
#include "control/resources/HostResources.h"
#include "drivesim/CatalogueDrive.h"
#include "drivesim/CatalogueIdentity.h"
#include "drivesim/RunningDrive.h"

#include <boost/program_options.hpp>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <vector>

namespace {

namespace po = boost::program_options;
namespace cfg = jov::motion::drive::config;
using namespace jov::motion;
using Clock = std::chrono::steady_clock;

// One read the upload makes.
struct Access {
    std::uint16_t index = 0;
    std::uint8_t subIndex = 0;
    int size = 0;
};

// The reads of every stored object, as the native command set gives them.
std::vector<Access> UploadAccesses(const cfg::ConfigVersion& version)
{
    cfg::JOVKalmirCommandSet commands(&version);
    std::vector<Access> accesses;
    for (const auto& object : version.GetObjects()) {
        if (!object->GetObject().IsStored())
            continue;
        cfg::CommandSet::SelectList selects;
        if (!commands.GetObjectSelects(object->GetObject().GetObjectId(), true, selects))
            continue;
        for (const auto& select : selects)
            accesses.push_back({static_cast<std::uint16_t>(select->index),
                                static_cast<std::uint8_t>(select->bySubIndex ? select->subIndex : select->wordOffset),
                                select->size});
    }
    return accesses;
}

struct Measurement {
    long requests = 0;
    double seconds = 0;
};

// Rounds whole uploads through a drive controller connected on the channel.
Measurement MeasureUpload(fieldbus::Channel& channel, int rounds, std::vector<Access>& accesses,
                          drivesim::SimulatedDrive& served)
{
    host::DriveController controller;
    drive::IDriveConnector& connector = *controller.GetConnector(0);
    connector.SetChannel(&channel);
    connector.SetNodeAddress(1);
    if (!connector.PrepareLink({}) || !connector.Connect())
        throw std::runtime_error("the drive controller did not connect");
    accesses = UploadAccesses(*controller.GetHostResources().GetConfigVersion());
    Measurement measurement;
    const int before = served.Server().Counters().requests;
    const auto start = Clock::now();
    for (int round = 0; round < rounds; ++round) {
        if (controller.UploadAll() != 1)
            throw std::runtime_error("the upload failed");
    }
    // Every request the drive served: the stored objects, the firmware
    // configuration and the storage areas.
    measurement.requests = served.Server().Counters().requests - before;
    measurement.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    connector.Disconnect();
    return measurement;
}

// The same reads, one request at a time, straight through a channel object of the plug-in.
Measurement MeasureBareLoop(const fieldbus::Channel& channel, int rounds, const std::vector<Access>& accesses)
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
        const auto start = Clock::now();
        for (int round = 0; round < rounds; ++round) {
            for (const Access& access : accesses) {
                int received = 0;
                if (link->ReadObject(access.index, access.subIndex, buffer.data(), access.size, &received) !=
                    fieldbus::status_class::Success)
                    throw std::runtime_error("a bare read failed");
                ++measurement.requests;
            }
        }
        measurement.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        link->Close();
    } catch (...) {
        host::comm::ReleaseCommInterface(link, module);
        throw;
    }
    host::comm::ReleaseCommInterface(link, module);
    return measurement;
}

void Print(const char* line, const Measurement& upload, const Measurement& bare)
{
    const double uploadRate = upload.requests / upload.seconds;
    const double bareRate = bare.requests / bare.seconds;
    std::printf("%s\n", line);
    std::printf("  upload through the drive controller: %ld requests in %.3f s: %.0f requests/s\n", upload.requests,
                upload.seconds, uploadRate);
    std::printf("  bare request/reply loop:             %ld requests in %.3f s: %.0f requests/s\n", bare.requests,
                bare.seconds, bareRate);
    std::printf("  ratio to one request at a time: %.3f\n", uploadRate / bareRate);
}

// Measures the upload and the bare loop on one line, a round of each in turn, so that a
// machine whose load changes slows both alike.
void MeasureLine(const char* name, fieldbus::Channel& channel, int rounds, drivesim::SimulatedDrive& served)
{
    std::vector<Access> accesses;
    Measurement upload;
    Measurement bare;
    for (int round = 0; round < rounds; ++round) {
        const Measurement uploaded = MeasureUpload(channel, 1, accesses, served);
        const Measurement read = MeasureBareLoop(channel, 1, accesses);
        upload.requests += uploaded.requests;
        upload.seconds += uploaded.seconds;
        bare.requests += read.requests;
        bare.seconds += read.seconds;
    }
    Print(name, upload, bare);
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
        std::printf("whole-configuration upload of protocol version %d, %d rounds\n", settings.protocolIndex, rounds);
        if (line != "udp") {
            drivesim::RunningPtyDrive drive(catalogue.Store(), baud);
            fieldbus::RS232Channel serial;
            serial.SetPortName(drive.server.DevicePath());
            serial.SetBaudRate(baud);
            MeasureLine("COM port (pseudo-terminal; the simulated drive paces its replies at the baud rate)", serial,
                        rounds, drive.drive);
        }
        if (line != "serial") {
            drivesim::RunningUdpDrive drive(catalogue.Store(), "127.0.0.1", 0);
            fieldbus::EthernetChannel ethernet;
            ethernet.SetAddress(0x7F000001);
            ethernet.SetPort(drive.server.Port());
            MeasureLine("UDP (loopback)", ethernet, rounds, drive.drive);
        }
    } catch (const std::exception& failure) {
        std::cerr << "uploadbench: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
