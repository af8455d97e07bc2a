#pragma once

#include "procedures/autotune/IAutoTuneSubscriber.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <mutex>
#include <string>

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

}  // namespace jov::motion::loopbench
