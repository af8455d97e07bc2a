/*
 * Guards a commutation run: it checks that the drive may start, saves the working model before the
 * run changes it and puts it back afterwards. ConfigureDrive takes the snapshot, and RestoreDrive,
 * called directly or through ApplyResults, returns to it. The flag restored_ links the two: it
 * starts true, so RestoreDrive does nothing until a snapshot has been taken.
 */
#include "procedures/commutation/CommutatorBase.h"

#include "control/controller/DriveController.h"
#include "control/resources/HostResources.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "model/devices/FeedbackDevices.h"
#include "procedures/commutation/CommutationGroups.h"
#include "procedures/commutation/DriveCommutationSettings.h"
#include "transfer/TransferSet.h"

#include <vector>

namespace jov::motion::host::AutoComm {

namespace {

namespace model = drive::model;
using drive::transfer::TransferSet;

constexpr int kQuickStopEvent = 38;
constexpr int kDisabledEvent = 1;

}  // namespace

int FromAcquisitionCode(int code)
{
    return code >= 0 && code <= 6 ? code : 101;
}

// BuildSettings gets the constructor's parameter because settings_ is initialized before drive_.
// It also throws on a null drive, so the body can rely on a working model.
CommutatorBase::CommutatorBase(HostResources* drive)
    : settings_(BuildSettings(drive)), drive_(drive), savedModel_(std::make_unique<model::DriveModel>())
{
    const model::Device_Feedback* feedback = CommutationFeedbackOf(*WorkingModelOf(drive));
    const int kind = feedback != nullptr ? feedback->GetSubtype() : 0;
    if (kind == model::Device_Feedback::kDigitalAbsolute)
        absolute_ = true;
    else if (kind == model::Device_Feedback::kIncremental)
        absolute_ = false;
    else
        throw AutoCommException("Unable to determine auto comm type from given data.", 100);
}

// Defined here, where DriveModel is a complete type, because savedModel_ has to delete one and the
// header only declares the class.
CommutatorBase::~CommutatorBase() = default;

CheckResult CommutatorBase::CheckReadyToStart()
{
    std::shared_ptr<model::DriveModel> working = WorkingModelOf(drive_);
    // Without a transfer set the checks go on with the events the model already holds.
    if (TransferSet* transfers = TransferSet::Get(drive_->GetController())) {
        transfers->EnsureTransfer(groups::kEvents);
        transfers->ExchangeTransfer(groups::kEvents, true);
        transfers->TransferFromCache(groups::kEvents, model::kReferenceModel);
        transfers->SyncTransfer(groups::kEvents);
    }
    std::vector<std::int32_t> events;
    working->GetStatus().ListEnabledEvents(events);
    for (const std::int32_t event : events) {
        if (event == kQuickStopEvent)
            return {false, "Commanded Quick Stop is active. \n Deactivate the Commanded Quick Stop before starting "
                           "AutoCommutation."};
    }
    if (PhaseDetectionDisabled(*working))
        return {false, "Phase Detection is disabled.\n Enable Phase Detection before starting AutoCommutation."};
    // Event 1 on its own does not block a start: an empty list or {1} passes, while {1, 5} or {5}
    // is refused.
    if (!events.empty() && !(events.size() == 1 && events.front() == kDisabledEvent))
        return {false, "The drive's bridge is disabled due to one or more bridge-inhibiting events.\n Clear all "
                       "bridge-inhibiting events before proceeding."};
    return {};
}

bool CommutatorBase::HasActiveEvents()
{
    std::vector<std::int32_t> events;
    WorkingModelOf(drive_)->GetStatus().ListEnabledEvents(events);
    return !events.empty();
}

void CommutatorBase::ConfigureDrive()
{
    std::shared_ptr<model::DriveModel> working = WorkingModelOf(drive_);
    TransferSet* transfers = TransferSet::Get(drive_->GetController());
    if (transfers == nullptr)
        throw AutoCommException("Failed configuring drive for Auto-Comm.", 5);
    for (const int group : {groups::kFeedback, groups::kCommutation, groups::kMotor, groups::kCurrentIndication,
                            groups::kCurrentLoop, groups::kPolePhaseSource})
        transfers->EnsureTransfer(group);
    *savedModel_ = *working;
    // Cleared before the first change, so that a failed write below still leaves RestoreDrive with
    // work to do.
    restored_ = false;
    auto* encoder = dynamic_cast<model::Device_Feedback_Encoder*>(CommutationFeedbackOf(*working));
    if (encoder == nullptr || encoder->UsesIndex())
        return;
    encoder->SetUseIndex(1);
    if (!transfers->TransferToCache(groups::kFeedback, false, true))
        throw AutoCommException("Failed configuring drive for Auto-Comm.", 5);
    transfers->TransferFromCache(groups::kFeedback, model::kReferenceModel);
}

void CommutatorBase::RestoreDrive()
{
    if (restored_ || drive_ == nullptr || drive_->GetController() == nullptr)
        return;
    std::shared_ptr<model::DriveModel> working = WorkingModelOf(drive_);
    *working = *savedModel_;
    TransferSet* transfers = TransferSet::Get(drive_->GetController());
    // Each write is called before its result is combined with stored, so one refused group does
    // not keep the later groups from being written.
    bool stored = transfers != nullptr;
    for (const int group : groups::kRestoreOrder) {
        if (transfers != nullptr) {
            transfers->EnsureTransfer(group);
            // Waits for the drive, as applying does.
            stored = transfers->TransferToCache(group, false, true) && stored;
        }
    }
    if (!stored)
        throw AutoCommException("Failed to Reestablish initial state.", 5);
    restored_ = true;
}

void CommutatorBase::ApplyResults(const CommutationSettings& settings)
{
    // The settings go on top of the saved configuration, not on what the run left behind; if
    // restoring throws, nothing is applied.
    RestoreDrive();
    ApplySettings(drive_, settings);
}

}  // namespace jov::motion::host::AutoComm
