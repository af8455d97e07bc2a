/*
 * Carries out an automatic commutation from a form: it creates a procedure for the connected
 * drive, warns of the movement, starts the run, shows the measured values and writes them on
 * Apply. OnInitialUpdate has to create the procedure and the panes before Start or Apply can do
 * anything. A start ends in Reset; OnReady then leads to the progress dialog and the run itself,
 * which reports through OnResults or OnError. These callbacks touch no widget but post their work
 * to calls_. Detaching the panes restores the drive through the procedure, so the procedure is
 * released only afterwards.
 */
#include "gui/commutation/AutoComm2_0View.h"

#include "app/CQORApp.h"
#include "app/CWaitDialog.h"
#include "app/controls/GenericProgressDialog.h"
#include "comm/AutoCommException.h"
#include "config/units/UnitCatalogue.h"
#include "control/resources/HostResources.h"
#include "framework/IFormSession.h"
#include "framework/views/FormMessageBox.h"
#include "gui/commutation/AutoCommPanes.h"
#include "gui/commutation/FormGroups.h"
#include "gui/connect/CConnectionFailureDialog.h"
#include "model/DriveModel.h"
#include "procedures/commutation/CommutationGroups.h"
#include "procedures/commutation/DriveCommutationSettings.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QCloseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <mutex>
#include <utility>

namespace jov::setup::qor {

namespace {

using mfcext::mvc::FormMessageBox;
using motion::host::AutoComm::AutoCommutation;

// Guards procedureFactory, which all views share; SetProcedureFactory and CreateProcedure both
// take it.
std::mutex factoryLock;
AutoComm2_0View::Factory procedureFactory;

// The box gets its layout here because PlacePane adds the pane through place->layout(), which
// would be null without it.
QGroupBox* Place(const char* title, QWidget* parent)
{
    auto* box = new QGroupBox(QString::fromLatin1(title), parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    return box;
}

}  // namespace

// Takes effect at the next CreateProcedure of any view; a procedure that already exists is kept.
// An empty factory brings back the default, CreateAutoCommutation.
void AutoComm2_0View::SetProcedureFactory(Factory factory)
{
    std::lock_guard guard(factoryLock);
    procedureFactory = std::move(factory);
}

AutoComm2_0View::AutoComm2_0View(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVSetupView(kTemplateId, 0, session, parent)
{
    setWindowTitle(QStringLiteral("AutoComm"));
    setMinimumSize(600, 500);
    // Each failure of a run waits for those that follow it while the drive is set back (each of
    // them may first wait out the drive's answer), so that one box tells all of it.
    errorTimer_ = new QTimer(this);
    errorTimer_->setSingleShot(true);
    errorTimer_->setInterval(kRunErrorGatherMs);
    connect(errorTimer_, &QTimer::timeout, this, [this] { ShowRunErrors(); });
    // The hidden features switched on (or off) while the form is open show (or hide) its debug panes.
    if (CQORApp* app = CQORApp::GetApplication())
        connect(app, &CQORApp::HiddenFeaturesChanged, this, [this](int flag) { ShowDebugControls(flag != 0); });
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    start_ = new QPushButton(QStringLiteral("&Start AutoCommutation"), this);
    left->addWidget(start_, 0, Qt::AlignLeft);
    detailsPlace_ = Place("AutoComm Details", this);
    left->addWidget(detailsPlace_);
    logLabel_ = new QLabel(QStringLiteral("Debug &Log:"), this);
    log_ = new QPlainTextEdit(this);
    log_->setReadOnly(true);
    logLabel_->setBuddy(log_);
    left->addWidget(logLabel_);
    left->addWidget(log_, 1);
    top->addLayout(left, 1);
    rawGroup_ = new QGroupBox(QStringLiteral("Raw Auto Comm Data"), this);
    auto* raw = new QHBoxLayout(rawGroup_);
    providedPlace_ = Place("Initial Data", rawGroup_);
    measuredPlace_ = Place("Measured Data", rawGroup_);
    raw->addWidget(providedPlace_);
    raw->addWidget(measuredPlace_);
    // The raw records are long: they scroll rather than squeeze their rows.
    rawScroll_ = new QScrollArea(this);
    // The scroll area takes over rawGroup_ as its child, so showing or hiding the raw data is done
    // on rawScroll_.
    rawScroll_->setWidget(rawGroup_);
    rawScroll_->setWidgetResizable(true);
    rawScroll_->setFrameShape(QFrame::NoFrame);
    top->addWidget(rawScroll_, 1);
    outer->addLayout(top, 1);
    AddControl(IdStart, start_);
    AddControl(IdDetailsPlace, detailsPlace_);
    AddControl(IdRawGroup, rawGroup_);
    AddControl(IdProvidedPlace, providedPlace_);
    AddControl(IdMeasuredPlace, measuredPlace_);
    AddControl(IdLog, log_);
    AddControl(IdLogLabel, logLabel_);
    connect(start_, &QPushButton::clicked, this, [this] { OnStartAutoComm(); });
}

AutoComm2_0View::~AutoComm2_0View()
{
    // The drive's configuration goes back while the panes and the procedure still exist.
    DetachPanes();
    // Released only after DetachPanes, because OnPanesDetached needs the procedure to restore the
    // drive.
    procedure_.reset();
}

// Closing does the same work as the destructor, in the same order. With procedure_ null
// afterwards, a click on Start, a late ready call or an Apply returns at once, and the destructor
// does not restore the drive a second time.
void AutoComm2_0View::closeEvent(QCloseEvent* event)
{
    DetachPanes();
    procedure_.reset();
    CJOVSetupView::closeEvent(event);
}

QString AutoComm2_0View::LogText() const
{
    return log_->toPlainText();
}

void AutoComm2_0View::ShowAutoCommException(const QString& text)
{
    FormMessageBox(text, QMessageBox::Ok, QMessageBox::Critical, QStringLiteral("AutoComm Exception"));
}

void AutoComm2_0View::OnInitialUpdate()
{
    CJOVSetupView::OnInitialUpdate();
    if (QWidget* frame = TitleWindow(); frame != nullptr && frame != this)
        frame->setWindowTitle(QStringLiteral("AutoComm"));
    auto* session = GetFormSession();
    try {
        // Both raw panes are created before anything that depends on the drive, so they exist even
        // if the procedure cannot be made. OnAutoCommResults uses measuredPane_ without a null
        // check and relies on this.
        providedPane_ = static_cast<AutoCommRawResultsPane*>(CreatePane(RawResults));
        measuredPane_ = static_cast<AutoCommRawResultsPane*>(CreatePane(RawResults));
        const bool connected = session != nullptr && session->IsConnected();
        if (connected) {
            // The procedure comes first: its settings decide which details pane fits the drive and
            // supply the present values shown next to the measured ones.
            CreateProcedure();
            const AutoCommData provided = procedure_->GetSettings();
            if (const int kind = DetailsKindFor(provided); kind >= 0)
                detailsPane_ = static_cast<AutoCommDetailsBasePane*>(CreatePane(kind));
            if (detailsPane_ != nullptr)
                detailsPane_->SetProvided(provided);
            providedPane_->ShowData(provided);
        } else {
            // Without a connection there are no settings to choose by, so the incremental pane
            // stands in, without values. No procedure exists then either, and Start stays
            // disabled.
            detailsPane_ = static_cast<AutoCommDetailsBasePane*>(CreatePane(IncrementalDetails));
        }
        // A run changes the drive, so Start needs a connection, a ready drive and read-write
        // access, besides a procedure.
        const bool fullAccess =
            connected && session->IsDriveReady() && session->GetAccessState() == mfcext::mvc::IFormSession::ReadWrite;
        start_->setEnabled(fullAccess && procedure_ != nullptr);
        if (detailsPane_ != nullptr)
            PlacePane(detailsPane_, detailsPlace_);
        providedPane_->SetTitle(QStringLiteral("User Provided Results"));
        PlacePane(providedPane_, providedPlace_);
        measuredPane_->SetTitle(QStringLiteral("AutoComm Measured Results"));
        PlacePane(measuredPane_, measuredPlace_);
    } catch (const motion::host::AutoComm::AutoCommException& failure) {
        start_->setEnabled(procedure_ != nullptr);
        ShowAutoCommException(QString::fromStdString(failure.what()));
    }
    // Done outside the try block, so the debug panes are shown or hidden correctly even when the
    // procedure could not be created.
    const CQORApp* app = CQORApp::GetApplication();
    ShowDebugControls(app != nullptr && app->HiddenFeatures() != 0);
}

// Loads the groups of the drive's data that the commutation works with, before CreateProcedure
// looks up the drive. The session is dereferenced unchecked: call this only with a session
// present, as OnInitialUpdate does by testing the connection first.
void AutoComm2_0View::LoadCommutationGroups()
{
    namespace groups = motion::host::AutoComm::groups;
    LoadMissingGroups(*GetFormSession(),
                      {groups::kMotor, groups::kFeedback, groups::kCommutation, groups::kCurrentIndication,
                       groups::kCurrentLoop, groups::kPolePhaseSource, groups::kDriveConfiguration, groups::kEvents});
}

void AutoComm2_0View::CreateProcedure()
{
    auto* session = GetFormSession();
    LoadCommutationGroups();
    motion::host::HostResources* drive = motion::host::HostResources::Find(session->GetDriveController());
    // Thrown before the old procedure is released, so a failed lookup leaves procedure_ as it was.
    if (drive == nullptr)
        throw motion::host::AutoComm::AutoCommException("The drive cannot be nullptr.", 2);
    // The old procedure is destroyed before its successor is created, so two never hold the same
    // drive and view at once.
    procedure_.reset();
    Factory factory;
    {
        // The factory is copied under the lock and called after it is released. The mutex is not
        // recursive, so a factory that itself called SetProcedureFactory would otherwise deadlock.
        std::lock_guard guard(factoryLock);
        factory = procedureFactory;
    }
    procedure_ = factory ? factory(drive, this) : motion::host::AutoComm::CreateAutoCommutation(drive, this);
}

// Creates, initialises and registers a pane, but does not place it; PlacePane does that. The
// callers cast the result with static_cast, so each kind must keep yielding the class its caller
// expects. An unknown kind gives null.
CCSConfigPane* AutoComm2_0View::CreatePane(int kind)
{
    CCSConfigPane* pane = nullptr;
    switch (kind) {
        case SerialDetails: pane = new AutoCommSerialEncDetailsPane(GetFormSession(), this); break;
        case IncrementalDetails: pane = new AutoCommIncEncDetailsPane(this); break;
        case RawResults: pane = new AutoCommRawResultsPane(this); break;
        default: return nullptr;
    }
    // The tracker is set before InitializePane, so the pane already has it while it initialises.
    pane->SetEditTracker(this);
    pane->InitializePane();
    AddOwnedPane(pane);
    return pane;
}

// The pane replaces the look of its placeholder: the box loses its title and frame emphasis, and
// the pane's own title is the one that counts.
void AutoComm2_0View::PlacePane(QWidget* pane, QGroupBox* place)
{
    place->layout()->addWidget(pane);
    place->setFlat(true);
    place->setTitle(QString());
    pane->show();
}

void AutoComm2_0View::ShowDebugControls(bool show)
{
    // The whole scroll area is hidden, not just the group inside it; an empty scroll area would
    // still take its share of the row.
    rawScroll_->setVisible(show);
    log_->setVisible(show);
    logLabel_->setVisible(show);
}

void AutoComm2_0View::OnShowHiddenFeatures()
{
    if (CQORApp* app = CQORApp::GetApplication())
        app->SetHiddenFeatures(1);
    ShowDebugControls(true);
}

void AutoComm2_0View::showEvent(QShowEvent* event)
{
    CJOVSetupView::showEvent(event);
    // The hidden features may have been switched on while the form was hidden.
    const CQORApp* app = CQORApp::GetApplication();
    if (app != nullptr && app->HiddenFeatures() != 0)
        ShowDebugControls(true);
}

// Chooses the details pane. An absolute encoder wins over the other flags, so one with Halls
// present still gets SerialDetails. With none of the flags set the result is -1: no details pane
// is created, and Apply then does nothing.
int AutoComm2_0View::DetailsKindFor(const AutoCommData& provided)
{
    if (provided.absoluteEncoder)
        return SerialDetails;
    if (provided.hallsPresent || provided.encoderCommutation)
        return IncrementalDetails;
    return -1;
}

// Works out to 2 + 1 / polePairs, the travel in each direction: 4 pole pairs give (9 * 360) / 360
// / 4 = 2.25 revolutions, 1 gives 3. Callers must rule out 0 first, since it is the divisor.
double AutoComm2_0View::Revolutions(double polePairs)
{
    return ((2 * polePairs + 1) * 360) / 360 / polePairs;
}

QString AutoComm2_0View::NoCurrentRefusal(double current)
{
    // A run without current enables the bridge, moves nothing and ends on a failed analysis.
    if (current > 0)
        return {};
    return QStringLiteral("AutoComm moves the motor at the drive's continuous current limit, which is %1 A, so the "
                          "motor would not move. Set the continuous current limit (Limits > Current) first.")
        .arg(current, 0, 'f', 2);
}

// Returns the question to put before the run, or an empty text with the reason in refusal. Exactly
// one of the two is filled, so the caller need only test the returned text.
QString AutoComm2_0View::MovementWarning(const AutoCommData& provided, const QString& unitName, QString& refusal)
{
    refusal.clear();
    refusal = NoCurrentRefusal(provided.commutationCurrent);
    if (!refusal.isEmpty())
        return {};
    if (provided.linearMotor) {
        if (provided.polePairs.value == 0) {
            refusal = QStringLiteral("The motor's pole pitch is 0, so the travel of AutoComm cannot be worked out. "
                                     "Enter the motor's pole pitch in the motor data first.");
            return {};
        }
        // The factor is 3, so a value of 0.05 announces a travel of 60.00. OnAutoCommResults
        // repeats this calculation for its question after the run; change both together.
        const double travel = (1080.0 / 360.0) / provided.polePairs.value;
        return QStringLiteral("Caution!\n\nThe motor may jump suddenly, and will then slowly travel %1 %2 in each "
                              "direction at %3 Amps.  If this amount of travel is not permitted, please cancel "
                              "AutoCommutation and read the Manual Commutation help page.\n\nDo you wish to continue?")
            .arg(travel, 0, 'f', 2)
            .arg(unitName)
            .arg(provided.commutationCurrent, 0, 'f', 2);
    }
    // A ratio, not necessarily a whole number. It is tested for 0 here because Revolutions divides
    // by it.
    const double polePairs = provided.counts.evaluate().value;
    if (polePairs == 0) {
        refusal = QStringLiteral("The motor's resolution and pole count give a pole-pair ratio of 0, so the travel of "
                                 "AutoComm cannot be worked out. Check the encoder resolution and the motor's pole "
                                 "count first.");
        return {};
    }
    // The pole count is twice the whole part of the ratio: 4.0 is announced as 2.25 revolutions
    // and 8 poles, while 3.9 gives 6 poles because trunc drops the fraction before doubling.
    return QStringLiteral("At the beginning of AutoComm the motor may quickly lock into position. The motor will "
                          "slowly rotate %1 revolutions in each direction at %2 Amps. If the number of revolutions is "
                          "not permitted, please cancel AutoComm by clicking No. Refer to the Manual Commutation help "
                          "page to Commutation setup.\n\nThe AutoComm routine is based on a motor with %3 poles.\nDo "
                          "you wish to continue?")
        .arg(Revolutions(polePairs), 0, 'f', 2)
        .arg(provided.commutationCurrent, 0, 'f', 2)
        .arg(2 * static_cast<int>(std::trunc(polePairs)));
}

QString AutoComm2_0View::MotorUnitName() const
{
    auto* session = GetFormSession();
    const auto drive = session != nullptr ? session->GetDriveModel1() : nullptr;
    if (drive == nullptr)
        return {};
    return QString::fromStdString(
        motion::drive::config::UnitCatalogue::Instance().GetUnitName(drive->GetElectrical().GetMotor().speedUnit));
}

// Goes through its checks and questions from the cheapest to the most binding, and any of them can
// end it with the drive not yet reset. Only the final Reset begins the run; OnAutoCommReady
// carries it on.
void AutoComm2_0View::OnStartAutoComm()
{
    if (procedure_ == nullptr)
        return;
    // The connection may have been lost since the form opened, so it is tested on each click and
    // not only when Start was enabled.
    if (auto* session = GetFormSession(); session == nullptr || !session->IsConnected()) {
        start_->setEnabled(false);
        FormMessageBox(QStringLiteral("The drive is not connected. Connect to the drive and open AutoComm again."),
                       QMessageBox::Ok, QMessageBox::Critical, QStringLiteral("Autocomm:Cannot Start"));
        return;
    }
    try {
        const motion::host::AutoComm::CheckResult check = procedure_->CheckReadyToStart();
        if (!check.ok) {
            FormMessageBox(QString::fromStdString(check.message), QMessageBox::Ok, QMessageBox::Critical,
                           QStringLiteral("Autocomm:Cannot Start"));
            return;
        }
        // A run that cannot start is refused before the engineer is asked to enable the drive.
        QString refusal;
        const QString warning = MovementWarning(procedure_->GetSettings(), MotorUnitName(), refusal);
        if (warning.isEmpty()) {
            FormMessageBox(refusal, QMessageBox::Ok, QMessageBox::Critical, QStringLiteral("Autocomm:Cannot Start"));
            return;
        }
        if (procedure_->HasActiveEvents() &&
            FormMessageBox(QStringLiteral("The Drive is Disabled. The Drive must be Enabled for AutoComm.\nClick OK "
                                          "to Enable the Drive and to proceed with AutoComm."),
                           QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Critical,
                           QStringLiteral("AutoComm:Required changes")) == QMessageBox::Cancel)
            return;
        if (FormMessageBox(warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning,
                           QStringLiteral("AutoComm: Movement Warning")) == QMessageBox::No)
            return;
        // From here the drive is set up for the run: what the session says of it goes into the run's report.
        runUnderWay_ = true;
        // The taker is set after the flag, so TakeSessionNotice already accepts the first notice
        // that Reset may cause.
        if (auto* app = mfcext::mvc::CJOVApp::Instance())
            app->SetSessionNoticeTaker(this, [this](const QString& text) { return TakeSessionNotice(text); });
        procedure_->Reset();
    } catch (const motion::host::AutoComm::AutoCommException& failure) {
        // Reset failed, so there is no run: later session notices must not be collected as its
        // errors.
        runUnderWay_ = false;
        ShowAutoCommException(QString::fromStdString(failure.what()));
    }
}

// Returns true when the notice was taken into the run's report. That holds during a run, while
// errors are still being gathered and while the error box is open; at other times false leaves the
// notice to the session.
bool AutoComm2_0View::TakeSessionNotice(const QString& text)
{
    if (!runUnderWay_ && !errorTimer_->isActive() && !errorBoxOpen_)
        return false;
    AddRunError(text);
    return true;
}

void AutoComm2_0View::OnAutoCommReady()
{
    if (procedure_ == nullptr)
        return;
    try {
        COkToContinueDialog(nullptr).exec();
        delete progressDialog_.data();
        // A new dialog for each run, so that no progress or result of an earlier one carries over.
        progressDialog_ = new GenericProgressDialog(QStringLiteral("AutoCommutation"),
                                                    QStringLiteral("AutoCommutation in Progress:"), this);
        // Start has to come before exec, which blocks until the dialog ends.
        procedure_->Start();
        const int ended = progressDialog_->exec();
        // Any ending other than Accepted counts as a cancel. The dialog is deleted before Abort,
        // so progress that still arrives finds progressDialog_ null and is ignored.
        if (ended != QDialog::Accepted) {
            delete progressDialog_.data();
            procedure_->Abort();
            runUnderWay_ = false;
        }
    } catch (const motion::host::AutoComm::AutoCommException& failure) {
        runUnderWay_ = false;
        ShowAutoCommException(QString::fromStdString(failure.what()));
    }
}

// Shows the measured values, then asks whether the motor travelled as far as MovementWarning
// announced. The travel is worked out from the provided settings, not the measured ones, so that
// both texts agree. If the answer is no, the values stay on view but the form is not marked
// modified.
void AutoComm2_0View::OnAutoCommResults(const AutoCommData& measured)
{
    runUnderWay_ = false;
    SetProgress(100);
    if (detailsPane_ != nullptr)
        detailsPane_->ShowMeasured(measured);
    measuredPane_->ShowData(measured);
    if (procedure_ == nullptr)
        return;
    const AutoCommData provided = procedure_->GetSettings();
    CConnectionFailureDialog travel(parentWidget() != nullptr ? parentWidget() : this);
    travel.setWindowTitle(QStringLiteral("AutoCommutation Feedback "));
    travel.SetLinear(provided.linearMotor);
    if (provided.linearMotor) {
        // A value of 0 gives a distance of 0 instead of a division by zero.
        travel.SetDistance(provided.polePairs.value != 0 ? 3 / provided.polePairs.value : 0);
        travel.SetUnits(MotorUnitName());
    } else {
        const double polePairs = provided.counts.evaluate().value;
        travel.SetRevolutions(polePairs != 0 ? Revolutions(polePairs) : 0);
    }
    // Confirmed: the motor moved as announced, so Apply writes the result.
    if (travel.exec() == QDialog::Accepted)
        MarkModified(true);
}

// The cursor is first moved to the end, since the user may have clicked or selected elsewhere in
// the log and the text would land there. Each entry begins with the line break, so the log's first
// line is blank.
void AutoComm2_0View::AppendLog(const QString& text)
{
    QTextCursor end = log_->textCursor();
    end.movePosition(QTextCursor::End);
    log_->setTextCursor(end);
    log_->insertPlainText(QStringLiteral("\n") + text);
    log_->ensureCursorVisible();
}

void AutoComm2_0View::SetProgress(int percent)
{
    if (progressDialog_ != nullptr)
        progressDialog_->SetProgress(percent);
}

void AutoComm2_0View::OnProgress(int percent)
{
    calls_.Post([this, percent] { SetProgress(percent); });
}

void AutoComm2_0View::OnLog(const std::string& text)
{
    // The text is captured by value because the reference may no longer be valid when the posted
    // call runs.
    calls_.Post([this, text] { AppendLog(QString::fromStdString(text)); });
}

void AutoComm2_0View::OnError(int /*code*/, const std::string& message)
{
    // Widgets live on the user-interface thread: the box is shown there.
    calls_.Post([this, message] { AddRunError(QString::fromStdString(message)); });
}

// Collects one failure of a run. It is logged at once, while the box waits for the timer.
void AutoComm2_0View::AddRunError(const QString& text)
{
    SetProgress(100);
    AppendLog(text);
    // What fails while the box is open is in the log: no second box stacks on the first.
    if (errorBoxOpen_)
        return;
    runErrors_ << text;
    // Starting a running timer begins its interval again, so the box appears only after
    // kRunErrorGatherMs without a further failure.
    errorTimer_->start();
}

void AutoComm2_0View::ShowRunErrors()
{
    if (runErrors_.isEmpty())
        return;
    runUnderWay_ = false;
    // The list is emptied before the box opens, so the next run starts with none of these errors.
    // Three errors read as the first, then "Then:" and the other two on lines of their own.
    const QStringList errors = std::exchange(runErrors_, {});
    QString text = errors.first();
    if (errors.size() > 1)
        text += QStringLiteral("\n\nThen:\n") + errors.mid(1).join(QLatin1Char('\n'));
    auto* session = GetFormSession();
    const bool connected = session != nullptr && session->IsConnected();
    if (!connected) {
        // A drive that stopped answering cannot be told to let the motor go.
        start_->setEnabled(false);
        text = QStringLiteral("The connection to the drive was lost during AutoComm.\n\n") + text;
    }
    // More than one failure means something went wrong after the first, possibly while the drive
    // was being set back, so the warning is given even on a live connection. A single failure with
    // the drive connected goes without it.
    if (!connected || errors.size() > 1)
        text += QStringLiteral("\n\nThe drive may still be energised: disable it (its enable input or the disable "
                               "key) and make sure the motor is at rest before you go near it.");
    // The box lets events through while it is open; the flag makes AddRunError only log what
    // arrives meanwhile.
    errorBoxOpen_ = true;
    FormMessageBox(text, QMessageBox::Ok, QMessageBox::Critical, QStringLiteral("AutoComm Error"));
    errorBoxOpen_ = false;
}

void AutoComm2_0View::OnResults(const AutoCommData& settings)
{
    calls_.Post([this, settings] { OnAutoCommResults(settings); });
}

void AutoComm2_0View::OnReady()
{
    calls_.Post([this] { OnAutoCommReady(); });
}

// Writes the measured values to the drive and then shows them as the present ones. Without a
// procedure or a details pane it returns and leaves the modified mark alone.
void AutoComm2_0View::Apply()
{
    if (procedure_ == nullptr || detailsPane_ == nullptr)
        return;
    // The pane's choices are collected before Measured is read. If that fails, nothing is written
    // and the form stays modified, so the user can correct the entry and apply again.
    if (!detailsPane_->CollectChoices()) {
        MarkModified(true);
        SetLastApplySucceeded(false);
        return;
    }
    try {
        procedure_->ApplyResults(detailsPane_->Measured());
        MarkModified(false);
        // The present values are the drive's now: what was applied.
        if (const auto working = GetFormSession() != nullptr ? GetFormSession()->GetDriveModel1() : nullptr) {
            // Built anew from the drive model instead of copied from the measured data, so the
            // panes show what the model now holds.
            const AutoCommData applied = motion::host::AutoComm::BuildSettings(*working);
            detailsPane_->SetProvided(applied);
            if (providedPane_ != nullptr)
                providedPane_->ShowData(applied);
        }
    } catch (const motion::host::AutoComm::AutoCommException& failure) {
        ShowAutoCommException(QString::fromStdString(failure.what()));
        // Needed even after a successful write: reading the settings back may throw once the mark
        // has already been cleared.
        MarkModified(true);
        SetLastApplySucceeded(false);
    }
}

// Puts the drive's configuration back, at most once for each view, although both closing and
// destruction detach the panes.
void AutoComm2_0View::OnPanesDetached()
{
    if (restoreDone_ || procedure_ == nullptr)
        return;
    // Set before the attempt, so a restore that fails is reported once and not tried again.
    restoreDone_ = true;
    try {
        procedure_->RestoreDrive();
    } catch (const motion::host::AutoComm::AutoCommException&) {
        ShowAutoCommException(QStringLiteral("Failed to restore initial config."));
    }
}

}  // namespace jov::setup::qor
