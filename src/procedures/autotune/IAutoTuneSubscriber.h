#pragma once

#include "procedures/autotune/AutoTuneRecords.h"

#include <cstdint>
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

protected:
    ~IAutoTuneSubscriber() = default;
};

}  // namespace jov::motion::host::AutoTune
