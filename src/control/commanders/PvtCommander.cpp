/*
 * Streams position points to the drive through a spooler that serves the channel as both source
 * and tracker of its process exchange. The constructor chooses the spooler by channel type. Start
 * attaches it and selects the PVT supervisor; Engage comes after that, enables the supervisor and
 * starts the exchange. Both fall back on Stop when a step fails, which ends the motion, leaves the
 * supervisor and detaches the spooler from the channel.
 */
#include "control/commanders/PvtCommander.h"

#include "channel/Channel.h"
#include "channel/ICommInterface.h"
#include "comm/IDriveConnector.h"
#include "config/cache/CacheEditor.h"
#include "config/fields/FieldEditor_BitField.h"
#include "config/cache/ConfigVersion.h"
#include "control/commanders/UsableLoopRate.h"
#include "control/controller/DriveController.h"
#include "control/modes/BridgeControllers.h"
#include "control/modes/ModeControllers.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/HostResources.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "transfer/TransferSet.h"
#include "transfer/electrical/ServoTimingTransfer.h"

#include <cmath>
#include <stdexcept>

namespace jov::motion::host::control {

namespace {

using jov::motion::drive::transfer::kPowerBoardGroup;
constexpr int kPvtConfig = 64;
constexpr int kInputModeParameter = 1;
// The status word of the drive's point buffer: before protocol index 22 the
// quick state (object 80, field editor 0, level field 0, active field 9),
// from it the PVT state (object 67, field editor 3, fields 0 and 8).
constexpr int kStatusSplitVersion = 22;
constexpr unsigned kEngageMilliseconds = 30;

struct StatusLayout {
    int object;
    int editor;
    unsigned level;
    unsigned active;
};

StatusLayout StatusLayoutFor(int versionIndex)
{
    // Index 21 still reads object 80 with its active flag in field 9; index 22 is the first to
    // read object 67 with the flag in field 8.
    return versionIndex < kStatusSplitVersion ? StatusLayout{80, 0, 0, 9} : StatusLayout{67, 3, 0, 8};
}

const comm::PVTSpooler::StatusEditor* FindStatusEditor(const drive::config::ConfigVersion* version,
                                                       const StatusLayout& layout)
{
    // Null comes back for a missing version, a missing object and an editor of another type alike;
    // the constructor passes it on to the spooler unchecked.
    if (version == nullptr)
        return nullptr;
    const drive::config::ObjectVersion* object = version->FindObjectVersion(layout.object);
    return dynamic_cast<const comm::PVTSpooler::StatusEditor*>(
        object != nullptr ? object->FindFieldEditor(layout.editor) : nullptr);
}

}  // namespace

PVTCommander::PVTCommander(DriveController* controller) : PositionCommander(controller)
{
    drive::transfer::TransferSet* transfers = GetTransferSet();
    transfers->EnsureTransfer(kPowerBoardGroup);
    transfers->EnsureTransfer(drive::transfer::kServoTimingGroup);
    // A group made just now has not filled the model yet.
    transfers->TransferFromCache(drive::transfer::kServoTimingGroup, 0);
    HostResources& resources = controller->GetHostResources();
    const int versionIndex = resources.GetProtocolIndex();
    const StatusLayout layout = StatusLayoutFor(versionIndex);
    const auto* statusEditor = FindStatusEditor(resources.GetConfigVersion(), layout);

    drive::IDriveConnector* connector = controller->GetActiveConnector(1);
    const fieldbus::Channel* channel = connector != nullptr ? connector->GetChannel() : nullptr;
    // A missing connector or channel takes the other branch too. On CAN neither the loop rate nor
    // the input mode is needed, so nothing is written to the drive here.
    if (channel != nullptr && channel->GetType() == fieldbus::channel_type::CAN) {
        spooler_ = std::make_unique<comm::CANOpenPVTSpooler>(versionIndex, statusEditor, layout.level, layout.active);
    } else {
        // The drive counts point velocities and times in its position-loop cycles.
        const std::shared_ptr<drive::model::DriveModel> model = drive::model::GetDriveModel(controller, 0);
        const double rate =
            model != nullptr ? UsableLoopRate(model->GetElectrical().GetServoTiming().GetPositionLoopRate()) : 0.0;
        // Put the drive's point buffer into its execution mode.
        drive::config::CacheEditor* editor = resources.GetCacheEditor();
        unsigned short inputMode = 1;
        // Has to be read before setField below puts 1 into the same cached value. An old value of
        // 0 gives true; 1, a failed read or no editor gives false.
        const bool selectSecond = editor != nullptr &&
                                  editor->getField<unsigned short>(kPvtConfig, kInputModeParameter, 0, inputMode) &&
                                  inputMode == 0;
        bool set = false;
        try {
            std::unique_ptr<comm::ObjectRequester> requester = CreateRequester();
            set = editor != nullptr && editor->setField<unsigned short>(kPvtConfig, kInputModeParameter, 1, 1) &&
                  requester->TransferParameter(kPvtConfig, kInputModeParameter, false, true);
        } catch (const std::runtime_error&) {
            set = false;
        }
        // Throwing here keeps the rule that a constructed commander has a spooler, which is why
        // the other methods use spooler_ without a null check. The destructor does not run for an
        // object whose constructor threw.
        if (!set)
            throw std::runtime_error("Failed to set PVT execution mode.");
        spooler_ = std::make_unique<comm::JOVPVTSpooler>(versionIndex, statusEditor, layout.level, layout.active, rate,
                                                         selectSecond);
    }
    // The base gets a plain pointer while ownership stays here; replacing the spooler later would
    // mean setting the source again.
    SetPointSource(spooler_.get());
}

bool PVTCommander::DisableSupervisor(ModeController& modes)
{
    if (modes.EnableSupervisor(false))
        return true;
    // The mode controller stops the exchange only while the drive reports the
    // stream active; a stream that ran to its end is stopped here, or the
    // supervisor could never be left.
    fieldbus::ICommInterface* channel = GetChannel();
    // Stands in for the failed disable only when the stream is inactive and the exchange really
    // stopped. While the stream is active, a failed disable stays a failure.
    return !spooler_->IsActive() && channel != nullptr && channel->StopProcessExchange();
}

PVTCommander::~PVTCommander()
{
    ModeController* modes = IsConnected() ? GetModeController() : nullptr;
    // Without a connection, or with another supervisor active, nothing is sent, so destroying this
    // commander does not disturb a routine that took over the drive.
    if (modes != nullptr && modes->GetActiveSupervisor() == supervisor::kPvt) {
        spooler_->ResetCounter();
        if (IsRunning())
            SoftwareStop();
        if (DisableSupervisor(*modes))
            modes->DeactivateSupervisor();
        // Runs even when the supervisor could not be disabled: the channel holds plain pointers to
        // the spooler, which is destroyed right after this body.
        Detach();
    }
}

fieldbus::ICommInterface* PVTCommander::GetChannel() const
{
    HostResources& resources = GetController()->GetHostResources();
    ChannelResources* link = resources.GetLink(resources.SelectLink(0));
    return link != nullptr ? link->GetChannel() : nullptr;
}

PVTCommander::StartBlock PVTCommander::WhyNotStart(int* activeMode)
{
    if (!CanCommand()) {
        // The bridge may have been enabled by someone else (another host, the drive's own enable
        // input): what this host last did is asked of the drive again before it is said.
        if (BridgeController* bridge = GetBridgeController())
            bridge->Refresh();
        if (!CanCommand())
            return StartBlock::kBridgeOff;
    }
    if (IsStopActive())
        return StartBlock::kStopActive;
    ModeController* modes = GetModeController();
    const int active = modes != nullptr ? modes->GetActiveSupervisor() : supervisor::kNone;
    // The range test leans on the numeric order of the supervisor constants, so one added between
    // these two would block as well. activeMode is written only in this case; for other answers
    // the caller's value stays.
    if (active == supervisor::kTestMode || (active >= supervisor::kTestModeShaped && active <= supervisor::kJog)) {
        if (activeMode != nullptr)
            *activeMode = active;
        return StartBlock::kOtherMode;
    }
    ModeConfiguration configuration = kUnreadConfiguration;
    int mode = 0;
    std::uint16_t status = 0;
    // A status that could not be read gives the same answer as a wrong mode, and the configuration
    // is looked at only after a successful read.
    if (!ReadSupervisorStatus(configuration, mode, status) || !IsPositionMode(configuration.f1))
        return StartBlock::kNotPositionMode;
    // Checked before the running stream, so an empty queue answers kNoPoints even while a stream
    // runs.
    if (spooler_->GetQueuedCount() == 0)
        return StartBlock::kNoPoints;
    return IsRunning() ? StartBlock::kRunning : StartBlock::kNone;
}

bool PVTCommander::CanStart()
{
    return WhyNotStart() == StartBlock::kNone;
}

bool PVTCommander::IsRunning()
{
    if (!IsConnected() || IsStopActive())
        return false;
    ModeController* modes = GetModeController();
    // An active supervisor alone is not enough: the spooler must report the stream active too.
    return modes != nullptr && modes->GetActiveSupervisor() == supervisor::kPvt && spooler_->IsActive();
}

bool PVTCommander::Start()
{
    fieldbus::ICommInterface* channel = GetChannel();
    if (channel == nullptr)
        return false;
    ModeController* modes = GetModeController();
    // Source and tracker are attached before the supervisor changes, so they are in place when the
    // exchange starts. The chain ends at its first failure, possibly with one of them already
    // attached, and Stop then takes off whatever was set.
    if (!channel->SetProcessSource(spooler_.get()) || !channel->SetProcessTracker(spooler_.get()) || modes == nullptr ||
        !modes->ChangeSupervisor(supervisor::kPvt)) {
        Stop();
        return false;
    }
    return true;
}

bool PVTCommander::Engage()
{
    ModeController* modes = GetModeController();
    if (modes != nullptr && modes->EnableSupervisor(true)) {
        // Leaves the drive 30 ms between enabling the supervisor and the first process data.
        WaitMilliseconds(kEngageMilliseconds);
        if (fieldbus::ICommInterface* channel = GetChannel(); channel != nullptr && channel->StartProcessExchange())
            return true;
    }
    // Reached when enabling fails and when the exchange does not start, so the supervisor is not
    // left enabled without a stream. Stop also detaches the spooler, so another Engage needs a new
    // Start first.
    Stop();
    return false;
}

bool PVTCommander::Stop()
{
    spooler_->ResetCounter();
    // Has to come before the supervisor is disabled, since IsRunning is true only while the PVT
    // supervisor is active.
    if (IsRunning())
        SoftwareStop();
    bool result = true;
    if (ModeController* modes = GetModeController())
        result = DisableSupervisor(*modes) && modes->DeactivateSupervisor();
    // Done whatever the steps above returned, so that a failed disable does not leave the spooler
    // attached.
    Detach();
    return result;
}

void PVTCommander::Detach()
{
    if (fieldbus::ICommInterface* channel = GetChannel()) {
        // The exchange stops before the source and tracker are taken away, so that it does not run
        // without them. The results are not checked, as there may be no exchange to stop.
        channel->StopProcessExchange();
        channel->RemoveProcessSource();
        channel->SetProcessTracker(nullptr);
    }
}

void PVTCommander::GetCurrentPoint(comm::PvtPoint& point)
{
    spooler_->GetCurrentPoint(point);
}

void PVTCommander::ClearPoints()
{
    // Queued and sent points are cleared by separate calls, so both are needed before a new path
    // is filled in.
    spooler_->Clear();
    spooler_->ClearSent();
}

}  // namespace jov::motion::host::control
