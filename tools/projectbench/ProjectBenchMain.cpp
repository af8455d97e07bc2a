// projectbench: how fast the drive controller loads and saves a whole project
// of the newest protocol version (taken from the simulated drive), against
// Python's configparser (/usr/bin/python3) reading and writing the same file
// in the same run. Prints both and their ratio.
//
// With a project path it checks that file instead: the sections and keys it
// holds, whether it loads, and whether the saved copy loads back to the same
// cache.
//
// A measurement, not a test: it is built with the tools and run by hand.

#include "channel/EthernetChannel.h"
#include "comm/IDriveConnector.h"
#include "config/cache/ConfigObject.h"
#include "config/cache/ConfigVersion.h"
#include "config/cache/IDriveReporter.h"
#include "config/cache/ValueCache.h"
#include "control/controller/DriveController.h"
#include "control/resources/HostResources.h"
#include "drivesim/CatalogueDrive.h"
#include "drivesim/RunningDrive.h"

#include <boost/program_options.hpp>
#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace {

namespace po = boost::program_options;
namespace fs = std::filesystem;
using namespace jov::motion;
using Clock = std::chrono::steady_clock;

constexpr int kNewestProtocolIndex = 42;

// Prints what the controller reports above the information level.
class PrintingReporter : public drive::IDriveReporter {
public:
    void Report(const std::string& source, const std::string& text, int level) override
    {
        if (level > kInfo)
            std::cerr << source << ": " << text << '\n';
    }
};

using CacheWords = std::map<int, std::vector<std::uint16_t>>;

CacheWords StoredWords(host::DriveController& controller)
{
    host::HostResources& resources = controller.GetHostResources();
    CacheWords words;
    for (const auto& object : resources.GetConfigVersion()->GetObjects()) {
        if (!object->GetObject().IsStored())
            continue;
        std::span<const std::uint16_t> span;
        const int id = object->GetObject().GetObjectId();
        if (std::as_const(*resources.GetValueCache()).locateObject(id, span))
            words[id] = {span.begin(), span.end()};
    }
    return words;
}

// Saves the whole configuration the simulated drive of the newest version uploads.
bool SaveNewestProject(const fs::path& path)
{
    drivesim::CatalogueDriveSettings settings;
    settings.protocolIndex = kNewestProtocolIndex;
    drivesim::SimulatorLog log;
    drivesim::CatalogueDrive catalogue(settings, log);
    drivesim::RunningUdpDrive served(catalogue.Store(), "127.0.0.1", 0);
    fieldbus::EthernetChannel channel;
    channel.SetAddress(0x7F000001);
    channel.SetPort(served.server.Port());

    PrintingReporter reporter;
    host::DriveController controller;
    controller.SetReporter(&reporter);
    drive::IDriveConnector& connector = *controller.GetConnector(0);
    connector.SetChannel(&channel);
    connector.SetNodeAddress(1);
    return connector.PrepareLink({}) && connector.Connect() && controller.UploadAll() == 1 &&
           controller.SaveProject(path.string());
}

// Python's configparser reading and writing the file `rounds` times; its own seconds, or a negative value.
double ConfigParserSeconds(const fs::path& path, const fs::path& copy, int rounds)
{
    const std::string script = "import configparser, sys, time\n"
                               "start = time.perf_counter()\n"
                               "for _ in range(int(sys.argv[3])):\n"
                               "    parser = configparser.ConfigParser(interpolation=None, strict=False)\n"
                               "    parser.optionxform = str\n"
                               "    parser.read(sys.argv[1])\n"
                               "    with open(sys.argv[2], 'w') as out:\n"
                               "        parser.write(out)\n"
                               "print(time.perf_counter() - start)\n";
    const fs::path scriptPath = fs::temp_directory_path() / "projectbench-configparser.py";
    std::FILE* file = std::fopen(scriptPath.c_str(), "w");
    if (file == nullptr)
        return -1;
    std::fputs(script.c_str(), file);
    std::fclose(file);
    const std::string command = "/usr/bin/python3 '" + scriptPath.string() + "' '" + path.string() + "' '" +
                                copy.string() + "' " + std::to_string(rounds);
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    double seconds = -1;
    if (std::fscanf(pipe, "%lf", &seconds) != 1)
        seconds = -1;
    ::pclose(pipe);
    fs::remove(scriptPath);
    return seconds;
}

int Check(const fs::path& path)
{
    boost::property_tree::ptree tree;
    try {
        boost::property_tree::read_ini(path.string(), tree);
    } catch (const boost::property_tree::ini_parser_error& error) {
        std::cout << "not a project file: " << error.what() << '\n';
        return 1;
    }
    std::size_t keys = 0;
    for (const auto& section : tree)
        keys += section.second.size();
    std::cout << "sections " << tree.size() << ", keys " << keys << '\n';

    PrintingReporter reporter;
    host::DriveController loaded;
    loaded.SetReporter(&reporter);
    const bool whole = loaded.LoadProject(path.string());
    std::cout << "loads " << (whole ? "whole" : "with problems (reported above)") << '\n';
    if (loaded.GetHostResources().GetConfigVersion() == nullptr)
        return 1;

    const fs::path copy = fs::temp_directory_path() / "projectbench-check.qxf";
    if (!loaded.SaveProject(copy.string())) {
        std::cout << "saved copy: not saved\n";
        return 1;
    }
    host::DriveController reloaded;
    reloaded.SetReporter(&reporter);
    const bool reloads = reloaded.LoadProject(copy.string());
    const bool equal = reloads && StoredWords(reloaded) == StoredWords(loaded);
    fs::remove(copy);
    std::cout << "saved copy reloads " << (equal ? "equal" : "different") << '\n';
    return whole && equal ? 0 : 1;
}

int Bench(int rounds)
{
    const fs::path project = fs::temp_directory_path() / "projectbench-newest.qxf";
    const fs::path saved = fs::temp_directory_path() / "projectbench-saved.qxf";
    if (!SaveNewestProject(project)) {
        std::cerr << "projectbench: the simulated drive's project could not be saved\n";
        return 1;
    }
    PrintingReporter reporter;
    host::DriveController controller;
    controller.SetReporter(&reporter);
    const auto start = Clock::now();
    for (int round = 0; round < rounds; ++round) {
        if (!controller.LoadProject(project.string()) || !controller.SaveProject(saved.string())) {
            std::cerr << "projectbench: round " << round << " failed\n";
            return 1;
        }
    }
    const double ours = std::chrono::duration<double>(Clock::now() - start).count();
    const double python = ConfigParserSeconds(project, saved, rounds);
    fs::remove(project);
    fs::remove(saved);

    std::printf("load and save, %d rounds of a protocol-%d project\n", rounds, kNewestProtocolIndex);
    std::printf("  drive controller   %8.3f s  (%.2f ms a round)\n", ours, 1000 * ours / rounds);
    if (python < 0) {
        std::printf("  python configparser: not measured (/usr/bin/python3 failed)\n");
        return 1;
    }
    std::printf("  python configparser %7.3f s  (%.2f ms a round)\n", python, 1000 * python / rounds);
    std::printf("  ratio (configparser / controller): %.2f\n", python / ours);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    po::options_description options("projectbench [options] [project.qxf]");
    options.add_options()("help", "this text")("rounds", po::value<int>()->default_value(20),
                                               "loads and saves to time")("project", po::value<std::string>(),
                                                                          "a project file to check instead of timing");
    po::positional_options_description positional;
    positional.add("project", 1);
    po::variables_map values;
    try {
        po::store(po::command_line_parser(argc, argv).options(options).positional(positional).run(), values);
        po::notify(values);
    } catch (const po::error& error) {
        std::cerr << "projectbench: " << error.what() << '\n' << options;
        return 2;
    }
    if (values.count("help") != 0) {
        std::cout << options;
        return 0;
    }
    if (values.count("project") != 0)
        return Check(values["project"].as<std::string>());
    const int rounds = values["rounds"].as<int>();
    if (rounds <= 0) {
        std::cerr << "projectbench: --rounds needs a positive number\n";
        return 2;
    }
    return Bench(rounds);
}
