#pragma once

// Sweep and step commanders whose tasks do what a test's script says, for the
// state machine's and the engines' tests.

#include "procedures/autotune/FrequencySweepCommander.h"
#include "procedures/autotune/StepResponseCommander.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace jov::motion::host::AutoTune::testing {

// What a fake commander does once started.
struct Script {
    bool fail = false;
    bool runUntilStopped = false;  // busy until Stop, for the abort
    std::string errorMessage;
    std::int32_t errorCode = 0;
};

// A commander whose task does what its script says; it reports 10 % at its
// start and 100 % when it completes, as a sweep does.
template <typename Interface>
class FakeCommander : public Interface {
public:
    FakeCommander(Script script, CommanderCallbacks callbacks) : script_(std::move(script)), callbacks_(callbacks) {}
    ~FakeCommander() override { Stop(); }

    void Start() override
    {
        busy_ = true;
        task_ = std::thread([this] {
            callbacks_.progress(10);
            callbacks_.log("excited");
            if (script_.runUntilStopped) {
                std::unique_lock lock(lock_);
                stopped_.wait(lock, [this] { return stopRequested_; });
            } else if (script_.fail) {
                failed_ = true;
            } else {
                callbacks_.progress(100);
            }
            busy_ = false;
        });
    }
    bool IsBusy() override { return busy_; }
    void Stop() override
    {
        {
            std::lock_guard guard(lock_);
            stopRequested_ = true;
        }
        stopped_.notify_all();
        if (task_.joinable())
            task_.join();
        ++stops;
    }
    bool HasFailed() const override { return failed_; }
    const std::string& GetErrorMessage() const override { return script_.errorMessage; }
    int GetErrorCode() const override { return script_.errorCode; }

    int stops = 0;

private:
    Script script_;
    CommanderCallbacks callbacks_;
    std::thread task_;
    std::atomic<bool> busy_{false};
    std::atomic<bool> failed_{false};
    std::mutex lock_;
    std::condition_variable stopped_;
    bool stopRequested_ = false;
};

class FakeSweep : public FakeCommander<IFrequencySweepCommander> {
public:
    FakeSweep(Script script, CommanderCallbacks callbacks, double amplitude, SweepRecords data)
        : FakeCommander(std::move(script), std::move(callbacks)), amplitude_(amplitude), data_(std::move(data))
    {}
    double GetInitialAmplitude() const override { return amplitude_; }
    SweepRecords& GetData() override { return data_; }

private:
    double amplitude_;
    SweepRecords data_;
};

class FakeStep : public FakeCommander<IStepResponseCommander> {
public:
    FakeStep(Script script, CommanderCallbacks callbacks, std::vector<StepPoint> data)
        : FakeCommander(std::move(script), std::move(callbacks)), data_(std::move(data))
    {}
    std::vector<StepPoint>& GetData() override { return data_; }

private:
    std::vector<StepPoint> data_;
};

}  // namespace jov::motion::host::AutoTune::testing
