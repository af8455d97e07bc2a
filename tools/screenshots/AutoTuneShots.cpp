// The auto-tune forms for qorshots, with the results of real runs on a simulated drive.
#include "AutoTuneShots.h"

#include "ShotDrive.h"

#include "app/CMainFrame.h"
#include "app/CQORApp.h"
#include "app/session/FormTransaction.h"
#include "drivesim/CatalogueDrive.h"
#include "drivesim/SimulatorLog.h"
#include "drivesim/motion/MotorParameters.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "framework/ControlId.h"
#include "framework/MessageBoxRequest.h"
#include "gui/driveconfig/limits/LimitEditors.h"
#include "gui/tuning/autotune/AutoTunePages.h"
#include "gui/tuning/autotune/AutoTuneSetupView.h"
#include "gui/tuning/autotune/CurrentLoopTestPage.h"
#include "model/DriveModel.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace jov::setup::qor {

namespace {

namespace drivesim = motion::drivesim;

// The limits the runs take their amplitudes from: 2 A of excitation, a velocity step of a tenth
// of 2e6 counts a second. The simulated drive reports no continuous rating, which would cap the
// current limit. The velocity limits are set as the Velocity Limits form sets them (its editor, in
// the user's unit): the over speed first, which caps the directional limits, then both of them,
// whatever the drive held before (a drive from the factory may hold 0).
bool SetTuningLimits(FormSession& forms)
{
    namespace transfer = motion::drive::transfer;
    forms.GetTransferSet()->EnsureTransfer(transfer::kCurrentIndicationGroup);
    for (const auto& model : {forms.GetDriveModel0(), forms.GetDriveModel1()}) {
        auto& board = model->GetElectrical().GetPowerBoard();
        board.ratedContinuousCurrent = 0.5 * board.ratedPeakCurrent;
    }
    forms.GetDriveModel1()->GetStatus().currentIndication.continuousLimit = 2.0;
    if (!mfcext::mvc::FormTransaction(forms)
             .Apply(mfcext::mvc::FormTransaction::WriteGroup(transfer::kCurrentIndicationGroup, false, true))
             .Succeeded()) {
        std::fprintf(stderr, "qorshots: the drive refused the current limit\n");
        return false;
    }

    VelocityLimitsEditor velocity(forms);
    if (!velocity.initialize()) {
        std::fprintf(stderr, "qorshots: the velocity limits could not be read\n");
        return false;
    }
    constexpr int kVelocityFeedbackSource = 4;
    const double countsPerSecond = 2e6;
    const double shown = velocity.toDisplayUnits(
        VelocityLimitsEditor::Positive,
        countsPerSecond * forms.GetDriveModel1()->GetSourceScale(kVelocityFeedbackSource,
                                                                 motion::drive::model::DriveModel::kDriveLevel));
    const double limit = std::min(shown, velocity.getOverSpeedLimit());
    for (const auto id :
         {VelocityLimitsEditor::OverSpeed, VelocityLimitsEditor::Positive, VelocityLimitsEditor::Negative})
        if (!velocity.setDoubleParam(id, limit)) {
            std::fprintf(stderr, "qorshots: velocity limit %d of %g refused\n", id, limit);
            return false;
        }
    if (!velocity.apply()) {
        std::fprintf(stderr, "qorshots: the drive refused the velocity limits\n");
        return false;
    }
    return true;
}

// "Auto-Tune" with every question answered: identification, gains and their evaluation.
bool AutoTune(CQORApp& app, AutoTuneViewBase& page)
{
    app.SetMessageBoxHook([](const mfcext::mvc::MessageBoxRequest& box) {
        if (box.icon == QMessageBox::Critical)
            std::fprintf(stderr, "qorshots: %s: %s\n", qPrintable(box.title), qPrintable(box.text));
        return QMessageBox::Ok;
    });
    mfcext::mvc::FindControl<QPushButton>(page.resultsPane(), AutoTuneResultsPaneBase::IdAutoTune)->click();
    QElapsedTimer waited;
    waited.start();
    while (!page.evaluateButton()->isEnabled() && waited.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    app.SetMessageBoxHook({});
    return page.evaluateButton()->isEnabled();
}

}  // namespace

int RenderAutoTuneShots(CQORApp& app, CMainFrame& frame, const ShotSaver& save)
{
    drivesim::SimulatorLog log;
    // A light rotor with viscous friction, as a motor file gives it.
    std::istringstream motorFile("type = brushless\nresistance = 0.9\ninductance_d = 1.1e-3\n"
                                 "inductance_q = 1.3e-3\ntorque_constant = 0.12\ninertia = 4e-5\n"
                                 "viscous_friction = 2e-3\nbus_voltage = 48\n");
    const drivesim::SimulationSettings motion = drivesim::ReadMotorFile(motorFile, "light rotor");
    drivesim::CatalogueDriveSettings settings;
    // The protocol generation the page tests tune on (gains with a dampening that can be off).
    settings.protocolIndex = 24;
    drivesim::MovingDrive::Prepare(settings, motion);
    drivesim::CatalogueDrive drive(settings, log);
    drivesim::WallClock clock;
    drivesim::MovingDrive moving(drive, motion, clock, log);
    ShotDrive served(app, moving.Store(), "simulated auto-tune drive");
    if (!served.Connected() || !SetTuningLimits(served.Forms()))
        return 1;
    int failures = 0;
    const auto open = [&](int templateId) {
        QWidget* view = app.OpenView(templateId);
        if (view == nullptr) {
            std::fprintf(stderr, "qorshots: form %d did not open\n", templateId);
            ++failures;
        }
        return view;
    };
    if (open(AutoTuneSetupView::kTemplateId) != nullptr)
        save(frame, QStringLiteral("auto-tune-setup"));
    app.CloseAllDocuments();
    for (const auto& [templateId, name] : {std::pair{AutoTuneCurView::kTemplateId, "auto-tune-current-loop"},
                                           std::pair{AutoTuneVelView::kTemplateId, "auto-tune-velocity-loop"}}) {
        auto* page = qobject_cast<AutoTuneViewBase*>(open(templateId));
        if (page == nullptr)
            continue;
        const bool tuned = AutoTune(app, *page);
        if (!tuned) {
            std::fprintf(stderr, "qorshots: the auto-tune of %s did not complete\n", name);
            ++failures;
        }
        save(frame, QString::fromLatin1(name));
        // Applied, so that closing the page keeps the tuned gains for the next loop; a run that did
        // not complete has nothing to apply (and its refusal would wait for an answer).
        if (tuned)
            page->OnApplyChanges();
        app.CloseAllDocuments();
    }
    for (const auto& [templateId, name] :
         {std::pair{AutoTunePosCurView::kTemplateId, "auto-tune-position-around-current"},
          std::pair{AutoTunePosVelView::kTemplateId, "auto-tune-position-around-velocity"},
          std::pair{CurrentLoopTestCommander_TestPage::kTemplateId, "current-loop-test"}}) {
        if (open(templateId) != nullptr)
            save(frame, QString::fromLatin1(name));
        app.CloseAllDocuments();
    }
    // The closed forms go before their drive session does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return failures;
}

}  // namespace jov::setup::qor
