#pragma once

#include "procedures/autotune/IAutoTuneSubscriber.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <numbers>
#include <mutex>
#include <string>
#include <thread>

// What every engine's measurement in loopbench shares: a subscriber that keeps
// the last error, a stopwatch and the line that reports one step.
namespace jov::motion::loopbench {

// Keeps the last error; prints nothing else.
class ErrorKeeper : public host::AutoTune::IAutoTuneSubscriber {
public:
    void OnProgress(std::int32_t) override {}
    void OnLog(const std::string&) override {}
    void OnError(std::int32_t code, const std::string& message) override
    {
        std::lock_guard lock(lock_);
        error_ = std::to_string(code) + " " + message;
    }
    void OnResults(const host::AutoTune::AutoTuneResults&) override {}
    std::string Error()
    {
        std::lock_guard lock(lock_);
        return error_;
    }

private:
    std::mutex lock_;
    std::string error_;
};

template <typename Work>
double Seconds(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The drive's closed current loop as its factory tuning closes it: first
// order, a sixteenth of the current-loop rate wide.
inline host::AutoTune::TransferFunctionData FactoryCurrentLoop(double currentLoopRate)
{
    const double k = std::tan(std::numbers::pi / 16);
    const double g = k / (k + 1);
    return {{g, g}, {(k - 1) / (k + 1), 1.0}, 1.0 / currentLoopRate};
}

inline void Report(const char* step, double seconds, double reference, const std::string& error)
{
    std::printf("  %-22s %8.3f s  %10.1f x reference%s%s\n", step, seconds, seconds / reference,
                error.empty() ? "" : "  failed: ", error.c_str());
}

// One engine's steps: the open-loop run, the gain calculation for the given bandwidth and damping
// (the reference) and the closed-loop analysis with those gains. `heading` is printed once the
// run is over. Returns the open-loop run's results.
template <typename Engine>
host::AutoTune::AutoTuneResults BenchEngineSteps(Engine& engine, ErrorKeeper& subscriber, double bandwidth,
                                                 double damping, const std::string& heading = {})
{
    const double run = Seconds([&] {
        engine.SetRunMode(0);
        engine.Start();
        while (!engine.IsIdle())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    const std::string runError = subscriber.Error();
    const host::AutoTune::AutoTuneResults results = engine.GetResults();
    if (!heading.empty())
        std::printf("%s\n", heading.c_str());
    decltype(engine.CalculateGains(results, bandwidth, damping)) gains;
    std::string calculationError;
    const double calculation = Seconds([&] {
        try {
            gains = engine.CalculateGains(results, bandwidth, damping);
        } catch (const std::exception& failure) {
            calculationError = failure.what();
        }
    });
    if (!calculationError.empty()) {
        // Without a plant there is nothing to tune: the run's time alone.
        std::printf("  %-22s %8.3f s%s%s\n", "open-loop run", run,
                    runError.empty() ? "" : "  failed: ", runError.c_str());
        std::printf("  gain calculation failed: %s\n", calculationError.c_str());
        return results;
    }
    host::AutoTune::AutoTuneResults analysed = results;
    analysed.gains = gains;
    const double analysis = Seconds([&] { engine.AnalyzeClosedLoop(analysed); });
    std::printf("  reference: the gain calculation, %.6f s\n", calculation);
    Report("open-loop run", run, calculation, runError);
    Report("gain calculation", calculation, calculation, "");
    Report("closed-loop analysis", analysis, calculation,
           subscriber.Error() == runError ? std::string() : subscriber.Error());
    return results;
}

}  // namespace jov::motion::loopbench
