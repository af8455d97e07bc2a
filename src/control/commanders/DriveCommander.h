#pragma once

#include "comm/ObjectRequester.h"
#include "control/resources/SupervisorState.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace jov::motion::host {
class DriveController;
}

namespace jov::motion::drive::model {
class DriveModel;
}

namespace jov::motion::drive::transfer {
class TransferSet;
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
//
// The queries are asked on the user-interface thread and on the workers of the
// pages' polls. What they evaluate of the working model, which forms edit on the
// user-interface thread, is copied for them (TakeModel): on the thread that made
// the commander (the model's owner) a query takes a fresh copy first; on any
// other thread it works from the copy taken there last.
class DriveCommander {
public:
    // What callers start a supervisor-configuration read from; F0 stays 2
    // when the drive could not be read.
    static constexpr ModeConfiguration kUnreadConfiguration{2, 5, 1, 0, 4};
    // What the bridge is given to settle after it is switched.
    static constexpr unsigned kBridgeSettleMilliseconds = 300;

    // Status events the commanders test, by number.
    static constexpr std::size_t kEventSoftwareStop = 38;
    static constexpr std::size_t kEventStopActive = 82;
    static constexpr std::size_t kEventAbsolutePositionValid = 96;

    // Takes the controller's drive model (instance 1) and transfer set and
    // makes sure the events group is there; needs no connection.
    explicit DriveCommander(DriveController* controller);
    virtual ~DriveCommander() = default;

    DriveCommander(const DriveCommander&) = delete;
    DriveCommander& operator=(const DriveCommander&) = delete;

    DriveController* GetController() const { return controller_; }
    drive::model::DriveModel* GetDriveModel() const { return model_.get(); }
    drive::transfer::TransferSet* GetTransferSet() const { return transfers_; }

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

    // Copies what the queries evaluate of the working model for those asked on
    // other threads. Only on the thread that made the commander; a poll calls it
    // when it arms a read on its worker.
    virtual void TakeModel() const;

    // Reads the supervisor state and the events group back from the drive,
    // then runs OnRelease.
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

    // "Stop Active" and "Absolute Position Valid" as the drive model holds them.
    bool IsStopActive() const;
    bool IsAbsolutePositionValid() const;
    // The position the drive measures (counts), read from the drive into the value cache; the
    // model is not touched, so any thread may ask. False when not connected or not answered.
    bool ReadMeasuredPosition(std::int32_t& position) const;
    // Stores the position as the drive's preset (the position-indication
    // group), then pulses the preset bit of the amplifier control so that the
    // drive's position reads it from here on.
    bool PresetPosition(double position);
    // Clears the latched "Software Stop" on the drive, then asks the bridge
    // of the selected link to stop (nothing is sent when not connected).
    bool SoftwareStop();

    // Blocks the calling thread for at least that long (monotonic clock).
    static void WaitMilliseconds(unsigned milliseconds);

protected:
    virtual void OnRelease() {}

    // Operating modes 3 and 4 (position over the current or the velocity
    // loop), the only ones in which the drive homes, jogs and runs its
    // motion engine.
    static bool IsPositionMode(std::int32_t mode) { return mode == 3 || mode == 4; }
    // A motion commander's start check against the drive's selected supervisor: false when the
    // status cannot be read or a test mode, PVT or commutation is selected; under homing, the
    // motion engine or jogging `underMotion` answers (given mode, status and whether the
    // configuration is a position mode); under any other the configuration must be a position mode.
    bool MayStartUnderSupervisor(const std::function<bool(int, std::uint16_t, bool)>& underMotion) const;
    // Clears an event's latched flag in the drive model and stores the
    // events group to the drive.
    bool ClearLatchedEvent(std::size_t event);
    // An event's active flag in the drive model; false without a model.
    bool IsEventActive(std::size_t event) const;
    // The thread that made the commander, which owns the drive model.
    bool OnModelThread() const { return std::this_thread::get_id() == modelThread_; }

private:
    // What a command configuration (0 or 1) tells the supervisor status: the kind of its first
    // source and its operating mode.
    struct CommandPath {
        std::int32_t firstSourceKind = 0;
        std::int32_t mode = 0;
    };
    void TakeCommandPaths() const;
    CommandPath GetCommandPath(int configuration) const;

    DriveController* controller_;
    std::shared_ptr<drive::model::DriveModel> model_;
    drive::transfer::TransferSet* transfers_;
    std::thread::id modelThread_;
    mutable std::mutex copyLock_;
    mutable std::array<CommandPath, 2> commandPaths_{};  // under copyLock_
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
