#pragma once

#include "comm/ObjectRequester.h"
#include "control/resources/SupervisorState.h"

#include <cstdint>
#include <memory>

namespace jov::motion::host {
class DriveController;
}

namespace jov::motion::host::control {

class BridgeController;
class ModeController;

// The common part of the routines a form or procedure runs on one drive
// (test modes, homing, jog, commutation, ...). A commander never talks to a
// channel itself: it switches supervisors through the ModeController and the
// power bridge through the BridgeController of the link the drive selects,
// and reads and writes single objects through request handles. Bound to one
// DriveController for its whole life; holds no drive state of its own.
class DriveCommander {
public:
    // What callers start a supervisor-configuration read from; F0 stays 2
    // when the drive could not be read.
    static constexpr ModeConfiguration kUnreadConfiguration{2, 5, 1, 0, 4};
    // What the bridge is given to settle after it is switched.
    static constexpr unsigned kBridgeSettleMilliseconds = 300;

    explicit DriveCommander(DriveController* controller);
    virtual ~DriveCommander() = default;

    DriveCommander(const DriveCommander&) = delete;
    DriveCommander& operator=(const DriveCommander&) = delete;

    DriveController* GetController() const { return controller_; }

    // The drive's link is connected and answers.
    bool IsConnected() const;
    // Connected, and the bridge of the selected link is enabled.
    bool CanCommand() const;
    // The controllers of the link the drive selects; null when not connected.
    ModeController* GetModeController() const;
    BridgeController* GetBridgeController() const;
    // A request handle of the selected link; throws std::runtime_error
    // "No connection" when there is none.
    std::unique_ptr<comm::ObjectRequester> CreateRequester() const;

    // Reads the drive's mode configuration, active supervisor and status.
    // False when not connected or when the configuration could not be read.
    bool ReadSupervisorStatus(ModeConfiguration& configuration, int& mode, std::uint16_t& status) const;

    // Reads the supervisor state back from the drive, then runs OnRelease.
    virtual void Release();

    bool IsSupervisorInMode1Or6() const;

    // Puts the drive into the waveform test mode for a target (0 current,
    // 1 velocity, 2 position, 3 the active mode's command, 4 and 5 the
    // shaped tests of commutation). With cycleBridge the bridge is disabled
    // first and enabled again only once the supervisor runs; any failure
    // after the disable leaves it disabled.
    bool ActivateTestMode(int target, bool cycleBridge);
    // Leaves the test mode; always tries both the supervisor disable and its
    // deactivation.
    bool StopTestMode(bool disableBridge);

    // Blocks the calling thread for at least that long (monotonic clock).
    static void WaitMilliseconds(unsigned milliseconds);

protected:
    virtual void OnRelease() {}

private:
    DriveController* controller_;
};

// The commander of the waveform-generator pane and the closed-loop tuning
// procedures: the test mode of the base with the drive's default supervisor
// configuration.
class WaveformCommander : public DriveCommander {
public:
    using DriveCommander::DriveCommander;

    const ModeConfiguration& GetSupervisorConfig() const { return config_; }

private:
    ModeConfiguration config_ = kUnreadConfiguration;
};

}  // namespace jov::motion::host::control
