// linkbench: reads every readable object of a simulated drive's dictionary
// (the catalogue's, for a protocol version) through the COM-port plug-in (a
// pseudo-terminal paced at the baud rate in both directions) and through the
// UDP plug-in (the loopback), and runs beside each, in the same process and
// in turns with it, a bare request/reply loop over the same transport with
// the same frame sizes. Each link's figure is its ratio to that bare loop: 1
// when the link and the drive cost nothing beyond the transport.
//
// A measurement, not a test: it is built with the tools and run by hand.

#include "channel/EthernetChannel.h"
#include "channel/ICommInterface.h"
#include "channel/SerialChannel.h"
#include "channel/StatusClass.h"
#include "comm/ChannelPlugin.h"
#include "comm/PluginModule.h"
#include "drivesim/CatalogueDrive.h"
#include "drivesim/CatalogueIdentity.h"
#include "drivesim/RunningDrive.h"
#include "linkbench/BarePtyLoop.h"
#include "linkbench/BareUdpLoop.h"
#include "plugins/packet/PacketFrame.h"

#include <boost/program_options.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <span>
#include <stdexcept>

namespace {

namespace po = boost::program_options;
using namespace jov::motion;
using Clock = std::chrono::steady_clock;

// One readable object of the dictionary.
struct Entry {
    drivesim::ObjectAddress address;
    int size = 0;
};

std::vector<Entry> ReadableEntries(drivesim::CatalogueDrive& drive)
{
    std::vector<Entry> entries;
    for (const auto& [address, entry] : drive.Dictionary().Layout().Entries()) {
        if (entry.Access() != drivesim::ObjectAccess::WriteOnly)
            entries.push_back({address, entry.size});
    }
    return entries;
}

// The frames of one object's read: a request header, and the reply's header,
// the object's data and its CRC.
linkbench::ExchangeSize FrameSizes(const Entry& entry)
{
    namespace frame = fieldbus::packet_frame;
    return {frame::kSerialHeaderSize, frame::kSerialHeaderSize + entry.size + frame::kCrcSize};
}

// Reads the objects once through the open link; returns the seconds it took.
double ReadObjects(fieldbus::ICommInterface& link, std::span<const Entry> entries, std::vector<std::uint8_t>& buffer)
{
    const auto start = Clock::now();
    for (const Entry& entry : entries) {
        int received = 0;
        const int status =
            link.ReadObject(entry.address.index, entry.address.subIndex, buffer.data(), entry.size, &received);
        if (status != fieldbus::status_class::Success)
            throw std::runtime_error("reading " + drivesim::FormatAddress(entry.address) + " failed with class " +
                                     std::to_string(status));
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The bare loop and the link take turns this many objects at a time, so that
// both meet the machine's load alike however it changes.
constexpr std::size_t kObjectsPerTurn = 16;

struct Comparison {
    long exchanges = 0;
    double linkSeconds = 0;
    double bareSeconds = 0;
    // Of each turn: the bare loop's time over the link's for the same objects.
    std::vector<double> turnRatios;

    // The median turn: a busy machine stalls single turns of either, which
    // would sway a ratio of sums, not this.
    double Ratio()
    {
        if (turnRatios.empty())
            return 0;
        const auto middle = turnRatios.begin() + static_cast<std::ptrdiff_t>(turnRatios.size() / 2);
        std::nth_element(turnRatios.begin(), middle, turnRatios.end());
        return *middle;
    }
};

// Loads the plug-in of the description's channel type from beside this
// program, as the program itself does, and reads the dictionary through it
// rounds times, in turns with the bare loop over the same frames.
Comparison CompareWithBareLoop(const fieldbus::Channel& channel, const std::vector<Entry>& entries,
                               linkbench::BareLoop& bare, int rounds)
{
    host::comm::PluginModule module;
    fieldbus::ICommInterface* link = nullptr;
    if (!host::comm::LoadCommInterface(channel.GetType(), link, module, {}))
        throw std::runtime_error(module.GetError());
    std::vector<linkbench::ExchangeSize> exchanges;
    for (const Entry& entry : entries)
        exchanges.push_back(FrameSizes(entry));
    std::vector<std::uint8_t> buffer(fieldbus::packet_frame::kMaxPayloadLength);
    Comparison comparison;
    try {
        link->SetNodeAddress(1);
        if (const int code = link->Open(&channel); code != fieldbus::open_result::Opened)
            throw std::runtime_error("the link did not open (code " + std::to_string(code) + ")");
        for (int round = 0; round < rounds; ++round) {
            for (std::size_t first = 0; first < entries.size(); first += kObjectsPerTurn) {
                const std::size_t count = std::min(kObjectsPerTurn, entries.size() - first);
                const double bareSeconds = bare.Run(std::span(exchanges).subspan(first, count));
                const double linkSeconds = ReadObjects(*link, std::span(entries).subspan(first, count), buffer);
                comparison.bareSeconds += bareSeconds;
                comparison.linkSeconds += linkSeconds;
                comparison.turnRatios.push_back(bareSeconds / linkSeconds);
            }
            comparison.exchanges += static_cast<long>(entries.size());
        }
        link->Close();
        host::comm::ReleaseCommInterface(link, module);
        return comparison;
    } catch (...) {
        host::comm::ReleaseCommInterface(link, module);
        throw;
    }
}

void Print(const char* name, const char* ratioName, Comparison c)
{
    std::printf("%s\n", name);
    std::printf("  link:      %ld objects in %.3f s: %.0f objects/s\n", c.exchanges, c.linkSeconds,
                c.exchanges / c.linkSeconds);
    std::printf("  bare loop: %ld exchanges in %.3f s: %.0f exchanges/s\n", c.exchanges, c.bareSeconds,
                c.exchanges / c.bareSeconds);
    std::printf("  %zu turns of %zu objects each\n", c.turnRatios.size(), kObjectsPerTurn);
    std::printf("%s ratio to the bare loop: %.3f (median turn); %.3f (total times)\n", ratioName, c.Ratio(),
                c.bareSeconds / c.linkSeconds);
    // The link costs no more than a tenth beyond the transport itself.
    constexpr double goal = 0.9;
    std::printf("goal: at least %.1f of the bare loop by total times: %s\n", goal,
                c.bareSeconds / c.linkSeconds >= goal ? "met" : "not met");
}

}  // namespace

int main(int argc, char** argv)
{
    std::string protocol = "42";
    int serialRounds = 3;
    // Enough rounds for the ratio to hold to a hundredth from run to run on an idle machine.
    int udpRounds = 300;
    int baud = 115200;
    po::options_description options("Usage: linkbench [options]");
    options.add_options()("help",
                          "this text")("protocol", po::value(&protocol)->default_value(protocol),
                                       "the drive's protocol version: its index or its name (\"KALMIR 3.8.5\")")(
        "serial-rounds", po::value(&serialRounds)->default_value(serialRounds),
        "how often every object is read over the serial line, and the bare loop run")(
        "udp-rounds", po::value(&udpRounds)->default_value(udpRounds),
        "how often every object is read over UDP, and the bare loop run")("baud", po::value(&baud)->default_value(baud),
                                                                          "baud rate of the serial line");
    po::variables_map values;
    try {
        po::store(po::parse_command_line(argc, argv, options), values);
        po::notify(values);
    } catch (const po::error& error) {
        std::cerr << "linkbench: " << error.what() << "\n" << options;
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
        const std::vector<Entry> entries = ReadableEntries(catalogue);
        std::printf("%zu readable objects in the dictionary of protocol version %d\n", entries.size(),
                    settings.protocolIndex);
        if (serialRounds > 0) {
            drivesim::RunningPtyDrive drive(catalogue.Store(), baud);
            fieldbus::RS232Channel channel;
            channel.SetPortName(drive.server.DevicePath());
            channel.SetBaudRate(baud);
            linkbench::BarePtyLoop bare(baud);
            const Comparison c = CompareWithBareLoop(channel, entries, bare, serialRounds);
            const std::string name = "COM port (pseudo-terminal paced at " + std::to_string(baud) +
                                     " baud both ways; the bare loop keeps the line's 3.5-character silence too)";
            Print(name.c_str(), "serial", c);
        }
        if (udpRounds > 0) {
            drivesim::RunningUdpDrive drive(catalogue.Store(), "127.0.0.1", 0);
            fieldbus::EthernetChannel channel;
            channel.SetAddress(0x7F000001);
            channel.SetPort(drive.server.Port());
            linkbench::BareUdpLoop bare;
            Print("UDP (loopback; the bare loop is a pair of sockets)", "UDP",
                  CompareWithBareLoop(channel, entries, bare, udpRounds));
        }
    } catch (const std::exception& failure) {
        std::cerr << "linkbench: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
