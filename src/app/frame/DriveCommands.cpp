/*
 * Decides which drive commands the main window offers and carries them out on the session's link.
 * Polled readings and the drive model are gathered by ReadFacts, and DriveCommandState turns them
 * into enabled and checked states. Functions that need the link get it from Link, and without one
 * they report failure or an empty reading. Reading from the drive and updating the model are
 * separate steps: ReadEvents and ReadEngine fill the value cache, then TakeEvents and
 * TakeEngineState move it into the model, so each take belongs after its read.
 */
#include "app/frame/DriveCommands.h"

#include "app/frame/EventCategories.h"
#include "config/cache/ObjectIds.h"
#include "app/session/DriveSession.h"
#include "app/session/HostDriveSession.h"
#include "comm/ObjectRequester.h"
#include "config/cache/CacheEditor.h"
#include "control/commanders/MotionEngineCommander.h"
#include "control/modes/BridgeControllers.h"
#include "control/modes/ModeControllers.h"
#include "control/resources/ChannelResources.h"
#include "framework/CommandIds.h"
#include "model/DriveModel.h"
#include "transfer/TransferSet.h"
#include "model/digital/Functionality.h"
#include "transfer/TransferGroups.h"
#include "transfer/status/EventTransfers.h"

#include <chrono>
#include <thread>

namespace jov::setup::qor {

namespace cmd = jov::mfcext::mvc::cmd;
using jov::mfcext::mvc::DriveSession;

namespace {

constexpr int kSoftwareStopEvent = 38;
// The drive configuration's flags of the two switch options (fields 1 and 0 of the set-up data's
// switch word on drives that have it, the storage records' switches on later ones).
constexpr int kConfigurationSwitchFlag = 0;
constexpr int kGainSwitchFlag = 1;
using jov::motion::drive::config::kActiveModeState;
constexpr int kSupervisorParameters = 3;
using jov::motion::drive::config::kAmplifierControl;
constexpr int kControlFields = 2;
using jov::motion::drive::transfer::kControlBoardFirmwareGroup;
using jov::motion::drive::transfer::kDriveConfigurationGroup;
using jov::motion::drive::transfer::kEventActionsGroup;
using jov::motion::drive::transfer::kEventsGroup;
using jov::motion::drive::transfer::kMotionEngineGroup;
using jov::motion::host::control::MotionEngineCommander;
// A field of parameter 0 of the bridge control; Enable writes it as 1 and then 0.
constexpr unsigned kPositionPresetField = 1;
// Enable pulses the preset field in these two modes; in the others it sends the enable directly.
constexpr int kPositionAroundCurrent = 3;
constexpr int kPositionAroundVelocity = 4;
constexpr std::chrono::milliseconds kPresetPulse{100};
// The motion engine's state (parameter 3 of its state object, in the engine's group).
constexpr int kEngineStateObject = 110;
constexpr int kEngineStateParameter = 3;

// The engine executes a program or is paused in one (a single step, a breakpoint).
bool ProgramActive(std::int32_t state)
{
    namespace SequenceState = jov::motion::drive::model::SequenceState;
    return state == SequenceState::Executing || state == SequenceState::SingleStep ||
           state == SequenceState::BreakPoint;
}

// Null while the session is not connected, whatever link it may still hold, so callers check the
// result before use.
jov::motion::host::ChannelResources* Link(DriveSession& session)
{
    return session.IsConnected() ? session.GetLink(drive::HostDriveSession::kSessionLink) : nullptr;
}

// A switch option as the drive configuration group read it for this drive's version (the cache's
// set-up word holds it on older drives only).
bool SwitchOption(DriveSession& session, int flag)
{
    auto* transfers = session.GetTransferSet();
    // Without a transfer set or a model the option counts as absent, which keeps Switch Gains
    // disabled.
    if (transfers == nullptr)
        return false;
    transfers->EnsureTransfer(kDriveConfigurationGroup);
    // The options come from model 1, the working model, while the events, the motor and the engine
    // licence are read from model 0.
    auto model = session.GetDriveModel1();
    return model != nullptr && model->GetControl().driveConfiguration.GetFlag(flag) != 0;
}

}  // namespace

// Works from the facts alone and asks the drive nothing. Default facts, as ReadFacts gives them
// without a session, disable every command listed here.
std::optional<CommandState> DriveCommandState(int commandId, const DriveFacts& facts)
{
    switch (commandId) {
        case cmd::DisableDrive: return CommandState{facts.writable && !facts.softwareDisable};
        case cmd::EnableDrive: return CommandState{facts.writable && facts.connected && facts.softwareDisable};
        case cmd::StopMotion: return CommandState{facts.writable && !facts.softwareStop};
        case cmd::MotionReady: return CommandState{facts.writable && facts.softwareStop};
        // Not tied to the configuration switch option, unlike the gains below: without the option
        // the command still runs and selects configuration 0.
        case cmd::SwitchConfigurations: return CommandState{facts.writable && facts.supervisorIdle};
        case cmd::SwitchGains: return CommandState{facts.writable && facts.supervisorIdle && facts.gainSwitchOption};
        case cmd::MotionEngineRun: {
            const bool offered = facts.writable && facts.engineLicensed;
            // A running engine has canSwitchOn false, so running must enable the command by itself
            // or the engine could not be switched off here. Running gives enabled and checked;
            // stopped but able to start gives enabled and unchecked; neither gives disabled.
            return CommandState{offered && (facts.engineRunning || facts.engineCanSwitchOn),
                                offered && facts.engineRunning};
        }
        // Asks for a connection and nothing more, so it stays available without write access and
        // while the software disable is already active.
        case kEmergencyDisable: return CommandState{facts.connected};
        case cmd::HotKeySettings:
        case cmd::Scope:
        case cmd::Multimeter:
        case cmd::UserUnits:
        case cmd::MotorDiagnostics:
        case cmd::AdvancedCommutation: return CommandState{facts.session};
        case cmd::ManualComm: return CommandState{facts.session && facts.permanentMagnetMotor && facts.connected};
        default: return std::nullopt;
    }
}

namespace drive_commands {

DriveFacts ReadFacts(DriveSession* session, bool supervisorIdle, const EngineReading& engine)
{
    DriveFacts facts;
    if (session == nullptr) {
        return facts;
    }
    facts.session = true;
    facts.connected = session->IsConnected();
    facts.writable = facts.connected && session->GetAccessMode() == DriveSession::kReadWrite;
    // The last poll's answers count only while connected: an idle supervisor read before a
    // disconnect must not leave a command enabled. The same holds for the engine's two facts
    // below.
    facts.supervisorIdle = facts.connected && supervisorIdle;
    // Without a model or a transfer set both event facts stay false. A writable drive is then
    // still offered Disable and Stop, but not Enable or Motion Ready.
    if (auto model = session->GetDriveModel0(); model != nullptr && session->GetTransferSet() != nullptr) {
        const jov::motion::drive::model::Events events = session->GetTransferSet()->CopyEvents(0);
        facts.softwareDisable = events.At(kSoftwareDisableEvent).active;
        facts.softwareStop = events.At(kSoftwareStopEvent).active;
        const auto& motor = model->GetElectrical().GetMotor();
        // Motor type 0 is excluded first, since such a motor would otherwise pass on a dynamics
        // kind of 0.
        facts.permanentMagnetMotor = motor.GetMotorType() != 0 && motor.GetDynamics().GetKind() == 0;
    }
    facts.gainSwitchOption = SwitchOption(*session, kGainSwitchFlag);
    facts.configurationSwitchOption = SwitchOption(*session, kConfigurationSwitchFlag);
    facts.engineLicensed = EngineLicensed(*session);
    facts.engineRunning = facts.connected && engine.read && engine.running;
    facts.engineCanSwitchOn = facts.connected && engine.read && engine.canSwitchOn;
    return facts;
}

bool EngineLicensed(DriveSession& session)
{
    auto* transfers = session.GetTransferSet();
    if (transfers == nullptr)
        return false;
    transfers->EnsureTransfer(kControlBoardFirmwareGroup);
    auto model = session.GetDriveModel0();
    return model != nullptr &&
           !model->GetDigital().GetFunctionality().IsDisabled(jov::motion::drive::model::Feature::MotionEngine);
}

EngineReading ReadEngine(DriveSession& session, MotionEngineCommander& engine)
{
    EngineReading reading;
    auto* transfers = Link(session) != nullptr ? session.GetTransferSet() : nullptr;
    if (transfers == nullptr)
        return reading;
    reading.read = true;
    reading.running = engine.IsRunning();
    // CanEnable is asked only when the engine is not running, so running and canSwitchOn are never
    // both true.
    reading.canSwitchOn = !reading.running && engine.CanEnable();
    transfers->ExchangeTransfer(kMotionEngineGroup, true);
    return reading;
}

void TakeEngineState(DriveSession& session)
{
    if (auto* transfers = session.GetTransferSet()) {
        transfers->TransferFromCache(kMotionEngineGroup, 0);
        transfers->SyncTransfer(kMotionEngineGroup);
    }
}

bool SwitchMotionEngine(DriveSession& session, bool& switchedOn)
{
    // A missing link is passed on as a null engine, so both overloads fail in the same way.
    return SwitchMotionEngine(Link(session) != nullptr ? session.GetMotionEngineCommander() : nullptr, switchedOn);
}

bool SwitchMotionEngine(MotionEngineCommander* engine, bool& switchedOn)
{
    // Set before any return, so the caller can name the attempt even when it failed. A null engine
    // gives switchedOn true with the answer false.
    switchedOn = engine == nullptr || !engine->IsRunning();
    if (engine == nullptr)
        return false;
    if (!switchedOn)
        return engine->Enable(false);
    // Asked again now: the poll that enabled the command may be two seconds old, and switching on
    // under another supervisor (a jog, a homing) would stop it.
    return engine->CanEnable() && engine->Enable(true);
}

bool RefreshEvents(DriveSession& session)
{
    // After a failed read the model keeps the events it had, instead of taking whatever the cache
    // holds.
    if (!ReadEvents(session)) {
        return false;
    }
    TakeEvents(session);
    return true;
}

bool ReadEvents(DriveSession& session)
{
    auto* transfers = Link(session) != nullptr ? session.GetTransferSet() : nullptr;
    if (transfers == nullptr) {
        return false;
    }
    transfers->EnsureTransfer(kEventActionsGroup);
    return transfers->ExchangeTransfer(kEventsGroup, true);
}

// Checks for the transfer set but not for the link, so events already read can still be taken
// after the connection has gone.
void TakeEvents(DriveSession& session)
{
    if (auto* transfers = session.GetTransferSet()) {
        transfers->TransferFromCache(kEventsGroup, 0);
        transfers->SyncTransfer(kEventsGroup);
    }
}

SupervisorReading ReadSupervisor(DriveSession& session)
{
    SupervisorReading reading;
    auto* link = Link(session);
    if (link == nullptr) {
        return reading;
    }
    auto& modes = link->GetModeController();
    int mode = 0;
    reading.read = modes.ReadSupervisorStatus(reading.configuration, mode, reading.status);
    // Without a status answer the supervisor state is not refreshed and the gains are not asked
    // for. A failure of the gains alone leaves read true and gainsRead false, so callers check
    // each flag before using its value.
    if (!reading.read) {
        return reading;
    }
    modes.RefreshSupervisor();
    reading.gainsRead = modes.ReadSupervisorParameter(0, reading.gains);
    return reading;
}

int ConfiguredMode(DriveSession& session)
{
    auto model = session.GetDriveModel0();
    // The answer 0 stands for no known mode; Enable treats it that way and then sends the enable
    // without a preset.
    return model != nullptr ? model->GetControl().driveConfiguration.GetConfiguration(0).GetMode() : 0;
}

bool Enable(DriveSession& session)
{
    return Enable(session, ConfiguredMode(session));
}

// Prefers the mode the drive reports and falls back to configuredMode when the read fails or
// reports 0. Example: the drive reports 3 and configuredMode is 1, so the preset is pulsed; the
// read fails and configuredMode is 4, so it is pulsed too; both are 0, so the enable goes out at
// once.
bool Enable(DriveSession& session, int configuredMode)
{
    auto* link = Link(session);
    if (link == nullptr) {
        return false;
    }
    // In the position modes the drive takes its position target from where the motor stands
    // once a field of the bridge control is pulsed; the enable is not sent when that fails.
    jov::motion::host::ModeConfiguration configuration;
    int supervisor = 0;
    std::uint16_t status = 0;
    int mode = 0;
    if (link->GetModeController().ReadSupervisorStatus(configuration, supervisor, status)) {
        mode = configuration.f1;
    }
    if (mode == 0) {
        mode = configuredMode;
    }
    if (mode == kPositionAroundCurrent || mode == kPositionAroundVelocity) {
        auto* editor = session.GetCacheEditor();
        // The value must be in the cache before the write, because WriteParameter is given the
        // parameter to send but no value. A null editor or a failed set stops the pulse before
        // anything is written.
        const auto pulse = [&](unsigned short value) {
            return editor != nullptr &&
                   editor->setField<unsigned short>(kAmplifierControl, 0, kPositionPresetField, value) &&
                   link->GetWriter().WriteParameter(kAmplifierControl, 0);
        };
        if (!pulse(1)) {
            return false;
        }
        // Holds the field at 1 for 100 ms and blocks the calling thread for that time, a reason to
        // run this on a worker. The enable follows once the field has been written back to 0.
        std::this_thread::sleep_for(kPresetPulse);
        if (!pulse(0)) {
            return false;
        }
    }
    return link->GetBridgeController().SetEnable(true);
}

bool Disable(DriveSession& session)
{
    auto* link = Link(session);
    // Nothing is read or preset first, unlike in Enable, so a failed read cannot hold up a
    // disable.
    return link != nullptr && link->GetBridgeController().SetEnable(false);
}

bool SetStop(DriveSession& session, bool stop)
{
    auto* link = Link(session);
    return link != nullptr && link->GetBridgeController().SetStop(stop);
}

// The stop goes out before anything is asked about a program, so a slow engine answer cannot delay
// it. When the stop itself fails, programLeft stays false although no program was looked for, so
// it has a meaning only with the answer true.
bool StopMotion(DriveSession& session, MotionEngineCommander* engine, std::uint16_t abortCode, bool& programLeft)
{
    programLeft = false;
    if (!SetStop(session, true))
        return false;
    if (engine == nullptr)
        return true;
    // Ended unless the drive reports none: a program a failed read missed is ended all the same.
    programLeft = ReadProgramActive(session) != false && !EndProgram(session, *engine, abortCode);
    // An empty optional is unequal to false, so no answer is handled like an active program.
    // Example: the state read gets no answer and the drive refuses the end, so programLeft is
    // true, yet the answer is still true because the stop was taken.
    return true;
}

bool EndProgram(DriveSession& session, MotionEngineCommander& engine, std::uint16_t abortCode)
{
    // Taking the command is not enough: the state is read again, once and without waiting. An
    // empty optional does not equal false, so a drive that fails to answer this check counts as
    // still running its program.
    return engine.SendCommand(abortCode, 0) && ReadProgramActive(session) == false;
}

std::optional<bool> ReadProgramActive(DriveSession& session)
{
    // The engine's state object, on the link's own request: an exchange the link's closing cuts short
    // (a disconnect while the stop is out) ends here, without the transfer set's notice of a
    // lost exchange.
    auto* link = Link(session);
    auto* cache = session.GetCacheEditor();
    std::uint16_t state = 0;
    // The order matters: the cache is read only after the exchange has succeeded, since before
    // that it may hold the state of an earlier read.
    if (link == nullptr || cache == nullptr ||
        !link->CreateRequester().TransferObject(kEngineStateObject, true, true) ||
        !cache->getValue<std::uint16_t>(kEngineStateObject, kEngineStateParameter, state))
        return std::nullopt;
    return ProgramActive(state);
}

std::optional<QString> ActiveProgram(DriveSession& session)
{
    auto* transfers = session.IsConnected() ? session.GetTransferSet() : nullptr;
    if (transfers == nullptr)
        return std::nullopt;
    // Comes from the model and not from the drive, so it is as old as the last TakeEngineState.
    // ReadProgramActive is the one to use when the present state matters.
    const jov::motion::drive::model::SequenceStatus status = transfers->CopyEngineState(0);
    if (!ProgramActive(status.state))
        return std::nullopt;
    // With statusWord2 at 3, a statusWord1 of 0 gives "index 3" and any other value gives
    // "sequence 3".
    return status.statusWord1 == 0 ? QStringLiteral("index %1").arg(status.statusWord2)
                                   : QStringLiteral("sequence %1").arg(status.statusWord2);
}

// Toggles from the active gain set in the cache, without asking the drive first, so the choice is
// as recent as the last read of that state. An active set of 0 selects 1, and any other value
// selects 0. The chain stops at the first failure, so nothing is written unless the new value was
// set in the cache.
bool SwitchGains(DriveSession& session)
{
    auto* link = Link(session);
    auto* editor = session.GetCacheEditor();
    unsigned short active = 0;
    return link != nullptr && editor != nullptr &&
           editor->getField<unsigned short>(kActiveModeState, kSupervisorParameters, 0, active) &&
           editor->setField<unsigned short>(kAmplifierControl, kControlFields, 0, active != 0 ? 0 : 1) &&
           link->GetWriter().WriteParameter(kAmplifierControl, kControlFields);
}

bool SwitchConfigurations(DriveSession& session)
{
    const std::optional<bool> canSwitch = PrepareConfigurationSwitch(session);
    // Only an empty answer stops the switch. An answer of false goes on and selects configuration
    // 0.
    return canSwitch.has_value() && SwitchConfigurations(session, *canSwitch);
}

std::optional<bool> PrepareConfigurationSwitch(DriveSession& session)
{
    auto* transfers = session.GetTransferSet();
    // The link is checked first, so the subscribers are not asked about a switch that could not be
    // sent.
    if (Link(session) == nullptr || transfers == nullptr || !transfers->NotifyChanged(kDriveConfigurationGroup)) {
        return std::nullopt;
    }
    return SwitchOption(session, kConfigurationSwitchFlag);
}

bool SwitchConfigurations(DriveSession& session, bool canSwitch)
{
    auto* link = Link(session);
    if (link == nullptr) {
        return false;
    }
    jov::motion::host::ModeConfiguration configuration;
    int mode = 0;
    std::uint16_t status = 0;
    auto& modes = link->GetModeController();
    // The present configuration and mode are needed because SelectSupervisor sends both back with
    // one field changed; when they cannot be read, nothing is selected.
    if (!modes.ReadSupervisorStatus(configuration, mode, status)) {
        return false;
    }
    // With the option, 0 becomes 1 and 1 becomes 0. Without it the result is 0 whatever was
    // active.
    configuration.f0 = canSwitch && configuration.f0 == 0 ? 1 : 0;
    return modes.SelectSupervisor(configuration, mode);
}

}  // namespace drive_commands

}  // namespace jov::setup::qor
