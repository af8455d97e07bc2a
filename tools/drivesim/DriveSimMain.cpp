// drivesim: a simulated drive that speaks the drive packet protocol over UDP
// or a pseudo-terminal, for trying the program and for end-to-end tests
// without a drive.

#include "drivesim/DriveIdentity.h"
#include "drivesim/MemoryObjectStore.h"
#include "drivesim/NumberText.h"
#include "drivesim/ObjectListFile.h"
#include "drivesim/PtyDriveServer.h"
#include "drivesim/SimulatedDrive.h"
#include "drivesim/SimulatorLog.h"
#include "drivesim/UdpDriveServer.h"

#include <boost/program_options.hpp>

#include <csignal>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>

namespace {

namespace po = boost::program_options;
using namespace jov::motion::drivesim;

constexpr std::uint16_t kDrivePort = 4168;

// The running server's stop, for the signal handler.
std::function<void()> stopServer;

extern "C" void OnStopSignal(int)
{
    if (stopServer)
        stopServer();
}

FaultTarget ParseFaultTarget(const std::string& text)
{
    if (text == "all")
        return FaultTarget::AllFrames;
    if (text == "requests")
        return FaultTarget::RequestsOnly;
    if (text == "replies")
        return FaultTarget::RepliesOnly;
    throw po::validation_error(po::validation_error::invalid_option_value, "fault-target", text);
}

// A numeric option given in decimal or in hexadecimal with "0x".
template <typename Number>
Number NumberOption(const po::variables_map& options, const char* name)
{
    const auto& text = options[name].as<std::string>();
    unsigned long long value = 0;
    if (!ParseUnsigned(text, std::numeric_limits<Number>::max(), value))
        throw po::validation_error(po::validation_error::invalid_option_value, name, text);
    return static_cast<Number>(value);
}

template <typename Server>
void Serve(Server& server)
{
    stopServer = [&server] { server.Stop(); };
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    server.Run();
    stopServer = nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    DriveIdentity identity;
    FaultSettings faults;
    std::string address;
    std::string faultTarget;
    std::string objectsFile;
    unsigned port = 0;
    int baud = 0;
    int node = 0;
    int delayMs = 0;

    po::options_description serving("Serving");
    serving.add_options()
        ("help,h", "show this help and exit")
        ("pty", "serve a pseudo-terminal instead of UDP; its device path is printed on standard output")
        ("address", po::value(&address)->default_value("127.0.0.1"), "UDP: the IPv4 address to serve on")
        ("port", po::value(&port)->default_value(kDrivePort), "UDP: the port to serve on (0 takes any free port)")
        ("baud", po::value(&baud)->default_value(0),
         "pty: pace replies at this baud rate, 10 bits a byte (0 sends them at once)")
        ("node", po::value(&node)->default_value(0), "answer only frames for this node address (0 answers all)")
        ("verbose,v", "log every request, not only refusals and faults");

    po::options_description objects("Objects");
    objects.add_options()
        ("objects", po::value(&objectsFile),
         "add the objects listed in this file, one a line: <index> <sub-index> <size> ro|wo|rw [<hex byte> ...]")
        ("boot-loader", "report boot-loader mode instead of application firmware")
        ("firmware-text", po::value(&identity.firmwareText)->default_value(identity.firmwareText),
         "firmware (or boot-loader) version text, at most 32 characters")
        ("protocol-type", po::value<std::string>()->default_value("0x0308"),
         "protocol type word of the firmware configuration")
        ("protocol-version", po::value<std::string>()->default_value("0x0500"),
         "protocol version word (patch level in the high byte)")
        ("interface-id", po::value<std::string>()->default_value("0"), "communication interface id")
        ("capabilities", po::value<std::string>()->default_value("0"), "capability word")
        ("hardware-type", po::value<std::string>()->default_value("0"), "control board hardware type")
        ("hardware-value", po::value<std::string>()->default_value("0"), "control board hardware value")
        ("boot-loader-command-set", po::value<std::string>()->default_value("0x0300"),
         "boot loader's command set id");

    po::options_description faultOptions("Faults (each frame meets at most one)");
    faultOptions.add_options()
        ("drop", po::value(&faults.dropFraction)->default_value(0.0), "fraction of frames lost")
        ("garble", po::value(&faults.garbleFraction)->default_value(0.0), "fraction of frames with a damaged byte")
        ("delay", po::value(&faults.delayFraction)->default_value(0.0), "fraction of replies held back")
        ("delay-ms", po::value(&delayMs)->default_value(500), "how long a held-back reply waits, in milliseconds")
        ("fault-target", po::value(&faultTarget)->default_value("all"),
         "which frames faults strike: all, requests or replies")
        ("seed", po::value(&faults.seed)->default_value(1), "seed of the fault sequence")
        ("stop-after", po::value(&faults.stopAnsweringAfter)->default_value(-1),
         "stop answering after this many requests (negative: never)");

    po::options_description all;
    // Numbers may be given in decimal or in hexadecimal with "0x".
    all.add(serving).add(objects).add(faultOptions);

    po::variables_map options;
    try {
        po::store(po::parse_command_line(argc, argv, all), options);
        po::notify(options);
        faults.target = ParseFaultTarget(faultTarget);
        identity.protocolType = NumberOption<std::uint16_t>(options, "protocol-type");
        identity.protocolVersionWord = NumberOption<std::uint16_t>(options, "protocol-version");
        identity.interfaceId = NumberOption<std::uint16_t>(options, "interface-id");
        identity.capabilities = NumberOption<std::uint64_t>(options, "capabilities");
        identity.hardwareType = NumberOption<std::uint16_t>(options, "hardware-type");
        identity.hardwareValue = NumberOption<std::uint32_t>(options, "hardware-value");
        identity.bootLoaderCommandSet = NumberOption<std::uint16_t>(options, "boot-loader-command-set");
    } catch (const po::error& error) {
        std::cerr << "drivesim: " << error.what() << "\nTry 'drivesim --help'.\n";
        return 2;
    }
    if (options.count("help") != 0) {
        std::cout << "drivesim: a simulated drive that speaks the drive packet protocol.\n\n"
                     "Usage: drivesim [options]\n\n"
                     "Serves an object store on UDP (127.0.0.1:4168 unless told otherwise) or on a\n"
                     "pseudo-terminal, answering reads and writes as a drive does. The store holds\n"
                     "the objects a host reads when it opens a link and connects, and the objects\n"
                     "of --objects. Faults can be injected to try a host's retries and error texts.\n"
                     "What the drive does (refusals, faults) is logged on standard error; stop it\n"
                     "with Ctrl-C. Numbers may be given in decimal or in hexadecimal with 0x.\n"
                  << all << "\nExamples:\n"
                     "  drivesim                                   serve UDP on 127.0.0.1:4168\n"
                     "  drivesim --pty --baud 115200               serve a serial line; prints its path\n"
                     "  drivesim --objects my.txt --drop 0.1 --seed 7\n";
        return 0;
    }

    try {
        faults.delayTime = std::chrono::milliseconds(delayMs);
        identity.bootLoader = options.count("boot-loader") != 0;
        SimulatorLog log([](const std::string& line) { std::cerr << "drivesim: " << line << '\n'; });
        log.SetVerbose(options.count("verbose") != 0);

        MemoryObjectStore store;
        AddIdentityObjects(store, identity);
        if (!objectsFile.empty()) {
            std::ifstream file(objectsFile);
            if (!file)
                throw std::runtime_error("cannot read " + objectsFile);
            LoadObjectList(file, objectsFile, store);
        }
        SimulatedDrive drive(store, log, faults);
        drive.Server().SetNodeAddress(node);

        if (options.count("pty") != 0) {
            PtyDriveServer server(drive, log, baud);
            std::cout << server.DevicePath() << std::endl;
            log.Write("serving " + server.DevicePath() + " with " + std::to_string(store.Addresses().size()) +
                      " objects");
            Serve(server);
        } else {
            if (port > 0xFFFF)
                throw std::runtime_error("port " + std::to_string(port) + " is above 65535");
            UdpDriveServer server(drive, log, address, static_cast<std::uint16_t>(port));
            log.Write("serving UDP on " + address + ":" + std::to_string(server.Port()) + " with " +
                      std::to_string(store.Addresses().size()) + " objects");
            Serve(server);
        }
        log.Write("stopped");
    } catch (const std::exception& error) {
        std::cerr << "drivesim: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
