#pragma once

#include "control/resources/SupervisorState.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace jov::mfcext::mvc {
class DriveSession;
}
namespace jov::motion::host::control {
class MotionEngineCommander;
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
    bool engineLicensed = false;     // the functionality mask does not disable the motion engine
    bool engineRunning = false;      // the drive is in the engine's supervisor
    bool engineCanSwitchOn = false;  // the engine's commander may switch it on
};

// What a drive command's work is asked beside the command, and what it found besides whether the
// drive took it, for the message of its landing.
struct CommandFindings {
    bool endProgramFirst = false;  // Enable Drive, Motion Ready: end the engine's program before
    bool switchedOn = true;        // the engine's Run tried to switch the engine on (else off)
    bool programLeft = false;      // the engine's program did not end (Stop Motion, or a first end)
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

// The motion engine as a drive-status tick read it.
struct EngineReading {
    bool read = false;
    bool running = false;      // the drive is in the engine's supervisor
    bool canSwitchOn = false;  // not running, and the commander may switch it on
};

// Reads the session's facts: the events (from the session's drive model, as the last status poll
// left it), the access state, the switch options of the drive configuration (working model) and
// whether the drive's functionality mask leaves the motion engine. `supervisorIdle` and `engine`
// are the last poll's.
DriveFacts ReadFacts(jov::mfcext::mvc::DriveSession* session, bool supervisorIdle, const EngineReading& engine = {});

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

// Whether the drive's functionality mask leaves the motion engine (its group made to exist
// first); false without a drive model.
bool EngineLicensed(jov::mfcext::mvc::DriveSession& session);
// Asks the drive whether it is in the engine's supervisor and, when not, whether the engine may be
// switched on; also reads the engine's state (group 28) into the value cache, for TakeEngineState.
// Touches no widget and no drive model of the user-interface thread's: a worker thread may run it.
EngineReading ReadEngine(jov::mfcext::mvc::DriveSession& session,
                         jov::motion::host::control::MotionEngineCommander& engine);
// Moves the engine's state that ReadEngine read into the drive model.
void TakeEngineState(jov::mfcext::mvc::DriveSession& session);

// The Run command of the motion engine: switches the engine off when the drive is in its
// supervisor, else on when it may be switched on. `switchedOn` tells which was tried; the answer
// is whether the drive took it.
bool SwitchMotionEngine(jov::mfcext::mvc::DriveSession& session, bool& switchedOn);
// The same with the session's engine commander, found on the user-interface thread (null: no
// engine): a worker thread may run it.
bool SwitchMotionEngine(jov::motion::host::control::MotionEngineCommander* engine, bool& switchedOn);

// The commands below touch no widget and no part of the drive model, so that a worker thread
// may run them, but for the one-argument Enable and SwitchConfigurations, which read the model
// for what the user-interface thread otherwise passes in.
bool Enable(jov::mfcext::mvc::DriveSession& session);
// `configuredMode` is the mode of the drive model's configuration 0 (ConfiguredMode), taken when
// the drive does not report its supervisor.
bool Enable(jov::mfcext::mvc::DriveSession& session, int configuredMode);
int ConfiguredMode(jov::mfcext::mvc::DriveSession& session);
bool Disable(jov::mfcext::mvc::DriveSession& session);
bool SetStop(jov::mfcext::mvc::DriveSession& session, bool stop);
// Stop Motion: the bridge's stop, then the end of a program the motion engine runs (a sequence, an
// index), sent with `abortCode` (MotionEngineCommander::AbortCode, taken on the user-interface
// thread). Held by the stop only, the program would move the motor again as soon as Motion Ready
// releases it. `engine` is null for a drive without the engine. True when the drive took the stop;
// `programLeft` tells that a program may still be active (the drive refused or did not answer its
// end).
bool StopMotion(jov::mfcext::mvc::DriveSession& session, jov::motion::host::control::MotionEngineCommander* engine,
                std::uint16_t abortCode, bool& programLeft);
// Ends the program the motion engine runs with `abortCode`; true once the drive reports none.
bool EndProgram(jov::mfcext::mvc::DriveSession& session, jov::motion::host::control::MotionEngineCommander& engine,
                std::uint16_t abortCode);
// Whether the motion engine runs a program (executes one or is paused in one) as the drive answers
// now; nullopt when it did not answer. Reads the engine's state into the value cache only.
std::optional<bool> ReadProgramActive(jov::mfcext::mvc::DriveSession& session);
// The program the engine ran at the last drive-status tick (its state taken into the drive model),
// executing or paused in the engine's supervisor; nullopt when none. Text such as "sequence 3".
std::optional<QString> ActiveProgram(jov::mfcext::mvc::DriveSession& session);
bool SwitchGains(jov::mfcext::mvc::DriveSession& session);
// Selects configuration 1 when the drive has the configuration switch and runs configuration 0,
// else configuration 0; false when a subscriber of the drive configuration refused or the drive
// did not take it.
bool SwitchConfigurations(jov::mfcext::mvc::DriveSession& session);
// The two halves of SwitchConfigurations: asking the drive configuration's subscribers and
// reading the switch option, on the user-interface thread (nullopt: refused), then the exchange
// with the drive, with what the first half answered.
std::optional<bool> PrepareConfigurationSwitch(jov::mfcext::mvc::DriveSession& session);
bool SwitchConfigurations(jov::mfcext::mvc::DriveSession& session, bool canSwitch);

}  // namespace drive_commands

}  // namespace jov::setup::qor
