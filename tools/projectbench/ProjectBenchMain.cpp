// projectbench: how fast the drive controller loads and saves a whole project
// of the newest protocol version (taken from the simulated drive), against
// Python's configparser (/usr/bin/python3) reading and writing the same file
// in the same run. A save replaces the project durably: a fresh file beside
// it, flushed to the disk, renamed over it, the folder flushed. configparser's
// own write flushes nothing, so the bench times two references: configparser
// as it is, and configparser writing the same way durably (a temporary file in
// the same folder, flush and os.fsync, os.replace, os.fsync of the folder).
// The goal is judged against the durable reference, like for like; the ratios
// against the plain one are printed as well. Load and save apart and together,
// in elapsed time and in processor time.
//
// With a project path it checks that file instead: the sections and keys it
// holds, whether it loads, and whether the saved copy loads back to the same
// cache.
//
// A measurement, not a test: it is built with the tools and run by hand.

#include "config/cache/ConfigObject.h"
#include "config/cache/ConfigVersion.h"
#include "config/cache/ValueCache.h"
#include "control/controller/DriveController.h"
#include "control/resources/HostResources.h"
#include "drivesim/CatalogueDrive.h"
#include "simproject/SimulatedDriveProject.h"

#include "files/DurableFile.h"
#include "files/IniDocument.h"

#include <boost/program_options.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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
// Slices the rounds are measured in, each side in turn.
constexpr int kSlices = 10;

using tools::PrintingReporter;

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
    return tools::SaveSimulatedDriveProject(settings, drivesim::ShippedMotor(), path);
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

// Python's configparser: seconds of reading, of writing plainly and of writing durably, each
// summed over the rounds; negative when not measured.
struct Reference {
    Seconds plain;
    double durableSave = -1;
    double durableSaveCpu = -1;
};

// Sums two measurements; a side not measured (negative) makes the sum not measured.
Reference operator+(const Reference& a, const Reference& b)
{
    const auto sum = [](double x, double y) { return x < 0 || y < 0 ? -1.0 : x + y; };
    Reference total;
    total.plain = {sum(a.plain.load, b.plain.load), sum(a.plain.save, b.plain.save),
                   sum(a.plain.loadCpu, b.plain.loadCpu), sum(a.plain.saveCpu, b.plain.saveCpu)};
    total.durableSave = sum(a.durableSave, b.durableSave);
    total.durableSaveCpu = sum(a.durableSaveCpu, b.durableSaveCpu);
    return total;
}

// Python's configparser reading the file `rounds` times and writing what it read after each
// read, once plainly to `copy` and once durably over `durableCopy`.
Reference ConfigParserSeconds(const fs::path& path, const fs::path& copy, const fs::path& durableCopy, int rounds)
{
    const std::string script = "import configparser, os, sys, time\n"
                               "read = write = readCpu = writeCpu = durable = durableCpu = 0.0\n"
                               "target = sys.argv[3]\n"
                               "folder = os.path.dirname(os.path.abspath(target))\n"
                               "for _ in range(int(sys.argv[4])):\n"
                               "    start, startCpu = time.perf_counter(), time.thread_time()\n"
                               "    parser = configparser.ConfigParser(interpolation=None, strict=False)\n"
                               "    parser.optionxform = str\n"
                               "    parser.read(sys.argv[1])\n"
                               "    middle, middleCpu = time.perf_counter(), time.thread_time()\n"
                               "    with open(sys.argv[2], 'w') as out:\n"
                               "        parser.write(out)\n"
                               "    end, endCpu = time.perf_counter(), time.thread_time()\n"
                               "    temporary = target + '.saving'\n"
                               "    with open(temporary, 'w') as out:\n"
                               "        parser.write(out)\n"
                               "        out.flush()\n"
                               "        os.fsync(out.fileno())\n"
                               "    os.replace(temporary, target)\n"
                               "    descriptor = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)\n"
                               "    os.fsync(descriptor)\n"
                               "    os.close(descriptor)\n"
                               "    read += middle - start\n"
                               "    write += end - middle\n"
                               "    durable += time.perf_counter() - end\n"
                               "    readCpu += middleCpu - startCpu\n"
                               "    writeCpu += endCpu - middleCpu\n"
                               "    durableCpu += time.thread_time() - endCpu\n"
                               "print(read, write, readCpu, writeCpu, durable, durableCpu)\n";
    Reference seconds;
    const fs::path scriptPath = fs::temp_directory_path() / "projectbench-configparser.py";
    std::FILE* file = std::fopen(scriptPath.c_str(), "w");
    if (file == nullptr)
        return seconds;
    std::fputs(script.c_str(), file);
    std::fclose(file);
    const std::string command = "/usr/bin/python3 '" + scriptPath.string() + "' '" + path.string() + "' '" +
                                copy.string() + "' '" + durableCopy.string() + "' " + std::to_string(rounds);
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return seconds;
    if (std::fscanf(pipe, "%lf %lf %lf %lf %lf %lf", &seconds.plain.load, &seconds.plain.save, &seconds.plain.loadCpu,
                    &seconds.plain.saveCpu, &seconds.durableSave, &seconds.durableSaveCpu) != 6)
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

// Writes `content` over `target` `rounds` times: durably as a save replaces a project, or plainly
// (truncated and written in place, nothing flushed) as configparser writes.
double WriteSeconds(const fs::path& target, const std::string& content, int rounds, bool durable)
{
    const auto start = Clock::now();
    for (int round = 0; round < rounds; ++round) {
        if (durable) {
            std::string error;
            if (!persist::ReplaceFileDurably(target, content, error))
                return -1;
            continue;
        }
        const int file = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        const bool written =
            file >= 0 && ::write(file, content.data(), content.size()) == static_cast<ssize_t>(content.size());
        if (file >= 0)
            ::close(file);
        if (!written)
            return -1;
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void PrintRatio(const char* what, double python, double ours)
{
    std::printf("  %-46s %6.2f\n", what, python / ours);
}

void PrintGoal(const char* what, double python, double ours, double goal)
{
    const double ratio = python / ours;
    std::printf("  %-46s %6.2f  goal at least %.0f: %s\n", what, ratio, goal, ratio >= goal ? "met" : "not met");
}

int BenchIn(const fs::path& folder, int rounds)
{
    const fs::path project = folder / "newest.qxf";
    const fs::path saved = folder / "saved.qxf";
    if (!SaveNewestProject(project)) {
        std::cerr << "projectbench: the simulated drive's project could not be saved\n";
        return 1;
    }
    PrintingReporter reporter;
    host::DriveController controller;
    controller.SetReporter(&reporter);
    // The two sides take turns in slices of the rounds, so that a machine whose speed drifts
    // during the run (a virtual machine's neighbours, the processor's clock) weighs on both alike.
    const fs::path pythonDurable = folder / "python-durable.qxf";
    const int slices = std::min(rounds, kSlices);
    Seconds ours{0, 0, 0, 0};
    Reference python;
    python.plain = {0, 0, 0, 0};
    python.durableSave = python.durableSaveCpu = 0;
    for (int slice = 0, round = 0; slice < slices; ++slice) {
        const int sliceRounds = rounds / slices + (slice < rounds % slices ? 1 : 0);
        for (int end = round + sliceRounds; round < end; ++round) {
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
        python = python + ConfigParserSeconds(project, saved, pythonDurable, sliceRounds);
    }
    std::ostringstream content;
    content << std::ifstream(saved, std::ios::binary).rdbuf();
    const fs::path flushed = folder / "flushed.qxf";
    const double durableStartCpu = ThreadCpuSeconds();
    const double durableWrites = WriteSeconds(flushed, content.str(), rounds, true);
    const double durableWritesCpu = ThreadCpuSeconds() - durableStartCpu;
    const double plainWrites = WriteSeconds(flushed, content.str(), rounds, false);
    fs::remove(project);
    fs::remove(saved);
    fs::remove(flushed);
    fs::remove(pythonDurable);

    const auto perRound = [rounds](double seconds) { return 1000 * seconds / rounds; };
    double load[3] = {0, 0, 0};
    if (::getloadavg(load, 3) < 0)
        load[0] = load[1] = load[2] = -1;
    std::printf("%d rounds of loading and saving a protocol-%d project (%zu bytes), ms a round; load average %.2f %.2f "
                "%.2f\n",
                rounds, kNewestProtocolIndex, content.str().size(), load[0], load[1], load[2]);
    std::printf("  drive controller     load %7.3f  save %7.3f  (processor time: load %.3f, save %.3f)\n",
                perRound(ours.load), perRound(ours.save), perRound(ours.loadCpu), perRound(ours.saveCpu));
    std::printf("  the saved bytes replacing the file durably as a save does: %.3f (processor time %.3f); written in "
                "place without a flush: %.3f\n",
                perRound(durableWrites), perRound(durableWritesCpu), perRound(plainWrites));
    if (python.plain.load < 0) {
        std::printf("  python configparser: not measured (/usr/bin/python3 failed)\n");
        return 1;
    }
    std::printf("  python configparser  read %7.3f  write %7.3f  (processor time: read %.3f, write %.3f; no flush)\n",
                perRound(python.plain.load), perRound(python.plain.save), perRound(python.plain.loadCpu),
                perRound(python.plain.saveCpu));
    std::printf("  configparser durable            write %7.3f  (processor time: write %.3f; temporary file, "
                "fsync, replace, fsync of the folder)\n",
                perRound(python.durableSave), perRound(python.durableSaveCpu));

    const double durableLoadSave = python.plain.load + python.durableSave;
    const double durableLoadSaveCpu = python.plain.loadCpu + python.durableSaveCpu;
    // The goals: loading at least 10 times configparser's reading, processor time of a load and a
    // save at least 5 times configparser's reading and durable writing, and a durable save no slower
    // than configparser's durable write, which waits on the same flushes.
    std::printf("goals (configparser's time over ours)\n");
    PrintGoal("load", python.plain.load, ours.load, 10);
    PrintGoal("processor time: load and save", durableLoadSaveCpu, ours.loadCpu + ours.saveCpu, 5);
    PrintGoal("durable save against the durable write", python.durableSave, ours.save, 1);
    std::printf("ratios against configparser writing durably, like for like\n");
    PrintRatio("load", python.plain.load, ours.load);
    PrintRatio("save", python.durableSave, ours.save);
    PrintRatio("load and save", durableLoadSave, ours.load + ours.save);
    PrintRatio("processor time: load", python.plain.loadCpu, ours.loadCpu);
    PrintRatio("processor time: save", python.durableSaveCpu, ours.saveCpu);
    PrintRatio("processor time: load and save", durableLoadSaveCpu, ours.loadCpu + ours.saveCpu);
    std::printf("ratios against configparser as it is (its write flushes nothing; the save flushes)\n");
    PrintRatio("save", python.plain.save, ours.save);
    PrintRatio("load and save", python.plain.load + python.plain.save, ours.load + ours.save);
    PrintRatio("processor time: save", python.plain.saveCpu, ours.saveCpu);
    PrintRatio("processor time: load and save", python.plain.loadCpu + python.plain.saveCpu,
               ours.loadCpu + ours.saveCpu);
    return 0;
}

int Bench(int rounds)
{
    // A folder of the bench's own, as a project has: a save looks through its project's folder
    // for what killed saves left, and the shared temporary folder holds hundreds of other files.
    const fs::path folder = fs::temp_directory_path() / ("projectbench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const int result = BenchIn(folder, rounds);
    fs::remove_all(folder);
    return result;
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
