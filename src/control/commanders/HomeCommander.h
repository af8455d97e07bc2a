#pragma once

#include "control/commanders/DriveCommander.h"

namespace jov::motion::host::control {

// Runs homing in the drive's homing supervisor. While the motion engine runs
// homing would be an immediate move of the engine; this commander has no
// engine to hand it to, so it refuses then.
class HomeCommander : public DriveCommander {
public:
    // Status events of homing, by number.
    static constexpr std::size_t kEventHomeActive = 28;
    static constexpr std::size_t kEventHomeDone = 30;

    using DriveCommander::DriveCommander;

    // The bridge is on, no stop is active, the drive neither homes already
    // nor runs another routine, and the
    // drive runs a position mode.
    bool CanHome() const;
    bool IsHoming() const;
    // Clears "Home Active" and "Home Done" on the drive, then starts and
    // enables the homing supervisor. False while homing runs already.
    bool Start();
    // Disables the homing supervisor; it stays selected until DeactivateIfIdle.
    bool Stop();
    bool IsDone() const { return IsStopActive(); }
    // "Home Done" as the drive model holds it.
    bool GetHomedFlag() const { return IsEventActive(kEventHomeDone); }
    // Leaves the homing supervisor.
    bool DeactivateIfIdle();
};

}  // namespace jov::motion::host::control
