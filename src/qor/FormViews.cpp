/*
 * Fills the form registry and gives the application object the callbacks that open its dialogs and
 * panels. RegisterFormViews pairs template ids with makers: a plain form is constructed in the
 * program, while a chart form goes through OpenChartFormView to the chart library.
 * RegisterFormDialogs installs lambdas that run later, and many of them hold the application by
 * reference, so it must outlive them. The motion panel is shared by the runner that makes it and
 * the session follower that keeps it on the current session.
 */
#include "qor/FormViews.h"

#include "app/CMainFrame.h"
#include "app/CQORApp.h"
#include "app/frame/DriveStatusBar.h"
#include "app/CaptionBar.h"
#include "app/FormSession.h"
#include "app/FormTable.h"
#include "app/frame/CSystemBrowser.h"
#include "framework/CJOVDocTemplate.h"
#include "framework/IFormSession.h"
#include "gui/driveconfig/CDriveInfoDialog.h"
#include "gui/connect/ProgramConnect.h"
#include "gui/connect/ControlNames.h"
#include "gui/driveconfig/CDriveSettingsView.h"
#include "gui/driveconfig/io/AnalogOutputs.h"
#include "gui/driveconfig/io/PLSConfigView.h"
#include "gui/driveconfig/units/CUserUnitsView.h"
#include "gui/driveconfig/homing/CHomingParametersPage.h"
#include "gui/driveconfig/commandsource/CCommandSourceView.h"
#include "gui/motor/CFeedbackView.h"
#include "gui/motor/CMotorDiagnosticsView.h"
#include "gui/motor/CMotorView.h"
#include "gui/motor/MotorDbDialogs.h"
#include "qor/ChartFormViews.h"
#include "qor/ChartLibrary.h"
#include "qor/ProgramFirmware.h"
#include "gui/network/CNetworkConfigView.h"
#include "gui/project/COpenTemplateDlg.h"
#include "gui/pdo/CPDOConfigView.h"
#include "gui/pdo/CTPDOTriggersView.h"
#include "gui/pdo/MapObjectCategories.h"
#include "gui/tuning/CurrentLoopView.h"
#include "gui/tuning/GainSetView.h"
#include "gui/tuning/autotune/AutoTuneSetupView.h"
#include "gui/tuning/filters/BiquadEditor.h"
#include "gui/tuning/filters/AdvancedLoopSettingsView.h"
#include "gui/tuning/filters/BiquadFiltersView.h"
#include "gui/tuning/filters/LoopFilterSettingsView.h"
#include "model/DriveModel.h"
#include "gui/commutation/AdvCommView.h"
#include "gui/commutation/AutoComm2_0View.h"
#include "gui/commutation/PhaseDetection.h"
#include "gui/commutation/CommutationCommanderTestPage.h"
#include "gui/driveconfig/thermal/TemperatureViews.h"
#include "gui/driveconfig/limits/CDriveConfStartUpView.h"
#include "gui/driveconfig/limits/LimitViews.h"
#include "gui/driveconfig/events/EventViews.h"
#include "gui/driveconfig/multimeter/CMultiMeterPanel.h"
#include "gui/commutation/ManualCommutationView.h"
#include "gui/motion/MotionEngineSettingsView.h"
#include "gui/motion/MotionProgramSource.h"
#include "gui/motion/MotionTabPanel.h"
#include "gui/motion/MoveSource.h"
#include "gui/motion/SeqConfigView.h"
#include "programs/MotionCache.h"
#include "gui/commutation/AutoCommDataConfirmationView.h"
#include "gui/commutation/ManualComm2_0View.h"
#include "gui/commutation/ManualCommAbsView.h"
#include "gui/driveconfig/analog/CIOConfAnalogInputsView.h"
#include "gui/driveconfig/io/DigitalIOViews.h"

#include <QCoreApplication>
#include <QPointer>

namespace jov::setup::qor {

namespace {

// A form's row: its template id, its document name and how to make its view.
template <class View>
void AddFormView(jov::mfcext::mvc::CJOVDocTemplateRegistry& registry)
{
    // The registry receives a maker and not a view, so the constructor runs when the maker is
    // called. Id and name both come from View, which keeps the row consistent with what it makes.
    registry.Add(View::kTemplateId, FormDocName(View::kTemplateId), [] { return new View; });
}

// A chart form's view comes from the chart library, loaded when the first of them opens; one it
// cannot make opens nothing, and the user is told why.
QWidget* OpenChartFormView(int templateId, const QString& docName)
{
    // MakeView writes this only when it returns null, so it is read nowhere but in the failure
    // branch.
    QString error;
    QWidget* view = ChartLibrary::MakeView(templateId, error);
    if (view == nullptr) {
        // Without an application object there is nothing to show the message with; the failure
        // then reaches the caller as the null return alone.
        if (CQORApp* app = CQORApp::GetApplication(); app != nullptr)
            app->DoMessageBox(QCoreApplication::translate("FormViews", "%1 cannot be opened. %2").arg(docName, error),
                              QMessageBox::Ok, QMessageBox::Critical);
    }
    return view;
}

// Takes the document name from the caller, for a form whose name does not come from FormDocName;
// the overload below looks the name up and ends here too.
template <class View>
void AddChartFormView(jov::mfcext::mvc::CJOVDocTemplateRegistry& registry, const QString& docName)
{
    // Stops the build for a view missing from the ChartFormViews list, which would otherwise
    // compile and fail on opening with "has no form". The reverse is not checked: a view added to
    // that list still needs its row in RegisterFormViews.
    static_assert(ChartFormViews::Contains<View>, "a chart form's view is made by the chart library");
    // The name is captured by value because the maker is called after this function has returned,
    // when the referenced string may be gone: the overload below passes a temporary.
    registry.Add(View::kTemplateId, docName, [docName] { return OpenChartFormView(View::kTemplateId, docName); });
}

template <class View>
void AddChartFormView(jov::mfcext::mvc::CJOVDocTemplateRegistry& registry)
{
    AddChartFormView<View>(registry, FormDocName(View::kTemplateId));
}

// The System Browser names the engine's pages after the indexes and sequences: it hears every
// move the motion forms publish.
class BrowserMoveListener final : public indexing::IMoveSubscriber {
public:
    void OnMoveChanged(indexing::MoveSource*, indexing::Move* move) override
    {
        // A move can be published while there is no application or no main frame; it is then
        // dropped, as there is no tree to rename.
        if (CQORApp* app = CQORApp::GetApplication(); app != nullptr && app->Frame() != nullptr)
            app->Frame()->SystemBrowser().Tree().OnMoveChanged(move);
    }
};

}  // namespace

void RegisterFormViews(jov::mfcext::mvc::CJOVDocTemplateRegistry& registry)
{
    // Static because the listener list is given its address, which has to stay valid after this
    // function returns.
    static BrowserMoveListener browserMoves;
    indexing::AddMoveListener(&browserMoves);
    // Each form adds its row here as it is built. A form without a row opens as "not available"
    // (CJOVApp::OpenView).
    AddFormView<CDriveSettingsView>(registry);
    AddFormView<CNetworkConfigView>(registry);
    AddFormView<CPDOConfigView_CANOpen_Rx>(registry);
    AddFormView<CPDOConfigView_CANOpen_Tx>(registry);
    AddFormView<CPDOConfigView_EtherCAT_Rx>(registry);
    AddFormView<CPDOConfigView_EtherCAT_Tx>(registry);
    AddFormView<CTPDOTriggersView>(registry);
    AddFormView<CUserUnitsView>(registry);
    AddFormView<PLSConfigView>(registry);
    AddFormView<CIOConfAnalogOuputsView>(registry);
    AddFormView<CurrentLoopView>(registry);
    AddFormView<GainSet0View>(registry);
    AddFormView<GainSet1View>(registry);
    AddFormView<CMotorView>(registry);
    AddFormView<CMotorDiagnosticsView>(registry);
    AddFormView<CFeedbackView>(registry);
    AddFormView<AutoComm2_0View>(registry);
    AddFormView<CPhaseDetectionView>(registry);
    AddFormView<CAdvCommView>(registry);
    AddFormView<NewCommutationCommander_TestPage>(registry);
    AddFormView<AutoTuneSetupView>(registry);
    // Chart forms need AddChartFormView. AddFormView would put a direct construction of the view
    // into the program and bypass the library that holds its code.
    AddChartFormView<AutoTuneCurView>(registry);
    AddChartFormView<AutoTuneVelView>(registry);
    AddChartFormView<AutoTunePosCurView>(registry);
    AddChartFormView<AutoTunePosVelView>(registry);
    // The one chart form row that passes its own document name; the same name appears in the
    // message when the form cannot be opened.
    AddChartFormView<CurrentLoopTestCommander_TestPage>(registry, QString::fromLatin1(kCurrentLoopTestDocName));
    AddFormView<CHomingParametersPage>(registry);
    AddFormView<CCommandSource0View>(registry);
    AddFormView<CCommandSource1View>(registry);
    AddFormView<Biquad1FiltersView>(registry);
    AddFormView<Biquad2FiltersView>(registry);
    AddFormView<CLoopFilterSettingsView>(registry);
    AddFormView<CAdvancedLoopSettingsView>(registry);
    AddChartFormView<CScopeView>(registry);
    AddChartFormView<HiResScopeView>(registry);
    AddFormView<CConfTemperatureView>(registry);
    AddFormView<CConfThermistorView>(registry);
    AddFormView<CDriveConfStartUpView>(registry);
    AddFormView<CDriveConfVoltageLimitsView>(registry);
    AddFormView<CDriveConfCurrentLimitsView>(registry);
    AddFormView<CDriveConfVelocityLimitsView>(registry);
    AddFormView<CDriveConfPositionLimitsView>(registry);
    AddFormView<CDriveConfStopView>(registry);
    AddChartFormView<ConfThermalView>(registry);
    AddFormView<CBasicEventView>(registry);
    AddFormView<CEventConfigView>(registry);
    AddFormView<CManualCommutationView>(registry);
    AddChartFormView<indexing::CIndexOnlyConfigView>(registry);
    AddChartFormView<indexing::CJogOnlyConfigView>(registry);
    AddChartFormView<indexing::CSeqConfigView>(registry);
    AddFormView<indexing::CMotionEngineStartUpView>(registry);
    AddFormView<ManualComm2_0View>(registry);
    AddFormView<CManualCommutationAbsEncView>(registry);
    AddFormView<CAutoCommDataConfirmationView>(registry);
    AddFormView<CIOConfAnalogInputsView>(registry);
    AddFormView<CIO_DigitalInputsView>(registry);
    AddFormView<CIO_DigitalOutputsView>(registry);
}

void RegisterFormDialogs(CQORApp& app)
{
    // The command source forms name the signals and sources in their way as the connection forms do.
    CCommandSourceView::SetNames({[](const jov::motion::drive::model::digital::ControlSignal& signal) {
                                      std::string text;
                                      // The naming functions write into an output string, so each
                                      // wrapper starts with an empty one and converts the result,
                                      // read as UTF-8, for the view.
                                      controlSignalName(signal, text);
                                      return QString::fromStdString(text);
                                  },
                                  [](const jov::motion::drive::model::control::ControlSource& source, int slot) {
                                      std::string text;
                                      controlSourceName(source, slot, text);
                                      return QString::fromStdString(text);
                                  }});
    // The caption bar names the drive's sources as the connection forms do.
    CaptionBar::SourceNames names;
    // Same lookup as for the command source forms, but the caption bar takes the standard string
    // without conversion.
    names.source = [](const jov::motion::drive::model::control::ControlSource& source, int slot) {
        std::string text;
        controlSourceName(source, slot, text);
        return text;
    };
    names.feedbackDevice = [](const jov::motion::drive::model::DriveModel& model,
                              const jov::motion::drive::model::control::ControlSource& source, int slot) {
        std::string text;
        feedbackDeviceName(model, source, slot, text);
        return text;
    };
    // Both members must be set before this line, since the move hands their contents over and
    // leaves the local object unfit for further use.
    CaptionBar::SetSourceNames(std::move(names));
    app.SetDriveInfoRunner([&app](jov::mfcext::mvc::IFormSession& session) {
        // The dialog lives on the stack and exec blocks until it closes, so the session reference
        // has to stay valid that long. The second argument is true when a project path is set.
        CDriveInfoDialog dialog(session, !app.ProjectPath().isEmpty(), app.MainFrame());
        dialog.exec();
    });
    app.SetManageMotorDbRunner([&app] { RunManageMotorDatabase(app, app.MainFrame()); });
    InstallFirmwareDownload(app);
    app.SetNewProjectRunner([&app](std::string& listPath, jov::motion::persist::TemplateSelection& selection) {
        if (!COpenTemplateDlg::CheckTemplateListExists())
            return false;
        COpenTemplateDlg dialog(app.MainFrame());
        // Checked before exec, so a dialog whose list failed to load is never shown; the user gets
        // the load error instead.
        if (!dialog.LoadError().isEmpty()) {
            app.DoMessageBox(dialog.LoadError(), QMessageBox::Ok, QMessageBox::Critical);
            return false;
        }
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // The output parameters are written only after the user accepts. Each earlier return of
        // false leaves the caller's path and selection as they were.
        listPath = dialog.TemplateListPath().toStdString();
        selection = dialog.Selection();
        return true;
    });
    app.SetMappableObjectCatalogue([](jov::mfcext::mvc::IFormSession& session) {
        MapObjectCategories::Instance().refresh(session);
        MapObjectCategories::Instance().subscribe(session);
        // Which biquad stage shows a dedicated current filter belongs to the session before.
        BiquadEditor::ResetSelection();
    });
    InstallConnectDialog(app);
    // Up to four multimeters, each following the current session.
    app.SetMultimeterRunner([&app] { CMultiMeterPanel::Open(app.CurrentSession(), app.MainFrame()); });
    // The pointer is passed on unchanged, null included, so the open multimeters also learn that
    // the session has gone.
    app.AddSessionFollower(
        [](jov::mfcext::mvc::DriveSession* session) { CMultiMeterPanel::SetSessionForAll(session); });
    // The motion panel: made once, hidden, beside the main window; it follows the current session.
    static QPointer<indexing::CMotionTabPanel> motionPanel;
    // Gives null both when there is no current form session and when it is not a FormSession. The
    // lambda is copied into the two callbacks below, which ask afresh each time and store no
    // session.
    const auto currentFormSession = [&app] { return dynamic_cast<FormSession*>(app.CurrentFormSession()); };
    app.SetMotionPanelRunner([&app, currentFormSession] {
        // The QPointer turns null when the panel is destroyed, for instance together with its
        // parent window, so this covers the first use as well as a panel that has since gone.
        if (motionPanel == nullptr) {
            motionPanel = new indexing::CMotionTabPanel(app.MainFrame());
            // The status panes follow the main window's motion-engine-ready indication.
            motionPanel->SetEngineReadySource([&app] {
                // Asked on each call and not cached; a main window that is missing or of another
                // type counts as not ready.
                const auto* frame = dynamic_cast<const CMainFrame*>(app.MainFrame());
                return frame != nullptr && frame->StatusPanes().MotionEngineReady();
            });
        }
        // Covers a new panel, which missed the session changes before it existed, and skips
        // SetSession when the panel already has the right session.
        if (motionPanel->Session() != currentFormSession())
            motionPanel->SetSession(currentFormSession());
        // Comes last so that a panel that becomes visible already has its session.
        motionPanel->Toggle();
    });
    // Told again after every attach: a session whose drive objects were made again (a connect, a
    // reset) has new ones for the pages as well. Told null before the session goes.
    app.AddSessionFollower([currentFormSession](jov::mfcext::mvc::DriveSession* session) {
        // The argument serves only as a null test; the panel gets the application's form session
        // instead. With a null argument the panel is cleared even if the application still reports
        // a current session. Before the first opening there is no panel to tell, and the runner
        // above sets the session then.
        if (motionPanel != nullptr)
            motionPanel->SetSession(session != nullptr ? currentFormSession() : nullptr);
    });
    // Created here, at registration, and destroyed by the release callback below, so the two calls
    // belong together.
    drive::CreateMotionProgramSourceRegistry();
    app.SetMotionProgramsRelease([] {
        // The program sources go first and the motion caches after them; keep this order when
        // adding to the release.
        drive::DestroyMotionProgramSourceRegistry();
        jov::motion::drive::programs::MotionCache::ReleaseAll();
    });
}

}  // namespace jov::setup::qor
