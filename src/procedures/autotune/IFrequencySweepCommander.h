#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace jov::motion::host::AutoTune {

// One recorded sample of a sweep: the excitation and the response at a time.
struct Data_OpenLoopDataPoint {
    double time = 0;  // s
    double input = 0;
    double output = 0;
};

// A sweep's records, one per test frequency (Hz), ascending.
using SweepData = std::map<double, std::vector<Data_OpenLoopDataPoint>>;

// How a commander reports while it runs: one log line at a time and a
// percentage. Both must be set.
struct CommanderCallbacks {
    std::function<void(const std::string&)> log;
    std::function<void(std::int32_t)> progress;
};

// The data-collection half of an auto-tune run: excites the drive at each
// frequency of a list on a task of its own and keeps the accepted records.
// The state machine starts it, polls it and takes the records when it ends.
class IFrequencySweepCommander {
public:
    virtual ~IFrequencySweepCommander() = default;
    virtual void Start() = 0;
    // True while the commander's task still runs.
    virtual bool IsBusy() = 0;
    // Ends the task and waits for it.
    virtual void Stop() = 0;
    virtual double GetInitialAmplitude() = 0;
    virtual bool HasFailed() = 0;
    virtual std::string GetErrorMessage() = 0;
    virtual std::int32_t GetErrorCode() = 0;
    virtual const SweepData& GetData() = 0;
};

}  // namespace jov::motion::host::AutoTune
