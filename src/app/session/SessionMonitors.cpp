#include "app/session/SessionMonitors.h"

#include "app/session/CommandConfigMonitor.h"
#include "app/session/DriveSession.h"
#include "app/session/FeedbackDecimationMonitor.h"
#include "app/session/LimitsUpdateMonitor.h"
#include "model/DriveModel.h"
#include "transfer/TransferSet.h"
#include "transfer/electrical/FeedbackTransfer.h"

namespace jov::setup::qor {

SessionMonitors::SessionMonitors(jov::mfcext::mvc::DriveSession& session, jov::mfcext::mvc::ISessionShell& shell)
    : session_(session), commandConfig_(std::make_unique<CommandConfigMonitor>(session, shell)),
      limitsUpdate_(std::make_unique<LimitsUpdateMonitor>(session, shell))
{
    // The feedback group tells what the velocity-loop feedback is.
    if (auto* transfers = session.GetTransferSet())
        transfers->EnsureTransfer(jov::motion::drive::transfer::kFeedbackGroup);
    if (const auto reference = session.GetDriveModel0();
        reference != nullptr && FeedbackDecimationMonitor::IsNeeded(*reference))
        feedbackDecimation_ = std::make_unique<FeedbackDecimationMonitor>(session);
    transferSetCount_ = session.GetTransferSetCount();
}

SessionMonitors::~SessionMonitors() = default;

void SessionMonitors::Follow()
{
    if (session_.GetTransferSet() == nullptr || session_.GetTransferSetCount() == transferSetCount_)
        return;
    transferSetCount_ = session_.GetTransferSetCount();
    commandConfig_->Subscribe();
    limitsUpdate_->Subscribe();
    if (feedbackDecimation_ != nullptr)
        feedbackDecimation_->Subscribe();
}

}  // namespace jov::setup::qor
