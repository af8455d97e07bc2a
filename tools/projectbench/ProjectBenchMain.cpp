// projectbench: how fast the drive controller loads and saves a whole project
// of the newest protocol version (taken from the simulated drive), against
// Python's configparser (/usr/bin/python3) reading and writing the same file
// in the same run. Prints both and their ratios: for loading (reading), for
// saving (writing) and for both, in elapsed time and in processor time. A save
// flushes its file to the disk before it replaces the project (configparser
// does not); the bench also times writing the saved bytes with and without
// that flush, to show what the disk adds.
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

#include "files/IniDocument.h"

#include <boost/program_options.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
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

struct Seconds {
    double load = -1;
    double save = -1;
    // Processor time alone: what waiting for the disk or for a busy machine's processors adds is
    // left out.
    double loadCpu = -1;
    double saveCpu = -1;
};

double ThreadCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Python's configparser reading and writing the file `rounds` times; its own seconds for each,
// negative when not measured.
Seconds ConfigParserSeconds(const fs::path& path, const fs::path& copy, int rounds)
{
    const std::string script = "import configparser, sys, time\n"
                               "read = write = readCpu = writeCpu = 0.0\n"
                               "for _ in range(int(sys.argv[3])):\n"
                               "    start, startCpu = time.perf_counter(), time.thread_time()\n"
                               "    parser = configparser.ConfigParser(interpolation=None, strict=False)\n"
                               "    parser.optionxform = str\n"
                               "    parser.read(sys.argv[1])\n"
                               "    middle, middleCpu = time.perf_counter(), time.thread_time()\n"
                               "    with open(sys.argv[2], 'w') as out:\n"
                               "        parser.write(out)\n"
                               "    read += middle - start\n"
                               "    write += time.perf_counter() - middle\n"
                               "    readCpu += middleCpu - startCpu\n"
                               "    writeCpu += time.thread_time() - middleCpu\n"
                               "print(read, write, readCpu, writeCpu)\n";
    Seconds seconds;
    const fs::path scriptPath = fs::temp_directory_path() / "projectbench-configparser.py";
    std::FILE* file = std::fopen(scriptPath.c_str(), "w");
    if (file == nullptr)
        return seconds;
    std::fputs(script.c_str(), file);
    std::fclose(file);
    const std::string command = "/usr/bin/python3 '" + scriptPath.string() + "' '" + path.string() + "' '" +
                                copy.string() + "' " + std::to_string(rounds);
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return seconds;
    if (std::fscanf(pipe, "%lf %lf %lf %lf", &seconds.load, &seconds.save, &seconds.loadCpu, &seconds.saveCpu) != 4)
        seconds = {};
    ::pclose(pipe);
    fs::remove(scriptPath);
    return seconds;
}

int Check(const fs::path& path)
{
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    persist::IniDocument document;
    persist::IniReadError error;
    if (!document.Read(std::move(text).str(), error)) {
        std::cout << "not a project file: line " << error.line << ": " << error.message << '\n';
        return 1;
    }
    std::size_t sections = 0;
    std::size_t keys = 0;
    document.ForEachSection([&](std::string_view section) {
        ++sections;
        document.ForEachKey(section, [&](std::string_view, std::string_view) { ++keys; });
    });
    std::cout << "sections " << sections << ", keys " << keys << '\n';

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

// Writes `content` as a save does, beside `target` and renamed over it, `rounds` times; with
// `durable` the file and the folder are flushed to the disk as a save flushes them.
double WriteSeconds(const fs::path& target, const std::string& content, int rounds, bool durable)
{
    fs::path temporary = target;
    temporary += ".saving";
    const auto start = Clock::now();
    for (int round = 0; round < rounds; ++round) {
        const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (file < 0 || ::write(file, content.data(), content.size()) != static_cast<ssize_t>(content.size()))
            return -1;
        if (durable)
            ::fsync(file);
        ::close(file);
        fs::rename(temporary, target);
        if (durable) {
            const int folder = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::fsync(folder);
            ::close(folder);
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void PrintRatio(const char* what, double python, double ours)
{
    std::printf("  %-46s %6.2f\n", what, python / ours);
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
    Seconds ours{0, 0, 0, 0};
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        const double startCpu = ThreadCpuSeconds();
        const bool loaded = controller.LoadProject(project.string());
        const auto middle = Clock::now();
        const double middleCpu = ThreadCpuSeconds();
        const bool stored = loaded && controller.SaveProject(saved.string());
        ours.load += std::chrono::duration<double>(middle - start).count();
        ours.save += std::chrono::duration<double>(Clock::now() - middle).count();
        ours.loadCpu += middleCpu - startCpu;
        ours.saveCpu += ThreadCpuSeconds() - middleCpu;
        if (!stored) {
            std::cerr << "projectbench: round " << round << " failed\n";
            return 1;
        }
    }
    std::ostringstream content;
    content << std::ifstream(saved, std::ios::binary).rdbuf();
    const fs::path flushed = fs::temp_directory_path() / "projectbench-flushed.qxf";
    const double durableWrites = WriteSeconds(flushed, content.str(), rounds, true);
    const double plainWrites = WriteSeconds(flushed, content.str(), rounds, false);
    const Seconds python = ConfigParserSeconds(project, saved, rounds);
    fs::remove(project);
    fs::remove(saved);
    fs::remove(flushed);

    const auto perRound = [rounds](double seconds) { return 1000 * seconds / rounds; };
    std::printf("%d rounds of loading and saving a protocol-%d project (%zu bytes), ms a round\n", rounds,
                kNewestProtocolIndex, content.str().size());
    std::printf("  drive controller     load %7.3f  save %7.3f  (processor time: load %.3f, save %.3f)\n",
                perRound(ours.load), perRound(ours.save), perRound(ours.loadCpu), perRound(ours.saveCpu));
    std::printf("  the saved bytes written, renamed and flushed as a save does: %.3f; without the flush: %.3f\n",
                perRound(durableWrites), perRound(plainWrites));
    if (python.load < 0) {
        std::printf("  python configparser: not measured (/usr/bin/python3 failed)\n");
        return 1;
    }
    std::printf("  python configparser  read %7.3f  write %6.3f  (processor time: read %.3f, write %.3f; no flush)\n",
                perRound(python.load), perRound(python.save), perRound(python.loadCpu), perRound(python.saveCpu));
    std::printf("ratios (configparser / controller)\n");
    PrintRatio("load", python.load, ours.load);
    PrintRatio("save (with the flush to the disk)", python.save, ours.save);
    PrintRatio("load and save", python.load + python.save, ours.load + ours.save);
    PrintRatio("processor time: load", python.loadCpu, ours.loadCpu);
    PrintRatio("processor time: save", python.saveCpu, ours.saveCpu);
    PrintRatio("processor time: load and save", python.loadCpu + python.saveCpu, ours.loadCpu + ours.saveCpu);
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
