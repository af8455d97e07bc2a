/*
 * Asks the drive for phase detection through one field of the amplifier control word and follows
 * the routine through status events. The model decides whether the routine is needed and whether
 * it needs the bridge; both answers are kept in flags, so UpdateNeed has to run again after a
 * change of motor or feedback. A caller starts the detection, polls until it is finished, asks
 * whether it failed and can then withdraw the request.
 */
#include "control/commanders/PhaseDetectCommander.h"

#include "config/cache/ObjectIds.h"
#include "config/cache/CacheEditor.h"
#include "control/commanders/CommutationSources.h"
#include "control/controller/DriveController.h"
#include "control/modes/ModeControllers.h"
#include "control/resources/HostResources.h"
#include "model/DriveModel.h"
#include "model/devices/FeedbackDevices.h"
#include "transfer/TransferSet.h"
#include "transfer/status/EventTransfers.h"

#include <exception>

namespace jov::motion::host::control {

namespace {

using jov::motion::drive::config::kAmplifierControl;
constexpr unsigned kRequestField = 2;

}  // namespace

PhaseDetectCommander::PhaseDetectCommander(DriveController* controller) : DriveCommander(controller)
{
    UpdateNeed();
}

bool PhaseDetectCommander::UpdateNeed()
{
    // Both flags are reset first, so that an early return below does not leave the answer for an
    // earlier motor or feedback.
    needsBridge_ = false;
    needed_ = false;
    const drive::model::DriveModel* model = GetDriveModel();
    if (model == nullptr)
        return needed_;
    // The cast gives null for a missing device as well as for one that is no feedback; either way
    // no detection is needed.
    const auto* feedback = dynamic_cast<const drive::model::Device_Feedback*>(
        model->GetDevice(kCommutationFeedbackSource, drive::model::DriveModel::kDriveLevel));
    if (feedback == nullptr)
        return needed_;
    if (model->GetControl().driveConfiguration.GetControlSource(kAngleSourceSlot).GetKind() == kHostAngleSourceKind)
        return needed_;
    // Other than incremental feedback needs detection whatever the motor is, and without the
    // bridge.
    if (feedback->GetSubtype() != drive::model::Device_Feedback::kIncremental) {
        needed_ = true;
        return needed_;
    }
    // Set before the motor is looked at: incremental feedback on a brushed motor ends with needed_
    // false and needsBridge_ true. The bridge flag therefore counts only together with needed_.
    needsBridge_ = true;
    const auto& motor = model->GetElectrical().GetMotor();
    const std::int32_t type = motor.GetMotorType();
    needed_ = type != drive::model::electrical::MotorType::Brushed &&
              type != drive::model::electrical::MotorType::VoiceCoil &&
              motor.GetDynamics().GetKind() != drive::model::electrical::MotorDynamics::kInduction;
    return needed_;
}

std::string PhaseDetectCommander::StartBlocker()
{
    if (!IsConnected())
        return "The drive is not connected.";
    if (!needed_)
        return "The drive does not use phase detection with this motor and commutation feedback.";
    if (IsStopActive())
        return "A quick stop is active. Deactivate it to run phase detection.";
    // The request field and the event are both asked, since the request may be set before the
    // drive reports the routine active, and ReadRequest also answers false when its read fails.
    if (ReadRequest() || IsEventActive(kEventPhaseDetectActive))
        return "Phase detection is running.";
    if (needsBridge_ && !CanCommand())
        return "The drive is disabled. Enable the drive to run phase detection.";
    const ModeController* modes = GetModeController();
    if (modes == nullptr)
        return "The drive's operating mode is not known.";
    const int active = modes->GetActiveSupervisor();
    if (active == supervisor::kHoming || active == supervisor::kMotionEngine || active == supervisor::kJog)
        return "Homing, the motion engine or jogging is active. End it to run phase detection.";
    return {};
}

bool PhaseDetectCommander::IsPhaseDetecting()
{
    if (!IsConnected())
        return false;
    return ReadRequest() || IsEventActive(kEventPhaseDetectActive);
}

bool PhaseDetectCommander::StartDetection()
{
    drive::model::DriveModel* model = GetDriveModel();
    if (model == nullptr)
        return false;
    bool cleared = false;
    {
        // A poll's release may be taking the events into the model on its worker meanwhile.
        const std::unique_lock<std::recursive_mutex> lock = GetTransferSet()->Lock();
        auto& events = model->GetStatus().events;
        // A "done" or "error" latched by an earlier run would make IsFinished true at once and end
        // the caller's poll before the new run began.
        for (const std::size_t event : {kEventFeedbackSensorError, kEventPhaseDetectDone, kEventPhaseDetectError})
            events.At(event).inHistory = false;
        cleared = GetTransferSet()->TransferToCache(drive::transfer::kEventsGroup, false, true);
    }
    // Sent after the lock is released, and only when the clearing succeeded; with old results
    // still latched the new run could not be judged.
    return cleared && WriteRequest(true);
}

bool PhaseDetectCommander::IsLatched(std::size_t event) const
{
    return GetDriveModel() != nullptr && GetTransferSet()->CopyEvents(1).At(event).inHistory;
}

bool PhaseDetectCommander::IsFinished() const
{
    if (!IsConnected())
        return true;
    // Latched and active flags both count, so a result is seen whether or not its event has gone
    // inactive. A feedback sensor error alone makes HasFailed true but does not make this true.
    return IsLatched(kEventPhaseDetectDone) || IsLatched(kEventPhaseDetectError) ||
           IsEventActive(kEventPhaseDetectDone) || IsEventActive(kEventPhaseDetectError);
}

bool PhaseDetectCommander::HasFailed() const
{
    if (!IsConnected())
        return true;
    // Looks at the history only, so an error that is no longer active still counts until
    // StartDetection clears it.
    return IsLatched(kEventFeedbackSensorError) || IsLatched(kEventPhaseDetectError);
}

bool PhaseDetectCommander::ReadRequest()
{
    try {
        drive::config::CacheEditor* editor = GetController()->GetHostResources().GetCacheEditor();
        std::unique_ptr<comm::ObjectRequester> requester = CreateRequester();
        unsigned short field = 0;
        // The word is read from the drive into the cache first, then the field is taken from the
        // cache. False also covers a failed read or a missing editor, so it does not prove that no
        // request is set.
        return editor != nullptr && requester->TransferParameter(kAmplifierControl, 0, true, true) &&
               editor->getField<unsigned short>(kAmplifierControl, 0, kRequestField, field) && field == 1;
    } catch (const std::exception&) {
        return false;
    }
}

bool PhaseDetectCommander::WriteRequest(bool on)
{
    try {
        drive::config::CacheEditor* editor = GetController()->GetHostResources().GetCacheEditor();
        std::unique_ptr<comm::ObjectRequester> requester = CreateRequester();
        // The other bits of the word (the bridge's disable among them) go back
        // as the drive has them, never as an old copy in the cache.
        if (editor == nullptr || !requester->TransferParameter(kAmplifierControl, 0, true, true) ||
            !editor->setField<unsigned short>(kAmplifierControl, 0, kRequestField, on ? 1 : 0))
            return false;
        // setField changed just the cached word; the drive learns of the request here. When this
        // write fails, the cache may differ from the drive until the next read.
        return requester->TransferParameter(kAmplifierControl, 0, false, true);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace jov::motion::host::control
