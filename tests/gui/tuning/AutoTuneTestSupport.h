#pragma once

// What the auto-tune page tests share: a page opened as the program opens it, and the drive
// limits the runs take their amplitudes from, set as an engineer sets them on the limits forms:
// the continuous current (the excitation's amplitude) and the velocity limits (a tenth of the
// positive one is the velocity step).

#include "app/session/FormTransaction.h"
#include "control/resources/HostResources.h"
#include "framework/IFormSession.h"
#include "model/DriveModel.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QApplication>

#include <memory>
#include <vector>

namespace jov::setup::qor::guitest {

template <typename View, typename... Extra>
std::unique_ptr<View> OpenPage(mfcext::mvc::IFormSession& session, Extra&&... extra)
{
    auto view = std::make_unique<View>(&session, std::forward<Extra>(extra)...);
    view->OnInitialUpdate();
    view->resize(1100, 800);
    view->show();
    QApplication::processEvents();
    return view;
}

// False when the drive refused a limit. `ratingFromTheModel`: a drive built in a test reports no
// continuous rating, which would cap the limit at 0, and gets one in the model; a drive as it leaves
// the factory reports its own.
inline bool ApplyTuningLimits(mfcext::mvc::IFormSession& session, double continuousCurrent, double velocityLimit,
                              bool ratingFromTheModel = true)
{
    namespace transfer = motion::drive::transfer;
    const std::vector<int> groups{transfer::kCurrentIndicationGroup, transfer::kVelocityIndicationGroup};
    for (const int group : groups)
        session.GetTransferSet()->EnsureTransfer(group);
    for (const auto& model : {session.GetDriveModel0(), session.GetDriveModel1()}) {
        auto& board = model->GetElectrical().GetPowerBoard();
        if (ratingFromTheModel)
            board.ratedContinuousCurrent = 0.5 * board.ratedPeakCurrent;
    }
    // The velocity limit comes in the drive's counts a second; the model holds it in the base unit
    // of the feedback's calibration (radians a second), as the limits form stores it.
    const auto model = session.GetDriveModel1();
    constexpr int kVelocityFeedbackSource = 4;
    const double velocity =
        velocityLimit * model->GetSourceScale(kVelocityFeedbackSource, motion::drive::model::DriveModel::kDriveLevel);
    // Drives from protocol index 22 on keep the negative limit as a magnitude.
    const auto* resources = motion::host::HostResources::Find(session.GetDriveController());
    const bool magnitude = resources != nullptr && resources->GetProtocolIndex() >= 22;
    auto& status = model->GetStatus();
    status.currentIndication.continuousLimit = continuousCurrent;
    status.velocityIndication.positiveVelocityLimit = velocity;
    status.velocityIndication.negativeVelocityLimit = magnitude ? velocity : -velocity;
    bool applied = true;
    for (const int group : groups)
        applied = mfcext::mvc::FormTransaction(session)
                      .Apply(mfcext::mvc::FormTransaction::WriteGroup(group, false, true))
                      .Succeeded() &&
                  applied;
    return applied;
}

}  // namespace jov::setup::qor::guitest
