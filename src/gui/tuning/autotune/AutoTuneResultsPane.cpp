/*
 * Runs a loop's identification, gain calculation, step evaluation and frequency sweep, and shows
 * the outcome as figures and charts. A button handler checks connection, frequencies and limits,
 * asks the user, then runs a tuner behind a modal progress window. The tuner's reports are queued
 * in calls_ and handled on the user-interface thread, where they replace record_ or raise
 * errorFlag_. After a successful run the pane posts an event to itself, upon which it redraws,
 * stores the record in the drive session and passes the event on to the page. Cancelling aborts
 * the tuner and discards the reports still in the queue.
 */
#include "gui/tuning/autotune/AutoTuneResultsPane.h"

#include "app/FormSession.h"
#include "app/controls/CJOVInfoPane.h"
#include "app/controls/CJOVNumEdit.h"
#include "app/controls/GenericProgressDialog.h"
#include "app/frame/EventCategories.h"
#include "app/session/DriveSession.h"
#include "comm/ObjectRequester.h"
#include "config/cache/CacheEditor.h"
#include "control/resources/ChannelResources.h"
#include "framework/BackgroundWork.h"
#include "framework/CJOVApp.h"
#include "framework/ControlId.h"
#include "framework/views/FormEvents.h"
#include "framework/views/CJOVFormView.h"
#include "framework/views/FormMessageBox.h"
#include "gui/tuning/AutoTuneChartsDlg.h"
#include "gui/tuning/AutoTuneTransferFuncDlg.h"
#include "gui/tuning/AutoTuneTransferFunction.h"
#include "gui/tuning/ResultChartPanes.h"
#include "gui/tuning/autotune/AutoTuneSetupView.h"
#include "model/DriveModel.h"
#include "procedures/autotune/AutoTuneBase.h"
#include "procedures/autotune/AutoTuneException.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace jov::setup::qor {

namespace {

namespace AT = motion::host::AutoTune;

constexpr int kBusVoltageObject = 7;
// How often a progress window looks whether its run has ended.
constexpr int kRunPollMilliseconds = 20;

// std::round takes halves away from zero: with scale 100, 0.125 becomes 12.5, then 13, and returns
// 0.13; -0.125 returns -0.13.
double RoundHalfAway(double value, double scale)
{
    return std::round(value * scale) / scale;
}

// Gives the widget its id and registers it with the pane, which is what lets Control(id) find it
// later. It returns the widget so that creation and registration fit in one expression.
template <typename T>
T* Named(T* widget, int id, mfcext::mvc::CJOVSetupPane& pane)
{
    mfcext::mvc::SetControlId(widget, id);
    pane.AddControl(id, widget);
    return widget;
}

// Id 0 marks a caption that nothing looks up, so it is not registered.
QLabel* Label(const QString& text, int id, mfcext::mvc::CJOVSetupPane& pane)
{
    auto* label = new QLabel(text, &pane);
    if (id != 0)
        Named(label, id, pane);
    return label;
}

}  // namespace

// Starts with an empty record, so record_ can be dereferenced before LoadFromSession has run. The
// constructor just builds and connects the controls; their values come in InitControls.
AutoTuneResultsPaneBase::AutoTuneResultsPaneBase(int loopKey, mfcext::mvc::IFormSession& session, double defaultMinimum,
                                                 double defaultMaximum, QWidget* parent)
    : CJOVSetupPane(parent), session_(session), loopKey_(loopKey), defaultMinimum_(defaultMinimum),
      defaultMaximum_(defaultMaximum), record_(std::make_shared<Results>())
{
    auto* column = new QVBoxLayout(this);
    auto* controls = new QGridLayout;
    column->addLayout(controls);

    const auto readOnly = [this](int id) {
        auto* edit = Named(new QLineEdit(this), id, *this);
        edit->setEnabled(false);
        edit->setMaximumWidth(edit->fontMetrics().averageCharWidth() * 14);
        return edit;
    };
    const auto numeric = [this](int id) {
        auto* edit = Named(new CJOVNumEdit(4, this), id, *this);
        edit->setMaximumWidth(edit->fontMetrics().averageCharWidth() * 12);
        return edit;
    };

    controls->addWidget(Label(tr("Rise Time:"), 0, *this), 0, 0);
    riseTimeEdit_ = readOnly(IdRiseTime);
    controls->addWidget(riseTimeEdit_, 0, 1);
    controls->addWidget(Label(tr("ms"), 0, *this), 0, 2);
    controls->addWidget(Label(tr("Overshoot:"), 0, *this), 1, 0);
    overshootEdit_ = readOnly(IdOvershoot);
    controls->addWidget(overshootEdit_, 1, 1);
    overshootUnits_ = Label(QString(), IdOvershootUnits, *this);
    controls->addWidget(overshootUnits_, 1, 2);
    controls->addWidget(Label(tr("Bandwidth:"), 0, *this), 2, 0);
    bandwidthEdit_ = readOnly(IdBandwidth);
    controls->addWidget(bandwidthEdit_, 2, 1);
    controls->addWidget(Label(tr("Hz"), 0, *this), 2, 2);

    controls->addWidget(Label(tr("Min Freq:"), IdMinFreqLabel, *this), 0, 3);
    minFrequency_ = numeric(IdMinFreq);
    controls->addWidget(minFrequency_, 0, 4);
    controls->addWidget(Label(tr("Hz"), IdMinFreqUnits, *this), 0, 5);
    controls->addWidget(Label(tr("Max Freq:"), IdMaxFreqLabel, *this), 1, 3);
    maxFrequency_ = numeric(IdMaxFreq);
    controls->addWidget(maxFrequency_, 1, 4);
    controls->addWidget(Label(tr("Hz"), IdMaxFreqUnits, *this), 1, 5);
    controls->addWidget(Label(tr("Damping Target:"), IdDampingLabel, *this), 0, 6);
    damping_ = numeric(IdDamping);
    controls->addWidget(damping_, 0, 7);
    controls->addWidget(Label(tr("Max Bandwidth:"), IdMaxBandwidthLabel, *this), 1, 6);
    maxBandwidth_ = numeric(IdMaxBandwidth);
    controls->addWidget(maxBandwidth_, 1, 7);
    controls->addWidget(Label(tr("Hz"), IdMaxBandwidthUnits, *this), 1, 8);

    identify_ = Named(new QPushButton(tr("Identify Model"), this), IdIdentify, *this);
    autoTune_ = Named(new QPushButton(tr("Auto-Tune"), this), IdAutoTune, *this);
    transferFunc_ = Named(new QPushButton(tr("Transfer Func"), this), IdTransferFunc, *this);
    magnify_ = Named(new QToolButton(this), IdMagnify, *this);
    magnify_->setIcon(
        QIcon::fromTheme(QStringLiteral("zoom-in"), style()->standardIcon(QStyle::SP_FileDialogContentsView)));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(identify_);
    buttons->addWidget(autoTune_);
    buttons->addWidget(transferFunc_);
    buttons->addWidget(magnify_);
    buttons->addStretch(1);
    QLabel* layoutLabel = Label(tr("&Layout:"), 0, *this);
    layout_ = Named(new QComboBox(this), IdLayout, *this);
    layoutLabel->setBuddy(layout_);  // without a buddy the label shows its "&"
    buttons->addWidget(layoutLabel);
    buttons->addWidget(layout_);
    controls->addLayout(buttons, 2, 3, 1, 6);
    controls->setColumnStretch(9, 1);

    // Keeps the chart's place in the column until InstallChartPane swaps in the first chart pane.
    chartPlaceholder_ = Named(new QWidget(this), IdChartPlaceholder, *this);
    chartPlaceholder_->setMinimumSize(600, 320);
    column->addWidget(chartPlaceholder_, 1);

    // A drive lost while the page waits (another form's exchange, the status poll) disables the
    // runs as soon as the session knows.
    connectionWatch_ = new QTimer(this);
    connectionWatch_->setInterval(500);
    // The return value is not needed: DriveConnected itself disables the buttons and stops this
    // timer once the connection is gone.
    connect(connectionWatch_, &QTimer::timeout, this, [this] { DriveConnected(); });

    connect(identify_, &QPushButton::clicked, this, [this] { OnIdentify(); });
    connect(autoTune_, &QPushButton::clicked, this, [this] { OnAutoTune(); });
    connect(magnify_, &QToolButton::clicked, this, [this] { OnMagnify(); });
    connect(transferFunc_, &QPushButton::clicked, this, [this] { OnTransferFunction(); });
    // Qt emits activated for a choice by the user and not for setCurrentIndex, so ShowResults can
    // set the box without being called again from here.
    connect(layout_, &QComboBox::activated, this, [this](int index) { OnLayoutChanged(index); });
    // A test frequency out of range is refused and the last one taken comes back: the bound put in
    // its place would leave the two frequencies equal.
    const auto checkFrequency = [this](CJOVNumEdit* edit, double& accepted) {
        if (edit->CheckRange(GetMinFrequencyLimit(), GetMaxFrequencyLimit()))
            accepted = edit->Value();
        else
            edit->SetValue(accepted);
    };
    // The last accepted value is passed by reference, so each field falls back to its own. If 50
    // was accepted and an entry out of range follows, 50 returns. Whether the minimum lies below
    // the maximum is not checked here but in FrequenciesInOrder, when a run starts.
    connect(minFrequency_, &QLineEdit::editingFinished, this,
            [this, checkFrequency] { checkFrequency(minFrequency_, acceptedMinimum_); });
    connect(maxFrequency_, &QLineEdit::editingFinished, this,
            [this, checkFrequency] { checkFrequency(maxFrequency_, acceptedMaximum_); });
    // No last good value is kept for these two fields: what CheckRange leaves in them stands.
    connect(damping_, &QLineEdit::editingFinished, this, [this] { damping_->CheckRange(0.25, 1.0); });
    connect(maxBandwidth_, &QLineEdit::editingFinished, this,
            [this] { maxBandwidth_->CheckRange(0.1, GetMaxBandwidthLimit()); });
}

// The evaluation thread works with a raw pointer to the tuner, so it must be joined before the
// tuner is destroyed. Destroying a std::thread that is still joinable would also end the program.
AutoTuneResultsPaneBase::~AutoTuneResultsPaneBase()
{
    if (evaluation_.joinable())
        evaluation_.join();
    tuner_.reset();
    if (chartPane_ != nullptr)
        chartPane_->ClearCharts();
}

// Null when the session is not a FormSession. Callers then work without stored records.
mfcext::mvc::DriveSession* AutoTuneResultsPaneBase::driveSession() const
{
    auto* form = dynamic_cast<FormSession*>(&session_);
    return form != nullptr ? &form->Session() : nullptr;
}

// Gives an empty record when the session has none for the key, so callers need no null test.
AutoTuneResultsPaneBase::ResultsPtr AutoTuneResultsPaneBase::StoredRecord(int key) const
{
    mfcext::mvc::DriveSession* drive = driveSession();
    ResultsPtr stored = drive != nullptr ? drive->FindAutoTuneResults(key) : nullptr;
    return stored != nullptr ? stored : std::make_shared<Results>();
}

// Reads the bus voltage from the drive and scales it. Every failure, from a missing link to a
// failed transfer, returns 0.0, which GetAutoTuneDriveData takes as "not measured".
double ReadBusVoltage(mfcext::mvc::IFormSession& session)
{
    auto* form = dynamic_cast<FormSession*>(&session);
    const auto model = session.GetDriveModel0();
    motion::host::ChannelResources* link = form != nullptr ? form->Session().GetLink(1) : nullptr;
    motion::drive::config::CacheEditor* cache = form != nullptr ? form->Session().GetCacheEditor() : nullptr;
    if (model == nullptr || link == nullptr || cache == nullptr)
        return 0.0;
    // The drive's present reading, off the user-interface thread.
    const bool read = mfcext::mvc::BackgroundWork::Run(
        nullptr, [link] { return link->CreateRequester().TransferParameter(kBusVoltageObject, 0, true, true); });
    double raw = 0;
    // The transfer's result is picked up from the cache, so a failed read must stop here;
    // otherwise an earlier cached value could pass for a present one.
    if (!read || !cache->getValue(kBusVoltageObject, 0, raw))
        return 0.0;
    // The scale is the power board's, as the cache holds it.
    if (auto* transfers = session.GetTransferSet()) {
        transfers->EnsureTransfer(motion::drive::transfer::kPowerBoardGroup);
        transfers->TransferFromCache(motion::drive::transfer::kPowerBoardGroup, 0);
    }
    // With a perUnitVoltage of 0.1, a raw reading of 480 gives 48.
    return raw * model->GetElectrical().GetPowerBoard().perUnitVoltage;
}

// Collects the limits that a run is planned with. Without a model or a transfer set it returns the
// structure with its initial values.
AutoTuneDriveData AutoTuneResultsPaneBase::GetAutoTuneDriveData(mfcext::mvc::IFormSession& session)
{
    AutoTuneDriveData data;
    const auto model = session.GetDriveModel0();
    auto* transfers = session.GetTransferSet();
    if (model == nullptr || transfers == nullptr)
        return data;
    // The limits as the cache holds them.
    for (const int group :
         {motion::drive::transfer::kCurrentIndicationGroup, motion::drive::transfer::kVelocityIndicationGroup,
          motion::drive::transfer::kPositionIndicationGroup}) {
        transfers->EnsureTransfer(group);
        transfers->TransferFromCache(group, 0);
    }
    const auto& status = model->GetStatus();
    const double measured = ReadBusVoltage(session);
    // A reading of 47.6 is used as 48. A reading of 0, which also stands for failure, is replaced
    // by the nominal voltage.
    data.busVoltage = measured > 0 ? std::round(measured) : status.voltageIndication.nominalBusVoltage;
    data.currentAmplitude = status.currentIndication.continuousLimit;
    data.peakCurrent = status.currentIndication.peakLimit;
    data.velocityLimitA = status.velocityIndication.positiveVelocityLimit;
    data.velocityLimitB = status.velocityIndication.negativeVelocityLimit;
    data.positivePositionLimit = status.positionIndication.upperTargetPositionLimit;
    data.negativePositionLimit = status.positionIndication.lowerTargetPositionLimit;
    return data;
}

void AutoTuneResultsPaneBase::InitControls()
{
    // A name's position in this list is the layout number that ShowResults hands to
    // CreateResultsChartsPane, so the order must match the numbers used there.
    for (const char* name :
         {"All Plots", "Magnitude And Phase", "Step Response", "Phase Response", "Magnitude Response"})
        layout_->addItem(tr(name));
    layout_->setCurrentIndex(GetDefaultLayout(0));
    magnify_->setToolTip(tr("Magnify Magnitude and Phase graphs."));
    // Must come before the end of this method, where resultsAvailable_ decides between the stored
    // charts and an empty chart pane.
    LoadFromSession();
    autoTune_->setToolTip(tr("One click do it all Auto-Tune or single step Calculate Gains"));
    SetUpCaptureAndButtons();
    UpdateControls();
    maxFrequency_->SetValue(defaultMaximum_);
    minFrequency_->SetValue(defaultMinimum_);
    // With the defaults as first accepted values, a bad first entry falls back to them.
    acceptedMaximum_ = defaultMaximum_;
    acceptedMinimum_ = defaultMinimum_;
    maxBandwidth_->SetValue(GetMaxBandwidthLimit());
    damping_->SetValue(1.0);
    // Damping target and maximum bandwidth stay hidden until EvaluateRecordGains has succeeded;
    // the hidden fields still supply their values to CalculateGains.
    ShowBandwidthTargets(false);
    if (resultsAvailable_) {
        ShowResults(GetDefaultLayout(0), 0);
    } else {
        InstallChartPane(CreateResultsChartsPane(GetDefaultLayout(0), this));
    }
}

// Rise time and overshoot are members that ShowResults computes from the step; the bandwidth comes
// straight from the record. All three are shown with up to six significant digits.
void AutoTuneResultsPaneBase::UpdateControls()
{
    riseTimeEdit_->setText(QString::number(riseTime_, 'g', 6));
    overshootEdit_->setText(QString::number(overshoot_, 'g', 6));
    bandwidthEdit_->setText(QString::number(record_->bandwidth, 'g', 6));
}

// A valid plant model is what makes a stored record usable. With one, Auto-Tune goes straight to
// the gain calculation instead of identifying the drive first.
void AutoTuneResultsPaneBase::LoadFromSession()
{
    record_ = StoredRecord(loopKey_);
    resultsAvailable_ =
        AutoTuneTransferFunction(record_->plantModel.numerator, record_->plantModel.denominator).IsValid();
    UpdateTransferFuncButton();
    overshootUnits_->setText(GetOvershootUnits());
}

void AutoTuneResultsPaneBase::UpdateTransferFuncButton()
{
    transferFunc_->setVisible(
        AutoTuneTransferFunction(record_->plantModel.numerator, record_->plantModel.denominator).IsValid());
}

// Prepares a page on which runs are possible, and disables both run buttons on one where they are
// not.
void AutoTuneResultsPaneBase::SetUpCaptureAndButtons()
{
    const bool canStart = CanStartAutoTune();
    if (canStart) {
        std::string folder;
        if (const auto* app = mfcext::mvc::CJOVApp::Instance(); app != nullptr && app->FindAppConfig() != nullptr)
            folder = app->FindAppConfig()->LogFilePath().toStdString();
        // A debug folder that is refused does not stop tuning: capture is switched off, a line
        // goes to stderr, and the buttons are still enabled. The inner try keeps a second failure
        // from leaving this method.
        try {
            AT::AutoTuneBase::SetDebugDirectory(folder);
            AT::AutoTuneBase::SetDebugMode(RawDataCapture());
        } catch (const std::exception&) {
            try {
                AT::AutoTuneBase::SetDebugMode(false);
            } catch (const std::exception&) {}
            std::fprintf(stderr, "Debug output will fail. Invalid dump file folder: %s\n", folder.c_str());
        }
    }
    identify_->setEnabled(canStart);
    autoTune_->setEnabled(canStart);
    magnify_->setVisible(false);
    // The watch is needed only where a run could start.
    if (canStart)
        connectionWatch_->start();
}

// More than a query: when the connection is gone it stops the watch, disables the run buttons and
// calls the page's handler. Nothing in this pane enables the buttons again afterwards. It may be
// called repeatedly, so the handler must bear being called more than once.
bool AutoTuneResultsPaneBase::DriveConnected()
{
    if (session_.IsConnected())
        return true;
    connectionWatch_->stop();
    identify_->setEnabled(false);
    autoTune_->setEnabled(false);
    if (driveLost_)
        driveLost_();
    return false;
}

// Needs a connection with read and write access. It then builds a tuner as a trial, because a
// drive that cannot be tuned shows itself by an exception from CreateTuner, whose text goes to the
// user.
bool AutoTuneResultsPaneBase::CanStartAutoTune()
{
    if (!session_.IsConnected() || session_.GetAccessState() != mfcext::mvc::IFormSession::ReadWrite)
        return false;
    if (tuner_ == nullptr) {
        try {
            tuner_ = CreateTuner(minFrequency_->Value(), maxFrequency_->Value());
        } catch (const AT::AutoTuneException& failure) {
            tuner_.reset();
            ShowError(tr("Failed to start autotune: ") + QString::fromStdString(failure.what()));
            return false;
        }
    }
    // The trial tuner is dropped; the runs create their own with the frequencies entered by then.
    tuner_.reset();
    return true;
}

void AutoTuneResultsPaneBase::ShowError(const QString& text)
{
    mfcext::mvc::FormMessageBox(text, QMessageBox::Ok, QMessageBox::Critical, tr("AutoTune Error"));
}

// Returns true only if the user chose to start. Closing the window with Escape counts as Cancel,
// since the clicked button is then not Start.
bool AutoTuneResultsPaneBase::ConfirmStart(const QString& text)
{
    magnify_->setVisible(runComplete_);
    mfcext::mvc::CJOVApp* app = mfcext::mvc::CJOVApp::Instance();
    if (app == nullptr || app->HasMessageBoxHook()) {
        // Answered like every other message box of the program; OK stands for "Start".
        return mfcext::mvc::FormMessageBox(text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Information,
                                           tr("AutoTune Notification")) == QMessageBox::Ok;
    }
    const QString product = app->FindAppConfig() != nullptr ? app->FindAppConfig()->Product() : QStringLiteral("QOR");
    QMessageBox box(QMessageBox::Information, product, tr("AutoTune Notification"), QMessageBox::Cancel, this);
    box.setInformativeText(text);
    QPushButton* start = box.addButton(tr("Start"), QMessageBox::AcceptRole);
    box.setDefaultButton(start);
    box.exec();
    return box.clickedButton() == start;
}

// The drive data is reloaded before LimitsRefusal looks at it, so that a limit changed since the
// last run counts. An empty refusal text means that the run may go ahead.
bool AutoTuneResultsPaneBase::LimitsAllowRun()
{
    ReloadDriveData();
    const QString refusal = LimitsRefusal();
    if (refusal.isEmpty())
        return true;
    ShowError(refusal);
    return false;
}

bool AutoTuneResultsPaneBase::FrequenciesInOrder()
{
    // The comparison is strict: 100 and 100 is refused, as it would leave no range to sweep.
    if (maxFrequency_->Value() > minFrequency_->Value())
        return true;
    ShowError(tr("Max Frequency must be less the Min Frequency for Identification."));
    return false;
}

// Identifies the open loop. The checks come before the question, so the user is not asked about a
// run that cannot start.
void AutoTuneResultsPaneBase::OnIdentify()
{
    if (!DriveConnected() || !FrequenciesInOrder() || !LimitsAllowRun())
        return;
    errorFlag_ = false;
    NotifyModified();
    // mode_ remembers which loop was last worked on, 0 for open and 1 for closed; OnLayoutChanged
    // and OnMagnify choose their curves by it.
    mode_ = 0;
    if (!ConfirmStart(GetIdentifyText()))
        return;
    record_->plantModel = motion::host::AutoTune::TransferFunctionData{{0, 0, 0, 0}, {0, 0, 0, 0}, 0};
    // The button follows the plant model: both go before the run, and OnRunFinished brings the
    // button back if the new model is valid.
    transferFunc_->hide();
    try {
        if (!RunTuner(false))
            return;
    } catch (const AT::AutoTuneException& failure) {
        HandleError(failure.GetCode(), QString::fromStdString(failure.what()));
        return;
    }
    QCoreApplication::postEvent(this, new mfcext::mvc::FormEvent(kRunFinishedEvent, 0));
    errorFlag_ = false;
}

// Identifies the drive first if there are no results yet, then computes gains and tries them with
// a step. With results at hand it asks for the step alone and skips the identification. Success is
// posted as mode 1, which makes the page move the gains to its sliders.
void AutoTuneResultsPaneBase::OnAutoTune()
{
    if (!DriveConnected() || !FrequenciesInOrder() || !LimitsAllowRun())
        return;
    errorFlag_ = false;
    NotifyModified();
    mode_ = 1;
    try {
        if (resultsAvailable_) {
            if (!ConfirmStart(GetStepText()))
                return;
            if (tuner_ == nullptr)
                tuner_ = CreateTuner(minFrequency_->Value(), maxFrequency_->Value());
        } else {
            if (!ConfirmStart(GetAutoTuneText()))
                return;
            // RunTuner leaves tuner_ null after a cancel, so a cancel brings no message here;
            // errorFlag_ means that HandleError has dealt with the failure already.
            if (!RunTuner(false)) {
                if (!errorFlag_ && tuner_ != nullptr)
                    ShowError(tr("AutoTune Failed"));
                return;
            }
        }
        const AT::LoopGains gains = tuner_->CalculateGains(*record_, maxBandwidth_->Value(), damping_->Value());
        // The gains must be in the record before EvaluateRecordGains, which limits them there and
        // runs the step with a copy of that record.
        record_->gains = gains;
        if (EvaluateRecordGains()) {
            QCoreApplication::postEvent(this, new mfcext::mvc::FormEvent(kRunFinishedEvent, 1));
            errorFlag_ = false;
        } else if (!errorFlag_) {
            ShowError(tr("AutoTune Evaluate Gains Failed"));
        }
    } catch (const AT::AutoTuneException& failure) {
        HandleError(failure.GetCode(), QString::fromStdString(failure.what()));
    } catch (const std::exception& failure) {
        // An exception of another type has no code of its own and is handled as an analysis
        // failure.
        HandleError(AT::AutoTuneBase::kAnalysisFailure, QString::fromStdString(failure.what()));
    }
}

// Takes a step with the gains now in the record, including those the user moved on the sliders.
// Nothing is recalculated.
void AutoTuneResultsPaneBase::EvaluateGains()
{
    RunClosedLoopCheck(GetStepText(), [this] { return EvaluateRecordGains(); });
}

// Sweeps the closed loop with the record's gains, which RunTuner hands to the tuner.
void AutoTuneResultsPaneBase::VerifyFrequencyResponse()
{
    RunClosedLoopCheck(GetSweepText(), [this] { return RunTuner(true); });
}

// The frame shared by the step and the sweep. A run that returns false posts nothing, so charts,
// session and sliders stay as they were.
void AutoTuneResultsPaneBase::RunClosedLoopCheck(const QString& question, const std::function<bool()>& run)
{
    if (!DriveConnected() || !LimitsAllowRun())
        return;
    errorFlag_ = false;
    mode_ = 1;
    if (!ConfirmStart(question))
        return;
    // A procedure's exception is told like its errors.
    try {
        if (run())
            QCoreApplication::postEvent(this, new mfcext::mvc::FormEvent(kRunFinishedEvent, 1));
    } catch (const AT::AutoTuneException& failure) {
        HandleError(failure.GetCode(), QString::fromStdString(failure.what()));
    } catch (const std::exception& failure) {
        HandleError(AT::AutoTuneBase::kAnalysisFailure, QString::fromStdString(failure.what()));
    }
}

// Shows a modal window while work goes on elsewhere and returns false if the user cancelled.
// dialog->exec() runs an event loop, so the timer, the queued reports and the cancel button are
// all served while this call waits. start must return at once, or the window would not appear
// until the work was over.
bool AutoTuneResultsPaneBase::RunBehindProgress(const std::function<void()>& start, const std::function<bool()>& ended)
{
    auto* dialog = new GenericProgressDialog(tr("AutoTune"), tr("AutoTune in Progress:"), HostPage(this));
    delete progress_;
    progress_ = dialog;
    // The window closes once the work has ended and every call it made has been handled: the
    // closing call goes through the same queue, behind them.
    bool closing = false;
    QTimer poll;
    poll.setInterval(kRunPollMilliseconds);
    connect(&poll, &QTimer::timeout, dialog, [&] {
        if (closing || !ended())
            return;
        // Set so that the closing call is posted just once, even if the timer fires again.
        closing = true;
        poll.stop();
        // After a cancel the window may be deleted before the queued call is delivered; the
        // QPointer is null by then and the call does nothing.
        QPointer<GenericProgressDialog> target(dialog);
        calls_.Post([target] {
            if (target != nullptr)
                target->SetProgress(100);
        });
    });
    start();
    poll.start();
    const int result = dialog->exec();
    poll.stop();
    delete progress_;
    return result != QDialog::Rejected;
}

// Runs a new tuner with the frequencies now entered, over the closed loop with the record's gains
// or over the open loop. It returns true if the tuner finished and no error was reported.
bool AutoTuneResultsPaneBase::RunTuner(bool closedLoop)
{
    tuner_ = CreateTuner(minFrequency_->Value(), maxFrequency_->Value());
    Tuner* tuner = tuner_.get();
    // Gains and mode are set before Start, which the progress window calls later.
    if (closedLoop)
        tuner->SetClosedLoopGains(record_->gains);
    tuner->SetRunMode(closedLoop ? 1 : 0);
    const bool finished = RunBehindProgress([tuner] { tuner->Start(); }, [tuner] { return tuner->IsIdle(); });
    if (!finished) {
        // The tuner is stopped and destroyed before the queue is emptied, so that it cannot add a
        // report after the purge.
        tuner_->Abort();
        tuner_.reset();
        DropQueuedCalls();
        return false;
    }
    if (!tuner_->IsIdle()) {
        ShowError(closedLoop ? tr("AutoTune Closed Loop did not complete") : tr("AutoTune Open Loop did not complete"));
        return false;
    }
    // Errors arrive through the queue while the progress window is open, so by now errorFlag_
    // holds the run's outcome.
    return !errorFlag_;
}

// Limits one gain in the record and tells the user. With a limit of 10, a gain of 12.5 brings the
// message and becomes 10, while a gain of exactly 10 passes silently.
void AutoTuneResultsPaneBase::ClampGain(std::size_t index, double limit, const char* name)
{
    double& gain = record_->gains.values[index];
    if (!(gain > limit))
        return;
    char text[200];
    std::snprintf(text, sizeof text,
                  "Calculated %s value %.4f is exceeded maximum allowed %.4f. %s is set to maximum allowed", name, gain,
                  limit, name);
    mfcext::mvc::FormMessageBox(QString::fromLatin1(text), QMessageBox::Ok, QMessageBox::Warning,
                                tr("%1 is over limit").arg(QString::fromLatin1(name)));
    gain = limit;
}

// Runs a closed-loop step with the record's gains on a thread of its own, because
// AnalyzeClosedLoop returns only when the analysis is over. RunTuner needs no such thread, as it
// polls the tuner after Start.
bool AutoTuneResultsPaneBase::EvaluateRecordGains()
{
    tuner_ = CreateTuner(minFrequency_->Value(), maxFrequency_->Value());
    // The record is limited before it is copied below, so the step is taken with the limited
    // gains. Fields 0, 1 and 2 hold Kp, Ki and Kd.
    ClampGain(1, GetMaxKi(), "Ki");
    ClampGain(0, GetMaxKp(), "Kp");
    ClampGain(2, GetMaxKd(), "Kd");
    Tuner* tuner = tuner_.get();
    // The thread gets its own copy, since HandleResults may replace record_ on the user-interface
    // thread during the run.
    const Results source = *record_;
    std::atomic<bool> done{false};
    const bool finished = RunBehindProgress(
        [&] {
            evaluation_ = std::thread([tuner, source, &done] {
                tuner->AnalyzeClosedLoop(source);
                done = true;
            });
        },
        [&] { return done.load(); });
    // Abort comes before the join, which would otherwise wait for the analysis to run its full
    // course. The join must come before the return in either case: the thread writes to done, a
    // local variable of this method.
    if (!finished)
        tuner->Abort();
    evaluation_.join();
    if (!finished) {
        DropQueuedCalls();
        return false;
    }
    // A step run measures no frequency response; clearing the field keeps a sweep made with other
    // gains from being drawn with this step.
    record_->measuredClosedLoopResponse.clear();
    if (!tuner_->IsIdle() || errorFlag_)
        return false;
    ShowBandwidthTargets(HasBandwidthTargets());
    return true;
}

void AutoTuneResultsPaneBase::ShowBandwidthTargets(bool on)
{
    for (const int id : {IdDampingLabel, IdDamping, IdMaxBandwidth, IdMaxBandwidthLabel, IdMaxBandwidthUnits})
        Control(id)->setVisible(on);
}

// The tuner's reports may come from the thread that runs it, where widgets must not be touched.
// This method, OnError and OnResults therefore just queue a call; the Handle methods do the work
// on the user-interface thread, in the order of arrival.
void AutoTuneResultsPaneBase::OnProgress(std::int32_t percent)
{
    calls_.Post([this, percent] { HandleProgress(percent); });
}

void AutoTuneResultsPaneBase::OnLog(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
}

void AutoTuneResultsPaneBase::OnError(std::int32_t code, const std::string& message)
{
    // The text is copied into the call, because the reference may be gone when the call is
    // handled.
    calls_.Post([this, code, text = QString::fromStdString(message)] { HandleError(code, text); });
}

void AutoTuneResultsPaneBase::OnResults(const Results& results)
{
    // The results are copied for the same reason. The shared pointer then lets HandleResults take
    // over the copy without making another.
    calls_.Post([this, copy = std::make_shared<Results>(results)] { HandleResults(copy); });
}

// Looks in the program's own event table first and falls back to the subscriber's default name.
std::string AutoTuneResultsPaneBase::EventName(std::int32_t event) const
{
    const EventCategories::EventInfo* info = EventCategories::getEvent(event);
    return info != nullptr ? std::string(info->name) : AT::IAutoTuneSubscriber::EventName(event);
}

void AutoTuneResultsPaneBase::DropQueuedCalls()
{
    // The procedure has ended: what it said before the user cancelled is not taken.
    dropping_ = true;
    // Delivers what is queued for calls_ right away. With dropping_ set the handlers ignore it,
    // and later runs find an empty queue.
    QCoreApplication::sendPostedEvents(&calls_);
    dropping_ = false;
}

void AutoTuneResultsPaneBase::HandleProgress(int percent)
{
    // 100 only says the procedure is done; the window closes once its task has ended.
    if (progress_ != nullptr && !dropping_)
        progress_->SetProgress(std::min(percent, 99));
}

// errorFlag_ is raised before the connection is tested, so the run counts as failed even if no
// message is shown.
void AutoTuneResultsPaneBase::HandleError(int, const QString& message)
{
    if (dropping_)
        return;
    errorFlag_ = true;
    transferFunc_->hide();
    // A drive that stopped answering has been told of by the session ("Failed data exchange.
    // Disconnecting..."); the exchange of the run that failed with it is no news.
    if (!DriveConnected())
        return;
    ShowError(message);
}

// Replaces the whole record instead of changing it. This happens while the progress window is
// open, so OnAutoTune already calculates its gains from the new record when RunTuner returns.
void AutoTuneResultsPaneBase::HandleResults(ResultsPtr results)
{
    if (dropping_)
        return;
    runComplete_ = true;
    record_ = std::move(results);
}

bool AutoTuneResultsPaneBase::event(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(kRunFinishedEvent)) {
        OnRunFinished(static_cast<int>(static_cast<mfcext::mvc::FormEvent*>(event)->WParam()));
        return true;
    }
    return CJOVSetupPane::event(event);
}

// Gives false before any run has delivered results on this page, even if a stored record was
// loaded, and for loops that do not take part in the check.
bool AutoTuneResultsPaneBase::StepDepartsFromModel() const
{
    return ChecksStepDeparture() && runComplete_ &&
           AT::StepDeparture(record_->measuredClosedLoopStep, record_->modelClosedLoopStep) > AT::kStepDepartureLimit;
}

QString AutoTuneResultsPaneBase::StepDepartureText() const
{
    // The departure is a fraction: 0.25 is reported as 25 %.
    const double departure = AT::StepDeparture(record_->measuredClosedLoopStep, record_->modelClosedLoopStep);
    return tr("The drive's step response departs %1 % from the model's step: with these gains the loop does not "
              "move as the model predicts (a limit met during the step, or a model that does not fit the drive). "
              "Look at the step chart before you apply the gains.")
        .arg(departure * 100, 0, 'f', 0);
}

// Ends a run on the pane's side. The charts are drawn before the warning, which asks the user to
// look at them. resultsAvailable_ is set before the event goes to the page, as the page enables
// its buttons only if it is true.
void AutoTuneResultsPaneBase::OnRunFinished(int mode)
{
    ShowResults(GetDefaultLayout(mode), mode);
    if (mode == 1 && StepDepartsFromModel())
        mfcext::mvc::FormMessageBox(StepDepartureText(), QMessageBox::Ok, QMessageBox::Warning,
                                    tr("Step Response Departs From the Model"));
    UpdateControls();
    magnify_->setVisible(runComplete_);
    resultsAvailable_ = true;
    if (mfcext::mvc::DriveSession* drive = driveSession(); drive != nullptr)
        drive->StoreAutoTuneResults(loopKey_, record_);
    UpdateTransferFuncButton();
    if (QWidget* page = HostPage(this))
        QCoreApplication::postEvent(page, new mfcext::mvc::FormEvent(kRunFinishedEvent, mode));
}

void AutoTuneResultsPaneBase::OnLayoutChanged(int layout)
{
    ShowResults(layout, mode_);
}

// Builds a new chart pane for the layout, picks the open-loop or closed-loop curves from the
// record and computes the figures shown above the charts. Both a finished run and a change of
// layout come through here.
void AutoTuneResultsPaneBase::ShowResults(int layout, int mode)
{
    const SignalTexts texts = GetSignalTexts();
    InstallChartPane(CreateResultsChartsPane(layout, this));
    layout_->setCurrentIndex(layout);
    UpdateControls();

    // Mode 1 shows the closed loop (once a closed-loop run completed), mode 0 the open loop.
    const bool closed = mode == 1;
    // The new chart pane stays empty in this case, and the figures keep their former values.
    if (closed && !runComplete_)
        return;
    const Results& shown = *record_;
    AutoTuneChartData data;
    data.modelResponse = closed ? shown.modelClosedLoopResponse : shown.modelResponse;
    data.measuredResponse = closed ? shown.measuredClosedLoopResponse : shown.measuredResponse;
    data.stepModel = closed ? shown.modelClosedLoopStep : shown.modelStep;
    data.stepMeasured = closed ? shown.measuredClosedLoopStep : shown.measuredStep;
    data.inputName = texts[closed ? ClosedInputName : OpenInputName];
    data.inputUnits = texts[closed ? ClosedInputUnits : OpenInputUnits];
    data.outputName = texts[closed ? ClosedOutputName : OpenOutputName];
    data.outputUnits = texts[closed ? ClosedOutputUnits : OpenOutputUnits];
    data.measuredName = texts[MeasuredName];
    // The closed loop's chart frames the step the drive took (a position step may have been taken
    // smaller than announced).
    data.stepAmplitude =
        closed && !data.stepMeasured.empty() ? std::abs(data.stepMeasured.back().input) : GetStepAmplitude(mode);
    // The closed loop's rise time is rounded in milliseconds, the open loop's in seconds.
    overshoot_ = closed ? RoundHalfAway(AT::StepOvershoot(data.stepMeasured), 100) : 0.0;
    // A rise time of 0.0234 s is shown as 23.4 ms for the closed loop; for the open loop it is
    // first rounded to 0.02 s and shown as 20 ms.
    riseTime_ = closed ? RoundHalfAway(AT::StepRiseTime(data.stepMeasured) * 1000, 100)
                       : RoundHalfAway(AT::StepRiseTime(data.stepMeasured), 100) * 1000;
    // The rounding changes the record itself, so the session later stores the whole number.
    record_->bandwidth = std::round(record_->bandwidth);
    // Repeated because the figures have changed since the call above.
    UpdateControls();
    chartPane_->SetChartData(data);
    chartPane_->Redraw();
}

// Puts the pane where the former one, or the placeholder on first use, stands in the layout. The
// pane must be initialized before it is shown.
void AutoTuneResultsPaneBase::InstallChartPane(std::unique_ptr<AutoTuneResultsChartsPaneBase> pane)
{
    pane->InitializePane();
    QWidget* current = chartPane_ != nullptr ? static_cast<QWidget*>(chartPane_.get()) : chartPlaceholder_;
    // replaceWidget hands back the layout item of the old widget, which the caller must delete.
    // The widget itself lives on and is hidden next.
    delete layout()->replaceWidget(current, pane.get());
    current->hide();
    if (chartPane_ != nullptr)
        chartPane_->ClearCharts();
    // Lets go of the former pane, which is why its charts are cleared before this line.
    chartPane_ = std::move(pane);
    chartPane_->show();
}

// Finds the form page that a pane belongs to, however deeply it is nested. Without a form above
// it, the direct parent is returned, which may be null, so callers test the result.
QWidget* HostPage(const QWidget* pane)
{
    for (QWidget* parent = pane->parentWidget(); parent != nullptr; parent = parent->parentWidget())
        if (qobject_cast<mfcext::mvc::CJOVFormView*>(parent) != nullptr)
            return parent;
    return pane->parentWidget();
}

// Stores a moved slider's value in the record. The index is the one from the slider's spec, and
// the table gives the field: index 3, velocity feed-forward, goes to field 5, and index 5 to field
// 3. The page counts as modified only once a run has delivered results.
void AutoTuneResultsPaneBase::SetGain(int index, double value)
{
    static constexpr int kRecordField[] = {0, 1, 2, 5, 4, 3};
    if (index < 0 || index > 5)
        return;
    record_->gains.values[static_cast<std::size_t>(kRecordField[index])] = value;
    if (runComplete_)
        NotifyModified();
}

void AutoTuneResultsPaneBase::OnMagnify()
{
    AutoTuneChartsDlg dialog(mode_ == 1 ? record_->modelClosedLoopResponse : record_->modelResponse,
                             mode_ == 1 ? record_->measuredClosedLoopResponse : record_->measuredResponse, this);
    dialog.exec();
}

void AutoTuneResultsPaneBase::OnTransferFunction()
{
    const auto model = session_.GetDriveModel1();
    const double period = model != nullptr ? model->GetElectrical().GetServoTiming().GetServoPeriod() : 0.0;
    // The period is passed in millionths: 0.0000625 becomes 62.5. Without a drive model it is 0.
    AutoTuneTransferFuncDlg dialog(record_->plantModel.numerator, record_->plantModel.denominator, period / 1e-6, this);
    dialog.exec();
}

}  // namespace jov::setup::qor
