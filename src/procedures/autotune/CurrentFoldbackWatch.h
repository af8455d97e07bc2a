#pragma once

#include "procedures/autotune/AutoTuneEventMonitor.h"
#include "procedures/autotune/CommanderSupport.h"

#include <cstdint>
#include <functional>
#include <string>

namespace jov::motion::host {
class HostResources;
}

namespace jov::motion::host::AutoTune {

// A step taken while the drive's current limit is folded back to the continuous current (its I2t
// budget used up) shows that limit, not the loop. Before a step the watch waits while the drive
// reports "Continuous Current Foldback" and then while the budget fills again; it also tells
// whether the drive's current folded back during the step.
class CurrentFoldbackWatch {
public:
    // The longest wait for a foldback to end, and the longest rest after it.
    static constexpr int kLongestWaitSeconds = 30;
    static constexpr double kLongestRestSeconds = 30.0;

    // `keepWaiting` false ends a wait (the step is being stopped).
    CurrentFoldbackWatch(HostResources* drive, const CommanderCallbacks& callbacks, std::function<bool()> keepWaiting);

    // Returns at once while the drive's current is not folded back. Else it says so, waits for the
    // foldback to end and rests the drive; AutoTuneException kLimitOrFault when the foldback does
    // not end within kLongestWaitSeconds or the wait is stopped.
    void AwaitPeakCurrent();
    // After a foldback: waits for it to end (as above) and rests the drive.
    void RestAfterFoldback();
    // Notes the drive's count of foldbacks before a step.
    void StartStep();
    // The drive's current folded back since StartStep.
    bool FoldedBackDuringStep();
    // The foldback event as the program names it.
    std::string EventName() const;

private:
    // The time the drive's I2t budget takes to fill again at rest, from its current limits: the
    // peak current's time, at the rate the continuous current's square exceeds the current's
    // (none) against what the peak's square exceeds it by.
    double RestSeconds();
    // Sleeps in short slices while keepWaiting; false when it was stopped.
    bool Wait(double seconds) const;

    HostResources* drive_;
    CommanderCallbacks callbacks_;
    std::function<bool()> keepWaiting_;
    AutoTuneEventMonitor events_;
    std::int32_t countBefore_ = 0;
};

}  // namespace jov::motion::host::AutoTune
