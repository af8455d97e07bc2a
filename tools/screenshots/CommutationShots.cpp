// The commutation forms for qorshots, on a simulated drive with a motor on an incremental encoder
// with Hall sensors.
#include "CommutationShots.h"

#include "ShotDrive.h"

#include "app/CMainFrame.h"
#include "app/CQORApp.h"
#include "drivesim/CatalogueDrive.h"
#include "drivesim/SimulatorLog.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "gui/commutation/AdvCommView.h"
#include "gui/commutation/AutoComm2_0View.h"
#include "gui/commutation/AutoCommPanes.h"
#include "gui/commutation/AutoCommDataConfirmationView.h"
#include "gui/commutation/CommutationCommanderTestPage.h"
#include "gui/commutation/FormGroups.h"
#include "gui/commutation/ManualComm2_0View.h"
#include "gui/commutation/ManualCommAbsView.h"
#include "gui/commutation/ManualCommutationView.h"
#include "gui/commutation/PhaseDetection.h"
#include "model/DriveModel.h"
#include "model/devices/FeedbackDevices.h"
#include "procedures/commutation/CommutationGroups.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QThread>

#include <atomic>
#include <cstdio>

namespace jov::setup::qor {

namespace {

namespace drivesim = motion::drivesim;
namespace commutationGroups = motion::host::AutoComm::groups;

// What a run finds on the simulated motor: its resolution and pole pairs as entered, the index
// 30 electrical degrees on, the Halls in order BAC.
AutoCommData MeasuredRun(const AutoCommData& provided)
{
    // Starts from the entered data, so whatever is not overwritten below shows the same value as
    // provided and as measured.
    AutoCommData measured = provided;
    measured.counts.numeratorDeviation = 1.2;
    measured.counts.denominatorDeviation = 0.4;
    // Both index angles lie close to the 30 degrees that RenderCommutationShots gives the
    // simulated motor as its electrical offset; change the two together.
    measured.indexRegistrationAngles[0] = {30.03, 0.21};
    measured.indexRegistrationAngles[1] = {29.96, 0.18};
    // The two Hall registration angles are about half an electrical turn apart: 298.7 - 118.4 =
    // 180.3.
    measured.hallRegistrationAngles[0] = {118.4, 1.9};
    measured.hallRegistrationAngles[1] = {298.7, 2.1};
    // The Hall states in the order a turn passes through them, one bit changing at each step: 101,
    // 001, 011, 010, 110, 100 and back to 101. The loop puts them 60 degrees apart, so state 5
    // gets 30.5, state 1 gets 90.5 and state 4 gets 330.5. Entries 0 and 7 are not written, as
    // they are not in this cycle.
    const int states[] = {5, 1, 3, 2, 6, 4};
    for (int i = 0; i < 6; ++i)
        measured.hallAngles[states[i]] = {60.0 * i + 30.5, 2.4};
    // The 2 agrees with the hallOrder set for the simulated motor below.
    measured.hallAlignment = {2, 0.5};
    return measured;
}

}  // namespace

// The locals are destroyed in reverse order, so the session in served ends before the moving
// drive, the clock and the log it depends on. Keep the declarations in this order. The count
// returned covers forms that did not open as needed; the two dialogs at the end are not part of
// it.
int RenderCommutationShots(CQORApp& app, CMainFrame& frame, const ShotSaver& save)
{
    drivesim::SimulatorLog log;
    drivesim::SimulationSettings motion;
    motion.hardware.electricalOffset = 30;
    motion.hardware.hallOrder = 2;
    drivesim::CatalogueDriveSettings settings;
    // Prepare adapts the settings to the motor, so it has to run before the drive is built from
    // them.
    drivesim::MovingDrive::Prepare(settings, motion);
    drivesim::CatalogueDrive drive(settings, log);
    // Nothing here advances this clock. The measured results are filled in by code, so no run has
    // to take place, unlike the auto-tune shots, which use a wall clock.
    drivesim::ManualClock clock;
    drivesim::MovingDrive moving(drive, motion, clock, log);
    ShotDrive served(app, moving.Store(), "simulated commutation drive");
    if (!served.Connected())
        return 1;
    FormSession& forms = served.Forms();
    // The motor data as an engineer entered them.
    LoadMissingGroups(forms, {commutationGroups::kMotor, commutationGroups::kFeedback, commutationGroups::kCommutation,
                              commutationGroups::kCurrentIndication, commutationGroups::kDriveConfiguration});
    // Both models get the same values, so these entries do not differ between them.
    for (const auto& model : {forms.GetDriveModel0(), forms.GetDriveModel1()}) {
        model->GetStatus().currentIndication.continuousLimit = 5.0;
        // The field receives the simulator's number of pole pairs as it is, without doubling.
        model->GetElectrical().GetMotor().poles = motion.motor.polePairs;
        // The cast gives null when the device is of another kind, and the resolution is then left
        // alone.
        if (auto* encoder = dynamic_cast<motion::drive::model::Device_Feedback_Encoder*>(
                model->GetDevice(6, motion::drive::model::DriveModel::kDriveLevel)))
            encoder->SetResolution(motion.hardware.encoderLines);
    }
    int failures = 0;
    // The setting belongs to the application and outlives this function, so it is kept here and
    // put back once the AutoComm 2.0 form is closed, whether or not that form opened.
    const int hidden = app.HiddenFeatures();
    app.SetHiddenFeatures(1);
    if (auto* view = dynamic_cast<AutoComm2_0View*>(app.OpenView(AutoComm2_0View::kTemplateId));
        view != nullptr && view->DetailsPane() != nullptr) {
        // The provided data are read from the open form, so the measured column differs from them
        // just where MeasuredRun changed something.
        const AutoCommData measured = MeasuredRun(view->ProvidedPane()->Data());
        view->DetailsPane()->ShowMeasured(measured);
        view->MeasuredPane()->ShowData(measured);
        save(frame, QStringLiteral("autocomm-2"));
    } else {
        std::fprintf(stderr, "qorshots: the AutoComm 2.0 form did not open with its details\n");
        ++failures;
    }
    app.CloseAllDocuments();
    app.SetHiddenFeatures(hidden);
    if (app.OpenView(CPhaseDetectionView::kTemplateId) != nullptr)
        save(frame, QStringLiteral("phase-detect"));
    else {
        std::fprintf(stderr, "qorshots: the Phase Detect form did not open\n");
        ++failures;
    }
    app.CloseAllDocuments();
    if (app.OpenView(CAdvCommView::kTemplateId) != nullptr)
        save(frame, QStringLiteral("advanced-commutation"));
    else {
        std::fprintf(stderr, "qorshots: the Advanced Commutation form did not open\n");
        ++failures;
    }
    app.CloseAllDocuments();
    if (app.OpenView(NewCommutationCommander_TestPage::kTemplateId) != nullptr)
        save(frame, QStringLiteral("commutation-commander-test-page"));
    else {
        std::fprintf(stderr, "qorshots: the commutation commander test page did not open\n");
        ++failures;
    }
    app.CloseAllDocuments();
    if (auto* view = dynamic_cast<CManualCommutationView*>(app.OpenView(CManualCommutationView::kTemplateId))) {
        // A sweep over most of a turn: the measured Hall levels 20 degrees behind the pattern.
        for (int angle = 0; angle <= 300; ++angle) {
            // A level is high for the 180 degrees that start at rise + 20. The remainder of a
            // negative number is negative in C++, hence the added 360: at angle 0 with rise 240,
            // -260 becomes 100, which is high; with rise 120, -140 becomes 220, which is low. Over
            // this sweep the levels change at 20, 80, 140, 200 and 260 degrees.
            const auto high = [angle](int rise) { return ((angle - 20 - rise) % 360 + 360) % 360 < 180; };
            view->Dial()->AddMeasurement(angle, high(240), high(120), high(0));
        }
        save(frame, QStringLiteral("manual-comm"));
    } else {
        std::fprintf(stderr, "qorshots: the ManualComm form did not open\n");
        ++failures;
    }
    app.CloseAllDocuments();
    // The forms closed before let go of the drive's scope, which the procedure takes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (auto* view = dynamic_cast<ManualComm2_0View*>(app.OpenView(ManualComm2_0View::kTemplateId));
        view != nullptr && view->Procedure() != nullptr) {
        // A shorter sweep with a lag of 10 degrees, so the levels change at 10, 70, 130 and 190.
        for (int angle = 0; angle <= 200; ++angle) {
            const auto high = [angle](int rise) { return ((angle - 10 - rise) % 360 + 360) % 360 < 180; };
            view->Dial()->AddMeasurement(angle, high(240), high(120), high(0));
        }
        save(frame, QStringLiteral("manual-comm-2"));
    } else {
        std::fprintf(stderr, "qorshots: the ManualComm2.0 form did not open with its procedure\n");
        ++failures;
    }
    app.CloseAllDocuments();
    // On the incremental encoder of this drive the absolute-encoder form shows, but offers nothing.
    if (app.OpenView(CManualCommutationAbsEncView::kTemplateId) != nullptr)
        save(frame, QStringLiteral("manual-comm-abs"));
    else {
        std::fprintf(stderr, "qorshots: the ManualCommAbs form did not open\n");
        ++failures;
    }
    app.CloseAllDocuments();
    // Closing leaves the deletion of the forms to the event loop, which does not run here; this
    // carries it out before the next form opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The older AutoComm form before a run, its progress window part way and its wiring check.
    if (app.OpenView(CAutoCommDataConfirmationView::kTemplateId) != nullptr)
        save(frame, QStringLiteral("autocomm"));
    else {
        std::fprintf(stderr, "qorshots: the AutoComm form did not open\n");
        ++failures;
    }
    app.CloseAllDocuments();
    {
        // Declared before the dialog so that it outlives the dialog that is given it.
        std::atomic<double> progress{40};
        CAutoCommProgressDialog dialog(
            progress, [] { return true; }, &frame);
        QApplication::processEvents();
        // Sleeping longer than one tick makes a timer of that period due, and the second
        // processEvents lets it fire, so the window has taken up the progress before it is saved.
        QThread::msleep(CAutoCommProgressDialog::kTickMs + 50);
        QApplication::processEvents();
        save(dialog, QStringLiteral("autocomm-progress"));
    }
    {
        CWiringCheckDialog dialog(&frame);
        save(dialog, QStringLiteral("autocomm-wiring-check"));
    }
    return failures;
}

}  // namespace jov::setup::qor
