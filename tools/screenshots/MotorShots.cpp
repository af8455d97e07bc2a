// The motor and analog-input shots: each pane or dialog as a window of its own, on a simulated
// drive connected through a drive session.

#include "MotorShots.h"

#include "ShotDrive.h"

#include "app/CQORApp.h"
#include "app/FormSession.h"
#include "app/controls/CComboCompletion.h"
#include "config/cache/CacheEditor.h"
#include "drivesim/CatalogueDrive.h"
#include "drivesim/SimulatorLog.h"
#include "framework/ControlId.h"
#include "gui/driveconfig/analog/AnalogInputPanes.h"
#include "gui/driveconfig/limits/LimitsReviewDlg.h"
#include "gui/motor/CFeedbackView.h"
#include "gui/motor/CMotorDiagnosticsView.h"
#include "gui/motor/CMotorView.h"
#include "gui/motor/CommutationEditor.h"
#include "gui/motor/MotorDbDialogs.h"
#include "gui/motor/MotorEditor.h"
#include "gui/motor/MotorPanes.h"
#include "model/DriveModel.h"
#include "persist/motordb/MotorDatabase.h"
#include "persist/motordb/xml/MotorDBXMLWrapper.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QComboBox>
#include <QEventLoop>
#include <QTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace jov::setup::qor {

namespace {

namespace db = persist::motordb::motordbio;

// A few motors of two manufacturers, as a user's database holds them.
std::vector<db::MotorManufacturer> ShotDatabase()
{
    // The continuous current is a third of the peak: a peak of 18 A gives 6 A, and 12.5 A gives
    // about 4.17 A.
    const auto brushless = [](double peak, int poles) {
        auto record = std::make_shared<db::PermanentMagnetBrushless>();
        record->peakCurrent = peak;
        record->continuousCurrent = peak / 3.0;
        record->poles = poles;
        record->maxSpeed = 6000;
        record->temperatureUnit = "C";
        return record;
    };
    // Makes a new record on each call, so no two motors share an encoder even though the data is
    // alike.
    const auto encoder = [] {
        auto record = std::make_shared<db::IncrementalEncoder>();
        record->resolution = 2500;
        return record;
    };
    std::vector<db::MotorManufacturer> list;
    list.push_back({"Acme Motion",
                    {{"AM-230", brushless(12.5, 8), encoder(), nullptr},
                     {"AM-340", brushless(18.0, 8), encoder(), nullptr},
                     {"AM-460", brushless(30.0, 10), encoder(), nullptr}}});
    list.push_back({"Linear Works", {{"LX-100", brushless(6.0, 4), encoder(), nullptr}}});
    return list;
}

// A pane in a window of its own.
template <class Pane>
Pane* Host(QWidget& window, Pane* pane, int width)
{
    (new QVBoxLayout(&window))->addWidget(pane);
    // The layout makes the window the pane's parent, so the window deletes it. The height is
    // measured before InitializePane runs; a caller whose pane changes its size later has to
    // resize the window again.
    window.resize(width, window.sizeHint().height());
    pane->InitializePane();
    return pane;
}

}  // namespace

// Takes all shots on one simulated drive, whose model is changed from block to block, so a block
// that alters the motor for its own picture puts it back for the next. Each block's braces also
// end the life of its window or dialog before the following one is built. The result counts the
// main-window forms that did not open, or is 1 if the drive did not connect.
int RenderMotorShots(CQORApp& app, QWidget& parent, const ShotSaver& save)
{
    int failures = 0;
    namespace drivesim = motion::drivesim;
    drivesim::SimulatorLog log;
    drivesim::CatalogueDriveSettings settings;
    // Handed over in the settings, so it has to be set before the drive is constructed from them.
    settings.factorySettings = [](drivesim::CatalogueDictionary& dictionary) {
        // Two analog inputs on the control board.
        dictionary.WithEditor(
            [](motion::drive::config::CacheEditor& editor) { return editor.setValue<unsigned short>(35, 8, 2); });
    };
    // An analog input, Halls and incremental encoders on both feedback ports, and an EnDat port.
    settings.identity.capabilities = 1081;
    drivesim::CatalogueDrive drive(settings, log);
    // The raw values are scaled: 0.2468 stands for 2.468 V, a tenth of the voltage, and the
    // board's currents are in tenths of an ampere, so 200 is 20 A and 100 is 10 A. They are
    // written before the connection is made, and && stops at the first value that is refused.
    drive.Dictionary().WithEditor([](motion::drive::config::CacheEditor& editor) {
        // 2.468 V at input 1; a power board of 20 A peak, 10 A continuous.
        return editor.setValue<double>(12, 2, 0.2468) && editor.setValue<unsigned short>(25, 57, 200) &&
               editor.setValue<unsigned short>(25, 58, 100);
    });
    ShotDrive served(app, drive.Store(), "simulated motor drive");
    if (!served.Connected())
        return 1;
    FormSession& forms = served.Forms();
    forms.GetTransferSet()->EnsureTransfer(motion::drive::transfer::kControlBoardGroup);
    {
        // An incremental encoder serves the motor, as for a brushless motor from the database.
        MotorEditor editor(forms);
        editor.initialize();
        // Type 0 comes first so that setting type 2 is a change of type even if the motor already
        // had it. The same pair brings the brushless motor back after the induction shot.
        editor.setEnumParam(MotorEditor::kMotorType, 0);
        editor.setEnumParam(MotorEditor::kMotorType, 2);
        // These go straight into the model, past the editor, and only after the type has been set.
        // They match the "AM-230" of the shot database, with its continuous current of 12.5 / 3
        // rounded to 4.2.
        auto& motor = forms.GetDriveModel1()->GetElectrical().GetMotor();
        motor.manufacturer = "Acme Motion";
        motor.model = "AM-230";
        motor.peakCurrent = 12.5;
        motor.continuousCurrent = 4.2;
        motor.maxSpeed = 6000;
    }
    {
        // Qt::Window makes it a top-level window in spite of its parent, so it can be saved by
        // itself and is not drawn inside the main window.
        QWidget window(&parent, Qt::Window);
        window.setWindowTitle(QStringLiteral("Motor Parameters"));
        Host(window, new CMotorPMPane(forms, true, &window), 420);
        save(window, QStringLiteral("motor-permanent-magnet"));
    }
    {
        auto& motor = forms.GetDriveModel1()->GetElectrical().GetMotor();
        // Set directly in the model for this one picture and set back to 2 at the end of the
        // block, since the braking pane and the forms after it expect the brushless motor.
        motor.SetMotorType(5);
        QWidget window(&parent, Qt::Window);
        window.setWindowTitle(QStringLiteral("Motor Parameters"));
        Host(window, new CMotorACInductionPane(forms, false, &window), 420);
        save(window, QStringLiteral("motor-ac-induction"));
        motor.SetMotorType(2);
    }
    {
        QWidget window(&parent, Qt::Window);
        window.setWindowTitle(QStringLiteral("Braking"));
        // Host initializes the pane and thereby loads its groups. The brake values therefore come
        // after it, or the load would replace them, and InitControls then shows them in the
        // controls.
        auto* pane = Host(window, new CMotorBrakingPane(forms, &window), 320);
        // A motor with a holding brake (the pane's groups are loaded now).
        forms.GetDriveModel1()->GetStatus().eventActions.SetSwitchFlag(true);
        forms.GetDriveModel1()->GetControl().brakeControl.SetApplyDelay(150);
        forms.GetDriveModel1()->GetControl().brakeControl.SetReleaseDelay(80);
        pane->InitControls();
        save(window, QStringLiteral("motor-braking"));
    }
    {
        // The Motor form in the main window: the brushless motor with Halls beside its encoder,
        // then the same drive with an AC induction motor.
        CommutationEditor commutation(forms);
        // The Hall sensor is switched on before the form opens, so that the first picture already
        // shows it.
        commutation.initialize();
        commutation.setIntParam(CommutationEditor::kHallSensor, 1);
        if (app.OpenView(CMotorView::kTemplateId) != nullptr) {
            save(parent, QStringLiteral("motor-form"));
            app.CloseAllDocuments();
            // Made only after the form has been closed. It changes the type while no form is open,
            // and the next OpenView builds the form for the new motor.
            MotorEditor editor(forms);
            editor.initialize();
            editor.setEnumParam(MotorEditor::kMotorType, 5);
            app.OpenView(CMotorView::kTemplateId);
            save(parent, QStringLiteral("motor-form-induction"));
            app.CloseAllDocuments();
            editor.setEnumParam(MotorEditor::kMotorType, 0);
            editor.setEnumParam(MotorEditor::kMotorType, 2);
            // The EnDat 2.2 port as motor feedback, then back to the incremental encoder.
            const auto chooseFeedback = [&editor](const QString& name) {
                // Picks an entry by a part of its text, as the values on offer depend on the
                // drive. If several entries match, each is set in turn and the last one stays; if
                // none does, the feedback is left as it was.
                MotorEditor::EnumEntries entries;
                editor.getEnumEntries(MotorEditor::kCommutationFeedback, entries);
                for (const auto& entry : entries)
                    if (entry.text.contains(name))
                        editor.setEnumParam(MotorEditor::kCommutationFeedback, entry.value);
            };
            chooseFeedback(QStringLiteral("EnDat"));
            app.OpenView(CMotorView::kTemplateId);
            save(parent, QStringLiteral("motor-form-endat"));
            app.CloseAllDocuments();
            // The feedback form below is to start from the incremental encoder again.
            chooseFeedback(QStringLiteral("FB1 - Incremental"));
        } else {
            std::fprintf(stderr, "qorshots: the Motor form did not open\n");
            ++failures;
        }
    }
    if (auto* feedback = qobject_cast<CFeedbackView*>(app.OpenView(CFeedbackView::kTemplateId))) {
        // Velocity on the first port's encoder, position on the second's.
        for (const auto& [control, text] : {std::pair{int(CFeedbackView::IdVelocitySource), "FB1 - Incremental"},
                                            std::pair{int(CFeedbackView::IdPositionSource), "FB2 - Incremental"}}) {
            auto* combo = mfcext::mvc::FindControl<QComboBox>(feedback, control);
            // findText compares the whole text by default, unlike the search by part above. It
            // returns -1 if there is no such entry, and the combo box is then left without a
            // selection.
            const int index = combo->findText(QString::fromLatin1(text));
            combo->setCurrentIndex(index);
            // setCurrentIndex does not emit activated(), which Qt keeps for a choice by the user.
            // Sending it by hand lets the form act on the new source.
            Q_EMIT combo->activated(index);
        }
        save(parent, QStringLiteral("feedback-form"));
        // Both loops on the network interface: an interface input under each.
        for (int control : {int(CFeedbackView::IdVelocitySource), int(CFeedbackView::IdPositionSource)}) {
            // The velocity loop is switched first and the position loop second; the picture is
            // taken when both are on the interface.
            auto* combo = mfcext::mvc::FindControl<QComboBox>(feedback, control);
            const int index = combo->findText(QStringLiteral("Network Interface"));
            combo->setCurrentIndex(index);
            Q_EMIT combo->activated(index);
        }
        save(parent, QStringLiteral("feedback-form-interface-inputs"));
        app.CloseAllDocuments();
    } else {
        std::fprintf(stderr, "qorshots: the Feedback form did not open\n");
        ++failures;
    }
    if (app.OpenView(CMotorDiagnosticsView::kTemplateId) != nullptr) {
        save(parent, QStringLiteral("motor-diagnostics"));
        app.CloseAllDocuments();
    } else {
        std::fprintf(stderr, "qorshots: the MotorDiagnostics form did not open\n");
        ++failures;
    }
    {
        // The dialog is saved without being run with exec(), so nothing waits for a user.
        LimitsReviewDlg dialog(forms, &parent);
        save(dialog, QStringLiteral("review-limits"));
    }
    // The folder and the database in it are deleted when the function returns, which is after both
    // database dialogs are gone.
    QTemporaryDir folder;
    MotorDbFiles files;
    files.user = folder.filePath(QStringLiteral("JovMotorDb.xml"));
    // The file must be written before the dialogs are constructed, since they are given its path
    // and show its motors.
    persist::motordb::motordbxmlwrapper::MotorDBXMLWrapper::Instance()->WriteMotorDB(ShotDatabase(),
                                                                                     files.user.toStdString());
    {
        CSearchSelectDBData dialog(forms, files, &parent);
        // "AM-340" is the second motor of the first manufacturer and occurs once in the database,
        // so a single search step is enough to land on it.
        dialog.SearchBox()->lineEdit()->setText(QStringLiteral("AM-340"));
        dialog.OnFindNext();
        dialog.Tree()->expandAll();
        save(dialog, QStringLiteral("motor-database-selection"));
    }
    {
        CManageDB dialog(files, &parent);
        dialog.Tree()->expandAll();
        // The user's part of the tree may be missing or empty, so both are tested before its first
        // entry is ticked.
        if (QTreeWidgetItem* user = dialog.Tree()->DatabaseItem(MotorDBTree::kUser);
            user != nullptr && user->childCount() > 0)
            user->child(0)->setCheckState(0, Qt::Checked);
        save(dialog, QStringLiteral("motor-database-manage"));
    }
    // Drops the shared database object once both dialogs are destroyed and while the temporary
    // folder still exists.
    persist::motordb::MotorDatabase::ReleaseInstance();
    {
        QWidget window(&parent, Qt::Window);
        window.setWindowTitle(QStringLiteral("Current Limit Input"));
        auto* dialog = Host(window, new AI_Dialog_Sensor(forms, AI_Dialog::kCurrentLimit, &window), 380);
        dialog->InputButton(0)->click();
        // The click on the input button may change which controls the pane shows, and Host
        // measured the height before it, so the window is fitted again.
        window.resize(380, window.sizeHint().height());
        // Each refresh shows what the one before fetched: the second shows the drive's voltage.
        QEventLoop wait;
        // Waits for two refresh periods and 100 ms more, so that the second refresh falls inside
        // the wait. A local event loop is used because the pane's timer would not fire while the
        // thread sleeps.
        QTimer::singleShot(2 * AI_Dialog_Sensor::kRefreshMs + 100, &wait, &QEventLoop::quit);
        wait.exec();
        save(window, QStringLiteral("analog-input-current-limit"));
    }
    {
        QWidget window(&parent, Qt::Window);
        window.setWindowTitle(QStringLiteral("Velocity Feedback Input"));
        auto* dialog = Host(window, new AI_Dialog_Feedback(forms, AI_Dialog::kVelocityFeedback, -1, 0, &window), 380);
        dialog->InputButton(1)->click();
        // Fitted again after the click, as for the current limit input. There is no wait here, so
        // the picture shows the pane as the click left it.
        window.resize(380, window.sizeHint().height());
        save(window, QStringLiteral("analog-input-tachometer"));
    }
    {
        QWidget window(&parent, Qt::Window);
        window.setWindowTitle(QStringLiteral("Linear Potentiometer"));
        Host(window,
             new AI_ConfigPane_Feedback_Settings_Potentiometer_Lin(forms, AI_Dialog::kPositionFeedback, 0, &window),
             320);
        save(window, QStringLiteral("analog-input-linear-potentiometer"));
    }
    {
        QWidget window(&parent, Qt::Window);
        window.setWindowTitle(QStringLiteral("Rotary Potentiometer"));
        // Like the linear potentiometer before it, this pane needs no click and no second fit: the
        // height taken by Host is the one saved.
        Host(window,
             new AI_ConfigPane_Feedback_Settings_Potentiometer_Rot(forms, AI_Dialog::kPositionFeedback, 1, &window),
             320);
        save(window, QStringLiteral("analog-input-rotary-potentiometer"));
    }
    return failures;
}

}  // namespace jov::setup::qor
