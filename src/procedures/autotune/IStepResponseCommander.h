#pragma once

#include "procedures/autotune/AutoTuneRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jov::motion::host::AutoTune {

// Records one step of a loop on a task of its own; the state machine and the
// engines' closed-loop analyses start it, poll it and take the step.
class IStepResponseCommander {
public:
    virtual ~IStepResponseCommander() = default;
    virtual void Start() = 0;
    // True while the commander's task still runs.
    virtual bool IsBusy() = 0;
    // Ends the task and waits for it.
    virtual void Stop() = 0;
    virtual bool HasFailed() = 0;
    virtual std::string GetErrorMessage() = 0;
    virtual std::int32_t GetErrorCode() = 0;
    virtual const std::vector<StepPoint>& GetData() = 0;
};

}  // namespace jov::motion::host::AutoTune
