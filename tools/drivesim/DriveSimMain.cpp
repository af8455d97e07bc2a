// drivesim: a simulated drive that speaks the drive packet protocol over UDP
// or a pseudo-terminal, for trying the program and for end-to-end tests
// without a drive.

#include "drivesim/CatalogueDrive.h"
#include "drivesim/CatalogueIdentity.h"
#include "drivesim/FirmwarePackage.h"
#include "drivesim/NumberText.h"
#include "drivesim/ObjectListFile.h"
#include "drivesim/PtyDriveServer.h"
#include "drivesim/RefusedWrites.h"
#include "drivesim/RestartingDrive.h"
#include "drivesim/SimulatedDrive.h"
#include "drivesim/SimulatorLog.h"
#include "drivesim/UdpDriveServer.h"
#include "drivesim/motion/ControlledNumber.h"
#include "drivesim/motion/DigitalInputLevels.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"

#include <boost/program_options.hpp>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <sstream>
#include <functional>
#include <iostream>
#include <limits>
#include <optional>

namespace {

namespace po = boost::program_options;
using namespace jov::motion::drivesim;

constexpr std::uint16_t kDrivePort = 4168;
// The supported-algorithm bit that offers the motion engine.
constexpr std::uint32_t kMotionEngineAlgorithm = 1u << 12;

// The running server's stop, for the signal handler.
std::function<void()> stopServer;

// The signal number is ignored, so SIGINT and SIGTERM have the same effect: both reach the server
// through stopServer.
extern "C" void OnStopSignal(int)
{
    // The handlers stay installed after Serve has emptied stopServer, and calling an empty
    // std::function throws std::bad_function_call, so a signal that comes after serving has ended
    // must find this test.
    if (stopServer)
        stopServer();
}

// The match is exact and case-sensitive. Other text throws a Boost option error, which main's
// first try block turns into a message and exit status 2, like a mistyped option.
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
    // The option must be registered as a string and be given or have a default, since as() throws
    // on an option without a value. Options read here are strings because Boost's own integer
    // conversion does not take the "0x" form.
    const auto& text = options[name].as<std::string>();
    unsigned long long value = 0;
    // The limit passed on is that of the target type, so 0x10000 for a 16-bit option is an error
    // naming the option and not a silent 0 after the cast below.
    if (!ParseUnsigned(text, std::numeric_limits<Number>::max(), value))
        throw po::validation_error(po::validation_error::invalid_option_value, name, text);
    return static_cast<Number>(value);
}

// A number as the help shows it: "0x" and at least `digits` upper-case hexadecimal digits.
std::string Hex(unsigned long long value, int digits = 1)
{
    std::ostringstream text;
    // setw acts only on the next item written, so it has to follow the prefix: Hex(1, 4) gives
    // "0x0001", and Hex(0xC1) gives "0xC1". The prefix is plain text, so std::uppercase leaves its
    // x small.
    text << "0x" << std::uppercase << std::hex << std::setw(digits) << std::setfill('0') << value;
    return text.str();
}

// Runs a server until it is stopped. It works for both server classes because it needs no more
// than their Run and Stop. The call returns when Run does, so whatever has to be printed or logged
// about the start must be written before it.
template <typename Server>
void Serve(Server& server)
{
    // stopServer is filled before the handlers are installed, so that the first signal they catch
    // already finds a server to stop.
    stopServer = [&server] { server.Stop(); };
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    server.Run();
    // The function holds a reference to the caller's server, which is a local variable there.
    // Emptying it here keeps a later signal from reaching a destroyed object.
    stopServer = nullptr;
}

}  // namespace

// Goes from options to settings to a chain of drive objects, and then blocks in Serve. The exit
// status is 2 for what the first try block rejects, 1 for an exception in the second, and 0 after
// the help, a written firmware package or a normal stop.
int main(int argc, char** argv)
{
    CatalogueDriveSettings drive;
    // A reference into the settings, so the identity options below write straight into what is
    // later handed to the drive.
    DriveIdentity& identity = drive.identity;
    // Supplies the default texts of several identity options. Those fields are optionals
    // dereferenced without a test, so TypicalDriveIdentity has to fill each field used that way.
    const DriveIdentity typical = TypicalDriveIdentity();
    FaultSettings faults;
    std::string address;
    std::string faultTarget;
    std::string objectsFile;
    std::string motorFile;
    std::string protocol;
    std::string imageFile;
    std::string packageFile;
    std::string nvmFile;
    unsigned port = 0;
    int baud = 0;
    int node = 0;
    int delayMs = 0;
    int storeMs = 0;

    // Variables bound with po::value(&x) get their values in po::notify, not while the options are
    // declared or parsed. Until then they hold the initial values given above.
    po::options_description serving("Serving");
    serving.add_options()("help,h", "show this help and exit")(
        "pty", "serve a pseudo-terminal instead of UDP; its device path is printed on standard output")(
        "address", po::value(&address)->default_value("127.0.0.1"), "UDP: the IPv4 address to serve on")(
        "port", po::value(&port)->default_value(kDrivePort), "UDP: the port to serve on (0 takes any free port)")(
        "baud", po::value(&baud)->default_value(0),
        "pty: pace both directions at this baud rate, 10 bits a byte (0: no pacing)")(
        "node", po::value(&node)->default_value(0), "answer only frames for this node address (0 answers all)")(
        "verbose,v", "log every request, not only refusals and faults")(
        "firmware-package", po::value(&packageFile),
        "write a firmware package (.fcf) for the drive of --protocol to this file and exit; QOR's "
        "\"Firmware Download\" takes it into a drive started with the same drive options");

    po::options_description driveOptions("Drive");
    // The identity options are bound to no variable: they stay strings in the options map until
    // NumberOption reads them. That is why the numeric defaults are turned into text here; they go
    // through the same parsing as a typed value.
    driveOptions.add_options()(
        "protocol", po::value(&protocol)->default_value("42"),
        "the protocol version the drive plays: its index (1 to 42, not 14) or its name, e.g. \"KALMIR 2.0.1\"; "
        "the drive serves that version's object dictionary from the configuration catalogue")(
        "bootloader", "start in the boot loader, as an interrupted firmware download leaves a drive: report "
                      "boot-loader mode, serve only the objects the protocol version's boot loader has, and run "
                      "the main firmware only once a main image was received whole")(
        "image", po::value(&imageFile),
        "start from the values of this value image (every word of the version's value cache, little-endian, "
        "in catalogue order; an --nvm file is one) instead of the catalogue's defaults")(
        "nvm", po::value(&nvmFile),
        "keep the non-volatile memory in this file: created by the first store, restored from on start")(
        "store-ms", po::value(&storeMs)->default_value(500),
        "how long a store of the configuration takes, in milliseconds")(
        "objects", po::value(&objectsFile),
        "add the objects listed in this file in front of the dictionary, one a line: "
        "<index> <sub-index> <size> ro|wo|rw [<hex byte> ...]")(
        "refuse-write", po::value<std::vector<std::string>>(),
        "refuse every write to this object (0x2035) or sub-index (0x2035:8) with application error 5, "
        "\"parameter out of range\", leaving the drive as it was; may be given again")(
        "firmware-text", po::value<std::string>(),
        "firmware version text, at most 32 characters (default: DRIVESIM and the protocol's version)")(
        "interface-id", po::value<std::string>()->default_value("0"),
        "communication interface id (a boot loader reports 0; with --pty, default 1: the serial interface)")(
        "capabilities", po::value<std::string>()->default_value("0"),
        "capability word (before protocol index 6: 1081, any other gives 185)")(
        "hardware-type", po::value<std::string>()->default_value("0x00C1"),
        "control board hardware type (major in bits 6 to 15, minor in 0 to 5: 0x00C1 is board 3.1, which "
        "firmware packages name)")("hardware-value", po::value<std::string>()->default_value("0"),
                                   "control board hardware value")(
        "boot-loader-command-set", po::value<std::string>()->default_value("0x0300"), "boot loader's command set id")(
        "analog-inputs", po::value<std::string>()->default_value(std::to_string(*typical.analogInputs)),
        "the control board's analog inputs")(
        "analog-outputs", po::value<std::string>()->default_value(std::to_string(*typical.analogOutputs)),
        "the control board's analog outputs")(
        "digital-inputs", po::value<std::string>()->default_value(std::to_string(*typical.digitalInputs)),
        "the control board's digital inputs")(
        "digital-outputs", po::value<std::string>()->default_value(std::to_string(*typical.digitalOutputs)),
        "the control board's digital outputs")(
        "supported-algorithms", po::value<std::string>()->default_value(Hex(*typical.supportedAlgorithms)),
        "the firmware's supported-algorithm word (0x208E): a set bit offers a feature; the default offers the "
        "velocity and position loops, the command profiler and S-curve, the programmable limit switch (bit 31), "
        "the thermistor input (bit 30) and the features every drive has, not capture, PVT or the motion engine")(
        "motion-engine-version", po::value<std::string>()->default_value(Hex(*typical.motionEngineVersion, 4)),
        "the motion engine's version (0x2090/11): the index table's in the low byte, the sequence program's in "
        "the high byte; 0x0001 runs indexes only")(
        "script-area", po::value<std::string>()->default_value(std::to_string(*typical.scriptAreaBytes)),
        "the size of the motion-script storage area in bytes (0x208C/19), where a host stores its motion programs")(
        "motion-engine-on",
        "offer the motion engine (bit 12 of the supported-algorithm word) and start as a host that switched it on "
        "left the drive: the engine's supervisor selected over the position loop and enabled, the bridge on and "
        "the motor held where it stands; acts on the first start only");

    po::options_description motorOptions("Motor");
    motorOptions.add_options()(
        "motor", po::value(&motorFile),
        "the motor, its load and the drive's power stage and sensors, from this file of \"key = value\" lines "
        "(see below); without it a 4-pole-pair servo motor of 0.1 Nm/A with 5 mNm of bearing friction on a 48 V, 20 A "
        "drive")("no-motor", "serve the dictionary only: no motor, no loops, no CiA 402 objects");

    std::string inputsText;
    std::string inputsFile;
    // Both the input levels and the thermistor come as a pair of options, a number and a file that
    // can change while the drive runs. Both halves are passed on together further down.
    motorOptions.add_options()(
        "inputs", po::value(&inputsText)->default_value("0"),
        "the levels on the digital inputs: bit n is input n + 1 (0x05: inputs 1 and 3 high); the axis's "
        "switches drive inputs 1 (negative limit), 2 (positive limit) and 3 (home switch) besides")(
        "inputs-file", po::value(&inputsFile),
        "read the levels on the digital inputs from this file, one number as for --inputs, again whenever "
        "the file changes (echo 0x04 > FILE puts input 3 high)");
    std::string thermistorFile;
    motorOptions.add_options()(
        "thermistor", po::value<std::string>()->default_value("500"),
        "the resistance of the motor's thermistor on the thermistor input, in ohms (a cold PTC sensor reads some "
        "hundreds, a hot one thousands; a thermal switch reads 0 closed, 65535 open)")(
        "thermistor-file", po::value(&thermistorFile),
        "read the thermistor's resistance from this file, one number in ohms, again whenever the file changes "
        "(echo 6000 > FILE makes the motor hot)");

    po::options_description faultOptions("Faults (each frame meets at most one)");
    // Most of these write directly into the fault settings. The target and the delay need a
    // conversion, to an enumeration and to a duration, so they go through local variables first.
    faultOptions.add_options()("drop", po::value(&faults.dropFraction)->default_value(0.0), "fraction of frames lost")(
        "garble", po::value(&faults.garbleFraction)->default_value(0.0), "fraction of frames with a damaged byte")(
        "delay", po::value(&faults.delayFraction)->default_value(0.0), "fraction of replies held back")(
        "delay-ms", po::value(&delayMs)->default_value(500), "how long a held-back reply waits, in milliseconds")(
        "fault-target", po::value(&faultTarget)->default_value("all"),
        "which frames faults strike: all, requests or replies")("seed", po::value(&faults.seed)->default_value(1),
                                                                "seed of the fault sequence")(
        "stop-after", po::value(&faults.stopAnsweringAfter)->default_value(-1),
        "stop answering after this many requests (negative: never)");

    // The groups are merged for parsing but keep their own headings when they are printed in the
    // help.
    po::options_description all;
    // Numbers may be given in decimal or in hexadecimal with "0x".
    all.add(serving).add(driveOptions).add(motorOptions).add(faultOptions);

    po::variables_map options;
    try {
        // Parsing and storing throw on an unknown option or a malformed value. The bound variables
        // are still untouched after this line.
        po::store(po::parse_command_line(argc, argv, all), options);
        po::notify(options);
        faults.target = ParseFaultTarget(faultTarget);
        // The value alone cannot tell an explicit 0 from the default 0. The pseudo-terminal setup
        // below therefore asks the options map whether this option was defaulted.
        identity.interfaceId = NumberOption<std::uint16_t>(options, "interface-id");
        identity.capabilities = NumberOption<std::uint64_t>(options, "capabilities");
        identity.hardwareType = NumberOption<std::uint16_t>(options, "hardware-type");
        identity.hardwareValue = NumberOption<std::uint32_t>(options, "hardware-value");
        identity.bootLoaderCommandSet = NumberOption<std::uint16_t>(options, "boot-loader-command-set");
        identity.analogInputs = NumberOption<std::uint16_t>(options, "analog-inputs");
        identity.analogOutputs = NumberOption<std::uint16_t>(options, "analog-outputs");
        identity.digitalInputs = NumberOption<std::uint16_t>(options, "digital-inputs");
        identity.digitalOutputs = NumberOption<std::uint16_t>(options, "digital-outputs");
        identity.supportedAlgorithms = NumberOption<std::uint32_t>(options, "supported-algorithms");
        identity.motionEngineVersion = NumberOption<std::uint16_t>(options, "motion-engine-version");
        identity.scriptAreaBytes = NumberOption<std::uint32_t>(options, "script-area");
        // The result is dropped on purpose: the call is a check, so that a bad number here ends
        // with the option error and status 2. The value is read again where the input levels are
        // built.
        NumberOption<std::uint32_t>(options, "inputs");
        // The bit is added to whatever word was chosen, so the other features stay as they are:
        // with --supported-algorithms 0 the word becomes 0x1000. This has to come after the word
        // is read above, which would overwrite it.
        if (options.count("motion-engine-on") != 0)
            identity.supportedAlgorithms = identity.supportedAlgorithms.value_or(0) | kMotionEngineAlgorithm;
        // The option is a signed integer, so Boost accepts a negative number and the range has to
        // be checked by hand before it becomes a duration.
        if (storeMs < 0)
            throw po::validation_error(po::validation_error::invalid_option_value, "store-ms", std::to_string(storeMs));
    } catch (const po::error& error) {
        std::cerr << "drivesim: " << error.what() << "\nTry 'drivesim --help'.\n";
        return 2;
    }
    // Help is looked at only after the first try block has passed, so --help beside a wrong option
    // prints the error and not the help.
    if (options.count("help") != 0) {
        std::cout << "drivesim: a simulated drive that speaks the drive packet protocol.\n\n"
                     "Usage: drivesim [options]\n\n"
                     "Serves a drive's object dictionary on UDP (127.0.0.1:4168 unless told otherwise)\n"
                     "or on a pseudo-terminal, answering reads and writes as a drive does. The\n"
                     "dictionary is that of a protocol version (--protocol, the newest unless told\n"
                     "otherwise), built from the configuration catalogue and addressed as the\n"
                     "program addresses it; it reports the identity a host reads on connecting.\n"
                     "Writes pass each parameter's checks; writing the configuration-store object\n"
                     "(0x200A) stores the configuration in the drive's non-volatile memory, the\n"
                     "configuration-restore object (0x2009) puts it back. Faults can be injected to\n"
                     "try a host's retries and error texts. What the drive does (refusals, faults)\n"
                     "is logged on standard error; stop it with Ctrl-C. Numbers may be given in\n"
                     "decimal or in hexadecimal with 0x.\n\n"
                     "The drive has a motor that moves in real time: its loops run with the gains\n"
                     "of the dictionary's loop objects (tuned for the motor from the factory), the\n"
                     "CiA 402 controlword 0x6040 and statusword 0x6041 switch its bridge, and modes\n"
                     "4/10 (current), 3/9 (velocity) and 8 (position) of 0x6060 take their targets\n"
                     "from 0x6071, 0x60FF and 0x607A; mode 6 homes on the index. The waveform\n"
                     "generator (0x20C0) drives a loop in the test supervisors of 0x20D1; homing\n"
                     "and jogging follow the amplifier control (0x2001).\n\n"
                     "A mode change written to 0x2088/2 restarts the drive into its boot loader or\n"
                     "its main firmware: it answers nothing for 1.5 s, then comes back in the new\n"
                     "mode with the values of its non-volatile memory (tools/drivesim/README.md).\n"
                     "A main image received in the boot loader names the protocol version the drive\n"
                     "restarts into.\n"
                  << all << "\nMotor file keys (units, default):\n"
                  << MotorFileHelp()
                  << "\nExamples:\n"
                     "  drivesim                                   serve UDP on 127.0.0.1:4168\n"
                     "  drivesim --pty --baud 115200               serve a serial line; prints its path\n"
                     "  drivesim --protocol \"KALMIR 2.0.1\" --nvm drive.nvm\n"
                     "  drivesim --bootloader --interface-id 2     a CANopen drive left in its boot loader\n"
                     "  drivesim --objects my.txt --drop 0.1 --seed 7\n"
                     "  drivesim --motor big.motor                 a drive with the motor of big.motor\n"
                     "  drivesim --protocol 42 --firmware-package DRIVESIM-42.fcf\n"
                     "                                             a package that makes the drive run\n"
                     "                                             protocol version 42\n";
        return 0;
    }

    // From here on files, devices and sockets are opened. A failure in any of these steps is
    // thrown as an exception and ends in the one handler at the bottom, with status 1.
    try {
        faults.delayTime = std::chrono::milliseconds(delayMs);
        identity.bootLoader = options.count("bootloader") != 0;
        drive.protocolIndex = ParseProtocolVersion(protocol);
        // Set only when the option was given, so that otherwise the settings keep their own
        // default text.
        if (options.count("firmware-text") != 0)
            drive.firmwareText = options["firmware-text"].as<std::string>();
        // This path and the next one are empty strings when their options were not given.
        drive.imageFile = imageFile;
        drive.memory.file = nvmFile;
        drive.memory.storeTime = std::chrono::milliseconds(storeMs);
        // A drive on its serial line is a serial drive, which keeps the rate its line runs at.
        if (options.count("pty") != 0)
            ServeOnSerialLine(drive, baud, !options["interface-id"].defaulted());
        // Writing a package is a run of its own that ends before any drive or server is made. It
        // stands after the identity is complete because the package is built from the identity and
        // the protocol index.
        if (!packageFile.empty()) {
            // Only the last part of the path is handed to the package: out/DRIVESIM-42.fcf gives
            // DRIVESIM-42.fcf.
            const std::string name = std::filesystem::path(packageFile).filename().string();
            std::ofstream file(packageFile, std::ios::binary);
            file << FirmwarePackageText(drive.protocolIndex, name, identity);
            // Flushing forces the buffered text out while the result can still be tested. The
            // stream's destructor would swallow an error, and a file that could not be opened also
            // shows up here, as the stream is then already in a failed state.
            if (!file.flush())
                throw std::runtime_error("cannot write " + packageFile);
            std::cout << "wrote " << packageFile << ": Main 1 image " << MainImageVersionText(drive.protocolIndex)
                      << " for control board " << BoardHardwareIdText(identity.hardwareType) << '\n';
            return 0;
        }
        // The log goes to standard error, which leaves standard output to the lines another
        // program may want to read, such as the device path of the pseudo-terminal.
        SimulatorLog log([](const std::string& line) { std::cerr << "drivesim: " << line << '\n'; });
        log.SetVerbose(options.count("verbose") != 0);

        // The main firmware runs the motor; its boot loader runs none (RestartingDrive).
        const bool withMotor = options.count("no-motor") == 0;
        // The starting point when no motor file is named. A motor file replaces the whole
        // structure, not single fields of it.
        SimulationSettings motor = ShippedMotor();
        // The file is read even with --no-motor, so a missing motor file stops the start in that
        // case too.
        if (!motorFile.empty()) {
            std::ifstream file(motorFile);
            if (!file)
                throw std::runtime_error("cannot read " + motorFile);
            motor = ReadMotorFile(file, motorFile);
        }
        // Must follow the motor file, because the assignment above replaces all of the settings
        // and would discard levels set earlier. Being held by a shared pointer, the one object is
        // shared by all copies made of these settings.
        motor.inputLevels =
            std::make_shared<DigitalInputLevels>(NumberOption<std::uint32_t>(options, "inputs"), inputsFile);
        // Asked once before serving, so that a problem with the inputs file ends the start with a
        // message.
        if (const auto problem = motor.inputLevels->Problem())
            throw std::runtime_error(*problem);
        // The same arrangement as for the input levels: a fixed number, or a file that takes its
        // place. The last argument is the description of the number.
        motor.thermistorOhms = std::make_shared<ControlledNumber>(NumberOption<std::uint32_t>(options, "thermistor"),
                                                                  thermistorFile, "thermistor resistance (ohms)");
        if (const auto problem = motor.thermistorOhms->Problem())
            throw std::runtime_error(*problem);
        // Extra objects come back with every restart of the drive: read once, so that a restart cannot fail.
        std::string objects;
        if (!objectsFile.empty()) {
            std::ifstream file(objectsFile);
            if (!file)
                throw std::runtime_error("cannot read " + objectsFile);
            objects.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        // The captures are references, so both strings have to outlive the drive that keeps this
        // function. They do, as they are declared before it in the same block.
        auto addObjects = [&objects, &objectsFile](CatalogueDrive& started) {
            if (objectsFile.empty())
                return;
            // A new stream for each call, because a stream that has been read to its end would
            // give a second start of the drive no objects.
            std::istringstream text(objects);
            LoadObjectList(text, objectsFile, started.ExtraObjects());
        };
        WallClock clock;
        // Without a motor the drive gets an empty optional and serves its dictionary alone.
        RestartingDrive restarting(drive, withMotor ? std::optional(motor) : std::nullopt, clock, log,
                                   std::chrono::seconds(2), addObjects);
        if (options.count("motion-engine-on") != 0) {
            // The function below uses its MovingDrive pointer without a test. This check keeps out
            // the two starts that have no motor running, --no-motor and --bootloader.
            if (!withMotor || identity.bootLoader)
                throw std::runtime_error("--motion-engine-on needs the main firmware with its motor");
            // Done once, from here, and not in the function that is run at each restart, so a
            // restarted drive does not get this state again.
            restarting.With([](CatalogueDrive&, MovingDrive* moving) { moving->LeaveMotionEngineOn(); });
        }
        // Each text is either an object or an object with a sub-index, such as 0x2035 or 0x2035:8.
        // The list stays empty when the option was not used, and the wrapper below is put in place
        // all the same.
        std::vector<RefusedWrites::Target> refusedTargets;
        if (options.count("refuse-write") != 0)
            for (const std::string& text : options["refuse-write"].as<std::vector<std::string>>())
                refusedTargets.push_back(RefusedWrites::Parse(text));
        // The drive objects are stacked: the restarting drive is wrapped by the write refusals,
        // these by the simulated drive with its faults, and that one is given to a server. Each
        // layer is declared after the one it uses, so they are destroyed in the opposite order.
        RefusedWrites refused(restarting, std::move(refusedTargets));
        SimulatedDrive simulated(refused, log, faults);
        // Set before a server runs, so the first frame is already judged by it.
        simulated.Server().SetNodeAddress(node);
        // Composed once for the start message, for example "the boot loader of", the version's
        // name, "with" and the number of entries. It describes the drive as it starts and is not
        // renewed when the drive restarts.
        const std::string playing =
            std::string(identity.bootLoader ? "the boot loader of " : "") +
            std::string(jov::motion::drive::config::GetProtocolVersionName(drive.protocolIndex)) + " with " +
            std::to_string(restarting.With(
                [](CatalogueDrive& started, MovingDrive*) { return started.Dictionary().Layout().Entries().size(); })) +
            " dictionary entries";

        if (options.count("pty") != 0) {
            PtyDriveServer server(simulated, log, baud);
            // std::endl and not a plain newline: it flushes, so a program reading this output
            // through a pipe has the path before Serve blocks.
            std::cout << server.DevicePath() << std::endl;
            log.Write("serving " + server.DevicePath() + ": " + playing);
            Serve(server);
        } else {
            // The option is wider than a port number. Without this test the cast below would turn
            // 65536 into 0, which asks for any free port.
            if (port > 0xFFFF)
                throw std::runtime_error("port " + std::to_string(port) + " is above 65535");
            UdpDriveServer server(simulated, log, address, static_cast<std::uint16_t>(port));
            // The port is taken from the server and not from the option, since with --port 0 the
            // actual number is known only once the server exists.
            log.Write("serving UDP on " + address + ":" + std::to_string(server.Port()) + ": " + playing);
            Serve(server);
        }
        // Written after Serve has returned and the server, local to its branch, has been
        // destroyed.
        log.Write("stopped");
    } catch (const std::exception& error) {
        std::cerr << "drivesim: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
