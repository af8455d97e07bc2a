// linkbench: reads every object of a simulated drive's dictionary (the
// catalogue's, for a protocol version) through the COM-port plug-in (a
// pseudo-terminal paced at the baud rate) and through the UDP plug-in (the
// loopback), and prints how many objects a second each link moves and how
// that compares with what the line itself could carry.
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
#include "plugins/packet/PacketFrame.h"

#include <boost/program_options.hpp>

#include <chrono>
#include <cstdio>
#include <iostream>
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

// The bytes one object takes on the line: the read request, then the reply
// with the object's data and its CRC.
int FrameBytes(const Entry& entry)
{
    namespace frame = fieldbus::packet_frame;
    return frame::kSerialHeaderSize + frame::kSerialHeaderSize + entry.size + frame::kCrcSize;
}

// What one datagram costs on Ethernet beyond its frame: UDP and IPv4 headers,
// the Ethernet header and checksum, the preamble and the gap between packets.
constexpr int kDatagramOverhead = 8 + 20 + 14 + 4 + 8 + 12;
constexpr double kEthernetBytesPerSecond = 100e6 / 8;

struct Measurement {
    long objects = 0;
    double seconds = 0;
    long frameBytes = 0;
};

// Opens the channel object on the description and reads every object rounds times.
Measurement ReadDictionary(fieldbus::ICommInterface& link, const fieldbus::Channel& channel,
                           const std::vector<Entry>& entries, int rounds)
{
    link.SetNodeAddress(1);
    if (const int code = link.Open(&channel); code != fieldbus::open_result::Opened)
        throw std::runtime_error("the link did not open (code " + std::to_string(code) + ")");
    std::vector<std::uint8_t> buffer(fieldbus::packet_frame::kMaxPayloadLength);
    Measurement measurement;
    const auto start = Clock::now();
    for (int round = 0; round < rounds; ++round) {
        for (const Entry& entry : entries) {
            int received = 0;
            const int status =
                link.ReadObject(entry.address.index, entry.address.subIndex, buffer.data(), entry.size, &received);
            if (status != fieldbus::status_class::Success)
                throw std::runtime_error("reading " + drivesim::FormatAddress(entry.address) + " failed with class " +
                                         std::to_string(status));
            ++measurement.objects;
            measurement.frameBytes += FrameBytes(entry);
        }
    }
    measurement.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    link.Close();
    return measurement;
}

// Loads the plug-in of the description's channel type from beside this
// program, as the program itself does, and measures it.
Measurement MeasureThroughPlugIn(const fieldbus::Channel& channel, const std::vector<Entry>& entries, int rounds)
{
    host::comm::PluginModule module;
    fieldbus::ICommInterface* link = nullptr;
    if (!host::comm::LoadCommInterface(channel.GetType(), link, module, {}))
        throw std::runtime_error(module.GetError());
    try {
        const Measurement measurement = ReadDictionary(*link, channel, entries, rounds);
        host::comm::ReleaseCommInterface(link, module);
        return measurement;
    } catch (...) {
        host::comm::ReleaseCommInterface(link, module);
        throw;
    }
}

void Print(const char* name, const Measurement& m, double wireBytesPerObject, double limitBytesPerSecond,
           const char* limit)
{
    const double objectsPerSecond = m.objects / m.seconds;
    const double limitObjectsPerSecond = limitBytesPerSecond / wireBytesPerObject;
    std::printf("%s\n", name);
    std::printf("  %ld objects in %.3f s: %.0f objects/s\n", m.objects, m.seconds, objectsPerSecond);
    std::printf("  %.1f bytes on the wire per object; %s: %.0f objects/s at most\n", wireBytesPerObject, limit,
                limitObjectsPerSecond);
    std::printf("  ratio to the link's limit: %.3f\n", objectsPerSecond / limitObjectsPerSecond);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string protocol = "42";
    int rounds = 3;
    int baud = 115200;
    po::options_description options("Usage: linkbench [options]");
    options.add_options()("help",
                          "this text")("protocol", po::value(&protocol)->default_value(protocol),
                                       "the drive's protocol version: its index or its name (\"KALMIR 3.8.5\")")(
        "rounds", po::value(&rounds)->default_value(rounds), "how often every object is read")(
        "baud", po::value(&baud)->default_value(baud), "baud rate of the serial line");
    po::variables_map values;
    try {
        po::store(po::parse_command_line(argc, argv, options), values);
        po::notify(values);
    } catch (const po::error& error) {
        std::cerr << "linkbench: " << error.what() << "\n" << options;
        return 2;
    }
    if (values.count("help") != 0 || rounds <= 0 || baud <= 0) {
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
        {
            drivesim::RunningPtyDrive drive(catalogue.Store(), baud);
            fieldbus::RS232Channel channel;
            channel.SetPortName(drive.server.DevicePath());
            channel.SetBaudRate(baud);
            const Measurement m = MeasureThroughPlugIn(channel, entries, rounds);
            const double lineBytesPerSecond = baud / 10.0;  // start bit, 8 data bits, stop bit
            const std::string limit =
                std::to_string(baud) + " baud, " + std::to_string(static_cast<int>(lineBytesPerSecond)) + " bytes/s";
            Print("COM port (pseudo-terminal; the simulated drive paces its replies at the baud rate)", m,
                  static_cast<double>(m.frameBytes) / static_cast<double>(m.objects), lineBytesPerSecond,
                  limit.c_str());
        }
        {
            drivesim::RunningUdpDrive drive(catalogue.Store(), "127.0.0.1", 0);
            fieldbus::EthernetChannel channel;
            channel.SetAddress(0x7F000001);
            channel.SetPort(drive.server.Port());
            const Measurement m = MeasureThroughPlugIn(channel, entries, rounds);
            Print("UDP (loopback)", m,
                  static_cast<double>(m.frameBytes) / static_cast<double>(m.objects) + 2 * kDatagramOverhead,
                  kEthernetBytesPerSecond, "100 Mbit/s Ethernet with UDP framing");
        }
    } catch (const std::exception& failure) {
        std::cerr << "linkbench: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
