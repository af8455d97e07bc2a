/*
 * Drives the commutation commander by request messages sent over one link, each failure reply
 * becoming an exception. Initialize switches a trapezoidal model to sinusoidal, records the
 * drive's mode, enters the commutation mode and starts the commander; the moves and current
 * changes need that done first. Shutdown undoes it in steps: action ended, bridge off, mode back,
 * model back. Two flags, engaged_ and modelSwitched_, remember what is still to be undone, so a
 * step that failed can be tried again by a later Shutdown or the destructor. Exception codes tell
 * the kinds apart: 2 for a bad value, 3 for a wrong state, 5 for a drive that refused, 8 for a
 * timeout.
 */
#include "procedures/commutation/CommutationCommander.h"

#include "comm/CommanderMessages.h"
#include "comm/ObjectRequester.h"
#include "config/support/StringHelpers.h"
#include "control/controller/DriveController.h"
#include "control/modes/BridgeControllers.h"
#include "control/modes/ModeControllers.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/HostResources.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "model/electrical/Commutation.h"
#include "model/electrical/CommutationRules.h"
#include "procedures/commutation/CommutationGroups.h"
#include "procedures/commutation/CommutationReadings.h"
#include "transfer/TransferSet.h"
#include "transfer/electrical/PowerBoardTransfer.h"
#include "transfer/status/CurrentIndicationTransfer.h"

#include <cmath>
#include <iomanip>
#include <sstream>
#include <optional>
#include <thread>

namespace jov::motion::host::AutoComm {

namespace {

// Refusals of Initialize by the mode the drive is in.
const char* RefusalForMode(int mode)
{
    // A null result means the mode may be left for commutation. Initialize asks only when the
    // drive is not already in the commutation mode.
    switch (mode) {
        case 1: return "Cannot transition to AutoComm mode when Waveform Generator Mode.";
        case 3: return "Cannot transition to AutoComm mode when in PVT Mode.";
        case 5: return "Cannot transition to AutoComm mode when in Open Loop Test Mode.";
        case 6: return "Cannot transition to AutoComm mode when in Flux Tuning Mode.";
        case 8: return "Cannot transition to AutoComm mode when in Homing Mode.";
        case 9: return "Cannot transition to AutoComm mode when in Motion Engine Mode.";
        case 10: return "Cannot transition to AutoComm mode when in Jogging Mode.";
        default: return nullptr;
    }
}

}  // namespace

// Link and drive are kept as plain pointers and used again by Shutdown from the destructor, so
// both must outlive the commander.
Post1_0CommutationCommander::Post1_0CommutationCommander(double fullScaleCurrent, double commutationCurrent,
                                                         double initialAngle, ChannelResources* link,
                                                         HostResources* drive)
    : fullScale_(fullScaleCurrent), commutationCurrent_(commutationCurrent), initialAngle_(initialAngle), link_(link),
      drive_(drive), pause_([](std::chrono::milliseconds time) { std::this_thread::sleep_for(time); })
{
    if (link_ == nullptr)
        throw AutoCommException("Channel Resouces cannot be nullptr.", 2);
}

Post1_0CommutationCommander::~Post1_0CommutationCommander()
{
    // An exception leaving a destructor would end the program, so a failed shutdown is swallowed
    // here. Callers who need to know of it call Shutdown themselves first.
    try {
        Shutdown();
    } catch (const std::exception&) {
        // The drive is taken back as far as it answers; nothing more can be done here.
    }
}

comm::ObjectRequester Post1_0CommutationCommander::Requester() const
{
    return link_->CreateRequester();
}

void Post1_0CommutationCommander::Execute(Messages::IMessage& message)
{
    comm::ObjectRequester requester = Requester();
    // A null reply means success; an error message from the drive becomes an exception with code 5
    // and the drive's own text.
    if (const std::unique_ptr<Messages::ErrorMessage> failure = requester.Execute(&message))
        throw AutoCommException(failure->GetText(), 5);
}

void Post1_0CommutationCommander::WriteAction(std::uint16_t action)
{
    Messages::RW_NextCommanderAction message(static_cast<Messages::RW_NextCommanderAction::E_CommandAction>(action));
    Execute(message);
}

void Post1_0CommutationCommander::WriteRampTimes(std::int64_t currentTime, std::int64_t angleTime)
{
    Messages::RW_CommanderRampTime message(currentTime, angleTime);
    Execute(message);
}

void Post1_0CommutationCommander::ReplaceRampTime(bool current, std::int64_t time)
{
    // One message carries both times, so the one to keep is read first; writing without it would
    // overwrite the angle time when only the current time changes, or the reverse.
    Messages::RW_CommanderRampTime read;
    Execute(read);
    WriteRampTimes(current ? time : read.GetFirstTime(), current ? read.GetSecondTime() : time);
}

void Post1_0CommutationCommander::WriteTargetAngle(double turns)
{
    Messages::RW_TargetCommanderNTA message(turns);
    Execute(message);
}

bool Post1_0CommutationCommander::IsBusy()
{
    comm::ObjectRequester requester = Requester();
    // The status is kept for ReadStatus, which returns this last reading without asking the drive.
    // A status of 1 is active but idle, 3 is busy, and 2 is not active and so not busy.
    status_ = ReadCommanderStatus(requester);
    return IsBusyStatus(status_);
}

void Post1_0CommutationCommander::RequireInitialised() const
{
    if (!initialised_)
        throw AutoCommException("Commutation Commander must be initialized.", 3);
}

void Post1_0CommutationCommander::Reinitialize(double current, double initialAngle)
{
    // The new values are stored before Initialize, which reads both when it sets the starting
    // angle and the target current.
    commutationCurrent_ = current;
    initialAngle_ = initialAngle;
    Initialize();
}

void Post1_0CommutationCommander::PrepareModel()
{
    namespace model = drive::model;
    DriveController* controller = drive_ != nullptr ? drive_->GetController() : nullptr;
    drive::transfer::TransferSet* transfers = drive::transfer::TransferSet::Get(controller);
    const std::shared_ptr<model::DriveModel> working =
        controller != nullptr ? model::GetDriveModel(controller, model::kWorkingModel) : nullptr;
    // Without transfers or a working model there is nothing to switch, and the run goes on with
    // the drive's commutation as it is.
    if (transfers == nullptr || working == nullptr)
        return;
    static constexpr int kRunGroups[] = {groups::kCommutation,       groups::kFeedback,    groups::kMotor,
                                         groups::kCurrentIndication, groups::kCurrentLoop, groups::kPolePhaseSource};
    for (const int group : kRunGroups)
        transfers->EnsureTransfer(group);
    const model::electrical::Commutation* commutation = working->GetElectrical().GetCommutation();
    // The modelSwitched_ test keeps a repeated Initialize from saving the already switched model
    // over the original one.
    if (!modelSwitched_ && commutation != nullptr &&
        commutation->GetType() == model::electrical::CommutationType::Trapezoidal) {
        if (savedModel_ == nullptr)
            savedModel_ = std::make_unique<model::DriveModel>();
        *savedModel_ = *working;
        // Set before the change is applied, so that a failure in the next steps still makes
        // RevertModel put the saved model back.
        modelSwitched_ = true;
        model::electrical::ApplyCommutationType(*working, model::electrical::CommutationType::IncrementalSinusoidal);
        if (!transfers->TransferToCache(groups::kMotor, false, false))
            throw AutoCommException("Initialize commutation: Motor properties Store failed.", 5);
    }
    // Loaded after the switch has been stored, so the reference model takes up the cache as the
    // run will use it.
    for (const int group : kRunGroups)
        transfers->TransferFromCache(group, model::kReferenceModel);
}

bool Post1_0CommutationCommander::RevertModel()
{
    namespace model = drive::model;
    if (!modelSwitched_)
        return true;
    DriveController* controller = drive_ != nullptr ? drive_->GetController() : nullptr;
    drive::transfer::TransferSet* transfers = drive::transfer::TransferSet::Get(controller);
    const std::shared_ptr<model::DriveModel> working =
        controller != nullptr ? model::GetDriveModel(controller, model::kWorkingModel) : nullptr;
    if (transfers == nullptr || working == nullptr)
        return false;
    *working = *savedModel_;
    bool stored = true;
    // Calling the transfer before testing stored means that one failed group does not keep the
    // later ones from being stored.
    for (const int group : groups::kRestoreOrder) {
        transfers->EnsureTransfer(group);
        stored = transfers->TransferToCache(group, false, false) && stored;
    }
    // After a failure the flag stays set, and the next RevertModel writes all the groups again.
    if (stored)
        modelSwitched_ = false;
    return stored;
}

void Post1_0CommutationCommander::Initialize()
{
    // Nothing has been done to the bridge or mode yet, so a failure here needs only the model
    // reverted.
    try {
        PrepareModel();
    } catch (...) {
        RevertModel();
        throw;
    }
    control::ModeController& modes = link_->GetModeController();
    control::BridgeController& bridge = link_->GetBridgeController();
    // The bridge goes off before the mode is read or changed, and comes on again only once the
    // starting values are written.
    if (!bridge.SetEnable(false))
        throw AutoCommException("Failed to disable the bridge.", 5);
    std::uint16_t supervisorStatus = 0;
    // Read into locals, because the saved members must not be overwritten when the drive is
    // already engaged; the mode read then would be the commutation mode itself.
    ModeConfiguration configuration = savedConfiguration_;
    int mode = 0;
    if (!modes.ReadSupervisorStatus(configuration, mode, supervisorStatus))
        throw AutoCommException("Cannot read drive mode.", 5);
    // A second Initialize while engaged keeps the mode recorded by the first.
    if (!engaged_) {
        savedConfiguration_ = configuration;
        savedMode_ = mode;
        engaged_ = true;
    }
    // Cleared until the commander has answered, so a failed restart does not leave the moves
    // allowed by an earlier success.
    initialised_ = false;
    try {
        if (mode != kCommutationMode) {
            if (const char* refusal = RefusalForMode(mode))
                throw AutoCommException(refusal, 3);
            if (!modes.SelectSupervisor(kCommutationConfiguration, kCommutationMode))
                throw AutoCommException("Failed to transition to AutoComm Mode.", 5);
        }
        // The ramp times and a zero current at the initial angle are set while the bridge is still
        // off, so enabling it does not start from values left by an earlier run.
        WriteRampTimes(kInitialCurrentRampTime, kInitialAngleRampTime);
        Messages::RW_InitialCommanderValues initial(0.0, initialAngle_);
        Execute(initial);
        bridge.SetLimitFlags(true, true);
        if (!bridge.SetEnable(true))
            throw AutoCommException("Failed to enable the bridge.", 5);
        WriteAction(kStartAction);
        // The drive takes currents as fractions of full scale: 5 A of 20 A is 0.25, which at 10000
        // ms for a full-scale change ramps up in 2.5 s. An unknown full scale gives a target of
        // zero.
        Messages::RW_TargetCommanderCurrent target(fullScale_ > 0 ? commutationCurrent_ / fullScale_ : 0.0);
        Execute(target);
        // Waits up to 100 polls of 100 ms, about 10 s, for the current ramp to end.
        for (int poll = 0; poll < kActivationPolls; ++poll) {
            pause_(kPollInterval);
            if (!IsBusy())
                break;
        }
        // Bit 0 of the last status decides. A commander that is active but still busy after the
        // final poll also counts as initialised.
        initialised_ = (status_ & 1u) != 0;
        // A commander that never ran: the caller sees IsInitialized false, and
        // the drive is not left with its bridge on in the commutation mode.
        if (!initialised_) {
            ReturnToSavedMode();
            RevertModel();
        }
    } catch (const std::out_of_range& range) {
        ReturnToSavedMode();
        RevertModel();
        throw AutoCommException(range.what(), 2);
    } catch (const std::invalid_argument& argument) {
        ReturnToSavedMode();
        RevertModel();
        throw AutoCommException(argument.what(), 2);
    } catch (...) {
        ReturnToSavedMode();
        RevertModel();
        throw;
    }
}

bool Post1_0CommutationCommander::ReturnToSavedMode()
{
    control::BridgeController& bridge = link_->GetBridgeController();
    // A failure to switch the bridge off is remembered, but the mode is still restored below.
    bool done = bridge.SetEnable(false);
    // The mode starts at -1, and an unread mode also leads to selecting the recorded one, since
    // the drive's real state is then unknown.
    int mode = -1;
    ModeConfiguration configuration = savedConfiguration_;
    std::uint16_t supervisorStatus = 0;
    // Select the recorded mode again unless the drive is still in it.
    const bool read = link_->GetModeController().ReadSupervisorStatus(configuration, mode, supervisorStatus);
    if (!read || mode != savedMode_)
        done = link_->GetModeController().SelectSupervisor(savedConfiguration_, savedMode_) && done;
    initialised_ = false;
    // Staying engaged after a failure lets a later Shutdown try again.
    if (done)
        engaged_ = false;
    return done;
}

void Post1_0CommutationCommander::Shutdown()
{
    // The model can still be switched while the drive is not engaged, for instance when Initialize
    // could not disable the bridge. A repeated Shutdown with nothing left to undo returns quietly.
    if (!engaged_ && !initialised_) {
        if (!RevertModel())
            throw AutoCommException("Reset commutation failed.", 5);
        return;
    }
    // The drive goes back even when the action cannot be ended.
    std::optional<AutoCommException> failure;
    try {
        EndCurrentAction();
    } catch (const AutoCommException& exception) {
        failure = exception;
    }
    // Both steps run before any error is thrown, so a mode that cannot be restored does not leave
    // the model switched as well. When several steps fail, the mode error is reported first, then
    // the model, then the action.
    const bool modeBack = ReturnToSavedMode();
    const bool modelBack = RevertModel();
    if (!modeBack)
        throw AutoCommException("Failed to transition back to initial mode.", 5);
    if (!modelBack)
        throw AutoCommException("Reset commutation failed.", 5);
    if (failure)
        throw *failure;
}

void Post1_0CommutationCommander::EndCurrentAction()
{
    if (!IsBusy())
        return;
    WriteAction(kEndAction);
    // The drive may need time to wind the action down; 11 polls of 100 ms allow about 1.1 s.
    for (int poll = 0; poll < kEndPolls; ++poll) {
        if (!IsBusy())
            return;
        pause_(kPollInterval);
    }
    throw AutoCommException("Timeout while trying to end current action.", 8);
}

void Post1_0CommutationCommander::SetCurrent(double current, double rampRate)
{
    RequireInitialised();
    if (IsBusy())
        throw AutoCommException("Cannot adjust current while executing move.", 3);
    // The drive's currents are fractions of its full scale: without one no
    // current can be expressed (and the ramp-rate range below would be empty).
    if (!(fullScale_ > 0))
        throw AutoCommException("The drive's full-scale current is not known: the current cannot be set.", 2);
    // Written as a negated range so that a rate that is not a number is refused too. With 20 A
    // full scale the range runs from about 0.33 to 20000 A/s, that is ramp times from 60000 ms
    // down to 1 ms.
    if (!(rampRate >= GetMinimumRampRate() && rampRate <= GetMaximumRampRate()))
        throw AutoCommException("Ramp rate must be between " + drive::config::StreamedNumber(GetMinimumRampRate()) +
                                    " and " + drive::config::StreamedNumber(GetMaximumRampRate()) + ".",
                                2);
    // The ramp time is for a full-scale change: 20 A at 10 A/s gives 2000 ms, whatever the size of
    // this step. It is written before the target so that the change runs at the new rate.
    ReplaceRampTime(true, std::llround(fullScale_ / rampRate * 1000));
    try {
        Messages::RW_TargetCommanderCurrent target(current / fullScale_);
        Execute(target);
    } catch (const std::out_of_range& range) {
        throw AutoCommException(range.what(), 2);
    }
}

std::uint16_t Post1_0CommutationCommander::AngleRampTime(double velocity)
{
    if (velocity < 0)
        throw AutoCommException("Velocity must be greater than zero.", 2);
    // Zero passes the sign test above and is refused here, which also keeps the division below
    // from dividing by zero.
    if (std::fabs(velocity) < kMinimumVelocity) {
        std::ostringstream text;
        text << "The valud of " << std::setprecision(2) << velocity
             << " is less than the minimum allowed NTA ramp rate of " << kMinimumVelocity;
        throw AutoCommException(text.str(), 2);
    }
    // 90 degrees per second gives 4000 ms. The minimum velocity of 6 gives 60000 ms, which still
    // fits the 16-bit result.
    return static_cast<std::uint16_t>(std::lround(360.0 / velocity * 1000));
}

void Post1_0CommutationCommander::MoveRelative(double distance, double velocity)
{
    RequireInitialised();
    // The velocity is checked before the current action is ended, so a refused move leaves the
    // drive doing what it did.
    const std::uint16_t rampTime = AngleRampTime(velocity);
    EndCurrentAction();
    ReplaceRampTime(false, rampTime);
    // The target is in turns relative to the present angle and keeps its sign: -90 degrees is
    // written as -0.25. The action written next sets the move going.
    WriteTargetAngle(distance / 360.0);
    WriteAction(kContinueAction);
}

void Post1_0CommutationCommander::MoveAbsolute(double angle, double velocity)
{
    if (!(angle >= 0 && angle < 360))
        throw AutoCommException("Absolute moves can only be performed within a single electrical cycle.", 2);
    RequireInitialised();
    const std::uint16_t rampTime = AngleRampTime(velocity);
    EndCurrentAction();
    // Read after the previous action has ended, since an angle taken while the field still turned
    // would make the distance wrong. From 30 to 120 degrees the target is 0.25 turns.
    const double from = ReadRotorAngle();
    ReplaceRampTime(false, rampTime);
    WriteTargetAngle((angle - from) / 360.0);
    WriteAction(kContinueAction);
}

void Post1_0CommutationCommander::MoveVelocity(double velocity)
{
    RequireInitialised();
    // The ramp time takes the size of the velocity and the action its direction: -90 gives 4000 ms
    // and the negative run. Zero is refused by the minimum.
    const std::uint16_t rampTime = AngleRampTime(std::fabs(velocity));
    EndCurrentAction();
    ReplaceRampTime(false, rampTime);
    WriteAction(velocity > 0 ? kRunPositive : kRunNegative);
}

double Post1_0CommutationCommander::ReadMeasuredCurrent()
{
    Messages::RO_CurrentMeasuredLoop1 reading;
    Execute(reading);
    // The reply is a fraction of full scale, so 0.25 on a 20 A drive reads as 5 A.
    return reading.GetFraction() * fullScale_;
}

double Post1_0CommutationCommander::ReadRotorAngle()
{
    Messages::RO_RotorAngle reading;
    Execute(reading);
    return reading.GetDegrees();
}

std::int32_t Post1_0CommutationCommander::ReadCumulativeCommutationCounts()
{
    Messages::RO_CumulativeCommutationCounts reading;
    Execute(reading);
    return reading.GetCounts();
}

std::int32_t Post1_0CommutationCommander::ReadLatchedEncoderPosition()
{
    Messages::RO_LatchedEncoderPosition reading;
    Execute(reading);
    return reading.GetPosition();
}

void Post1_0CommutationCommander::LatchPosition()
{
    // Writes the latch action without ending the one under way; the latched value is fetched
    // separately by ReadLatchedEncoderPosition.
    WriteAction(kLatchAction);
}

void Post1_0CommutationCommander::Hold()
{
    RequireInitialised();
    // With no action under way there is nothing to hold, and the call returns without an error.
    if (IsBusy())
        WriteAction(kHoldAction);
}

void Post1_0CommutationCommander::Continue()
{
    RequireInitialised();
    // The same action code also starts a move, so it is sent only while an action is there to
    // resume.
    if (IsBusy())
        WriteAction(kContinueAction);
}

void Post1_0CommutationCommander::End()
{
    RequireInitialised();
    EndCurrentAction();
}

std::unique_ptr<ICommutationCommander> CreateCommutationCommander(HostResources* drive)
{
    if (drive == nullptr)
        throw AutoCommException("The drive cannot be nullptr.", 2);
    DriveController* controller = drive->GetController();
    drive::transfer::TransferSet* transfers = drive::transfer::TransferSet::Get(controller);
    if (transfers != nullptr) {
        // The full scale comes from the power board group and the commutation current from the
        // current indication group, so both transfers are ensured before the model is read.
        transfers->EnsureTransfer(drive::transfer::kPowerBoardGroup);
        transfers->EnsureTransfer(drive::transfer::kCurrentIndicationGroup);
    }
    const std::shared_ptr<drive::model::DriveModel> model = drive::model::GetDriveModel(controller, 1);
    if (model == nullptr)
        throw AutoCommException("The drive has no model.", 2);
    const double fullScale = model->GetElectrical().GetPowerBoard().ratedPeakCurrent;
    // The starting current is the continuous limit, while the scale for the drive's fractions is
    // the rated peak current.
    const double commutationCurrent = model->GetStatus().currentIndication.continuousLimit;
    return std::make_unique<Post1_0CommutationCommander>(fullScale, commutationCurrent, 0.0,
                                                         drive->GetLink(drive->SelectLink(0)), drive);
}

}  // namespace jov::motion::host::AutoComm
