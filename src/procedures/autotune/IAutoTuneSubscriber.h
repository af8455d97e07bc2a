#pragma once

#include "procedures/autotune/AutoTuneRecords.h"

#include <cstdint>
#include <functional>
#include <string>

namespace jov::motion::host::AutoTune {

// What a tuning run tells its view. Calls come from the run's worker thread
// (and from the caller's thread during a closed-loop analysis): an
// implementation posts them to its own thread.
class IAutoTuneSubscriber {
public:
    virtual void OnProgress(std::int32_t percent) = 0;
    virtual void OnLog(const std::string& line) = 0;
    virtual void OnError(std::int32_t code, const std::string& message) = 0;
    virtual void OnResults(const AutoTuneResults& results) = 0;
    // How the view names one of the drive's status events in what a run says; from any thread.
    virtual std::string EventName(std::int32_t event) const { return "event " + std::to_string(event); }

protected:
    ~IAutoTuneSubscriber() = default;
};

// The subscriber's names of the drive's events for a commander's callbacks; none without one.
inline std::function<std::string(std::int32_t)> EventNamer(const IAutoTuneSubscriber* subscriber)
{
    if (subscriber == nullptr)
        return {};
    return [subscriber](std::int32_t event) { return subscriber->EventName(event); };
}

}  // namespace jov::motion::host::AutoTune
