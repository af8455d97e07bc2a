/*
 * Runs the automatic commutation of a motor from a form, compares what it found with the drive's
 * settings and writes the result when the engineer applies it. A start passes the readiness
 * checks, energises the motor and sweeps the field forwards and back while trace rows arrive from
 * the acquisition thread and are handed over by posted calls. The rows are then analysed, turned
 * into values in the editor's working model and shown beside the present ones. Settings changed
 * for the run itself are remembered with a snapshot of the model, so that a run left unapplied can
 * be undone on the drive.
 */
#include "gui/commutation/AutoCommDataConfirmationView.h"

#include "gui/commutation/AutoComm2_0View.h"

#include "app/CQORApp.h"
#include "app/CWaitDialog.h"
#include "control/commanders/PhaseDetectCommander.h"
#include "control/commanders/commutation/CommutationCommander.h"
#include "control/modes/BridgeControllers.h"
#include "control/modes/ModeControllers.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/HostResources.h"
#include "control/resources/SupervisorState.h"
#include "framework/BackgroundWork.h"
#include "framework/CJOVApp.h"
#include "framework/IFormSession.h"
#include "framework/views/FormMessageBox.h"
#include "gui/commutation/AutoCommConfirmationEditor.h"
#include "gui/commutation/CommutationFormValues.h"
#include "gui/commutation/ManualCommutationView.h"
#include "gui/commutation/PhaseDetectionRerun.h"
#include "gui/connect/CConnectionFailureDialog.h"
#include "gui/motor/FeedbackDeviceRoutines.h"
#include "model/DriveModel.h"
#include "model/control/ControlSource.h"
#include "model/devices/FeedbackDevices.h"
#include "model/electrical/Commutation.h"
#include "model/status/Trace.h"
#include "procedures/commutation/AutoCommutation.h"
#include "procedures/commutation/DriveCommutationSettings.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"
#include "transfer/status/ScopeAcquisition.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
namespace electrical = model::electrical;
namespace transfer = motion::drive::transfer;
namespace SourceKind = model::control::SourceKind;
using Editor = AutoCommutationConfirmationEditor;
using View = CAutoCommDataConfirmationView;
using mfcext::mvc::FormMessageBox;

// Waited in Analyse between the end of the measurement and the reading of the events, so that the
// check for a feedback sensor error doesn't look at the drive too early.
constexpr auto kBeforeEventCheck = std::chrono::milliseconds(200);
// How long Apply lets the repeated phase detection take for an encoder that isn't incremental.
constexpr std::chrono::milliseconds kPhaseDetectWait{1000};
// The determination holds the rotor this long at each angle.
constexpr int kDeterminationSettleSeconds = 2;
// Status values the offset determination reads: current, and two positions.
constexpr std::initializer_list<int> kDeterminationSignals{25, 58, 9};
// Both files go to the commutation log folder and are overwritten by the next run. The trace is
// written whenever there is a folder; the report needs an existing report file or the
// application's hidden features as well.
constexpr const char* kTraceFileName = "AutoCommTrace.txt";
constexpr const char* kReportFileName = "autocommdata.txt";

void Critical(const QString& text, const QString& caption = QStringLiteral("AutoComm"))
{
    FormMessageBox(text, QMessageBox::Ok, QMessageBox::Critical, caption);
}

QLabel* Caption(const char* text, QWidget* parent)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QFrame* Line(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Runs a wait of the drive off the user-interface thread.
bool InBackground(const std::function<bool()>& work)
{
    // The outcome travels through this local, because the value returned to Run is a plain true
    // whatever the work gave. The lambda refers to locals of this function and often of its
    // caller, so the work has to be finished before Run returns. Work that isn't run counts as a
    // failure.
    bool result = false;
    mfcext::mvc::BackgroundWork::Run(nullptr, [&] {
        result = work();
        return true;
    });
    return result;
}

}  // namespace

// --- progress and wiring check

CAutoCommProgressDialog::CAutoCommProgressDialog(const std::atomic<double>& progress, std::function<bool()> connected,
                                                 QWidget* parent)
    : QDialog(parent), progress_(progress), connected_(std::move(connected))
{
    // The progress is held by reference, since an atomic can't be copied: the caller's value has
    // to outlive the dialog. Nothing is pushed into the dialog; the timer looks at the value and
    // at the connection on each tick.
    setWindowTitle(QStringLiteral("AutoCommutation"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("AutoCommutation In Progress"), this);
    text->setObjectName(QStringLiteral("4398"));
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    layout->addWidget(text);
    layout->addWidget(bar_);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] { OnTick(); });
    timer_->start(kTickMs);
    setMinimumWidth(320);
}

int CAutoCommProgressDialog::Progress() const
{
    return bar_->value();
}

void CAutoCommProgressDialog::OnTick()
{
    // The connection is looked at before the progress, because a drive that is gone delivers no
    // more rows and the progress would stand still for good. An empty function leaves the check
    // out. The timer stops first so that no further tick can end the dialog a second time.
    if (connected_ && !connected_()) {
        timer_->stop();
        done(kLostConnection);
        return;
    }
    // One value carries both the percentage and the end codes. Up to 100 it moves the bar, and
    // 57.8 shows as 57; a value of 100 leaves the dialog open. From 102 on it ends the dialog, so
    // the codes for done and failed must not lie below that. The value is loaded once, so that the
    // bar and the decision are based on the same reading.
    const double progress = progress_.load();
    bar_->setValue(static_cast<int>(std::clamp(progress, 0.0, 100.0)));
    if (progress < 102)
        return;
    timer_->stop();
    if (progress == View::kFailedProgress)
        reject();
    else
        accept();
}

CWiringCheckDialog::CWiringCheckDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Wiring Check"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("Checking encoder wiring.\n\nCAUTION -- The motor will be moving.\n\nPlease wait..."), this));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] {
        // The flag is optional: without one the dialog stays until Cancel. The result 0 is the
        // value of QDialog::Rejected, so the caller can't tell a finished check from a cancelled
        // one by the result of exec.
        if (done_ != nullptr && done_->load()) {
            timer_->stop();
            done(0);
        }
    });
    timer_->start(kCheckMs);
}

// --- the form

View::CAutoCommDataConfirmationView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVEditView(kTemplateId, 0, session, parent)
{
    setWindowTitle(QStringLiteral("AutoComm"));
    auto* outer = new QVBoxLayout(this);
    // Controls have to be registered under their ids with AddControl before the later part of this
    // constructor looks them up with Control to disable and connect them. The grid holds captions
    // in column 0, present values in 1, found values in 2 and units in 3; column 4 takes the spare
    // width.
    start_ = new QPushButton(QStringLiteral("Start AutoCommutation"), this);
    outer->addWidget(start_, 0, Qt::AlignLeft);
    auto* details = new QGroupBox(QStringLiteral("AutoComm Details"), this);
    outer->addWidget(details);
    outer->addStretch(1);
    auto* grid = new QGridLayout(details);
    grid->addWidget(new QLabel(QStringLiteral("Present Values:"), details), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("AutoComm Values:"), details), 0, 2);
    int row = 1;
    // Shares the row counter with addRow, so sections and rows appear in the order of the calls. A
    // caption id of 0 leaves caption and line unregistered, as for Feedback; the Halls ones need
    // their ids because SetRowVisibility hides them.
    const auto section = [&](const char* title, int captionId, int lineId) {
        QLabel* caption = Caption(title, details);
        QFrame* line = Line(details);
        grid->addWidget(caption, row, 0);
        grid->addWidget(line, row++, 1, 1, 4);
        if (captionId != 0) {
            AddControl(captionId, caption);
            AddControl(lineId, line);
        }
    };
    const auto check = [&](int id, QWidget* parent) {
        auto* box = new QCheckBox(parent);
        AddControl(id, box);
        return box;
    };
    const auto text = [&](int id, QWidget* parent) {
        auto* label = new QLabel(parent);
        label->setFrameShape(QFrame::StyledPanel);
        label->setMinimumWidth(90);
        AddControl(id, label);
        return label;
    };
    const auto combo = [&](int id, QWidget* parent) {
        auto* box = new QComboBox(parent);
        AddControl(id, box);
        return box;
    };
    const auto addRow = [&](QLabel* label, QWidget* present, QWidget* found, QWidget* extra = nullptr) {
        grid->addWidget(label, row, 0);
        grid->addWidget(present, row, 1);
        grid->addWidget(found, row, 2);
        if (extra != nullptr)
            grid->addWidget(extra, row, 3);
        ++row;
    };
    section("Feedback", 0, 0);
    addRow(new QLabel(QStringLiteral("Motor Encoder:"), details), check(IdPresentEncoder, details),
           check(IdEncoder, details));
    addRow(new QLabel(QStringLiteral("Index:"), details), check(IdPresentIndex, details), check(IdIndex, details));
    auto* resolutionLabel = new QLabel(QStringLiteral("Resolution:"), details);
    AddControl(IdResolutionLabel, resolutionLabel);
    auto* resolution = new QLineEdit(details);
    AddControl(IdResolution, resolution);
    auto* units = new QLabel(details);
    AddControl(IdUnits, units);
    addRow(resolutionLabel, text(IdPresentResolution, details), resolution, units);
    addRow(new QLabel(QStringLiteral("Polarity:"), details), text(IdPresentPolarity, details),
           combo(IdPolarity, details));
    section("Halls", IdHallsCaption, IdHallsLine);
    auto* hallsLabel = new QLabel(QStringLiteral("Hall Sensors:"), details);
    AddControl(IdHallsLabel, hallsLabel);
    addRow(hallsLabel, check(IdPresentHalls, details), check(IdHalls, details));
    auto* angleLabel = new QLabel(QStringLiteral("Commutation Angle:"), details);
    AddControl(IdAngleLabel, angleLabel);
    addRow(angleLabel, text(IdPresentAngle, details), combo(IdAngle, details));
    section("Commutation", IdCommutationCaption, IdCommutationLine);
    addRow(new QLabel(QStringLiteral("Type:"), details), text(IdPresentType, details), combo(IdType, details));
    addRow(new QLabel(QStringLiteral("Sync:"), details), text(IdPresentSync, details), combo(IdSync, details));
    // Given no cell in the grid and kept hidden, but registered, because OnInitialUpdate fills it
    // by its id like the visible boxes.
    auto* reacquire = new QCheckBox(QStringLiteral("Reacquire Commutation"), details);
    reacquire->hide();
    AddControl(IdReacquire, reacquire);
    grid->setColumnStretch(4, 1);
    AddControl(IdStart, start_);
    AddControl(IdDetails, details);
    // The present column only shows.
    for (const int id : {IdPresentEncoder, IdPresentIndex, IdPresentHalls, IdReacquire})
        Control(id)->setEnabled(false);

    RegisterEditControls({IdResolution});
    RegisterControls({IdEncoder, IdIndex, IdPolarity, IdHalls, IdAngle, IdType, IdSync});
    // The field is shown again after the commit, so that it ends up with the value the editor
    // holds and not with the text as it was typed.
    Controls().BindCommit(IdResolution, [this] {
        OnIntEditKillFocus(Editor::kAutoResolution, IdResolution);
        ShowIntValue(Editor::kAutoResolution, IdResolution);
    });
    // The Sync list is rebuilt after the click has been handled, so that its entries and its
    // selection follow the new use of the index. Filling comes before selecting, since a selection
    // needs the entries to be there.
    connect(static_cast<QCheckBox*>(Control(IdIndex)), &QCheckBox::clicked, this, [this] {
        OnCheckBoxClicked(Editor::kAutoIndex, IdIndex);
        FillEnumCombo(Editor::kSync, IdSync, 0);
        SelectEnumValue(Editor::kSync, IdSync);
    });
    connect(static_cast<QComboBox*>(Control(IdPolarity)), &QComboBox::activated, this,
            [this] { OnEnumSelChange(Editor::kPolarity, IdPolarity); });
    connect(static_cast<QComboBox*>(Control(IdAngle)), &QComboBox::activated, this,
            [this] { OnEnumSelChange(Editor::kHallAngle, IdAngle); });
    connect(static_cast<QComboBox*>(Control(IdSync)), &QComboBox::activated, this,
            [this] { OnEnumSelChange(Editor::kSync, IdSync); });
    // Besides the Sync list, the enabled state has to be worked out again here: IsControlEditable
    // lets Sync be changed only while the working model's type is IncrementalSinusoidal, and this
    // choice may just have changed it.
    connect(static_cast<QComboBox*>(Control(IdType)), &QComboBox::activated, this, [this] {
        OnEnumSelChange(Editor::kType, IdType);
        FillEnumCombo(Editor::kSync, IdSync, 0);
        SelectEnumValue(Editor::kSync, IdSync);
        UpdateControlsEnabled();
    });
    connect(start_, &QPushButton::clicked, this, [this] { OnStartAutoComm(); });
}

View::~CAutoCommDataConfirmationView()
{
    // Ends the callbacks before the members go: first the recording, then the determination, which
    // is unsubscribed ahead of Stop so that stopping it can't call back into a form being
    // destroyed. After a normal close these steps find nothing left to do.
    EndRecording();
    if (determination_ != nullptr) {
        determination_->Unsubscribe(this);
        determination_->Stop();
    }
    // A form that goes without being closed (its session ends, the program exits) gives the drive
    // back as well.
    RestoreUnappliedRun();
}

Editor* View::Editor() const
{
    // The cast is unchecked and relies on OnInitialUpdate setting an editor of just this type.
    // When there was no drive controller or the editor failed to initialise, none is set, which is
    // why the entry points test for null.
    return static_cast<AutoCommutationConfirmationEditor*>(GetEditor());
}

void View::OnInitialUpdate()
{
    // The editor is set before the base class does its own initial update, so that the controls
    // have something to show. An editor whose initialize fails is dropped, and the form opens with
    // Start disabled.
    auto* session = GetFormSession();
    if (session != nullptr && session->GetDriveController() != nullptr) {
        auto editor = std::make_unique<AutoCommutationConfirmationEditor>(*session);
        if (editor->initialize()) {
            editor->setListener(this);
            SetEditor(std::move(editor));
        }
    }
    CJOVEditView::OnInitialUpdate();
    if (QWidget* frame = TitleWindow(); frame != nullptr && frame != this)
        frame->setWindowTitle(QStringLiteral("AutoComm"));
    AutoCommutationConfirmationEditor* editor = Editor();
    // The session may be used without its own test because an editor exists only where the session
    // wasn't null, and the null test of the editor comes first in the condition.
    start_->setEnabled(editor != nullptr && session->GetAccessState() != mfcext::mvc::IFormSession::ReadOnly);
    if (editor == nullptr)
        return;
    // The close is queued with a zero timer instead of done at once, so the form isn't closed from
    // inside its own opening. The rest of this function still runs in the meantime.
    if (!editor->IsBrushlessOrStepper()) {
        FormMessageBox(QStringLiteral("Auto Comm only works with Brushless Motors!"), QMessageBox::Ok,
                       QMessageBox::Information);
        QTimer::singleShot(0, this, [this] { CloseView(); });
    }
    ShowCheckBox(Editor::kMotorEncoder, IdPresentEncoder);
    ShowCheckBox(Editor::kIndex, IdPresentIndex);
    ShowCheckBox(Editor::kHalls, IdPresentHalls);
    ShowCheckBox(Editor::kReacquire, IdReacquire);
    // A copy by value of the working model as the form found it. RestoreUnappliedRun writes it
    // back, and OnStartAutoComm renews it before a run unless changes of an earlier run are still
    // waiting to be undone.
    modelSnapshot_ = std::make_unique<model::DriveModel>();
    *modelSnapshot_ = *session->GetDriveModel1();
    UpdateTitleAndControls();
}

void View::InitView()
{
    // The auto-commutation page of the help's Auto-Tuning group.
    SetHelpTopic(742, 892);
    report_.clear();
    if (AutoCommutationConfirmationEditor* editor = Editor()) {
        // The drive's pauses wait off the user-interface thread.
        editor->SetPause([](std::chrono::milliseconds pause) {
            // The pause is captured by value because the waiting happens on another thread. The
            // editor's own call still returns only when the pause is over, so the order of its
            // steps is kept.
            InBackground([pause] {
                std::this_thread::sleep_for(pause);
                return true;
            });
        });
    }
}

void View::UpdateTitleAndControls()
{
    // The present column shows the drive's settings: it is refreshed when the form opens and after
    // Apply, not while the found values are being edited in the same model.
    if (Editor() != nullptr && !runDone_)
        ShowPresentValues();
    // The controls the engineer may change after a run come back, then the rest go.
    EnableAllControls();
    CJOVEditView::UpdateTitleAndControls();
}

void View::ShowPresentValues()
{
    // Needs an editor, which both callers have tested for. The label changes with the kind of
    // encoder, since an absolute one is described by another figure than the resolution.
    ShowIntValue(Editor::kResolution, IdPresentResolution);
    Controls().SetControlText(IdResolutionLabel, Editor()->IsDigitalAbsolute() ? QStringLiteral("SingleTurn DW:")
                                                                               : QStringLiteral("Resolution:"));
    ShowStringValue(Editor::kResolutionUnits, IdUnits);
    ShowStringValue(Editor::kPolarityText, IdPresentPolarity);
    ShowStringValue(Editor::kHallAngleText, IdPresentAngle);
    ShowStringValue(Editor::kTypeText, IdPresentType);
    ShowStringValue(Editor::kSyncText, IdPresentSync);
}

bool View::IsControlEditable(int id)
{
    // Before a run has given values nothing can be edited, and a new start takes the permission
    // back by clearing runDone_. What may be edited afterwards depends on the working model, so
    // this has to be asked again when type or source changes.
    AutoCommutationConfirmationEditor* editor = Editor();
    if (!runDone_ || editor == nullptr)
        return false;
    switch (id) {
        case IdResolution:
        case IdPolarity:
        case IdType: return true;
        // A Hall angle means nothing without a source for the commutation, so the choice opens
        // only when that slot of the working model isn't empty.
        case IdAngle: {
            const model::DriveModel* working = GetFormSession()->GetDriveModel1().get();
            return !(working->GetControl().driveConfiguration.GetControlSource(kCommutationSlot) ==
                     model::control::ControlSource::NoSource());
        }
        // For a linear motor IndexCheck discards what the run saw of the index, so there the
        // engineer may decide. For a rotary motor the finding stands.
        case IdIndex: return editor->IsLinear();
        case IdSync: {
            const electrical::Commutation* commutation = editor->GetCommutation();
            return commutation != nullptr &&
                   commutation->GetType() == electrical::CommutationType::IncrementalSinusoidal;
        }
        default: return false;
    }
}

bool View::Ask(const QString& text, const QString& caption, QMessageBox::StandardButtons buttons,
               QMessageBox::StandardButton yes)
{
    // Anything but the refusal goes on.
    const QMessageBox::StandardButton no = yes == QMessageBox::Yes ? QMessageBox::No : QMessageBox::Cancel;
    // The refusing button follows from the yes button: Yes is paired with No, anything else with
    // Cancel. RunAutoComm passes Yes, so there the answer is false for No and true for any other
    // result.
    return FormMessageBox(text, buttons, QMessageBox::Warning, caption) != no;
}

bool View::CheckReadyToRun()
{
    // Goes from the checks that merely read to the one that may enable the drive, so that none of
    // the earlier refusals leaves a drive enabled for a run that doesn't come. It also sets
    // travel_, which the recording depends on.
    AutoCommutationConfirmationEditor* editor = Editor();
    auto* session = GetFormSession();
    if (editor == nullptr || !session->IsConnected()) {
        Critical(QStringLiteral("You must be Connected to a drive to perform AutoCommutation"));
        return false;
    }
    // The quick stop is judged from the events held on the host, so they are read from the drive
    // first; otherwise an old state would decide.
    editor->RefreshEvents();
    if (editor->IsQuickStopActive()) {
        Critical(QStringLiteral("Commanded Quick Stop is active. \nPlease deactivate the Commanded Quick Stop before "
                                "starting AutoCommutation."));
        return false;
    }
    motion::host::control::AutoCommCommander& commander = editor->GetAutoCommCommander();
    // The commander lets go before the active supervisor is asked for, so that a hold of its own
    // isn't mistaken for another routine. Without a mode controller the supervisor counts as 0.
    commander.Release();
    const int supervisor =
        commander.GetModeController() != nullptr ? commander.GetModeController()->GetActiveSupervisor() : 0;
    if (supervisor == motion::host::supervisor::kMotionEngine) {
        Critical(QStringLiteral("The Motion Engine is On. \nPlease turn the Motion Engine Off prior to starting "
                                "AutoComm.\nAutoComm:Required changes"));
        return false;
    }
    if (supervisor == motion::host::supervisor::kJog) {
        Critical(
            QStringLiteral("Jogging is active. \nPlease Wait for routine to finish...prior to starting AutoComm.\n"));
        return false;
    }
    // An absolute encoder's phase is found again only by the drive's phase detection.
    if (motion::host::AutoComm::PhaseDetectionDisabled(*session->GetDriveModel1())) {
        Critical(QStringLiteral(
            "Phase Detection is disabled.\nPlease enable Phase Detection before starting AutoCommutation."));
        return false;
    }
    // The motor data are checked before the drive is enabled for the run.
    const double polePairs = editor->PolePairs();
    // Refuses a rotary motor with less than one pole pair: 0.5 gives 1 and is turned away, 1 gives
    // 2 and passes. This also protects the divisions by the pole pairs in the movement warning and
    // in Analyse, which aren't tested again for rotary motors.
    if (!editor->IsLinear() && 2 * polePairs < 2) {
        Critical(QStringLiteral("Please enter a number greater than 1 for number of poles in motor data view."));
        return false;
    }
    const std::optional<int> travel = confirmation::TravelDegrees(editor->IsLinear(), editor->IsStepper(), polePairs);
    if (!travel) {
        Critical(QStringLiteral("AutoComm needs a stepper motor with 2 or more pole pairs."));
        return false;
    }
    // Kept for TakeRows, which measures the forward sweep by it and divides by it for the
    // progress.
    travel_ = *travel;
    if (const QString refusal = AutoComm2_0View::NoCurrentRefusal(commander.GetCommutationCurrent());
        !refusal.isEmpty()) {
        Critical(refusal);
        return false;
    }
    // An empty list means the bridge is ready. The drive is enabled from here only if the disabled
    // event stands alone; together with any other event the list has two entries and the run is
    // refused, since enabling wouldn't remove the other cause.
    std::vector<std::int32_t> events;
    session->GetDriveModel0()->GetStatus().ListEnabledEvents(events);
    if (events.size() == 1 && events.front() == kDisabledEvent) {
        if (FormMessageBox(QStringLiteral("The Drive is Disabled. The Drive must be Enabled for AutoComm.\nClick OK to "
                                          "Enable the Drive and to proceed with AutoComm."),
                           QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Critical,
                           QStringLiteral("AutoComm:Required changes")) == QMessageBox::Cancel)
            return false;
        if (motion::host::control::BridgeController* bridge = commander.GetBridgeController())
            bridge->SetEnable(true);
    } else if (!events.empty()) {
        Critical(
            QStringLiteral("The drive's bridge is disabled due to one or more bridge-inhibiting events.\nClear all "
                           "bridge-inhibiting events before proceeding."),
            QStringLiteral("AutoComm:Bridge disable"));
        return false;
    }
    return true;
}

void View::OnStartAutoComm()
{
    if (!CheckReadyToRun())
        return;
    // Cleared before anything moves: until the analysis sets it again, the found values are locked
    // and Apply does nothing. It also tells the end of this function whether the run gave values.
    runDone_ = false;
    // What the run changes for itself goes back to the drive as it is now (an earlier Apply kept).
    if (!incrementalRun_ && modelSnapshot_ != nullptr && GetFormSession()->GetDriveModel1() != nullptr) {
        *modelSnapshot_ = *GetFormSession()->GetDriveModel1();
        // Reached only when no changes of an earlier run are pending. If they are, the working
        // model already holds the settings made for that run, and copying it would lose the state
        // that has to be given back.
        applied_ = false;
    }
    RunAutoComm();
    // Done here because RunAutoComm has many ways out, some before and some after the notices were
    // taken over. One call after it covers them all, and it does no harm to the notices when none
    // were gathered.
    GiveBackSessionNotices();
    // A run that gave no values leaves the drive as it found it at once, not only on closing.
    if (!runDone_)
        RestoreUnappliedRun();
}

void View::TakeSessionNotices()
{
    // From here the session's messages are collected instead of each opening a box over the
    // progress window. What is left over is shown in one box by GiveBackSessionNotices.
    sessionNotices_.clear();
    if (auto* app = mfcext::mvc::CJOVApp::Instance())
        app->SetSessionNoticeTaker(this, [this](const QString& text) {
            sessionNotices_ << text;
            return true;
        });
}

void View::GiveBackSessionNotices()
{
    auto* app = mfcext::mvc::CJOVApp::Instance();
    if (app == nullptr)
        return;
    // The taker is removed before the list is emptied, so that later messages take their usual way
    // again. After a lost connection the list is normally empty here, because RunAutoComm has
    // already put the notices into its own message.
    app->SetSessionNoticeTaker(nullptr, {});
    if (const QString left = TakeGatheredNotices(); !left.isEmpty())
        app->DoMessageBox(left);
}

QString View::TakeGatheredNotices()
{
    // A notice the session gave on its own thread may still wait in the queue.
    QCoreApplication::sendPostedEvents();
    // The exchange empties the list while reading it, so a notice is handed out once, even though
    // both RunAutoComm and GiveBackSessionNotices ask for them.
    return std::exchange(sessionNotices_, {}).join(QStringLiteral("\n\n"));
}

void View::RunAutoComm()
{
    // Takes the run from the cleared sensor error to the analysis. A return without values is
    // enough to undo the settings written for the run, as the caller looks at runDone_; giving
    // back the commander's hold is the duty of each exit below.
    AutoCommutationConfirmationEditor* editor = Editor();
    auto* session = GetFormSession();
    if (!editor->ClearFeedbackSensorError()) {
        Critical(QStringLiteral("Failed Clearing Feedback Sensor Error. Please Validate Encoder Wiring."),
                 QStringLiteral("AutoComm: Feedback Sensor Error."));
        return;
    }
    motion::host::control::AutoCommCommander& commander = editor->GetAutoCommCommander();
    const double current = commander.GetCommutationCurrent();
    const double polePairs = editor->PolePairs();
    QString warning;
    if (editor->IsLinear()) {
        // The same expression is used in Analyse for the question after the run, so the two must
        // stay alike. Zero pole pairs gives a distance of 0 instead of a division by zero.
        const double distance = polePairs != 0 ? 3 / polePairs : 0;
        warning = QString::asprintf(
            "                                               Caution!\n\nThe motor may jump suddenly, and will then "
            "slowly travel %0.2lf %s in each direction at %0.2lf Amps.  If this amount of travel is not permitted, "
            "please cancel AutoCommutation and read the Manual Commutation help page.\n\n                              "
            " "
            "Do you wish to continue?",
            distance, "mm", current);
    } else {
        // The figures follow from the motor data: 4 pole pairs give 1 / 4 + 2 = 2.25 revolutions
        // in each direction and 8 poles. Analyse repeats the sum for its question about the
        // movement.
        warning = QString::asprintf(
            "At the beginning of AutoComm the motor may quickly lock into position. The motor will slowly rotate "
            "%0.2lf revolutions in each direction at %0.2lf Amps. If the number of revolutions is not permitted, "
            "please "
            "cancel AutoComm by clicking No. Refer to the Manual Commutation help page to Commutation setup.\n\nThe "
            "AutoComm routine is based on a motor with %d poles.\nDo you wish to continue?",
            1 / polePairs + 2, current, 2 * static_cast<int>(polePairs));
    }

    if (editor->IsIncrementalEncoder()) {
        // Set before the first write, so that a failure in any step below is still undone by
        // RestoreUnappliedRun. Set later, an early return would leave the drive with the settings
        // of the run.
        incrementalRun_ = true;
        QStringList failures;
        const electrical::Commutation* commutation = editor->GetCommutation();
        transfer::TransferSet* transfers = session->GetTransferSet();
        if (commutation != nullptr && commutation->GetType() == electrical::CommutationType::Trapezoidal) {
            editor->ApplyCommutationType(electrical::CommutationType::IncrementalSinusoidal);
            // The group is noted before the transfer and not after its success, because a write
            // that reports failure may have changed the drive all the same. RestoreUnappliedRun
            // then writes it again from the snapshot.
            groupsWrittenForRun_.push_back(transfer::kMotorGroup);
            if (!transfers->TransferToCache(transfer::kMotorGroup, false, true))
                failures << QStringLiteral("Failed to set Trapezoidal Commutation");
        }
        if (const model::Device_Feedback* feedback = editor->GetFeedbackDevice(); !feedback->UsesIndex()) {
            editor->SetEncoderIndexUse(true);
            groupsWrittenForRun_.push_back(transfer::kFeedbackGroup);
            if (!transfers->TransferToCache(transfer::kFeedbackGroup, false, true))
                failures << QStringLiteral("Failed to set Index.");
        }
        // Both settings are tried before giving up, so that one box can name both failures.
        if (!failures.isEmpty()) {
            Critical(failures.join(QStringLiteral("\n")));
            return;
        }
    }
    // From this call on, every way out has to call Restore, or the drive stays in the state set up
    // for the run. The wait is done in the background so that the window goes on being drawn.
    if (!InBackground([&commander] { return commander.Run(); })) {
        Critical(QStringLiteral("Failed to set init-state for AutoComm"), QString());
        commander.Restore();
        return;
    }
    if (commander.ZeroAngle() && !Ask(warning, QStringLiteral("AutoComm: Movement Warning"),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)) {
        commander.Restore();
        return;
    }
    TakeSessionNotices();
    std::atomic<bool> abort{false};
    // A scope that is already recording is paused while the rotor is being locked. Record
    // subscribes and resumes the acquisition later, when the sweep is about to begin.
    if (transfer::status::ScopeAcquisition* acquisition = session->GetTransferSet()->GetScopeAcquisition())
        acquisition->Pause();
    const bool locked = InBackground([&commander, &abort] { return commander.Energize(&abort); });
    if (locked)
        commander.CaptureTrace();
    // The tests are ordered: the engineer is asked to go on only if the rotor is locked and the
    // drive still connected. A failed lock closes the form with a message; a refusal or a lost
    // connection here just gives the drive back and leaves it open.
    if (!locked || !session->IsConnected() || COkToContinueDialog(nullptr).exec() != QDialog::Accepted) {
        commander.Restore();
        if (!locked) {
            Critical(QStringLiteral("AutoComm exits because it failed to Lock Rotor."));
            CloseView();
        }
        return;
    }
    const int result = Record();
    // Follows Record whatever its result, since Record can return with the acquisition held and
    // subscribed, for example when the sweep doesn't start. Rows still on their way are dropped
    // from here on.
    EndRecording();
    if (result == CAutoCommProgressDialog::kLostConnection) {
        Restore();
        // One box tells it all: the run's end, the session's word on the drive, what to do now.
        QString text = QStringLiteral("AutoComm exits because it lost connection to drive.\n");
        if (const QString notices = TakeGatheredNotices(); !notices.isEmpty())
            text += QStringLiteral("\n") + notices + QStringLiteral("\n");
        text += QStringLiteral("\nThe drive may still be energised: disable it (its enable input or the disable key) "
                               "and make sure the motor is at rest before you go near it.");
        Critical(text);
        CloseView();
        return;
    }
    // Covers both Cancel and a trace fault, which close the progress dialog in the same way. The
    // rows so far aren't analysed, since half a run has no complete return sweep.
    if (result != QDialog::Accepted) {
        Restore();
        runDone_ = false;
        return;
    }
    Analyse();
}

void View::Restore()
{
    // Gives the drive back from the run, waiting off the user-interface thread. The outcome isn't
    // passed on, as the callers go on in the same way either way.
    if (Editor() != nullptr)
        InBackground([this] { return Editor()->GetAutoCommCommander().Restore(); });
}

int View::Record()
{
    auto* session = GetFormSession();
    motion::host::control::AutoCommCommander& commander = Editor()->GetAutoCommCommander();
    // All counters are reset before subscribing, because rows may come as soon as the subscription
    // stands. A progress left at the done code would make TakeRows refuse them, and an old
    // reversal point would end the new run early.
    rows_.clear();
    rows_.reserve(2000);
    samplesReceived_ = 0;
    reversedAt_ = 0;
    progress_ = 0;
    // No acquisition is reported like a lost connection, since without one there is nothing to
    // record from. From here the hold belongs to this form until EndRecording returns it, also
    // when the sweep below fails.
    acquisition_ = session->GetTransferSet()->HoldScopeAcquisition();
    if (acquisition_ == nullptr)
        return CAutoCommProgressDialog::kLostConnection;
    acquisition_->Subscribe(this);
    acquisition_->Start();
    acquisition_->SetRunning(true);
    acquisition_->Resume();
    // The commander's sweep "down" runs the field forwards, to rising angles.
    if (!commander.SweepAngleDown())
        return CAutoCommProgressDialog::kLostConnection;
    // The dialog keeps the event loop going while the motor turns, so posted rows can reach
    // TakeRows, which reverses the sweep and finally sets the code that closes the dialog.
    CAutoCommProgressDialog progress(
        progress_, [session] { return session->IsConnected(); }, this);
    return progress.exec();
}

void View::EndRecording()
{
    // May be called any number of times: the run, closeEvent and the destructor all do so, and the
    // cleared pointer makes the later calls return at once.
    if (acquisition_ == nullptr)
        return;
    acquisition_->Unsubscribe(this);
    // Cleared before the hold is released, because TakeRows tests it: rows that were posted before
    // the unsubscribing and arrive later are then ignored.
    acquisition_ = nullptr;
    auto* session = GetFormSession();
    // The recording's hold goes back first; the drive's trace stops only when no other form (a
    // scope open beside it) still records.
    transfer::TransferSet* set = session != nullptr ? session->GetTransferSet() : nullptr;
    if (set != nullptr && set->ReleaseScopeAcquisition() && session->GetDriveModel1() != nullptr) {
        session->GetDriveModel1()->GetStatus().trace.SetTriggerMode(kStopTraceMode);
        set->TransferToCache(transfer::kTraceGroup, false, false);
    }
}

void View::OnTraceData(int)
{
    // Acquisition thread: copy the rows and hand them over; nothing here touches a widget or the drive.
    const model::status::Trace& trace = GetFormSession()->GetDriveModel0()->GetStatus().trace;
    const auto& signals = trace.GetSignals();
    // Maps the four wanted signals to their columns in the trace, whose order may differ and which
    // may hold other signals too. A signal that isn't traced gets -1 and later reads as 0.
    std::array<int, kTraceSignals.size()> columns{};
    for (std::size_t i = 0; i < kTraceSignals.size(); ++i) {
        const auto found = std::find_if(signals.begin(), signals.end(),
                                        [&](const auto& traced) { return traced.number == kTraceSignals[i]; });
        columns[i] = found != signals.end() ? static_cast<int>(found - signals.begin()) : -1;
    }
    // Without columns, or without the first signal, which supplies the angle, the rows can't be
    // placed on the sweep and the whole packet is dropped.
    const std::size_t width = signals.size();
    if (width == 0 || columns[0] < 0)
        return;
    const std::vector<double> values = trace.CopySamples();
    std::vector<AutoCommTraceRow> rows;
    rows.reserve(values.size() / width);
    // The row argument is the position of the row's first value in the flat list, not a row
    // number. With 4 columns the third row starts at 8, and its column 2 is found at 10.
    const auto value = [&](std::size_t row, int column) {
        return column >= 0 ? values[row + static_cast<std::size_t>(column)] : 0.0;
    };
    // The condition leaves out an incomplete row at the end: 10 values in 4 columns give rows at 0
    // and 4, and the last two values are skipped instead of being read beyond the list.
    for (std::size_t row = 0; row + width <= values.size(); row += width)
        rows.push_back({value(row, columns[0]), static_cast<int>(value(row, columns[1])), value(row, columns[2]),
                        value(row, columns[3])});
    // The rows are moved into the posted call, so it owns them and doesn't depend on the trace,
    // which may be filled again by the time it runs.
    if (!rows.empty())
        calls_.Post([this, rows = std::move(rows)]() mutable { TakeRows(std::move(rows)); });
}

void View::OnTraceFault()
{
    // Nothing but the atomic value is touched, so this works from another thread. The next tick of
    // the progress dialog sees the code and closes it as refused.
    progress_ = kFailedProgress;
}

void View::TakeRows(std::vector<AutoCommTraceRow> rows)
{
    // Rows can still arrive after the run has ended, because they were queued. They must neither
    // lengthen the recording nor send the drive another command.
    if (progress_.load() >= kDoneProgress || acquisition_ == nullptr || Editor() == nullptr)
        return;
    rows_.insert(rows_.end(), rows.begin(), rows.end());
    samplesReceived_ += rows.size();
    motion::host::control::AutoCommCommander& commander = Editor()->GetAutoCommCommander();
    // The forward sweep ends with the first packet that takes the count beyond the travel. With a
    // travel of 810 and packets of 100 rows that is at 900, and 900 is kept as the turning point
    // so that the overshoot is counted too. A value of 0 means the sweep hasn't been reversed yet.
    if (reversedAt_ == 0 && samplesReceived_ > static_cast<std::size_t>(travel_)) {
        reversedAt_ = samplesReceived_;
        commander.SweepAngleUp();
    }
    // The travel is never 0: the run refuses a motor that gives none.
    progress_ = std::min(100.0, static_cast<double>(samplesReceived_) * 100.0 / (2.0 * travel_));
    // The way back gets as many rows as the way out really had: turned at 900, the run ends at
    // 1800. By the travel of 810 alone, 1700 rows would already give 104.9 percent, which the
    // dialog would take for an end code; hence the limit of 100 above until this point is reached.
    if (reversedAt_ != 0 && samplesReceived_ >= 2 * reversedAt_) {
        // Halted before the done code is set, so that the sweep has been told to stop by the time
        // the dialog closes and the analysis begins.
        commander.Halt();
        progress_ = kDoneProgress;
    }
}

void View::Analyse()
{
    // Giving the drive back its mode and analysing the run take seconds: the pointer says so until
    // the form asks or says something.
    struct Busy {
        Busy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        ~Busy() { End(); }
        void End()
        {
            // The exchange makes the restoring happen once, although End is called both by hand
            // before a box opens and by the destructor. Qt stacks override cursors, so a second
            // restore would take away someone else's.
            if (std::exchange(on, false))
                QApplication::restoreOverrideCursor();
        }
        bool on = true;
    } busy;
    // Comes before the analysis, so that the drive isn't kept in the mode of the run while the
    // host computes.
    Restore();
    AutoCommutationConfirmationEditor* editor = Editor();
    checkData_ = CommutationCheckData{};
    // The turning point tells the analysis where in the rows the forward sweep ends and the return
    // begins. Both are left untouched until the next recording.
    AutoCommEdgeAnalysis analysis(rows_, reversedAt_);
    if (!analysis.IsUsable()) {
        busy.End();
        Critical(QStringLiteral("Invalid signals used for encoder analysis."));
        return;
    }
    const std::filesystem::path folder = motion::host::AutoComm::GetCommutationLogFolder();
    if (!folder.empty()) {
        std::ofstream trace(folder / kTraceFileName, std::ios::trunc);
        if (trace) {
            // The values are laid out flat in the order of kTraceSignals, the same order in which
            // OnTraceData fills a row. A change to one has to be made in the other, or the file's
            // columns carry the wrong signals.
            std::vector<double> samples;
            samples.reserve(rows_.size() * kTraceSignals.size());
            for (const AutoCommTraceRow& row : rows_)
                samples.insert(samples.end(), {row.angle, static_cast<double>(row.hall), row.position, row.index});
            confirmation::WriteTraceFile(trace, {kTraceSignals.begin(), kTraceSignals.end()}, samples);
        }
    }
    std::ofstream reportFile;
    const CQORApp* app = CQORApp::GetApplication();
    if (!folder.empty() &&
        (std::filesystem::exists(folder / kReportFileName) || (app != nullptr && app->HiddenFeatures() != 0)))
        reportFile.open(folder / kReportFileName, std::ios::trunc);
    // A null pointer stands for no report. The passes are handed it as it is, so the analysis runs
    // the same with or without the file.
    std::ostream* report = reportFile.is_open() ? &reportFile : nullptr;
    analysis.SlopePass(checkData_, report);
    analysis.HallPass(checkData_, report);
    analysis.IndexPass(checkData_, report);
    // Kept for ShowDifferences, which uses it as the base when it decides whether a difference in
    // resolution is large enough to report.
    measuredCounts_ = static_cast<int>(std::lround(analysis.CountsPerRevolution(editor->PolePairs())));
    encoderReversed_ = analysis.IsReversed();
    // A first value taken from the sweep. For an absolute encoder the determination below may
    // replace it through OnNTZComplete; for the other encoders it stays.
    polarityPositive_ = !encoderReversed_;
    if (editor->IsDigitalAbsolute()) {
        // The wiring check's window says what goes on from here.
        busy.End();
        DetermineOffset();
    }
    InBackground([] {
        std::this_thread::sleep_for(kBeforeEventCheck);
        return true;
    });
    // The events are read again after the pause, because the sensor may have failed during the
    // movement. An error at this point throws the measurement away: runDone_ is still false, so
    // the caller undoes the run.
    editor->RefreshEvents();
    busy.End();
    if (editor->IsFeedbackSensorError()) {
        Critical(QStringLiteral("Feedback sensor error during AutoComm"));
        return;
    }
    CConnectionFailureDialog travel(this);
    travel.SetLinear(editor->IsLinear());
    if (editor->IsLinear())
        travel.SetDistance(editor->PolePairs() != 0 ? 3 / editor->PolePairs() : 0);
    else
        travel.SetRevolutions(1 / editor->PolePairs() + 2);
    // The engineer confirms the travel with the same figures as in the warning. Any other answer
    // ends here before a found value has entered the working model.
    if (travel.exec() != QDialog::Accepted)
        return;
    editor->SetIndexEdges(checkData_.indexEdge0, checkData_.indexEdge1);
    if ((checkData_.hallFlags & confirmation::kHallEdgesMeasured) != 0) {
        analysis.HallEdgePass(checkData_, report);
        editor->SetHallEdges(checkData_.hallEdge0, checkData_.hallEdge1);
    }
    // The form is emptied of the last results before the checks start adding their lines to the
    // report.
    ResetForNewValues();
    Evaluate(analysis);
    if (editor->IsDigitalAbsolute())
        editor->GetPhaseDetectCommander().EndRequest();
    // Set after the values are in place and before the controls are updated: it makes them
    // editable and keeps the present column from being refreshed out of the working model, which
    // now holds the found values.
    runDone_ = true;
    UpdateTitleAndControls();
    // Overrides what ShowDifferences set: a run that agrees with the present settings can be
    // applied as well.
    MarkModified(true);
}

void View::ResetForNewValues()
{
    // Called from Analyse just before Evaluate, whose checks enable the Hall angle again where
    // they have a result for it.
    for (const int id : {IdAngle, IdResolution, IdPolarity, IdIndex, IdEncoder, IdHalls})
        EnableControl(id, false);
    runDone_ = false;
    applied_ = false;
    report_.clear();
}

void View::DetermineOffset()
{
    auto* session = GetFormSession();
    // The signals the determination reads are requested for its duration and released at the end,
    // whether it finished or was cancelled.
    ChangeSignalUse(session, kDeterminationSignals, true);
    determinationDone_ = false;
    // An earlier determination is unsubscribed before it is replaced, so that a late result of it
    // can't be taken for one of the new run. The flag is cleared first for the same reason.
    if (determination_ != nullptr)
        determination_->Unsubscribe(this);
    determination_ = std::make_unique<NTZDetermination>(*session);
    determination_->Subscribe(this);
    determination_->SetSettleTime(kDeterminationSettleSeconds);
    determination_->SetAngle(0);
    determination_->Start();
    CWiringCheckDialog wiring(nullptr);
    wiring.SetDoneFlag(&determinationDone_);
    // The dialog closes with 0, the value of QDialog::Rejected, when the determination has
    // finished as well as on Cancel, so Stop is called in both cases.
    if (wiring.exec() == QDialog::Rejected)
        determination_->Stop();
    ChangeSignalUse(session, kDeterminationSignals, false);
}

void View::OnNTZComplete(double offset, bool isPositive, bool isSameDirection)
{
    // The results are copied into a posted call instead of being stored at once, as the editor
    // belongs to the user-interface thread. The done flag is set last because it closes the wiring
    // window, and DetermineOffset's caller goes on to use the values.
    calls_.Post([this, offset, isPositive, isSameDirection] {
        polarityPositive_ = isPositive;
        if (Editor() != nullptr) {
            Editor()->SetNtzWiringPolarity(isSameDirection ? 1 : 0);
            Editor()->SetNtzOffset(offset);
        }
        determinationDone_ = true;
    });
}

void View::OnNTZError(std::string text)
{
    // An error has to set the done flag too, or the wiring window would stay open until Cancel.
    calls_.Post([this, text] {
        report_ += QString::fromStdString(text);
        determinationDone_ = true;
    });
}

int View::HallCheck()
{
    // Returns 1 for a usable Hall result, 0 for none and -1 for Halls that were seen but are
    // inconsistent or belong to a stepper. In the last two cases the result is cleared and the
    // edges are set to -1, which stands for not measured.
    AutoCommutationConfirmationEditor* editor = Editor();
    namespace c = confirmation;
    if ((checkData_.hallFlags & c::kHallSeen) != 0 && editor->IsIncrementalEncoder()) {
        if ((checkData_.hallFlags & c::kHallConsistent) != c::kHallConsistent || editor->IsStepper()) {
            EnableControl(IdAngle, false);
            static_cast<QComboBox*>(Control(IdAngle))->setCurrentIndex(-1);
            checkData_.hallEdge0 = -1;
            checkData_.hallEdge1 = -1;
            // The message is made before ClearHallResult because it is built from the mask and the
            // sequence. A mask of 0 or the one for no result has nothing to describe.
            if (checkData_.hallMask != 0 && checkData_.hallMask != CommutationCheckData::kNoHallResult) {
                if (!report_.isEmpty())
                    report_ += QStringLiteral("\n");
                report_ += QString::fromStdString(c::HallMessage(checkData_.hallMask, checkData_.hallSequence));
            }
            checkData_.ClearHallResult();
            return -1;
        }
        // The analysis gives each centre on the torque axis, a quarter turn on from the field: the
        // states of a rightly wired motor lie on multiples of 60 degrees of the field.
        std::array<double, 8> fieldCentres = checkData_.hallCentres;
        // Adding 270 is going back 90 degrees without passing below zero: 90 becomes 0, 150
        // becomes 60 and 30 becomes 300. It is done on a copy, since Apply later hands on the
        // centres as they were measured.
        for (double& centre : fieldCentres)
            centre = std::fmod(centre + 270, 360.0);
        const std::optional<double> tolerance = HallTolerance();
        const std::string phasing =
            tolerance ? c::HallPhasing(checkData_.hallSequence, fieldCentres, *tolerance) : std::string("Other");
        // The phasing is turned into the editor's method number: 1 for 120 degrees, 0 for 60 and 2
        // for anything else, including the case without a tolerance. It is set before the box is
        // selected, which shows the editor's value.
        editor->SetHallMethod(phasing == "120" ? 1 : phasing == "60" ? 0 : 2);
        SelectEnumValue(Editor::kHallAngle, IdAngle);
        return 1;
    }
    EnableControl(IdAngle, false);
    // No Hall result: no phasing is offered.
    static_cast<QComboBox*>(Control(IdAngle))->setCurrentIndex(-1);
    checkData_.ClearHallResult();
    checkData_.hallEdge0 = -1;
    checkData_.hallEdge1 = -1;
    return 0;
}

std::optional<double> View::HallTolerance()
{
    auto* session = GetFormSession();
    auto* resources = session != nullptr ? motion::host::HostResources::Find(session->GetDriveController()) : nullptr;
    const motion::drive::config::CacheEditor* cache = resources != nullptr ? resources->GetCacheEditor() : nullptr;
    // Two kinds of absence are kept apart: without access to the drive's cache the default
    // tolerance serves, while an empty answer from the drive is passed on and makes HallCheck call
    // the phasing Other.
    if (cache == nullptr)
        return confirmation::kDefaultHallTolerance;
    return confirmation::DriveHallTolerance(*cache, resources->GetProtocolIndex());
}

int View::EncoderCheck()
{
    namespace c = confirmation;
    // Returns 1 for consistent transitions, 0 for no encoder and -1 for inconsistent ones, and
    // sets the box to match. Evaluate relies on the number, while ShowDifferences and Apply read
    // the box.
    auto* box = static_cast<QCheckBox*>(Control(IdEncoder));
    if ((checkData_.encoderFlags & c::kEncoderSeen) == 0) {
        box->setChecked(false);
        checkData_.countsPerCycle = 0;
        return 0;
    }
    if ((checkData_.encoderFlags & c::kEncoderConsistent) != 0) {
        box->setChecked(true);
        return 1;
    }
    box->setChecked(false);
    if (!report_.isEmpty())
        report_ += QStringLiteral("\n");
    report_ += QStringLiteral("AutoCommutation has detected inconsistent Encoder transitions.");
    return -1;
}

int View::IndexCheck(const AutoCommEdgeAnalysis&)
{
    namespace c = confirmation;
    AutoCommutationConfirmationEditor* editor = Editor();
    const int flags = checkData_.encoderFlags;
    // The flag is removed as well as the edges, so that later readers of the check data find no
    // index either. This is the way for a linear motor even if an index was seen.
    if ((flags & c::kEncoderSeen) == 0 || (flags & c::kIndexSeen) == 0 || editor->IsLinear()) {
        checkData_.encoderFlags &= ~c::kIndexSeen;
        checkData_.indexEdge0 = -1;
        checkData_.indexEdge1 = -1;
        return 0;
    }
    if ((flags & c::kIndexConsistent) == c::kIndexConsistent) {
        std::string line;
        const bool counted = c::IndexCountCheck(checkData_, editor->PolePairs(), editor->IsLinear(), line);
        if (!line.empty()) {
            if (!report_.isEmpty())
                report_ += QStringLiteral("\n");
            report_ += QString::fromStdString(line);
        }
        // A consistent index counts only if the encoder is consistent too and the count between
        // index pulses fits the pole pairs. Otherwise the answer is 0, as if there were no index,
        // and Evaluate switches its use off.
        return (flags & (c::kEncoderSeen | c::kEncoderConsistent)) == (c::kEncoderSeen | c::kEncoderConsistent) &&
                       counted
                   ? 1
                   : 0;
    }
    if (!report_.isEmpty())
        report_ += QStringLiteral("\n");
    report_ += QStringLiteral("AutoCommutation has detected inconsistent Index transitions.");
    return -1;
}

void View::Evaluate(const AutoCommEdgeAnalysis& analysis)
{
    AutoCommutationConfirmationEditor* editor = Editor();
    // The list has to be filled before HallCheck, which selects an entry in it or removes the
    // selection.
    FillEnumCombo(Editor::kHallAngle, IdAngle, 0);
    const int halls = HallCheck();
    const int encoder = EncoderCheck();
    const int index = IndexCheck(analysis);
    // For these two settings -1 counts as present, since the device was seen; the resolution and
    // the commutation type below ask for exactly 1. The stepper test is needed because HallCheck
    // returns -1, not 0, for a stepper with Halls.
    editor->SetCommutationSensorSource(halls != 0 && !editor->IsStepper());
    editor->SetEncoderIndexUse(index != 0);

    int present = 0;
    editor->getIntParam(Editor::kResolution, present);
    confirmation::ResolutionInput input;
    input.present = present;
    input.encoderFound = encoder == 1;
    input.indexPassed = index == 1;
    input.linear = editor->IsLinear();
    input.digitalAbsolute = editor->IsDigitalAbsolute();
    input.polePairs = editor->PolePairs();
    // The slope is taken per degree of the field and without its sign, so 5 or -5 gives 1800 for a
    // cycle of 360 degrees. The direction is handled apart from this, as the polarity.
    input.countsPerCycle = encoder == 1 ? std::abs(analysis.Slope()) * 360 : 0;
    input.indexCounts = checkData_.indexCounts;
    if (encoder != 1)
        checkData_.countsPerCycle = 0;
    // The found resolution goes into the editor first and is shown from there, so that the field
    // and the value Apply will write are the same.
    editor->acceptIntParam(Editor::kAutoResolution, confirmation::FoundResolution(input));
    ShowIntValue(Editor::kAutoResolution, IdResolution);

    // A consistent encoder decides the type even when the Halls are good too; the Halls alone lead
    // to Trapezoidal. With neither, the type in the working model stays as it is.
    if (encoder == 1)
        editor->ApplyCommutationType(editor->IsDigitalAbsolute() ? electrical::CommutationType::AbsoluteSinusoidal
                                                                 : electrical::CommutationType::IncrementalSinusoidal);
    else if (halls == 1)
        editor->ApplyCommutationType(electrical::CommutationType::Trapezoidal);
    ShowCheckBox(Editor::kAutoHalls, IdHalls);
    ShowCheckBox(Editor::kAutoIndex, IdIndex);
    FillEnumCombo(Editor::kType, IdType, 0);
    FillEnumCombo(Editor::kSync, IdSync, 0);
    FillEnumCombo(Editor::kPolarity, IdPolarity, 0);
    // The direction comes from the offset determination for an absolute encoder and from the sweep
    // for the others. It has to be set before the selection below, which reads it back from the
    // editor.
    editor->SetCommutationPolarity(editor->IsDigitalAbsolute() ? (polarityPositive_ ? 1 : 0)
                                                               : (checkData_.encoderDirection ? 1 : 0));
    SelectEnumValue(Editor::kPolarity, IdPolarity);
    SelectEnumValue(Editor::kSync, IdSync);
    SelectEnumValue(Editor::kType, IdType);

    const auto checked = [this](int id) { return static_cast<QCheckBox*>(Control(id))->isChecked(); };
    if (checked(IdPresentHalls) != checked(IdHalls) || checked(IdPresentEncoder) != checked(IdEncoder) ||
        checked(IdPresentIndex) != checked(IdIndex))
        FormMessageBox(QStringLiteral("   AutoCommutation has detected different feedback devices from    entries in "
                                      "the Motor Parameters View.  Please verify all wiring or    edit the Motor "
                                      "Parameters View and run AutoCommutation."),
                       QMessageBox::Ok, QMessageBox::Warning, QStringLiteral("Feedback Device Data Results"));
    // Comes last because it compares the texts and boxes of the two columns as they stand on the
    // form, so all found values must be shown by then.
    ShowDifferences();
}

void View::ShowDifferences()
{
    AutoCommutationConfirmationEditor* editor = Editor();
    const auto checked = [this](int id) { return static_cast<QCheckBox*>(Control(id))->isChecked(); };
    const auto append = [this](const QString& line) {
        if (!report_.isEmpty())
            report_ += QStringLiteral("\n");
        report_ += line;
    };
    // One bit for each kind of difference: 0 Halls, 1 Hall phasing, 2 encoder, 3 index, 4
    // resolution, 5 type or sync, 6 polarity. The bits pick the advice at the end, while the lines
    // of the report are added on the way.
    int flags = 0;
    if (checked(IdPresentHalls) != checked(IdHalls))
        flags |= 1 << 0;
    if (checked(IdHalls)) {
        EnableControl(IdAngle, true);
        const QString phasing = textOf(IdAngle);
        if (!phasing.isEmpty() && phasing != textOf(IdPresentAngle)) {
            flags |= 1 << 1;
            append(QStringLiteral("AutoCommutation Found %1%2 Hall Phasing.")
                       .arg(phasing, phasing.contains(QStringLiteral("Other")) ? QString() : QStringLiteral("?")));
        }
    } else {
        EnableControl(IdAngle, false);
    }
    if (checked(IdEncoder) != checked(IdPresentEncoder))
        flags |= 1 << 2;
    if (checked(IdPresentIndex) != checked(IdIndex))
        flags |= 1 << 3;
    if (checked(IdEncoder) && textOf(IdPresentResolution) != textOf(IdResolution)) {
        // Differences up to 1.5 percent of the measured counts are put down to the measurement.
        // With 8000 measured and 8000 present, a found 8100 is 0.0125 and passes without a word,
        // while 8192 is 0.024 and is reported.
        const double presentValue = textOf(IdPresentResolution).toDouble();
        const double found = textOf(IdResolution).toDouble();
        // No measured counts: any difference counts.
        if (measuredCounts_ == 0 || std::abs(presentValue - found) / measuredCounts_ > 0.015) {
            flags |= 1 << 4;
            append(QStringLiteral("AutoCommutation Found %1 %2.").arg(textOf(IdResolution), textOf(IdUnits)));
        }
    }
    if (textOf(IdPresentType) != textOf(IdType) || textOf(IdPresentSync) != textOf(IdSync)) {
        flags |= 1 << 5;
        // Said in words: a box with nothing in it tells the engineer nothing.
        append(QStringLiteral("AutoCommutation Found Commutation Type %1 with Sync %2 (Motor Data: %3 with Sync %4).")
                   .arg(textOf(IdType), textOf(IdSync), textOf(IdPresentType), textOf(IdPresentSync)));
    }
    // An empty present polarity means there is nothing to compare with, so it isn't taken for the
    // opposite.
    if (textOf(IdPresentPolarity) != textOf(IdPolarity) && checked(IdEncoder) && !textOf(IdPresentPolarity).isEmpty()) {
        flags |= 1 << 6;
        append(QStringLiteral("AutoCommutation Found Primary Feedback Polarity is the opposite from the Motor Data "
                              "value."));
    }
    MarkModified(flags != 0);
    if (flags == 0)
        return;
    QString text;
    // The hint about the poles belongs to a difference in resolution alone, since the pole count
    // is what the measured cycles are scaled by. It is placed in front of the gathered lines, not
    // among them.
    if ((flags & (1 << 4)) != 0) {
        const int poles = 2 * static_cast<int>(editor->PolePairs());
        const QString unit = QStringLiteral("mm/e.c");
        const bool incremental = editor->IsIncrementalEncoder();
        if (editor->IsLinear())
            text = incremental
                       ? QStringLiteral("\nIf the Pole Pitch (%1 %2) in the Motor Parameters View is correct, "
                                        "then AutoCommutation has a high degree of probability for correct data.")
                             .arg(poles)
                             .arg(unit)
                       : QStringLiteral("\nThe provided Pole Pitch (%1 %2) in the Motor Parameters View is "
                                        "most likely incorrect.")
                             .arg(poles)
                             .arg(unit);
        else
            text = incremental
                       ? QStringLiteral("\nIf the Number of Poles %1 in the Motor Parameters View is correct, "
                                        "then AutoCommutation has a high degree of probability for correct data")
                             .arg(poles)
                       : QStringLiteral("\nThe provided Number of Poles (%1) in the Motor Parameters View is "
                                        "most likely incorrect.")
                             .arg(poles);
        text += QStringLiteral("\n");
    }
    // Encoder and index share one piece of advice because both come over the encoder's wiring; if
    // the Halls differ as well, a single line covers both.
    const bool hallBit = (flags & 1) != 0;
    const bool wiringBit = (flags & ((1 << 2) | (1 << 3))) != 0;
    if (hallBit && wiringBit)
        append(QStringLiteral("Halls and Enocer Wiring Difference: Please verify Hall Sensor and Encoder wiring."));
    else if (hallBit)
        append(QStringLiteral("Halls Difference: Please verify Hall Sensors."));
    else if (wiringBit)
        append(QStringLiteral("Encoder Wiring Difference: Please verify Encoder Wiring."));
    FormMessageBox(text + report_, QMessageBox::Ok, QMessageBox::Warning,
                   QStringLiteral("Differences between AutoCommutation data and Motor Data"));
    // The lines have been shown and must not turn up again in the message of the next run.
    report_.clear();
}

void View::SetRowVisibility()
{
    AutoCommutationConfirmationEditor* editor = Editor();
    // The Hall rows go only for a rotary motor with a digital absolute encoder; a linear one with
    // such an encoder keeps them. Apply calls this, so the rows stay visible until values have
    // been written.
    const bool hallRows = !(editor->IsDigitalAbsolute() && !editor->IsLinear());
    for (const int id :
         {IdHallsCaption, IdHallsLine, IdAngle, IdPresentAngle, IdAngleLabel, IdHalls, IdPresentHalls, IdHallsLabel})
        Control(id)->setVisible(hallRows);
}

void View::Apply()
{
    // Nothing is written without the values of a completed run. The choices on the form are first
    // carried into the working model, then checked against the loops, and only after that does the
    // editor write to the drive.
    AutoCommutationConfirmationEditor* editor = Editor();
    if (editor == nullptr || !runDone_)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The type is recognised by the text of the box, so the comparison must match the list entry
    // exactly; any other text is taken as IncrementalSinusoidal. Other encoders keep the type that
    // Evaluate set.
    if (editor->IsIncrementalEncoder())
        editor->ApplyCommutationType(textOf(IdType) == QStringLiteral("Trapezoidal")
                                         ? electrical::CommutationType::Trapezoidal
                                         : electrical::CommutationType::IncrementalSinusoidal);
    if (editor->GetFeedbackDevice() != nullptr) {
        // An index of -1 means that nothing is selected, and the polarity then stays as the model
        // has it. The value comes from the entry's data, so the order of the list doesn't matter.
        auto* polarity = static_cast<QComboBox*>(Control(IdPolarity));
        if (polarity->currentIndex() >= 0)
            editor->SetCommutationPolarity(polarity->currentData().toInt());
        editor->SetEncoderIndexUse(static_cast<QCheckBox*>(Control(IdIndex))->isChecked());
    }
    const model::DriveModel* working = GetFormSession()->GetDriveModel1().get();
    // Refuses to save a result without a motor encoder while a loop still takes its feedback from
    // one. This comes after the choices were put into the model and before the first write to the
    // drive.
    const auto& configuration = working->GetControl().driveConfiguration;
    if (!static_cast<QCheckBox*>(Control(IdEncoder))->isChecked() &&
        (configuration.GetControlSource(3).GetKind() == SourceKind::Encoder ||
         configuration.GetControlSource(4).GetKind() == SourceKind::Encoder)) {
        QApplication::restoreOverrideCursor();
        FormMessageBox(QStringLiteral("Cannot save these results: The motor encoder is required by Loop Feedback."));
        return;
    }
    editor->ApplyHallResult(encoderReversed_, polarityPositive_, checkData_.hallMask, checkData_.hallCentres);
    // These two calls come before apply, which writes the working model and needs the results of
    // the run in it.
    editor->SetCountsPerRevolution(static_cast<int>(checkData_.countsPerCycle));
    const bool written = editor->apply();
    QApplication::restoreOverrideCursor();
    if (!written) {
        // The drive does not hold what the form shows: the form stays modified.
        MarkModified(true);
        SetLastApplySucceeded(false);
        FormMessageBox(QStringLiteral("Applying data failed.\nPlease reboot the drive as the data could be saved "
                                      "partially.\n\nError:\nThe drive did not take the AutoComm values."),
                       QMessageBox::Ok, QMessageBox::Critical, QStringLiteral("Apply Failed"));
        return;
    }
    // Marks the new settings as the ones to keep, so that closing the form doesn't put the old
    // ones back. The list of groups is emptied with it, since those writes are no longer to be
    // undone.
    applied_ = true;
    // The drive holds what was applied: a later run gives back this, not what the form opened with.
    incrementalRun_ = false;
    groupsWrittenForRun_.clear();
    // An encoder that isn't incremental has its phase found by the drive, so after new values the
    // detection is run again and its outcome shown.
    if (!editor->IsIncrementalEncoder()) {
        PhaseDetectionRerun rerun(editor->GetPhaseDetectCommander());
        rerun.SetTimeout(kPhaseDetectWait);
        PhaseDetectionRerun::ShowOutcome(rerun.Run(this));
    }
    MarkModified(false);
    SetRowVisibility();
    // Called directly because UpdateTitleAndControls leaves the present column alone while
    // runDone_ is set, and here that column has to show what was just written.
    ShowPresentValues();
    UpdateTitleAndControls();
}

QString View::textOf(int id) const
{
    // A box without a selection gives an empty text, which ShowDifferences and Apply treat as no
    // value. The const is cast away just to look the control up; nothing is changed.
    if (auto* box = qobject_cast<QComboBox*>(const_cast<View*>(this)->Control(id)))
        return box->currentText();
    return const_cast<View*>(this)->Controls().GetControlText(id);
}

void View::closeEvent(QCloseEvent* event)
{
    // Stops the sources of callbacks first and then writes the old settings back, while the
    // session is still there to take them. Resetting the determination leaves the destructor
    // nothing to stop.
    EndRecording();
    if (determination_ != nullptr) {
        determination_->Unsubscribe(this);
        determination_->Stop();
        determination_.reset();
    }
    RestoreUnappliedRun();
    CJOVEditView::closeEvent(event);
}

void View::RestoreUnappliedRun()
{
    // A run changed the drive's commutation and index for itself: without Apply they go back.
    AutoCommutationConfirmationEditor* editor = Editor();
    auto* session = GetFormSession();
    if (!incrementalRun_ || applied_ || editor == nullptr || modelSnapshot_ == nullptr || session == nullptr ||
        !session->IsConnected())
        return;
    // Cleared before the writes, so that the destructor, which calls this again after a close,
    // doesn't repeat them, not even after a failure. A return above leaves it set, and a later
    // call can still try.
    incrementalRun_ = false;
    *session->GetDriveModel1() = *modelSnapshot_;
    // The rest of the drive's configuration was never written: writing it again (the motor's
    // data among it) would only set off the checks that follow such a write.
    std::vector<int> written;
    // Taking the list over by a swap empties the member, so the next run starts with none. The
    // model was replaced before this because the transfers below are to carry the old settings.
    written.swap(groupsWrittenForRun_);
    QStringList failed;
    // A failed group doesn't stop the others, and the message names all that failed. The two texts
    // are enough because RunAutoComm notes just the motor and the feedback group.
    for (const int group : written)
        if (!session->GetTransferSet()->TransferToCache(group, false, true))
            failed << (group == transfer::kMotorGroup ? QStringLiteral("the commutation type")
                                                      : QStringLiteral("the use of the encoder's index"));
    if (!failed.isEmpty())
        Critical(QStringLiteral("AutoComm could not give the drive back %1 as it was before the run. Check "
                                "them on the Motor form.")
                     .arg(failed.join(QStringLiteral(" and "))));
}

}  // namespace jov::setup::qor
