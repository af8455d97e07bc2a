// tunebench: times the library's coherence (AutoTuneDLL_CalculateCoherence)
// of one long record, on the first call of a fresh process and on later calls
// of one process, and SciPy's signal.coherence of a record of the same length
// with the same segments, in the same run. It prints how many times as fast
// as SciPy the library is.
//
// A measurement, not a test: it is built with the tools and run by hand.

#include "tunecore/AutoTuneDLL.h"

#include <boost/program_options.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <iostream>
#include <numbers>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

namespace po = boost::program_options;
using Clock = std::chrono::steady_clock;

constexpr double sampleTime = 100e-6;

// SciPy's coherence with the library's segments: 256 samples, half of them
// overlapping, constant detrend (the segment mean removed). Arguments: the
// record length and the number of timed calls; prints the median seconds of a
// call and SciPy's version, and on a second line the kernels the reference ran:
// SciPy's FFT backend and the BLAS numpy loaded (with OpenBLAS, its core type).
constexpr const char* scipyScript = R"(
import statistics, sys, time
import numpy as np
import scipy
from scipy import signal
n, rounds = int(sys.argv[1]), int(sys.argv[2])
rng = np.random.default_rng(1)
x = rng.standard_normal(n)
y = np.convolve(x, [0.5, 0.3, 0.2], mode='same') + 0.1 * rng.standard_normal(n)
coherence = lambda: signal.coherence(x, y, fs=1.0 / 100e-6, window='hann', nperseg=256, noverlap=128)
coherence()
times = []
for _ in range(rounds):
    start = time.perf_counter()
    coherence()
    times.append(time.perf_counter() - start)
print(statistics.median(times), scipy.__version__)
import ctypes, re
libraries = set(re.findall(r'/\S+\.so[.0-9]*', open('/proc/self/maps').read()))
blas = sorted(p for p in libraries if p.rsplit('/', 1)[-1].startswith('lib') and 'blas' in p.rsplit('/', 1)[-1])
kernel = ', '.join(b.rsplit('/', 1)[-1] for b in blas) or 'no BLAS library'
for b in blas:
    if 'openblas' in b:
        try:
            corename = ctypes.CDLL(b).openblas_get_corename
            corename.restype = ctypes.c_char_p
            kernel += ' (OpenBLAS core ' + corename().decode() + ')'
        except (OSError, AttributeError):
            pass
print('FFT scipy.fft (pocketfft), numpy', np.__version__, 'BLAS', kernel)
)";

// A record as a drive's sweep delivers it: a noisy excitation and its response
// through a short filter, with noise, sampled every 100 us.
struct Record {
    AutoTuneDLL_OpenLoopData* data = nullptr;

    explicit Record(std::uint32_t samples)
    {
        if (AutoTuneDLL_CreateOpenLoopData(&data, samples) != 0)
            throw std::runtime_error("the record could not be created");
        std::uint64_t state = 0x9E3779B97F4A7C15u;
        const auto noise = [&state] {
            state = state * 6364136223846793005u + 1442695040888963407u;
            return static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5;
        };
        data->frequency = 50.0;
        for (std::uint32_t i = 0; i < samples; ++i) {
            data->time[i] = i * sampleTime;
            data->input[i] = std::sin(2 * std::numbers::pi * 50.0 * data->time[i]) + noise();
            const double previous = i > 0 ? data->input[i - 1] : 0.0;
            data->output[i] = 0.6 * data->input[i] + 0.4 * previous + 0.05 * noise();
        }
    }
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
    ~Record() { AutoTuneDLL_DestroyOpenLoopData(data); }
};

struct Timed {
    double seconds = 0;
    double coherence = 0;
};

Timed TimeOneCall(Record& record)
{
    Timed timed;
    const auto start = Clock::now();
    const int result = AutoTuneDLL_CalculateCoherence(record.data, &timed.coherence);
    timed.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (result != 0)
        throw std::runtime_error("AutoTuneDLL_CalculateCoherence returned " + std::to_string(result));
    return timed;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Runs a program (looked up on PATH when the name has no slash) and returns
// what it wrote on standard output, or nothing when it could not be started or
// did not end with status 0.
std::optional<std::string> OutputOf(const std::vector<std::string>& command, bool quiet,
                                    char* const* environment = environ)
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> arguments;
    for (const std::string& argument : command)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string output;
    if (spawned == 0) {
        char buffer[4096];
        ssize_t got = 0;
        while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
            output.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    if (spawned != 0)
        return std::nullopt;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

std::string OwnPath()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        throw std::runtime_error("the benchmark cannot find its own program file");
    return std::string(path, static_cast<std::size_t>(length));
}

// Each first call runs in a process of its own, started for it.
std::vector<Timed> FirstCalls(std::uint32_t samples, int processes)
{
    const std::string self = OwnPath();
    std::vector<Timed> calls;
    for (int i = 0; i < processes; ++i) {
        const auto output = OutputOf({self, "--first-call", "--samples", std::to_string(samples)}, false);
        Timed timed;
        std::istringstream text(output.value_or(""));
        if (!(text >> timed.seconds >> timed.coherence))
            throw std::runtime_error("a first-call process failed");
        calls.push_back(timed);
    }
    return calls;
}

struct Reference {
    double seconds = 0;
    std::string version;
    std::string kernel;
};

// This process's environment without the OpenBLAS overrides (OPENBLAS_CORETYPE, OPENBLAS_L2_SIZE)
// that some machines set and that slow numpy down: the reference runs as numpy would choose.
std::vector<char*> ReferenceEnvironment()
{
    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        if (!text.starts_with("OPENBLAS_CORETYPE=") && !text.starts_with("OPENBLAS_L2_SIZE="))
            environment.push_back(*entry);
    }
    environment.push_back(nullptr);
    return environment;
}

std::optional<Reference> SciPyCoherence(const std::vector<std::string>& interpreters, std::uint32_t samples, int rounds)
{
    for (const std::string& python : interpreters) {
        const std::vector<char*> environment = ReferenceEnvironment();
        const auto output = OutputOf({python, "-c", scipyScript, std::to_string(samples), std::to_string(rounds)}, true,
                                     environment.data());
        Reference reference;
        std::istringstream text(output.value_or(""));
        if (text >> reference.seconds >> reference.version) {
            std::getline(text >> std::ws, reference.kernel);
            return reference;
        }
    }
    return std::nullopt;
}

std::string Milliseconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    std::uint32_t samples = 65536;
    int processes = 15;
    int rounds = 50;
    std::string python;
    po::options_description options("Usage: tunebench [options]");
    options.add_options()("help", "this text")("samples", po::value(&samples)->default_value(samples),
                                               "length of the record (more than 256)")(
        "processes", po::value(&processes)->default_value(processes), "fresh processes that each time one first call")(
        "rounds", po::value(&rounds)->default_value(rounds), "timed later calls, and timed SciPy calls")(
        "python", po::value(&python),
        "the Python with SciPy for the reference (else python3 on PATH, then /usr/bin/python3)")(
        "first-call", "time one call in this process and print its seconds and result (used by the benchmark)");
    po::variables_map values;
    try {
        po::store(po::parse_command_line(argc, argv, options), values);
        po::notify(values);
    } catch (const po::error& error) {
        std::cerr << "tunebench: " << error.what() << "\n" << options;
        return 2;
    }
    if (values.count("help") != 0 || samples <= 256 || processes <= 0 || rounds <= 0) {
        std::cout << options;
        return values.count("help") != 0 ? 0 : 2;
    }

    try {
        if (values.count("first-call") != 0) {
            Record record(samples);
            const Timed timed = TimeOneCall(record);
            std::printf("%.9g %.17g\n", timed.seconds, timed.coherence);
            return 0;
        }

        const std::vector<Timed> first = FirstCalls(samples, processes);
        Record record(samples);
        std::vector<Timed> later;
        TimeOneCall(record);
        for (int i = 0; i < rounds; ++i)
            later.push_back(TimeOneCall(record));

        std::vector<double> firstSeconds, laterSeconds;
        bool sameResults = true;
        for (const Timed& timed : first) {
            firstSeconds.push_back(timed.seconds);
            sameResults = sameResults && timed.coherence == later.front().coherence;
        }
        for (const Timed& timed : later) {
            laterSeconds.push_back(timed.seconds);
            sameResults = sameResults && timed.coherence == later.front().coherence;
        }
        const double firstMedian = Median(firstSeconds);
        const double laterMedian = Median(laterSeconds);

        std::printf("coherence of a %u-sample record (segments of 256 samples, half overlapping)\n", samples);
        std::printf("  first call of a process: %s (median of %d processes)\n", Milliseconds(firstMedian).c_str(),
                    processes);
        std::printf("  later calls:             %s (median of %d calls)\n", Milliseconds(laterMedian).c_str(), rounds);
        std::printf("  result %.17g, %s\n", later.front().coherence,
                    sameResults ? "the same on every call" : "NOT the same on every call");

        const std::vector<std::string> interpreters =
            python.empty() ? std::vector<std::string>{"python3", "/usr/bin/python3"} : std::vector<std::string>{python};
        const auto reference = SciPyCoherence(interpreters, samples, rounds);
        if (!reference) {
            std::cerr << "tunebench: no Python with SciPy found for the reference (on Debian: apt-get install "
                         "python3-scipy; --python names another interpreter)\n";
            return 1;
        }
        std::printf("  SciPy %s signal.coherence: %s (median of %d calls)\n", reference->version.c_str(),
                    Milliseconds(reference->seconds).c_str(), rounds);
        std::printf("  reference kernels: %s (OPENBLAS_CORETYPE and OPENBLAS_L2_SIZE unset for it)\n",
                    reference->kernel.c_str());
        std::printf("goal: a first call at least 25 times as fast as SciPy\n");
        std::printf("first-call ratio to SciPy: %.1f\n", reference->seconds / firstMedian);
        std::printf("later-call ratio to SciPy: %.1f\n", reference->seconds / laterMedian);
        return sameResults ? 0 : 1;
    } catch (const std::exception& failure) {
        std::cerr << "tunebench: " << failure.what() << "\n";
        return 1;
    }
}
