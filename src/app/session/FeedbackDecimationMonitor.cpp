/*
 * Ties the monitor to the transfer set the session holds at the time of the call. Construction
 * subscribes at once, and Subscribe can be called again when the session has taken a new set.
 * IsNeeded is a separate test on a drive model that touches no session.
 */
#include "app/session/FeedbackDecimationMonitor.h"

#include "app/session/DriveSession.h"
#include "model/DriveModel.h"
#include "model/devices/FeedbackDevices.h"
#include "transfer/TransferSet.h"
#include "transfer/application/WorkingUnitsTransfer.h"
#include "transfer/control/DriveConfigurationTransfer.h"
#include "transfer/electrical/FeedbackTransfer.h"
#include "model/control/DriveLevelSources.h"

#include <array>

namespace jov::setup::qor {
namespace {

using jov::motion::drive::transfer::TransferSet;

}  // namespace

bool FeedbackDecimationMonitor::IsNeeded(const jov::motion::drive::model::DriveModel& reference)
{
    using jov::motion::drive::model::Device_Feedback;
    // The cast gives null both for a missing device and for one that is not a feedback device, so
    // either case answers false.
    const auto* feedback = dynamic_cast<const Device_Feedback*>(reference.GetDevice(
        jov::motion::drive::model::kVelocityFeedbackSource, jov::motion::drive::model::DriveModel::kDriveLevel));
    return feedback != nullptr && feedback->GetSubtype() == Device_Feedback::kDigitalAbsolute;
}

FeedbackDecimationMonitor::FeedbackDecimationMonitor(jov::mfcext::mvc::DriveSession& session) : session_(session)
{
    Subscribe();
}

FeedbackDecimationMonitor::~FeedbackDecimationMonitor()
{
    // The monitor keeps no pointer to the set it registered with, and the session may have
    // replaced that set since, so it is removed from every set.
    TransferSet::UnsubscribeEverywhere(this);
}

void FeedbackDecimationMonitor::Subscribe()
{
    TransferSet* transfers = session_.GetTransferSet();
    // Without a set nothing is registered and no error is given.
    if (transfers == nullptr)
        return;
    transfers->EnsureTransfer(jov::motion::drive::transfer::kDriveConfigurationGroup);
    transfers->EnsureTransfer(jov::motion::drive::transfer::kWorkingUnitsGroup);
    constexpr std::array<int, 2> kGroups{jov::motion::drive::transfer::kFeedbackGroup,
                                         jov::motion::drive::transfer::kWorkingUnitsGroup};
    transfers->Subscribe(this, kGroups);
}

}  // namespace jov::setup::qor
