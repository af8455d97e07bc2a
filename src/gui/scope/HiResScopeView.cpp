/*
 * Runs the live high-resolution scope window: it owns the acquisition engine, has a renderer
 * chosen by capture mode draw the data files, and keeps cursors and trigger markers in step with
 * the shared ScopeSettings. The panes change the settings and call back through the subscriber
 * methods, which stop the engine, write the configuration to the drive and start it again. Data
 * and error callbacks arrive on the engine's worker and are posted through calls_, so drawing and
 * restarts happen on the user-interface thread. An imported file or a lost drive takes the
 * renderer away, and rendererMode_ 0 then makes the worker callbacks drop their data. shutDown
 * keeps the set-up for the session's next scope before it releases the engine.
 */
#include "gui/scope/HiResScopeView.h"

#include "control/controller/DriveController.h"
#include "control/resources/HostResources.h"
#include "daq/DataAcquisitionException.h"
#include "daq/acquisition/IDataAcquisition.h"
#include "daq/categories/SignalCategories.h"
#include "daq/signals/BitfieldSignals.h"
#include "daq/signals/SignalCatalogue.h"
#include "daq/signals/SignalFactory.h"
#include "framework/IFormSession.h"
#include "framework/views/FormEvents.h"
#include "framework/views/FormMessageBox.h"
#include "gui/charts/ChartSeries.h"
#include "gui/charts/QCustomPlot.h"
#include "gui/scope/CChannelListPane.h"
#include "gui/scope/CWaveFormGeneratorPane.h"
#include "gui/scope/HiResScopeSetup.h"
#include "gui/scope/DataFileReaders.h"
#include "gui/scope/HiResScopeSetupPane.h"
#include "gui/scope/KeptScopeSetup.h"
#include "gui/scope/OfflineScopeRenderer.h"
#include "gui/scope/ScopeOfflineDisplayPane.h"
#include "gui/scope/ScopeChart.h"
#include "gui/scope/ScopeColours.h"
#include "gui/scope/ScopeEditor.h"
#include "gui/scope/ScopeSettings.h"
#include "gui/scope/ScopeUnitsWatch.h"
#include "transfer/TransferSet.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace jov::setup::qor {

namespace daq = motion::host::DataAcquisition;

namespace {

// The one error code handled apart from the rest: OnErrorCode reports it without the grace delay,
// and in Roll it can lead to a restart at a slower rate instead of an error box.
constexpr std::int32_t kNetworkTooSlow = 100;
const char* const kCouldNotStart = "Could not Start Data Acquisition.\n";

void ShowPlain(const QString& text)
{
    mfcext::mvc::FormMessageBox(text);
}

// "10 msec": a sample rate as the set-up lists it.
QString RateText(std::int32_t rateCode)
{
    return QStringLiteral("%1 msec").arg(ScopeSettings::rateFactorOf(rateCode));
}

// The object name of the hint item, not its text: goOffline tags the item with it and goOnline
// finds the item by it to remove it.
const char* const kOfflineHint = "Off-Line hint";
// A drive that went away fails the acquisition's transfers a moment before the program finds
// the connection lost and says so; a failure still connected after this long is the scope's own.
constexpr int kLostDriveGraceMs = 2000;

}  // namespace

HiResScopeView::HiResScopeView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : ScopeViewBase(kDialogId, session, parent)
{
    setWindowTitle(QStringLiteral("HiResScope"));
    BuildControls();
    // After the base's tick, which went on or off line.
    connect(timer_, &QTimer::timeout, this, [this] {
        checkCaptureEnded();
        // A single capture that has come in is over: its files are taken (the first one drawn), and
        // the set-up offers to run the next one.
        if (!closing_ && renderer_ && renderer_->mode() == 1 && engine_ && !engine_->IsCollecting() && setupPane_) {
            // The empty list makes handleData fetch the files from the engine itself. The
            // condition stays true on later ticks until the engine runs again, so both calls have
            // to bear repetition.
            handleData({});
            setupPane_->singleCaptureEnded();
        }
    });
}

HiResScopeView::~HiResScopeView()
{
    // Covers a view that is destroyed without a close event. After a close, the beginShutDown test
    // at the head of shutDown keeps the work from being done twice.
    shutDown();
}

void HiResScopeView::BuildControls()
{
    auto* layout = new QHBoxLayout(this);
    chart_ = new ScopeChart;
    // A screen of 1366 x 768 leaves the view some 600 pixels: the chart gives way first.
    chart_->setMinimumSize(400, 180);
    QVBoxLayout* right = plotColumn(IdChart, chart_);
    QGroupBox* measure = buildMeasureControls(tr("Measurement"));
    auto* time = static_cast<QCheckBox*>(Control(IdTimeCheck));
    for (int id : {IdCursor1Signal, IdCursor2Signal})
        static_cast<QComboBox*>(Control(id))->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Under the channel list: the measurements and the file buttons, and beside them the waveform
    // generator, which the initial update adds.
    bottomRow_ = new QHBoxLayout;
    auto* measureColumn = new QVBoxLayout;
    measureColumn->addWidget(measure);
    measureColumn->addStretch(1);
    bottomRow_->addLayout(measureColumn, 1);
    right->addLayout(bottomRow_);
    measureColumn->addLayout(buildFileButtons(IdImport, tr("Live-Data")));
    layout->addLayout(right, 1);

    // The clicked signal reports the user's clicks, not setChecked calls from code. clearTimeSpan
    // has to come first because showTimeMeasurement returns at once when the box is off, which
    // would leave the old span on show.
    connect(time, &QCheckBox::clicked, this, [this](bool on) {
        clearTimeSpan();
        showTimeMeasurement();
        chart_->showTimeCursors(on);
        chart_->plot()->replot();
    });
    // The activated signal comes from a choice by the user, so the SelectEnumValue calls elsewhere
    // in this class do not run this handler. OnEnumSelChange goes first, since the two calls after
    // it read cursorSignal1 from the settings.
    connect(static_cast<QComboBox*>(Control(IdCursor1Signal)), &QComboBox::activated, this, [this] {
        OnEnumSelChange(ScopeEditor::kCursor1, IdCursor1Signal);
        showCursorValue(1, true);
        chart_->showChannelCursors1(ScopeSettings::Instance().cursorSignal1 > 0);
        chart_->plot()->replot();
    });
    connect(static_cast<QComboBox*>(Control(IdCursor2Signal)), &QComboBox::activated, this, [this] {
        OnEnumSelChange(ScopeEditor::kCursor2, IdCursor2Signal);
        showCursorValue(2, true);
        chart_->showChannelCursors2(ScopeSettings::Instance().cursorSignal2 > 0);
        chart_->setDirty();
    });
    connect(chart_->plot(), &QCustomPlot::mousePress, this, [this](QMouseEvent* e) { onChartPress(e); });
    connect(chart_->plot(), &QCustomPlot::mouseMove, this, [this](QMouseEvent* e) { onChartMove(e); });
    connect(chart_->plot(), &QCustomPlot::mouseRelease, this, [this](QMouseEvent* e) { onChartRelease(e); });
}

HiResScopeSetupPane* HiResScopeView::setupPane() const
{
    return setupPane_;
}

motion::host::ChannelResources* HiResScopeView::Link() const
{
    // Null without a session or a drive. The link is looked up anew at each call and not kept, so
    // callers pass the result straight on to the engine.
    motion::host::DriveController* drive = GetFormSession() ? GetFormSession()->GetDriveController() : nullptr;
    if (!drive)
        return nullptr;
    motion::host::HostResources& resources = drive->GetHostResources();
    return resources.GetLink(resources.SelectLink(1));
}

void HiResScopeView::OnInitialUpdate()
{
    CJOVEditView::OnInitialUpdate();
    // A scope of this session closed before (a reconnect closes the project's windows): this one
    // records again as that one did.
    std::optional<KeptScopeSetup> kept;
    // The engine comes before the panes because they are built with its pointer. If another scope
    // holds the acquisition, createAcquisition leaves engine_ null and the kept set-up is dropped
    // as well: it was not restored into the settings, so the panes must not open as if it had
    // been.
    if (isConnected()) {
        kept = KeptScopeSetup::keptIn(*GetFormSession(), kTemplateId);
        createAcquisition(kept ? &*kept : nullptr);
        if (!engine_)
            kept.reset();
    }
    setupPane_ = new HiResScopeSetupPane(this, engine_.get(), engine_ ? Link() : nullptr);
    setupPane_->AddSubscriber(this);
    channelList_ = new CChannelListPane(this, engine_.get());
    if (kept) {
        // Both calls have to precede the hand-over of the panes to AddOwnedPane and
        // placeChannelList below; later, the set-up pane would already have taken the first
        // preset's defaults.
        setupPane_->openWithSettings();
        channelList_->openWith(kept->channels);
    }
    setupPane_->AddSubscriber(channelList_);
    // The last argument is ten divisions' worth of time multiplied by the rate factor, cut to a
    // whole number: with a factor of 2 and 1 ms a division, trunc(10 * 2 * 1) = 20.
    chart_->setupChart(
        true, engine_ != nullptr, 0.0,
        std::trunc(10.0 * ScopeSettings::Instance().rateFactor() * ScopeSettings::Instance().divisionMs()));
    AddOwnedPane(setupPane_);
    // The set-up, the offline display pane that stands in for it while a file shows, the generator.
    auto* left = new QVBoxLayout;
    left->addWidget(setupPane_);
    static_cast<QHBoxLayout*>(layout())->insertLayout(0, left);
    addPlotUpdateSubscriber(setupPane_);
    if (engine_)
        selectRenderer();
    placeChannelList(setupPane_);
    if (mfcext::mvc::IFormSession* session = GetFormSession()) {
        waveformPane_ = new CWaveFormGeneratorPane(this, *session);
        AddOwnedPane(waveformPane_);
        bottomRow_->addWidget(waveformPane_, 0, Qt::AlignTop);
    }
    SetEditor(std::make_unique<ScopeEditor>(engine_.get()));
    if (!engine_)
        SetEditor(nullptr);
    // Without an engine there is no editor, so the cursor combo boxes stay unfilled and disabled.
    // applyChannelSignals tests for the editor too and does nothing while there is none.
    if (GetEditor()) {
        FillEnumCombo(ScopeEditor::kCursor1, IdCursor1Signal, 0);
        FillEnumCombo(ScopeEditor::kCursor2, IdCursor2Signal, 0);
        SelectEnumValue(ScopeEditor::kCursor1, IdCursor1Signal);
        SelectEnumValue(ScopeEditor::kCursor2, IdCursor2Signal);
    }
    Control(IdCursor1Signal)->setEnabled(engine_ != nullptr);
    Control(IdCursor2Signal)->setEnabled(engine_ != nullptr);
    // The function builds the renderer for an imported file from its signals and its time per
    // division. The three subscribers in the list are the ones shutDown takes off the offline pane
    // again, so the two lists have to be changed together.
    placeOfflinePane(left,
                     [this](const std::vector<ImportScopeData::SignalInfo>& signals, double perDivision, bool) {
                         return std::make_unique<HiResScope::OfflineScopeRenderer>(this, signals, perDivision);
                     },
                     {this, setupPane_, channelList_});
    Control(IdDataCapture)->show();
    Control(IdDataCapture)->setEnabled(engine_ != nullptr);
    // Started before the test for an engine, so that a scope without one ticks too.
    timer_->start(kOnlineTimerMs);
    if (!engine_) {
        goOffline();
        return;
    }
    // An engine already collecting is stopped before the view subscribes; goOnline then writes the
    // configuration and starts it, provided signals are selected.
    if (!engine_->IsSubscribed(this)) {
        if (engine_->IsCollecting())
            engine_->Stop();
        engine_->AddSubscriber(this);
    }
    goOnline();
    if (kept)
        setupPane_->applyOpeningSettings();
    showTriggerLevel(0);
    if (motion::drive::transfer::TransferSet* transfers = GetFormSession()->GetTransferSet()) {
        unitsWatch_ = std::make_unique<ScopeUnitsWatch>(*transfers, [this] { takeUpUnits(); });
    }
    // The channel cursors chosen in an earlier scope are on the chart, as their combo boxes say.
    checkCursorSignals();
    chart_->showChannelCursors1(ScopeSettings::Instance().cursorSignal1 > 0);
    chart_->showChannelCursors2(ScopeSettings::Instance().cursorSignal2 > 0);
}

void HiResScopeView::createAcquisition(const KeptScopeSetup* kept)
{
    // The session and drive pointers are used unchecked here, so this may be called only after
    // isConnected() has held, as OnInitialUpdate does.
    motion::host::DriveController* drive = GetFormSession()->GetDriveController();
    try {
        daq::CreateDataAcquisition(engine_, daq::IDataAcquisition::kDrive, &drive->GetHostResources());
    } catch (const daq::DataAcquisitionException& failure) {
        // Another scope holds the drive's acquisition: this one stays off line and says why.
        engine_.reset();
        ShowPlain(QString::fromStdString(failure.what()));
        return;
    }
    ScopeSettings& settings = ScopeSettings::Instance();
    // Only a scope that holds the acquisition takes the shared settings over.
    if (kept)
        kept->restoreInto(settings);
    // Rate and mode go in ahead of the triggers because applyTriggerSource writes the whole
    // configuration to the drive as soon as signals are selected, and it would otherwise carry the
    // engine's former rate and mode.
    engine_->SetSampleRate(daq::E_SampleRate{settings.rateCode});
    engine_->SetCaptureMode(HiResScopeSetup::EngineModeOf(settings.trigger.triggerMode));
    applyTriggerSource(0);
    applyTriggerSource(1);
}

void HiResScopeView::applyTriggerSource(int which)
{
    // The index which is 0 for trigger 1 and 1 for trigger 2. The settings hold the classic signal
    // number, which is converted to the engine's id; a source of 0 means no signal is chosen and
    // leaves the engine's trigger as it is.
    ScopeSettings& settings = ScopeSettings::Instance();
    const std::int32_t source = settings.triggerSource(which);
    if (source == 0)
        return;
    // The handle is filled with a new signal and then given back through SetTrigger1 or
    // SetTrigger2. An aggregate source is built from the ticked status bits instead of from a
    // signal id.
    daq::SignalHandle handle = engine_->GetTrigger(which != 0);
    const std::int32_t engineId = daq::ToHiResSignalId(source);
    try {
        if (engineId == ScopeSettings::kAggregateSignal)
            handle.SetSignal(daq::CreateAggregateTrigger(settings.triggerBits(which)));
        else
            handle.SetSignal(daq::CreateSignal(engineId, engine_->GetSignalScaling()));
        if (which == 0)
            engine_->SetTrigger1(handle);
        else
            engine_->SetTrigger2(handle);
        // Without signals there is nothing to capture: the drive takes the whole configuration
        // when the first channels are written before the start.
        if (!engine_->GetSelectedSignals().empty())
            engine_->WriteConfiguration(Link());
    } catch (const std::exception& failure) {
        // Catches every standard exception, not just the acquisition's own, so that a signal that
        // cannot be created ends in a message and the scope still opens.
        mfcext::mvc::FormMessageBox(QString::fromStdString(failure.what()), QMessageBox::Ok, QMessageBox::Critical);
    }
}

void HiResScopeView::addPlotUpdateSubscriber(IHiResPlotUpdateSubscriber* subscriber)
{
    AddSubscriberOnce(plotSubscribers_, subscriber);
}

void HiResScopeView::removePlotUpdateSubscriber(IHiResPlotUpdateSubscriber* subscriber)
{
    RemoveSubscriberFrom(plotSubscribers_, subscriber);
}

// --- On and off line

void HiResScopeView::goOffline()
{
    // May be called again while already off line: the flag and the stop are simply repeated, while
    // offline_ keeps a second label from being added. goOnline does nothing until this flag is
    // set.
    restartPending_ = true;
    if (engine_)
        engine_->Stop();
    if (!offline_) {
        // The last traces stay under the label: they are what the drive did before it went.
        auto* label = new QCPItemText(chart_->plot());
        label->setObjectName(QStringLiteral("Off-Line"));
        label->setText(tr("Off-Line"));
        label->setColor(Qt::white);
        label->setFont(QFont(QStringLiteral("Calibri"), 24));
        // Placed in the plot area, not at a time: whatever window the chart showed last, the
        // label starts inside it and reads whole.
        label->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->position->setType(QCPItemPosition::ptAxisRectRatio);
        // Fractions of the axis rectangle, counted from its top left corner: 4 % of the width to
        // the right and 15 % of the height down.
        label->position->setCoords(0.04, 0.15);
        // A scope off line beside a connected drive (a second scope refused) has no connection
        // to make again.
        if (!isConnected()) {
            auto* hint = new QCPItemText(chart_->plot());
            hint->setObjectName(QLatin1String(kOfflineHint));
            hint->setText(tr("Connect to the drive again to go on recording."));
            hint->setColor(Qt::white);
            // Under the label, however small the chart: a place of its own would overlap it.
            hint->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
            // Once the anchor is set, the coordinates are a pixel offset from the label's bottom
            // left corner: none sideways, 2 downwards. Setting them before the anchor would place
            // the hint somewhere else.
            hint->position->setParentAnchor(label->bottomLeft);
            hint->position->setCoords(0.0, 2.0);
        }
        offline_ = true;
        chart_->setDirty();
    }
    // rendererMode_ is a plain copy of the renderer's mode for the callbacks on the worker, which
    // must not touch renderer_ itself. The two are cleared together, and 0 makes those callbacks
    // discard what arrives.
    renderer_.reset();
    rendererMode_ = 0;
    if (setupPane_)
        setupPane_->setEnabled(false);
    if (channelList_)
        channelList_->setEnabled(false);
    Control(IdTimeCheck)->setEnabled(false);
    // Nothing to record, measure or excite without the drive; a file can still be shown.
    for (int id : {int(IdDataCapture), int(IdCursor1Signal), int(IdCursor2Signal)})
        Control(id)->setEnabled(false);
    if (waveformPane_)
        waveformPane_->setEnabled(false);
}

void HiResScopeView::goOnline()
{
    // An imported file stays on show; going back to live data starts the engine.
    if (!restartPending_ || !engine_ || (offlinePane_ && offlinePane_->isVisible()))
        return;
    if (offline_) {
        // Runs backwards because removeItem shifts the later items down by one. With the label at
        // 3 and the hint at 4, a forward loop would remove 3, go on to 4 and miss the hint, now at
        // 3. It also removes the hint before the label it is anchored to.
        for (int i = chart_->plot()->itemCount() - 1; i >= 0; --i)
            if (chart_->plot()->item(i)->objectName() == QLatin1String("Off-Line") ||
                chart_->plot()->item(i)->objectName() == QLatin1String(kOfflineHint))
                chart_->plot()->removeItem(i);
        offline_ = false;
    }
    setupPane_->setEnabled(true);
    channelList_->setEnabled(true);
    for (int id : {int(IdTimeCheck), int(IdDataCapture), int(IdCursor1Signal), int(IdCursor2Signal)})
        Control(id)->setEnabled(true);
    if (waveformPane_)
        waveformPane_->setEnabled(true);
    newRun();
    if (!engine_->GetSelectedSignals().empty()) {
        try {
            engine_->WriteConfiguration(Link());
            engine_->Start(Link());
        } catch (const daq::DataAcquisitionException& failure) {
            reportAcquisitionError(QString::fromLatin1(kCouldNotStart), failure.code);
        }
    }
    // Cleared after a failed start as well, so that the next call does not try again and repeat
    // the message. From then on the user's Run or a change of channels starts the engine.
    restartPending_ = false;
}

void HiResScopeView::selectRenderer()
{
    // Needs an engine, and takes the mode from it and not from the settings, so SetCaptureMode has
    // to come before this call. When the mode is unchanged the renderer is kept together with what
    // it has gathered.
    const std::int32_t mode = engine_->GetCaptureMode();
    if (renderer_ && renderer_->mode() == mode)
        return;
    renderer_.reset();
    // Mode 1 is Single and 4 is Roll; 2 and 3 share one renderer class that is told which of them
    // it serves. Any other mode leaves no renderer, so rendererMode_ becomes 0 and incoming data
    // is dropped.
    switch (mode) {
        case 1: renderer_ = std::make_unique<SingleModeScopeRenderer>(*this); break;
        case 2:
        case 3: renderer_ = std::make_unique<AutoModeScopeRenderer>(*this, mode); break;
        case 4: renderer_ = std::make_unique<RollModeScopeRenderer>(*this); break;
        default: break;
    }
    rendererMode_ = renderer_ ? renderer_->mode() : 0;
    // Roll has no time cursors. The check box keeps its tick while it is disabled, so a change
    // from Roll to another mode brings the cursors back without the user ticking it again.
    const bool allowed = mode != 4;
    auto* time = static_cast<QCheckBox*>(Control(IdTimeCheck));
    if (time->isChecked()) {
        chart_->showTimeCursors(allowed);
        Control(IdTimeValue)->setEnabled(allowed);
        Control(IdFrequencyValue)->setEnabled(allowed);
    }
    time->setEnabled(allowed);
}

void HiResScopeView::onChannelCount(int count)
{
    // The channel list took back a channel the acquisition failed on: the scope runs again with
    // the channels it kept.
    if (count == 0 || restartPending_ || !engine_ || closing_ || offline_)
        return;
    // The count travelled in an event and may be out of date. If it differs from the engine's
    // present selection, the channels have changed again since, and a running engine needs no
    // start.
    if (static_cast<std::size_t>(count) != engine_->GetSelectedSignals().size() || engine_->IsCollecting())
        return;
    try {
        engine_->WriteConfiguration(Link());
        engine_->Start(Link());
    } catch (const daq::DataAcquisitionException& failure) {
        reportAcquisitionError(QString::fromLatin1(kCouldNotStart), failure.code);
    }
}

void HiResScopeView::restartAcquisition()
{
    if (!engine_)
        return;
    try {
        engine_->WriteConfiguration(Link());
        // In Single the new configuration goes to the drive but nothing starts: the user arms the
        // capture with Run. The subscribers are not told of a start either.
        if (engine_->GetCaptureMode() == 1)
            return;
        engine_->Start(Link());
    } catch (const daq::DataAcquisitionException& failure) {
        reportAcquisitionError(QString::fromLatin1(kCouldNotStart), failure.code);
        return;
    }
    announceStarted();
}

void HiResScopeView::newRun()
{
    // Called where the user or the connection begins a fresh run: the link is measured from the
    // beginning, the slow-link message may appear once more, and an earlier failure no longer
    // counts. restartSlowerRoll restarts the measurement alone, so that its message stays a single
    // one per run.
    linkPace_.restart();
    slowLinkTold_ = false;
    stoppedByFailure_ = false;
}

void HiResScopeView::announceStarted()
{
    stoppedByFailure_ = false;
    // Works on a copy because a subscriber may add or remove subscribers while it is being called,
    // which would invalidate the iterators of the member. A subscriber therefore has to stay alive
    // until the loop is over.
    const std::vector<IHiResPlotUpdateSubscriber*> subscribers = plotSubscribers_;
    for (IHiResPlotUpdateSubscriber* subscriber : subscribers)
        subscriber->OnAcquisitionStarted();
}

void HiResScopeView::reportAcquisitionError(const QString& text, std::int32_t code)
{
    QString message = text;
    bool slowerRoll = false;
    const bool roll = engine_ && engine_->GetCaptureMode() == 4;
    // Each case adds its explanation to the caller's text; a code without a case shows that text
    // alone. The capture mode was read beforehand because code 100 has its own answers in Roll.
    switch (code) {
        case 1: message += QStringLiteral("Currently, updated configuration setting is not supported."); break;
        case 2: message += QStringLiteral("Setting value is invalid."); break;
        case 3: message += QStringLiteral("The Data Acquisition module is in an invalid state.\n"); break;
        case 5: message += QStringLiteral("\nData Acquisition module failed transfer to Drive."); break;
        case 6:
            // The collector's code for a module that stopped with no buffer ready: nothing was
            // written, so nothing was rejected.
            message += tr("The Drive's Data Acquisition module stopped recording before its buffers were ready. "
                          "Press Run to record again.");
            break;
        // In Roll, a rate code below the slowest leads to a restart at a slower rate, and at the
        // slowest the user is advised about the link. In the other modes the caller's text stands
        // alone.
        case kNetworkTooSlow:
            if (roll && ScopeSettings::Instance().rateCode < ScopeSettings::kSlowestRollRateCode)
                slowerRoll = true;
            else if (roll)
                message += tr("The link is too slow for Roll even at %1 a sample: record fewer signals, or connect "
                              "over a faster link.")
                               .arg(RateText(ScopeSettings::kSlowestRollRateCode));
            break;
        default: break;
    }
    // This path goes round the error box and the OnAcquisitionStopped calls below, since the scope
    // is to run on.
    if (slowerRoll) {
        restartSlowerRoll(message);
        return;
    }
    mfcext::mvc::FormMessageBox(message, QMessageBox::Ok, QMessageBox::Critical);
    // Tested after the message box, not before it: if the window is closed while the box is open,
    // shutDown has already released the engine.
    if (!engine_)
        return;
    // Nothing starts it again by itself: the set-up pane offers Run, in every mode, and a change
    // of the channels starts it too.
    if (!engine_->IsCollecting()) {
        // Lets applyChannelSignals restart an engine that is no longer collecting. Without this
        // mark it could not tell a failure from a stop the user asked for.
        stoppedByFailure_ = true;
        const std::vector<IHiResPlotUpdateSubscriber*> subscribers = plotSubscribers_;
        for (IHiResPlotUpdateSubscriber* subscriber : subscribers)
            subscriber->OnAcquisitionStopped();
    }
}

void HiResScopeView::restartSlowerRoll(QString message)
{
    // Straight to a rate the link was seen to carry, not one step and one failure at a time; the
    // user hears of it once a Roll run, after the restart, so the trace rolls behind the message.
    const std::int32_t next =
        linkPace_.rateAfter(ScopeSettings::Instance().rateCode, ScopeSettings::kSlowestRollRateCode);
    // The measurements may be discarded only now, because rateAfter has just used them; the blocks
    // at the new rate have to be timed on their own.
    linkPace_.restart();
    const std::vector<IHiResPlotUpdateSubscriber*> subscribers = plotSubscribers_;
    // The new rate is not set here but handed to the subscribers, and this has to happen before
    // restartAcquisition writes the configuration to the drive.
    for (IHiResPlotUpdateSubscriber* subscriber : subscribers)
        subscriber->OnSampleRateChanged(next);
    if (renderer_)
        renderer_->reset();
    restartAcquisition();
    if (slowLinkTold_)
        return;
    slowLinkTold_ = true;
    message += tr("The Network connection is too slow.\nData Acquisition restarted at a lower SampleRate: %1 a "
                  "sample.")
                   .arg(RateText(next));
    mfcext::mvc::FormMessageBox(message, QMessageBox::Ok, QMessageBox::Warning);
}

// --- Data from the engine's worker

void HiResScopeView::OnDataAvailable()
{
    if (closing_ || rendererMode_ == 0)
        return;
    // Timed here on the worker, before the call is queued, so that a busy user-interface thread
    // does not make the link look slower than it is.
    if (rendererMode_ == 4)
        linkPace_.blockArrived();
    calls_.Post([this] { handleData({}); });
}

void HiResScopeView::OnDataFiles(const std::vector<daq::DataFilePtr>& files)
{
    if (closing_ || rendererMode_ == 0 || files.empty())
        return;
    // Handed on as copies of the shared blocks: the worker never waits for the user-interface thread.
    calls_.Post([this, files] { handleData(files); });
}

bool HiResScopeView::WantsDataFiles()
{
    // The same test that OnDataFiles makes on arrival, apart from the empty list, so the two have
    // to be kept alike.
    return !closing_ && rendererMode_ != 0;
}

void HiResScopeView::OnErrorCode(std::int32_t code)
{
    // The stop and the report run in this order on the user-interface thread, so that a restart
    // after the report is never undone by the stop.
    calls_.Post([this, code] {
        if (closing_ || !engine_)
            return;
        // The engine stops for every error code. The slow link is then reported without delay,
        // because the connection still stands and Roll can go on at another rate.
        engine_->Stop();
        if (code == kNetworkTooSlow) {
            reportAcquisitionError(QStringLiteral("Data Collection Failed.\n"), code);
            return;
        }
        // One message for a lost drive: the program's own, and the scope's off-line label.
        QTimer::singleShot(kLostDriveGraceMs, this, [this, code] {
            if (!closing_ && engine_ && isConnected())
                reportAcquisitionError(QStringLiteral("Data Collection Failed.\n"), code);
        });
    });
}

void HiResScopeView::handleData(std::vector<daq::DataFilePtr> carried)
{
    if (!engine_ || closing_)
        return;
    // Files carried along by OnDataFiles are used as they are; an empty list means they still wait
    // in the engine and are fetched here.
    std::vector<daq::DataFilePtr> batch = carried.empty() ? engine_->TakeDataFiles(this) : std::move(carried);
    // Comes after the files were taken, so those recorded around a change of mode are dropped here
    // and do not turn up in the next batch. The renderer starts clean instead of drawing data of
    // another mode.
    if (renderer_ && renderer_->mode() != engine_->GetCaptureMode()) {
        renderer_->reset();
        return;
    }
    auto* time = static_cast<QCheckBox*>(Control(IdTimeCheck));
    // An imported file hides the time cursors while the box keeps its tick; the first live data
    // after it shows them again.
    if (time->isChecked() && !chart_->timeCursorsShown())
        chart_->showTimeCursors(true);
    if (!batch.empty())
        linkPace_.noteRecordsPerBlock(batch.back()->GetRecordCount());
    if (renderer_ && !batch.empty())
        renderer_->render(batch);
}

void HiResScopeView::refreshDisplay()
{
    // A queued replot merges several requests made in one pass of the event loop into a single
    // repaint, which matters when renderers ask for it often.
    chart_->plot()->replot(QCustomPlot::rpQueuedReplot);
}

void HiResScopeView::clearTraces(bool redraw)
{
    chart_->clearAllSeries();
    if (redraw)
        chart_->plot()->replot();
}

// --- Set-up and channel list

void HiResScopeView::OnScaleChanged()
{
    // The trigger markers sit at chart heights worked out from the channel's scale. When the scale
    // changes the levels stay the same, so the markers have to move; the cursor read-outs are
    // recalculated for the same reason.
    if (renderer_) {
        showTriggerLevel(0);
        if (ScopeSettings::Instance().trigger.triggerSource2 != 0)
            showTriggerLevel(1);
    }
    showCursorValue(1, true);
    showCursorValue(2, true);
}

void HiResScopeView::OnTriggerChanged(int which)
{
    // A source of 0 means trigger 2 is off: its marker is hidden and there is no level to place.
    // Trigger 1 has no such test here.
    if (which == 1) {
        const bool second = ScopeSettings::Instance().trigger.triggerSource2 != 0;
        chart_->showSecondTriggerMarker(second);
        if (!second)
            return;
    }
    showTriggerLevel(which);
}

void HiResScopeView::OnTimeBaseChanged()
{
    const double division = ScopeSettings::Instance().divisionMs();
    chart_->setTimeCursorScale(division);
    chart_->setHitPrecision(division);
    showTimeMeasurement();
}

void HiResScopeView::OnSetupApplied()
{
    if (!engine_)
        return;
    // The order matters: the engine stops before the renderer is exchanged, and the new renderer
    // is in place before data can arrive again. The traces are cleared only if the engine was
    // running, so a stopped scope keeps its last picture at this point.
    newRun();
    if (engine_->IsCollecting()) {
        engine_->Stop();
        clearTraces(true);
    }
    selectRenderer();
    restartAcquisition();
}

void HiResScopeView::OnChannelsChanged(bool listChanged)
{
    if (!engine_)
        return;
    if (renderer_ && listChanged) {
        renderer_->reset();
        checkCursorSignals();
    }
    if (listChanged)
        applyChannelSignals();
}

void HiResScopeView::OnChannelRemoved()
{
    applyChannelSignals();
    // The measure choices follow the channels left, each cursor pair on the signal it measured.
    OnChannelAdded();
    checkCursorSignals();
}

void HiResScopeView::OnChannelAdded()
{
    if (!engine_)
        return;
    // The editor and both lists are built anew so that their choices match the channels now
    // selected. SelectEnumValue then puts each box back on the signal held in the settings,
    // because filling a list loses the selection.
    SetEditor(std::make_unique<ScopeEditor>(engine_.get()));
    FillEnumCombo(ScopeEditor::kCursor1, IdCursor1Signal, 0);
    FillEnumCombo(ScopeEditor::kCursor2, IdCursor2Signal, 0);
    SelectEnumValue(ScopeEditor::kCursor1, IdCursor1Signal);
    SelectEnumValue(ScopeEditor::kCursor2, IdCursor2Signal);
    Control(IdCursor1Signal)->setEnabled(true);
    Control(IdCursor2Signal)->setEnabled(true);
}

void HiResScopeView::showLiveSeries(const daq::SignalList& signals)
{
    // The n-th signal in the colour of the channel list's n-th swatch.
    for (std::size_t n = 0; n < signals.size(); ++n) {
        // The colours count from 1, so n = 0 gets colour 1. A series already on the chart is
        // reused but recoloured, since its place can change: when the first of three channels
        // goes, the former second takes colour 1.
        const QColor colour = ChannelColour(static_cast<int>(n) + 1);
        int index = -1;
        if (SignalSeries* series = chart_->findSeries(signals[n]->GetId(), index)) {
            series->setVisible(true);
            series->setPen(QPen(colour));
        } else {
            chart_->addSignalSeries(QString::fromStdString(signals[n]->GetName()), signals[n]->GetId(), colour);
        }
        chart_->setSeriesUnit(signals[n]->GetId(), QString::fromStdString(signals[n]->GetUnitAbbreviation()));
    }
}

void HiResScopeView::applyChannelSignals()
{
    if (!engine_ || !GetEditor())
        return;
    chart_->resetSeriesData();
    // Running, or stopped by a failure: the new channels run.
    const bool restart = engine_->IsCollecting() || stoppedByFailure_;
    // Both values behind restart had to be read before this point: Stop ends the collecting and
    // newRun clears stoppedByFailure_, so reading them later would leave the scope stopped after a
    // change of channels.
    engine_->Stop();
    newRun();
    const daq::SignalList signals = engine_->GetSelectedSignals();
    showLiveSeries(signals);
    if (signals.empty())
        return;
    ScopeSettings& settings = ScopeSettings::Instance();
    // The shared flag tells how this attempt ended: cleared here and set again if writing the
    // configuration or starting fails. With no signals left the function has already returned and
    // the flag keeps its value.
    settings.acquisitionFailed = false;
    if (!restart)
        return;
    try {
        engine_->WriteConfiguration(Link());
    } catch (const daq::DataAcquisitionException& failure) {
        reportAcquisitionError(QStringLiteral("Add Signal failed Write Configuration to drive."), failure.code);
        settings.acquisitionFailed = true;
        return;
    }
    try {
        engine_->Start(Link());
    } catch (const daq::DataAcquisitionException& failure) {
        reportAcquisitionError(QString::fromLatin1(kCouldNotStart), failure.code);
        settings.acquisitionFailed = true;
        return;
    }
    announceStarted();
}

void HiResScopeView::OnPresetApplied(int /*presetIndex*/)
{
    if (!engine_)
        return;
    // The cursor pairs go first, since they measure channels of the set-up being replaced.
    clearCursorPairs();
    engine_->Stop();
    newRun();
    clearTraces(false);
    const std::int32_t mode = HiResScopeSetup::EngineModeOf(ScopeSettings::Instance().trigger.triggerMode);
    engine_->SetCaptureMode(mode);
    // A renderer is exchanged but not created here: off line or while a file is on show there is
    // none, and that must stay so.
    if (renderer_ && renderer_->mode() != mode)
        selectRenderer();
    try {
        engine_->WriteConfiguration(Link());
    } catch (const daq::DataAcquisitionException& failure) {
        reportAcquisitionError(QStringLiteral("Update Preset signals failed to Write Configuration to drive."),
                               failure.code);
        return;
    }
    try {
        // Starts in all modes, Single included, whereas restartAcquisition merely writes the
        // configuration in Single.
        engine_->Start(Link());
    } catch (const daq::DataAcquisitionException& failure) {
        reportAcquisitionError(QString::fromLatin1(kCouldNotStart), failure.code);
    }
}

// --- Measurements

void HiResScopeView::showTriggerLevel(int which)
{
    if (!engine_)
        return;
    // The level is read from the engine, not from the settings. A missing signal, or one with id
    // 0, has no level and leaves the marker where it is.
    const daq::ISignal* signal = engine_->GetTrigger(which != 0).GetSignal();
    if (!signal || signal->GetId() == 0)
        return;
    try {
        const ScopeSettings::ChannelRecord& channel =
            ScopeSettings::Instance().channelRecord(daq::ToClassicSignalNumber(signal->GetId()));
        const ScopeSettings::ScaleRow& scale = ScopeSettings::scaleRow(channel.scaleStep);
        // Turns a level into a chart height at two chart units per scale step. With number 5 and
        // factor 0.001, a level of 0.01 gives 2 * 0.01 / 0.005 = 4. commitTriggerLevel holds the
        // inverse, so a change to one needs the same change in the other.
        chart_->setTriggerLevelMarker(which, 2.0 * signal->GetValue() / (scale.number * scale.factor));
    } catch (const std::out_of_range&) {
        ShowPlain(QStringLiteral("Trigger signal is unsupported."));
    }
}

void HiResScopeView::commitTriggerLevel(int which, double y)
{
    double level = 0.0;
    try {
        const ScopeSettings::ChannelRecord& channel =
            ScopeSettings::Instance().channelRecord(ScopeSettings::Instance().triggerSource(which));
        const ScopeSettings::ScaleRow& scale = ScopeSettings::scaleRow(channel.scaleStep);
        // The inverse of the marker's formula: with number 5 and factor 0.001, a height of 4 gives
        // 4 * 0.5 * 5 * 0.001 = 0.01. An unknown source channel throws before this, and the engine
        // keeps running undisturbed.
        level = y * 0.5 * scale.number * scale.factor;
    } catch (const std::out_of_range&) {
        ShowPlain(QStringLiteral("Trigger source signal is unsupported."));
        return;
    }
    const std::vector<IHiResPlotUpdateSubscriber*> subscribers = plotSubscribers_;
    // The subscribers take over the level before the engine is stopped and the configuration
    // written, so that the restart carries the new value.
    for (IHiResPlotUpdateSubscriber* subscriber : subscribers)
        subscriber->OnTriggerLevelMoved(which, level);
    if (engine_ && engine_->IsCollecting())
        engine_->Stop();
    restartAcquisition();
}

void HiResScopeView::showTimeMeasurement()
{
    if (!static_cast<QCheckBox*>(Control(IdTimeCheck))->isChecked())
        return;
    const ScopeSettings& settings = ScopeSettings::Instance();
    // The unit is held in seconds. With unit 0.001, count 5 and a cursor span of 2, unitMs is 1
    // and the result is 5 * 1 * 2 = 10 msec; a smaller unit is shown in usec, a larger one in sec.
    // The last argument of showTimeSpan is the shown unit in seconds and has to match the factor
    // applied to t.
    const double unitMs = settings.timeDivision.unit * 1000.0;
    const double t = settings.timeDivision.count * unitMs * chart_->timeCursorsSpan();
    if (unitMs < 1.0)
        showTimeSpan(t * 1000.0, "usec", 1e-6);
    else if (unitMs > 1.0)
        showTimeSpan(t / 1000.0, "sec", 1.0);
    else
        showTimeSpan(t, "msec", 1e-3);
}

void HiResScopeView::showCursorValue(int pair, bool /*write*/)
{
    const ScopeSettings& settings = ScopeSettings::Instance();
    const std::int32_t signal = pair == 1 ? settings.cursorSignal1 : settings.cursorSignal2;
    const int edit = pair == 1 ? IdCursor1Value : IdCursor2Value;
    QString text;
    if (signal > 0) {
        // Two chart units make one scale step, hence the 0.5. The text uses the scale's number
        // with its prefix and leaves the factor out, as the prefix stands for it: a span of 4 with
        // number 5 and prefix m gives 5 * 2 and reads 10.000 m, followed by the unit.
        const double value = (pair == 1 ? chart_->channelCursors1Span() : chart_->channelCursors2Span()) * 0.5;
        const std::int32_t id = daq::ToClassicSignalNumber(signal);
        if (id == ScopeSettings::kNoChannel)
            return;
        if (const SignalCategories::Signal* entry = SignalCategories::Instance().findSignal(id)) {
            try {
                const ScopeSettings::ScaleRow& scale =
                    ScopeSettings::scaleRow(ScopeSettings::Instance().channelRecord(id).scaleStep);
                text = QString::asprintf("%.3f ", scale.number * value) + QString::fromLatin1(scale.prefix) +
                       QString::fromStdString(entry->unit);
            } catch (const std::out_of_range&) {
                ShowPlain(QStringLiteral("Trigger signal is unsupported."));
                text.clear();
            }
        }
    }
    // Reached with an empty text when no signal is chosen, the signal is unknown or its scale is
    // missing, so an old value does not stay on show.
    Controls().SetControlText(edit, text);
}

void HiResScopeView::clearCursorPair(int pair)
{
    ScopeSettings& settings = ScopeSettings::Instance();
    if (pair == 1) {
        // The setting is zeroed before SelectEnumValue, which moves the combo box to the value the
        // settings hold.
        settings.cursorSignal1 = 0;
        SelectEnumValue(ScopeEditor::kCursor1, IdCursor1Signal);
        chart_->showChannelCursors1(false);
        Controls().SetControlText(IdCursor1Value, QString());
    } else {
        settings.cursorSignal2 = 0;
        SelectEnumValue(ScopeEditor::kCursor2, IdCursor2Signal);
        chart_->showChannelCursors2(false);
        Controls().SetControlText(IdCursor2Value, QString());
    }
}

void HiResScopeView::clearCursorPairs()
{
    clearCursorPair(1);
    clearCursorPair(2);
}

void HiResScopeView::checkCursorSignals()
{
    if (!engine_)
        return;
    const ScopeSettings& settings = ScopeSettings::Instance();
    const std::int32_t c1 = settings.cursorSignal1;
    const std::int32_t c2 = settings.cursorSignal2;
    bool found1 = false;
    bool found2 = false;
    for (const daq::SignalPtr& signal : engine_->GetSelectedSignals()) {
        if (signal->GetId() == c1) {
            found1 = true;
            showCursorValue(1, false);
            SelectEnumValue(ScopeEditor::kCursor1, IdCursor1Signal);
        } else if (signal->GetId() == c2) {
            found2 = true;
            showCursorValue(2, false);
            SelectEnumValue(ScopeEditor::kCursor2, IdCursor2Signal);
        }
    }
    // A pair whose signal is no longer recorded is switched off, in the settings as well as on the
    // chart. A pair that was already off also comes through here, which merely repeats its empty
    // state.
    if (!found1)
        clearCursorPair(1);
    if (!found2)
        clearCursorPair(2);
}

// --- The mouse on the chart

void HiResScopeView::onChartPress(QMouseEvent* event)
{
    // A press while a file pages by itself only stops the paging.
    if (offlinePane_ && offlinePane_->stopFastForwardIfRunning())
        return;
    dragKind_ = 0;
    dragged_ = false;
    // While a file is shown or the scope is off line there is no renderer, so neither cursors nor
    // trigger levels can be dragged. dragKind_ 0 means that the press took hold of nothing.
    if (!renderer_ || event->button() != Qt::LeftButton)
        return;
    int kind = 0;
    if (chart_->onChartMouseDown(event->position().toPoint(), kind)) {
        dragKind_ = kind;
        chart_->setCursor(Qt::PointingHandCursor);
    }
}

void HiResScopeView::onChartMove(QMouseEvent* event)
{
    if (!renderer_)
        return;
    if (chart_->isMousePressed())
        chart_->confirmMouseDrag();
    if (!chart_->isMouseDragging())
        return;
    dragged_ = true;
    const double y = chart_->plot()->yAxis->pixelToCoord(event->position().y());
    // While the mouse moves, just the chart and the read-outs follow; the final argument false
    // marks the position as provisional. A trigger level reaches the engine on release, so that a
    // drag does not restart the acquisition at every step.
    switch (dragKind_) {
        case 0: chart_->stopMouseTracking(); break;
        case ScopeChart::TimeCursor:
            if (chart_->dragTimeCursorAt(event->position().toPoint(), false))
                showTimeMeasurement();
            else
                dragKind_ = 0;
            break;
        case ScopeChart::ChannelCursor1:
        case ScopeChart::ChannelCursor2:
            if (chart_->dragChannelCursor(dragKind_, y, false))
                showCursorValue(dragKind_ == ScopeChart::ChannelCursor1 ? 1 : 2, true);
            break;
        case ScopeChart::TriggerLevel1:
        // Subtracting 1 turns the drag kind into the trigger index 0 or 1, which relies on
        // TriggerLevel1 and TriggerLevel2 having the values 1 and 2.
        case ScopeChart::TriggerLevel2: chart_->setTriggerLevelMarker(dragKind_ - 1, y); break;
        default: break;
    }
}

void HiResScopeView::onChartRelease(QMouseEvent* event)
{
    chart_->unsetCursor();
    // The chart base ends its tracking on the same release before this runs: the drag is what
    // the moves since the press were.
    const bool dragging = dragged_ || chart_->isMouseDragging();
    dragged_ = false;
    // A click without movement changes nothing, so touching a trigger marker does not restart the
    // acquisition.
    if (!dragging || event->button() != Qt::LeftButton) {
        chart_->stopMouseTracking();
        dragKind_ = 0;
        return;
    }
    const double y = chart_->plot()->yAxis->pixelToCoord(event->position().y());
    switch (dragKind_) {
        case ScopeChart::TriggerLevel1:
        case ScopeChart::TriggerLevel2:
            chart_->setTriggerLevelMarker(dragKind_ - 1, y);
            commitTriggerLevel(dragKind_ - 1, y);
            // Reads the level back from the engine, so the marker comes to rest on the value held
            // there and not on the spot where the mouse let go.
            showTriggerLevel(dragKind_ - 1);
            break;
        case ScopeChart::ChannelCursor1:
        case ScopeChart::ChannelCursor2:
            if (chart_->dragChannelCursor(dragKind_, y, true))
                showCursorValue(dragKind_ == ScopeChart::ChannelCursor1 ? 1 : 2, true);
            break;
        case ScopeChart::TimeCursor:
            if (chart_->dragTimeCursorAt(event->position().toPoint(), true))
                showTimeMeasurement();
            break;
        default: break;
    }
    chart_->stopMouseTracking();
    dragKind_ = 0;
}

// The set-up pane and the waveform generator ask for the renderer reset with one event.
static_assert(CWaveFormGeneratorPane::kGeneratorStoppedEvent == HiResScopeSetupPane::kResetRendererEvent);

bool HiResScopeView::event(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(CChannelListPane::kChannelTakenBackEvent)) {
        // The event's first parameter carries the number of channels the list has kept;
        // onChannelCount compares it with the engine's selection before it starts anything.
        onChannelCount(static_cast<int>(static_cast<mfcext::mvc::FormEvent*>(event)->WParam()));
        return true;
    }
    if (event->type() == static_cast<QEvent::Type>(HiResScopeSetupPane::kResetRendererEvent)) {
        if (static_cast<mfcext::mvc::FormEvent*>(event)->WParam() == 1 && renderer_)
            renderer_->reset();
        return true;
    }
    return CJOVEditView::event(event);
}

// --- Closing

void HiResScopeView::closeEvent(QCloseEvent* event)
{
    shutDown();
    CJOVEditView::closeEvent(event);
}

void HiResScopeView::takeUpUnits()
{
    motion::host::DriveController* drive = GetFormSession() ? GetFormSession()->GetDriveController() : nullptr;
    if (closing_ || !engine_ || !drive || !isConnected())
        return;
    // Remembered before the stop, because a scope that was standing still has to stay so after the
    // change of units.
    const bool collecting = engine_->IsCollecting();
    engine_->Stop();
    try {
        // Each trigger keeps its level on the drive: its raw threshold, read in the new units.
        std::array<std::int64_t, 2> raw{};
        for (int n = 0; n < 2; ++n)
            if (const daq::ISignal* trigger = engine_->GetTrigger(n != 0).GetSignal())
                raw[static_cast<std::size_t>(n)] = trigger->GetRaw();
        // The raw thresholds were read above, while the old signals were still in place.
        // Everything created after this line uses the new scaling.
        engine_->UpdateSignalScaling(&drive->GetHostResources());
        const daq::SignalScaling& scaling = engine_->GetSignalScaling();
        daq::SignalList signals;
        for (const daq::SignalPtr& signal : engine_->GetSelectedSignals())
            signals.push_back(daq::CreateSignal(signal->GetId(), scaling));
        // The references are plain pointers into signals, so that list has to live at least until
        // SetSelectedSignals returns.
        daq::SignalRefs refs;
        for (const daq::SignalPtr& signal : signals)
            refs.push_back(signal.get());
        engine_->SetSelectedSignals(refs);
        ScopeSettings& settings = ScopeSettings::Instance();
        for (int n = 0; n < 2; ++n) {
            daq::SignalHandle handle = engine_->GetTrigger(n != 0);
            const daq::ISignal* old = handle.GetSignal();
            const std::int32_t source = settings.triggerSource(n);
            // A trigger that is off has nothing to convert, and an aggregate trigger is made of
            // status bits, not of a level in some unit.
            if (source == 0 || old == nullptr || old->GetId() == ScopeSettings::kAggregateSignal)
                continue;
            daq::SignalPtr fresh = daq::CreateSignal(old->GetId(), scaling);
            // The raw value stays and its reading changes: if a count stood for 0.01 and now
            // stands for 0.02, a threshold of 1000 counts moves from 10 to 20 in the settings
            // while the drive triggers at the same point.
            fresh->SetRawValue(raw[static_cast<std::size_t>(n)]);
            settings.setTriggerLevel(n, fresh->GetValue());
            handle.SetSignal(std::move(fresh));
            if (n == 0)
                engine_->SetTrigger1(handle);
            else
                engine_->SetTrigger2(handle);
        }
    } catch (const daq::DataAcquisitionException& failure) {
        reportAcquisitionError(QStringLiteral("Could not Start Data Acquisition.\n"), failure.code);
        return;
    }
    // The series, the rows and the set-up name the new units; nothing drawn in the old stays.
    chart_->resetSeriesData();
    showLiveSeries(engine_->GetSelectedSignals());
    channelList_->UpdateControls();
    setupPane_->UpdateControls();
    showTriggerLevel(0);
    if (ScopeSettings::Instance().trigger.triggerSource2 != 0)
        showTriggerLevel(1);
    if (renderer_)
        renderer_->reset();
    try {
        // Written even when the scope was stopped, so that the drive holds the rebuilt signals and
        // triggers at the next start.
        engine_->WriteConfiguration(Link());
        if (collecting)
            engine_->Start(Link());
    } catch (const daq::DataAcquisitionException& failure) {
        reportAcquisitionError(QStringLiteral("Could not Start Data Acquisition.\n"), failure.code);
    }
}

void HiResScopeView::shutDown()
{
    if (!beginShutDown())
        return;
    if (offlinePane_) {
        // The subscriptions are taken off while the offline pane, the set-up pane and the channel
        // list all still exist.
        channelList_->RemoveSubscriber(offlinePane_);
        offlinePane_->setActive(false);
        for (IOfflineDisplaySubscriber* subscriber :
             std::initializer_list<IOfflineDisplaySubscriber*>{this, setupPane_, channelList_})
            offlinePane_->unsubscribe(subscriber);
    }
    // The set-up has to be kept before the engine is released and before the time base is put back
    // to its defaults further down; otherwise the next scope would be handed those defaults as if
    // they were the user's.
    ScopeSettings& settings = ScopeSettings::Instance();
    // What this scope recorded is where the next scope of its session starts.
    if (engine_ && channelList_ && GetFormSession())
        KeptScopeSetup::Of(settings, channelList_->liveChannels()).keepIn(*GetFormSession(), kTemplateId);
    if (engine_) {
        // The steps are in a fixed order: the capture file ends, the engine stops, the view
        // unsubscribes, and then the engine is released. Calls posted by the worker before the
        // stop can still run afterwards; handleData and the error report test closing_ for that
        // reason.
        if (captureId_ != 0)
            engine_->RemoveFileSubscriber(captureId_);
        captureId_ = 0;
        engine_->Stop();
        engine_->RemoveSubscriber(this);
        engine_.reset();
    }
    chart_->clearAllSeries();
    // The next scope starts at the shared defaults of the time base.
    settings.timeDivision = {0.001, 1};
    settings.rateCode = 1;
    // A slower rate a slow link needed is not the next scope's.
    settings.rollRateCode = ScopeSettings::kDefaultRollRateCode;
    renderer_.reset();
    rendererMode_ = 0;
    // Whatever the session's access, a generator left running would keep exciting the loop.
    if (waveformPane_)
        waveformPane_->OnDetached();
}

// --- Capture and import

void HiResScopeView::checkCaptureEnded()
{
    // The engine may end a capture by itself, and the sign of it is that it no longer knows the
    // subscriber's id. The button then goes back to offering a new capture; an id of 0 means none
    // is running.
    if (captureId_ == 0 || (engine_ && engine_->HasFileSubscriber(captureId_)))
        return;
    captureId_ = 0;
    Controls().SetControlText(IdDataCapture, tr(kDataCapture));
}

void HiResScopeView::toggleDataCapture()
{
    // The second press ends the capture: the file is taken off while the engine goes on recording
    // for the chart.
    if (captureId_ != 0) {
        Controls().SetControlText(IdDataCapture, tr(kDataCapture));
        if (engine_)
            engine_->RemoveFileSubscriber(captureId_);
        captureId_ = 0;
        return;
    }
    if (!isConnected() || !engine_)
        return;
    // Stopped before the file is chosen, so that nothing is recorded while the dialog is open and
    // the file begins with a fresh start of the engine.
    if (engine_->IsCollecting())
        engine_->Stop();
    const QString path = chooseFile_ ? chooseFile_(true) : ChooseScopeFile(this, true);
    try {
        // A cancelled choice gives an empty path: no file is added and captureId_ stays 0, but the
        // engine is started all the same. The caption below changes only if a file was added.
        if (!path.isEmpty())
            captureId_ = engine_->AddFileSubscriber(path.toStdString(), 0);
        engine_->Start(Link());
    } catch (const daq::DataAcquisitionException& failure) {
        // A file that cannot be written is said, and nothing records.
        if (captureId_ != 0)
            engine_->RemoveFileSubscriber(captureId_);
        captureId_ = 0;
        ShowError(QString::fromStdString(failure.what()));
        return;
    }
    if (captureId_ != 0)
        Controls().SetControlText(IdDataCapture, tr(kEndCapture));
}

void HiResScopeView::importData()
{
    if (isConnected() && engine_ && engine_->IsCollecting())
        engine_->Stop();
    // Runs after the stop, so that a capture the engine has already ended is no longer offered for
    // ending while the file is shown.
    checkCaptureEnded();
    showRecordedFile(ImportScopeData::HiResCsvFile, ImportScopeData::ScopeOfflineDisplayPane::HiResFile);
}

void HiResScopeView::setOfflineDisplay(bool on)
{
    const bool connected = isConnected() && engine_;
    if (on) {
        // Without a renderer, live data still on its way is dropped and cannot be drawn over the
        // file, and the mouse cannot drag cursors on it.
        renderer_.reset();
        rendererMode_ = 0;
        chart_->hideAllCursors();
        // A file has no trigger levels, and the live read-outs measure nothing of it.
        chart_->showFirstTriggerMarker(false);
        chart_->showSecondTriggerMarker(false);
        for (int id : {int(IdTimeValue), int(IdFrequencyValue), int(IdCursor1Value), int(IdCursor2Value)})
            Controls().SetControlText(id, QString());
        for (int id : {int(IdTimeCheck), int(IdDataCapture), int(IdCursor1Signal), int(IdCursor2Signal)})
            Control(id)->setEnabled(false);
        setupPane_->setEnabled(false);
        // The file's pane stands in for the set-up, whose controls say nothing of the file: the
        // view keeps the room of a small screen.
        setupPane_->hide();
        if (waveformPane_)
            waveformPane_->setEnabled(false);
        offlinePane_->setActive(true);
        // The way back to live data is offered only if there is a connected drive with an engine
        // to return to.
        Control(IdLiveData)->setVisible(connected);
    } else {
        for (int id : {int(IdTimeCheck), int(IdDataCapture), int(IdCursor1Signal), int(IdCursor2Signal)})
            Control(id)->setEnabled(connected);
        Control(IdLiveData)->hide();
        offlinePane_->setActive(false);
        setupPane_->show();
        // The channel cursors the file hid come back with the live channels they measure (the
        // time cursors come back with the first live data).
        const ScopeSettings& settings = ScopeSettings::Instance();
        chart_->showChannelCursors1(settings.cursorSignal1 > 0);
        chart_->showChannelCursors2(settings.cursorSignal2 > 0);
        chart_->showFirstTriggerMarker(true);
        chart_->showSecondTriggerMarker(settings.trigger.triggerSource2 != 0);
    }
    clearTraces(true);
}

void HiResScopeView::returnToLiveData()
{
    // Comes first because the series, the start and the cursor pairs below work from the live
    // channels. A failure is reported but does not stop the return.
    if (!channelList_->RestoreChannels())
        ShowError(tr("Failed to restore active signals in Cahnnels list."));
    setOfflineDisplay(false);
    if (!isConnected() || !engine_)
        return;
    // The file drew its signals in its own order of colours.
    showLiveSeries(engine_->GetSelectedSignals());
    // The import released the renderer. It has to be back before the start, or rendererMode_ 0
    // would make the callbacks discard the first files.
    selectRenderer();
    if (Link()) {
        try {
            if (!engine_->GetSelectedSignals().empty())
                engine_->Start(Link());
        } catch (const daq::DataAcquisitionException& failure) {
            ShowError(QString::fromStdString(failure.what()));
            return;
        }
    }
    // setOfflineDisplay(false) shows the set-up pane again but leaves it disabled; it becomes
    // usable here, once a needed start has succeeded.
    setupPane_->setEnabled(true);
    if (waveformPane_)
        waveformPane_->setEnabled(true);
}

}  // namespace jov::setup::qor
