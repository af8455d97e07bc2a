#pragma once

#include "control/resources/SupervisorState.h"

#include <cstdint>

namespace jov::motion::drive::config {
class CacheEditor;
}

namespace jov::motion::host {
class ChannelResources;
class DriveController;
class HostResources;
}  // namespace jov::motion::host

namespace jov::motion::host::control {

// Switches a drive's operating-mode supervisors (test modes, PVT streaming,
// commutation, homing, motion engine, jog, phase detection) on and off and
// keeps track, in the drive's SupervisorState, of which one runs. Every
// value is set in the cache first and then written through the writer of
// the controller's link; an operation whose read or write fails answers
// false. Supervisor modes and their drive codes: see supervisor:: and
// kModeCodes. One per link (ChannelResources::GetModeController); the two of
// a drive share its SupervisorState.
class ModeController {
public:
    static constexpr int kModeCount = 12;
    // The code the native protocol sends for each mode 0 to 11.
    static constexpr std::int32_t kModeCodes[kModeCount] = {0, 1, 2, 3, 4, 13, 14, 15, 16, 17, 18, 255};

    ModeController(DriveController* drive, int linkIndex);
    virtual ~ModeController() = default;

    ModeController(const ModeController&) = delete;
    ModeController& operator=(const ModeController&) = delete;

    // Configures a basic mode while no supervisor runs.
    virtual bool SelectSupervisor(const ModeConfiguration& configuration, int mode) = 0;
    virtual bool ConfigureSupervisor(const ModeConfiguration& configuration, int mode) = 0;
    virtual bool controlSupervisor(int mode, bool start) = 0;
    virtual bool SetSupervisorEnable(int mode, bool enable) = 0;

    static bool IsSupervisor(int mode);

    // Starts the supervisor, saving the drive's basic configuration first.
    bool ChangeSupervisor(int mode);
    // Stops the running supervisor and restores the saved configuration.
    bool DeactivateSupervisor();
    bool EnableSupervisor(bool enable);
    int GetActiveSupervisor() const;
    // Reads the drive's mode state and status and notes which supervisor it runs.
    bool RefreshSupervisor();
    bool ReadSupervisorStatus(ModeConfiguration& configuration, int& mode, std::uint16_t& status);
    bool ReadActiveMode(int& mode);
    bool ReadSupervisorParameter(int index, std::uint16_t& value);
    bool SetSupervisorParameter(int index, std::uint16_t value);
    void SetJogParameters(int direction, int selector);
    void SetTestType(int type);
    bool ConfigurePVT();
    bool SwitchProcessExchange(bool on);
    void CopyJogSelectors();

protected:
    HostResources* Resources() const;
    // The drive's cache editor as it stands now; null without a configuration.
    drive::config::CacheEditor* Editor() const;
    ChannelResources* Link() const;
    SupervisorState& State() const { return state_; }
    DriveController* Drive() const { return drive_; }
    int LinkIndex() const { return linkIndex_; }

    // Sets a parameter or field in the cache and writes the parameter to the drive.
    bool SetAndSend(int objectId, int parameterId, std::uint16_t value);
    bool SetFieldAndSend(int objectId, int parameterId, unsigned field, std::uint16_t value);
    // Reads a whole object from the drive into the cache.
    bool ReadObject(int objectId);
    // Whether the drive reports the supervisor busy; false when that cannot be read.
    bool ReadBusy(int mode, bool& busy);

private:
    DriveController* drive_;
    int linkIndex_;
    SupervisorState& state_;
};

// The maker's native protocol: the mode configuration in ActiveModeControl,
// the supervisor commands in AmplifierControl.
class JOVModeController : public ModeController {
public:
    using ModeController::ModeController;

    bool SelectSupervisor(const ModeConfiguration& configuration, int mode) override;
    bool ConfigureSupervisor(const ModeConfiguration& configuration, int mode) override;
    bool controlSupervisor(int mode, bool start) override;
    bool SetSupervisorEnable(int mode, bool enable) override;
};

// CANopen links (the drive follows CiA 402): the mode of operation and the
// supervisor commands in the controlword object.
class CANOpenModeController : public ModeController {
public:
    // The mode of operation for a configuration (F0, F1, F2) and mode, or -1
    // when there is none; 2 in F0, 5 in F1 and 7 in F2 of the table match
    // any value.
    static int FindModeOfOperation(const ModeConfiguration& configuration, int mode);

    using ModeController::ModeController;

    bool SelectSupervisor(const ModeConfiguration& configuration, int mode) override;
    bool ConfigureSupervisor(const ModeConfiguration& configuration, int mode) override;
    bool controlSupervisor(int mode, bool start) override;
    bool SetSupervisorEnable(int mode, bool enable) override;
};

}  // namespace jov::motion::host::control
