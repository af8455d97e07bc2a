#pragma once

#include "control/commanders/DriveCommander.h"

namespace jov::motion::host::control {

// Jogs the motor at one of the drive's jog speeds in the jog supervisor.
// Direction and speed selection live in the drive's SupervisorState; the mode
// controller sends them when it enables the supervisor.
class JogCommander : public DriveCommander {
public:
    using DriveCommander::DriveCommander;

    // The bridge is on, no stop is active, no other routine runs and the
    // drive runs a position mode.
    bool CanJog() const;
    bool IsJogging() const;
    // Starts the jog supervisor unless it jogs already, then (re)enables it
    // with the speed selection and direction (forwards when true).
    bool Start(int speedSelection, bool forwards);
    // Always tries both the disable and the deactivation; true once the drive has left its jog.
    // False without a connection: nothing could be stopped.
    bool Stop();
};

}  // namespace jov::motion::host::control
