#pragma once

#include "control/resources/SupervisorState.h"

#include <cstdint>
#include <optional>

namespace jov::mfcext::mvc {
class DriveSession;
}

namespace jov::setup::qor {

// What the drive commands of the main window depend on, as last read from the drive.
struct DriveFacts {
    bool session = false;
    bool connected = false;
    bool writable = false;         // connected with read/write access
    bool softwareDisable = false;  // event 1 active
    bool softwareStop = false;     // event 38 active
    bool supervisorIdle = false;   // the supervisor status reads 0
    bool gainSwitchOption = false;
    bool configurationSwitchOption = false;
    bool permanentMagnetMotor = false;
};

struct CommandState {
    bool enabled = false;
    bool checked = false;
    bool operator==(const CommandState&) const = default;
};

// The emergency command bound to Esc: "Disables drive / Emergency Stop".
inline constexpr int kEmergencyDisable = 32781;

// Whether a drive command of the main window is enabled (and checked); nullopt for a command
// whose state the drive does not decide.
std::optional<CommandState> DriveCommandState(int commandId, const DriveFacts& facts);

// The drive commands of the main window, on the session's link. Each answers whether the drive
// took the command; none of them asks the user anything.
namespace drive_commands {

// Reads the session's facts: the events (from the session's drive model, as the last status poll
// left it), the access state and the switch options of the drive configuration (working model).
// `supervisorIdle` is the last poll's.
DriveFacts ReadFacts(jov::mfcext::mvc::DriveSession* session, bool supervisorIdle);

// Reads the drive's event status (group 20) into the drive model; false when the drive did not
// answer.
bool RefreshEvents(jov::mfcext::mvc::DriveSession& session);
// The two halves of RefreshEvents for a poll off the user-interface thread: the exchange with the
// drive, which touches only the value cache, and the move into the drive model the widgets read.
bool ReadEvents(jov::mfcext::mvc::DriveSession& session);
void TakeEvents(jov::mfcext::mvc::DriveSession& session);

// The supervisor's state as the drive reports it (its status record and gain parameter).
struct SupervisorReading {
    bool read = false;  // the status record answered
    jov::motion::host::ModeConfiguration configuration;
    std::uint16_t status = 0;
    bool gainsRead = false;
    std::uint16_t gains = 0;
};
// Reads the supervisor's status and gain set and refreshes the link's supervisor state; touches
// no widget and no drive model, so a worker thread may run it.
SupervisorReading ReadSupervisor(jov::mfcext::mvc::DriveSession& session);

bool Enable(jov::mfcext::mvc::DriveSession& session);
bool Disable(jov::mfcext::mvc::DriveSession& session);
bool SetStop(jov::mfcext::mvc::DriveSession& session, bool stop);
bool SwitchGains(jov::mfcext::mvc::DriveSession& session);
// Selects configuration 1 when the drive has the configuration switch and runs configuration 0,
// else configuration 0; false when a subscriber of the drive configuration refused or the drive
// did not take it.
bool SwitchConfigurations(jov::mfcext::mvc::DriveSession& session);

}  // namespace drive_commands

}  // namespace jov::setup::qor
