#pragma once

#include <chrono>
#include <functional>

class QWidget;

namespace jov::motion::host::control {
class PhaseDetectCommander;
}

namespace jov::setup::qor {

// The drive's phase detection run once more, as a form does after it changed how the motor is
// commutated. The wait for the drive's answer runs off the user-interface thread behind a
// progress window, polling the drive, and ends when the drive reports the routine done or failed,
// or at the time-out (a drive that stopped answering must not hold the form); then the request
// is taken back.
class PhaseDetectionRerun {
public:
    enum class Outcome { Done, Failed, TimedOut, NotStarted };
    static constexpr std::chrono::milliseconds kDefaultTimeout{15000};
    static constexpr std::chrono::milliseconds kPollInterval{100};

    explicit PhaseDetectionRerun(motion::host::control::PhaseDetectCommander& commander) : commander_(commander) {}

    void SetTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    // Runs the routine behind a progress window owned by `parent` (none: no window); user-interface
    // thread only.
    Outcome Run(QWidget* parent);
    // The same in the calling thread; `progress` hears the share of the time-out gone (0 to 100).
    Outcome RunHere(const std::function<void(int)>& progress);

    // "Phase Detect did not complete successfully..." for any outcome but Done.
    static void ShowOutcome(Outcome outcome);

private:
    motion::host::control::PhaseDetectCommander& commander_;
    std::chrono::milliseconds timeout_ = kDefaultTimeout;
};

}  // namespace jov::setup::qor
