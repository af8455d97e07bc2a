#include "gui/scope/CScopeView.h"

#include "app/CommandLineOptions.h"
#include "app/session/CUserUnitsTranslation.h"
#include "daq/categories/SignalCategories.h"
#include "framework/IFormSession.h"
#include "framework/views/FormMessageBox.h"
#include "gui/driveconfig/units/SessionUnits.h"
#include "gui/scope/CChannelListPane.h"
#include "gui/scope/CScopeSetupPane.h"
#include "gui/scope/CWaveFormGeneratorPane.h"
#include "gui/scope/ChannelsCsv.h"
#include "gui/scope/DataFileReader.h"
#include "gui/scope/KeptScopeSetup.h"
#include "gui/scope/LegacyPlot.h"
#include "gui/scope/LegacyScopeRenderers.h"
#include "gui/scope/ScopeEditor.h"
#include "gui/scope/ScopeOfflineDisplayPane.h"
#include "gui/scope/ScopeSettings.h"
#include "gui/scope/ScopeUnitsWatch.h"
#include "gui/scope/ScopeSetupEditor.h"
#include "gui/scope/TraceLogger.h"
#include "gui/scope/TraceSignals.h"
#include "gui/scope/WaveFormGeneratorEditor.h"
#include "model/DriveModel.h"
#include "model/status/Trace.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"
#include "transfer/status/ScopeAcquisition.h"
#include "transfer/status/SignalTable.h"
#include "transfer/status/SignalsTransfer.h"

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

#include <algorithm>
#include <cmath>
#include <optional>

namespace jov::setup::qor {

namespace model = motion::drive::model;
namespace transfer = motion::drive::transfer;
using model::status::Trace;

namespace {

const QColor kGraticule(0, 128, 0);
// The conversion kinds of the signal table: the calibration unit of the position and the
// velocity feedback.
constexpr int kPositionKind = 8;
constexpr int kVelocityKind = 9;

// Whether a triggered capture goes the way its slope asks through the trigger. The drive fires on
// the first sample pair that crosses the level; a measured signal that steps by a count (the
// measured velocity) crosses back and forth on its way, so that a falling wave also brings a
// rising pair. The trend over a twentieth of the capture on each side of the trigger tells the
// two apart. A capture whose trigger signal is not traced, or that is too short to tell, is kept.
bool GoesTheWayOfItsSlope(const Trace& trace, const std::vector<double>& samples)
{
    const std::int32_t edge = trace.GetTriggerEdge();
    if (edge != Trace::kEdgeUp && edge != Trace::kEdgeDown)
        return true;
    const std::vector<model::status::TracedSignal>& signals = trace.GetSignals();
    const auto traced = std::find_if(signals.begin(), signals.end(), [&](const model::status::TracedSignal& signal) {
        return signal.number == trace.GetTriggerSignal();
    });
    if (traced == signals.end())
        return true;
    const std::size_t columns = signals.size();
    const auto column = static_cast<std::size_t>(traced - signals.begin());
    const std::size_t rows = samples.size() / columns;
    const std::size_t span = std::max<std::size_t>(2, rows / 20);
    const auto at = static_cast<std::size_t>(std::max(0, trace.GetTriggerPosition()));
    if (at < span || at + span >= rows)
        return true;
    double before = 0.0;
    double after = 0.0;
    for (std::size_t i = 1; i <= span; ++i) {
        before += samples[(at - i) * columns + column];
        after += samples[(at + i) * columns + column];
    }
    return edge == Trace::kEdgeUp ? after >= before : after <= before;
}

}  // namespace

CScopeView::CScopeView(mfcext::mvc::IFormSession* session, QWidget* parent) : ScopeViewBase(kDialogId, session, parent)
{
    setWindowTitle(QStringLiteral("Scope"));
    // The view registers its capture option itself: "Data Capture" is there on every start, as
    // on the high-resolution scope.
    CommandLineOptions::Instance().AddOption(kCaptureOption);
    BuildControls();
}

CScopeView::~CScopeView()
{
    shutDown();
}

void CScopeView::BuildControls()
{
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    layout->addLayout(left);
    plot_ = new LegacyPlot;
    // A screen of 1366 x 768 leaves the view some 960 x 600 pixels: the plot gives way first.
    plot_->setMinimumSize(420, 220);
    QVBoxLayout* centre = plotColumn(IdPlot, plot_);
    QGroupBox* measure = buildMeasureControls(tr("Measure "));
    QHBoxLayout* files = buildFileButtons(IdImport, tr("Live Data"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(measure);
    bottom->addLayout(files, 1);
    centre->addLayout(bottom);
    layout->addLayout(centre, 1);

    connect(static_cast<QCheckBox*>(Control(IdTimeCheck)), &QCheckBox::clicked, this, [this](bool on) {
        clearTimeSpan();
        plot_->showLimit(TimeLimit, on);
        // The cursors read where they stand from the start, not only once dragged.
        readLimitPositions(TimeLimit);
        showTimeMeasurement();
    });
    for (auto [param, combo, pair] : {std::tuple{ScopeEditor::kCursor1, IdCursor1Signal, 1},
                                      std::tuple{ScopeEditor::kCursor2, IdCursor2Signal, 2}}) {
        connect(static_cast<QComboBox*>(Control(combo)), &QComboBox::activated, this,
                [this, param = param, combo = combo, pair = pair] {
                    OnEnumSelChange(param, combo);
                    const ScopeSettings& settings = ScopeSettings::Instance();
                    plot_->showLimit(pair, (pair == 1 ? settings.cursorSignal1 : settings.cursorSignal2) != 0);
                    readLimitPositions(pair);
                    showChannelMeasurement(pair);
                });
    }
    connect(plot_, &LegacyPlot::limitGrabbed, this, [this](int limit) { onLimitGrabbed(limit); });
    connect(plot_, &LegacyPlot::limitMoved, this, [this](int limit) { onLimitMoved(limit); });
    connect(plot_, &LegacyPlot::limitDropped, this, [this](int limit) { onLimitDropped(limit); });
}

CScopeSetupPane* CScopeView::setupPane() const
{
    return setupPane_;
}

transfer::TransferSet* CScopeView::transfers() const
{
    mfcext::mvc::IFormSession* session = GetFormSession();
    return session && session->GetDriveController() ? session->GetTransferSet() : nullptr;
}

Trace* CScopeView::editedTrace() const
{
    return setupPane_ && setupPane_->setupEditor() ? setupPane_->setupEditor()->trace() : nullptr;
}

std::int32_t CScopeView::traceMode() const
{
    const Trace* trace = editedTrace();
    return trace ? trace->GetMode() : Trace::kNoMode;
}

void CScopeView::DrawGraticule()
{
    plot_->addLineAnnotation(50.15, 0, 50.15, 100, kGraticule);
    plot_->addLineAnnotation(50, 0, 50, 100, kGraticule);
    plot_->addLineAnnotation(0, 50.15, 100, 50.15, kGraticule);
    for (int x = 2; x < 100; x += 2) {
        plot_->addLineAnnotation(x, 50.65, x, 49, kGraticule);
        plot_->addLineAnnotation(49.3, x, 51.1, x, kGraticule);
    }
}

void CScopeView::OnInitialUpdate()
{
    CJOVEditView::OnInitialUpdate();
    setWindowTitle(QStringLiteral("Scope"));
    ScopePlotAccess::Instance().setView(this);
    plot_->setXAxis(0.0, 100.0);
    plot_->setExportTime([](double x) { return LegacyScope::PlotTimeMs(x, ScopeSettings::Instance().divisionMs()); });
    plot_->setYAxis(-10.0, 20.0);
    DrawGraticule();
    mfcext::mvc::IFormSession* session = GetFormSession();
    if (!session)
        return;
    auto* left = static_cast<QVBoxLayout*>(static_cast<QHBoxLayout*>(layout())->itemAt(0)->layout());
    setupPane_ = new CScopeSetupPane(this, *session);
    units_ = TranslationOf(session);
    setupPane_->AddSubscriber(this);
    channelList_ = new CChannelListPane(this, std::make_unique<TraceActiveSignals>(session->GetDriveModel1()));
    // A scope of this session closed before (a reconnect closes the project's windows): this one
    // records again as that one did.
    if (const std::optional<KeptScopeSetup> kept =
            isConnected() ? KeptScopeSetup::keptIn(*session, kTemplateId) : std::nullopt) {
        kept->restoreInto(ScopeSettings::Instance());
        setupPane_->openWithSettings();
        channelList_->openWith(kept->channels);
    }
    setupPane_->AddSubscriber(channelList_);
    AddOwnedPane(setupPane_);
    left->addWidget(setupPane_);
    AddSubscriber(setupPane_);
    // The set-up editor knows the drive's rate: the location base follows it.
    if (setupPane_->setupEditor())
        locationBase_ = std::max<std::int32_t>(1, setupPane_->setupEditor()->locationBase());
    placeChannelList(setupPane_);
    waveformPane_ = new CWaveFormGeneratorPane(this, *session);
    AddOwnedPane(waveformPane_);
    left->addWidget(waveformPane_);
    rebuildEditor();
    placeOfflinePane(
        left,
        [this](const std::vector<ImportScopeData::SignalInfo>& signals, double perDivision, bool milliseconds) {
            return std::make_unique<LegacyScope::OfflineLegacyScopeRenderer>(this, signals, perDivision, milliseconds);
        },
        {this, channelList_, setupPane_});
    offlinePane_->setActive(false);
    SelectEnumValue(ScopeEditor::kCursor1, IdCursor1Signal);
    SelectEnumValue(ScopeEditor::kCursor2, IdCursor2Signal);
    Control(IdCursor1Signal)->setEnabled(true);
    Control(IdCursor2Signal)->setEnabled(true);
    timer_->start(kOnlineTimerMs);
    if (!isConnected()) {
        goOffline();
        return;
    }
    transfer::TransferSet* set = transfers();
    acquisition_ = set ? set->HoldScopeAcquisition() : nullptr;
    if (acquisition_) {
        acquisition_->Subscribe(this);
        acquisition_->Start();
    }
    if (set)
        unitsWatch_ = std::make_unique<ScopeUnitsWatch>(*set, [this] { takeUpUnits(); });
    offline_ = true;
    goOnline();
    renderer_ = std::make_unique<LegacyScope::LegacyScopeRenderer>(this);
    rebuildChannels();
    showTriggerLimit();
    if (CommandLineOptions::Instance().GetOption(kCaptureOption)) {
        Control(IdDataCapture)->show();
        Control(IdDataCapture)->setEnabled(true);
    }
}

// --- On and off line

void CScopeView::whileDisconnected()
{
    if (!offline_)
        goOffline();
}

void CScopeView::goOffline()
{
    if (offlineAnnotation_ < 0)
        offlineAnnotation_ = plot_->addTextAnnotation(tr("Off-Line"), 15, 85, Qt::white);
    offline_ = true;
    if (acquisition_)
        acquisition_->Pause();
    renderer_.reset();
    plot_->setDirty();
    enableLiveControls(false);
}

void CScopeView::enableLiveControls(bool enable)
{
    // Nothing to set up, record, measure or excite without the drive; a file can still be shown.
    for (QWidget* pane :
         {static_cast<QWidget*>(setupPane_), static_cast<QWidget*>(channelList_), static_cast<QWidget*>(waveformPane_)})
        if (pane)
            pane->setEnabled(enable);
    for (int id : {int(IdTimeCheck), int(IdDataCapture), int(IdCursor1Signal), int(IdCursor2Signal)})
        Control(id)->setEnabled(enable);
}

void CScopeView::goOnline()
{
    if (!offline_)
        return;
    if (offlineAnnotation_ >= 0)
        plot_->removeAnnotation(offlineAnnotation_);
    offlineAnnotation_ = -1;
    const Trace* trace = editedTrace();
    if (acquisition_ && trace && !trace->GetSignals().empty())
        acquisition_->Resume();
    offline_ = false;
    plot_->setDirty();
    if (!imported_)
        enableLiveControls(true);
}

// --- Editor, channels, cursors

void CScopeView::rebuildEditor()
{
    mfcext::mvc::IFormSession* session = GetFormSession();
    auto editor = std::make_unique<ScopeEditor>(
        std::make_unique<TraceActiveSignals>(session ? session->GetDriveModel1() : nullptr));
    editor->initialize();
    SetEditor(std::move(editor));
    FillEnumCombo(ScopeEditor::kCursor1, IdCursor1Signal, 0);
    FillEnumCombo(ScopeEditor::kCursor2, IdCursor2Signal, 0);
}

void CScopeView::rebuildChannels()
{
    if (!GetEditor())
        return;
    if (capturing())
        toggleDataCapture();
    ScopePlotAccess& access = ScopePlotAccess::Instance();
    access.removeAllChannels();
    resetCursorSelections();
    if (const Trace* trace = editedTrace()) {
        for (std::size_t i = 0; i < trace->GetSignals().size(); ++i) {
            const int channel = access.addChannel();
            plot_->setChannelColour(channel, LegacyScope::ChannelColour(channel));
            // Exported in the signal's units, as the channel list names them.
            const std::int32_t signal = trace->GetSignals()[i].number;
            const SignalCategories::Signal* known = SignalCategories::Instance().findSignal(signal);
            plot_->setChannelExport(
                channel,
                known ? CsvHeader(QString::fromStdString(known->name), QString::fromStdString(known->unit))
                      : QString::number(signal),
                [signal](double y) { return LegacyScope::PlotValue(signal, y); });
        }
    }
}

// A change of units, motor or feedback renames the signals: the plot's channels, their rows, the
// set-up and the exported columns take the new names (the samples are converted as they come). A
// capture under way ends, so that its file's header names the units of all its rows.
void CScopeView::takeUpUnits()
{
    if (closing_ || imported_ || !GetEditor())
        return;
    rebuildChannels();
    channelList_->UpdateControls();
    setupPane_->UpdateControls();
    showTriggerLimit();
}

void CScopeView::resetCursorSelections()
{
    if (!GetEditor())
        return;
    int first = 0;
    int second = 0;
    GetEditor()->getEnumParam(ScopeEditor::kCursor1, first);
    GetEditor()->getEnumParam(ScopeEditor::kCursor2, second);
    if (first == 0) {
        Controls().SetControlText(IdCursor1Value, QString());
        plot_->showLimit(Cursor1Limit, false);
    }
    if (second == 0) {
        Controls().SetControlText(IdCursor2Value, QString());
        plot_->showLimit(Cursor2Limit, false);
    }
    GetEditor()->setEnumParam(ScopeEditor::kCursor1, first);
    GetEditor()->setEnumParam(ScopeEditor::kCursor2, second);
    SelectEnumValue(ScopeEditor::kCursor1, IdCursor1Signal);
    SelectEnumValue(ScopeEditor::kCursor2, IdCursor2Signal);
    GetEditor()->setModified(false);
}

void CScopeView::showTimeMeasurement()
{
    if (!static_cast<QCheckBox*>(Control(IdTimeCheck))->isChecked())
        return;
    // In the time of what the plot shows, the live trace's or a file's, and in the unit of its
    // time per division.
    const double spanMs =
        std::abs(plot_->timeMs(limitDivisions_[0][0] * 10.0) - plot_->timeMs(limitDivisions_[0][1] * 10.0));
    const double divisionMs = std::abs(plot_->timeMs(10.0) - plot_->timeMs(0.0));
    if (divisionMs < 1.0)
        showTimeSpan(spanMs * 1000.0, "usec", 1e-6);
    else if (divisionMs >= 1000.0)
        showTimeSpan(spanMs / 1000.0, "sec", 1.0);
    else
        showTimeSpan(spanMs, "msec", 1e-3);
}

void CScopeView::showChannelMeasurement(int pair)
{
    ScopeSettings& settings = ScopeSettings::Instance();
    const std::int32_t signal = pair == 1 ? settings.cursorSignal1 : settings.cursorSignal2;
    const int edit = pair == 1 ? IdCursor1Value : IdCursor2Value;
    QString text;
    const SignalCategories::Signal* entry = signal > 0 ? SignalCategories::Instance().findSignal(signal) : nullptr;
    if (entry && ScopeSettings::hasChannel(signal)) {
        const auto& lines = limitDivisions_[static_cast<std::size_t>(pair)];
        const ScopeSettings::ScaleRow& scale = ScopeSettings::scaleRow(settings.channelRecord(signal).scaleStep);
        text = QString::asprintf("%.3f %s%s", std::abs(lines[0] - lines[1]) * scale.number, scale.prefix,
                                 entry->unit.c_str());
    }
    Controls().SetControlText(edit, text);
}

// --- Trigger level

double CScopeView::triggerScale() const
{
    const Trace* trace = editedTrace();
    if (!trace || !ScopeSettings::hasChannel(trace->GetTriggerSignal()))
        return 1.0;
    const ScopeSettings::ScaleRow& scale =
        ScopeSettings::scaleRow(ScopeSettings::Instance().channelRecord(trace->GetTriggerSignal()).scaleStep);
    return scale.factor * scale.number;
}

void CScopeView::showTriggerLimit()
{
    // A file shown has no trigger level of the drive's.
    const Trace* trace = editedTrace();
    const bool shown = !imported_ && trace && !trace->GetSignals().empty();
    plot_->showLimit(TriggerLimit, shown);
    if (shown)
        showTriggerLevel();
}

void CScopeView::showTriggerLevel()
{
    const Trace* trace = editedTrace();
    if (!trace)
        return;
    const double level =
        units_ ? units_->signalToUser(trace->GetTriggerSignal(), trace->GetTriggerLevel()) : trace->GetTriggerLevel();
    const double position = level * 10.0 / triggerScale() + 50.0;
    plot_->setLimitPosition(TriggerLimit, 0, position);
    plot_->setLimitPosition(TriggerLimit, 1, position);
    plot_->setDirty();
}

void CScopeView::readLimitPositions(int limit)
{
    if (limit < 0 || limit > 2)
        return;
    // Percent of the plot, in divisions.
    for (int line = 0; line < 2; ++line)
        limitDivisions_[static_cast<std::size_t>(limit)][static_cast<std::size_t>(line)] =
            plot_->limitPosition(limit, line) / 10.0;
}

void CScopeView::onLimitGrabbed(int limit)
{
    if (limit == TriggerLimit)
        triggerLimitPosition_ = plot_->limitPosition(TriggerLimit, 0);
}

void CScopeView::onLimitMoved(int limit)
{
    if (limit != TriggerLimit) {
        if (limit < 0 || limit > 2)
            return;
        readLimitPositions(limit);
        if (limit == TimeLimit)
            showTimeMeasurement();
        else
            showChannelMeasurement(limit);
        return;
    }
    // Both lines of the trigger level move together, whichever was grabbed.
    const double first = plot_->limitPosition(TriggerLimit, 0);
    const double moved = first == triggerLimitPosition_ ? plot_->limitPosition(TriggerLimit, 1) : first;
    plot_->setLimitPosition(TriggerLimit, 0, moved);
    plot_->setLimitPosition(TriggerLimit, 1, moved);
    triggerLimitPosition_ = moved;
    const double level = (moved - 50.0) / 10.0 * triggerScale();
    const std::vector<ILegacyPlotUpdateSubscriber*> subscribers = plotSubscribers_;
    for (ILegacyPlotUpdateSubscriber* subscriber : subscribers)
        subscriber->OnLevelDragged(level);
}

void CScopeView::onLimitDropped(int limit)
{
    if (limit != TriggerLimit)
        return;
    const double level = (plot_->limitPosition(TriggerLimit, 0) - 50.0) / 10.0 * triggerScale();
    const std::vector<ILegacyPlotUpdateSubscriber*> subscribers = plotSubscribers_;
    for (ILegacyPlotUpdateSubscriber* subscriber : subscribers)
        subscriber->OnLevelDropped(level);
}

void CScopeView::AddSubscriber(ILegacyPlotUpdateSubscriber* subscriber)
{
    AddSubscriberOnce(plotSubscribers_, subscriber);
}

void CScopeView::RemoveSubscriber(ILegacyPlotUpdateSubscriber* subscriber)
{
    RemoveSubscriberFrom(plotSubscribers_, subscriber);
}

// --- Conversion

double CScopeView::signalValueForPlot(std::int32_t signalNumber, double value)
{
    if (!units_ || signalNumber < 0 || signalNumber >= transfer::status::SignalTable::kSignalCount)
        return value;
    // The kind of the signal's values, not its unit column: a loaded table holds the feedback
    // calibration's unit there instead, once the drive has one. A filter stage takes the kind of
    // the place it filters.
    int kind = transfer::status::SignalTable::BaseUnitSource(signalNumber);
    if (transfer::TransferSet* set = transfers()) {
        if (const auto* signals =
                dynamic_cast<const transfer::status::SignalsTransfer*>(set->GetTransfer(transfer::kSignalsGroup)))
            kind = signals->UnitKindOf(signalNumber);
    }
    mfcext::mvc::IFormSession* session = GetFormSession();
    // The command signal is in the units of the loop the configuration in force commands.
    if (signalNumber == 1 && session && session->GetDriveModel0()) {
        const std::int32_t index =
            waveformPane_ && waveformPane_->editor() ? waveformPane_->editor()->configurationIndex() : 0;
        switch (session->GetDriveModel0()->GetControl().driveConfiguration.GetConfiguration(index).GetMode()) {
            case 1: kind = 0; break;
            case 2: kind = kVelocityKind; break;
            case 3:
            case 4: kind = kPositionKind; break;
            default: break;
        }
    }
    // The acquisition hands the samples over in the drive's units already, but for the positions
    // the position status scales: those are in base units through the feedback's calibration, and
    // go back to counts first.
    if (kind == kPositionKind) {
        const transfer::status::SignalTable::Row row = transfer::status::SignalTable::ForProtocol(0)[signalNumber];
        if (row[transfer::status::SignalTable::ScaleGroup] == transfer::kPositionStatusGroup && session &&
            session->GetDriveModel0()) {
            const double scale =
                session->GetDriveModel0()->GetSourceScale(3, motion::drive::model::DriveModel::kDriveLevel);
            if (scale != 0.0)
                value /= scale;
        }
        return units_->positionToUser(value);
    }
    if (kind == kVelocityKind)
        return units_->velocityToUser(value);
    return value;
}

// --- Notifications

void CScopeView::OnScaleChanged()
{
    showTriggerLevel();
    showChannelMeasurement(1);
    showChannelMeasurement(2);
}

void CScopeView::OnTriggerChanged(int /*n*/)
{
    showTriggerLevel();
    // A trace held after a fault starts again with the new trigger.
    if (acquisition_ && !offline_ && !imported_)
        acquisition_->Resume();
}

void CScopeView::OnSetupApplied()
{
    plot_->clearPlot();
    if (!acquisition_)
        return;
    acquisition_->Resume();
    if (traceMode() == Trace::kSingle)
        acquisition_->Run();
}

void CScopeView::OnStopRequested()
{
    if (renderer_)
        renderer_->clear();
    if (acquisition_ && traceMode() == Trace::kSingle)
        acquisition_->SetRunning(false);
}

void CScopeView::OnModeChanged()
{
    if (renderer_)
        renderer_->clear();
}

void CScopeView::OnChannelsChanged(bool listChanged)
{
    if (listChanged && renderer_)
        renderer_->clear();
}

void CScopeView::OnChannelRemoved()
{
    rebuildEditor();
    rebuildChannels();
    showTriggerLimit();
}

void CScopeView::OnPresetApplied(int /*presetIndex*/)
{
    if (renderer_)
        renderer_->clear();
    rebuildEditor();
    rebuildChannels();
    showTriggerLimit();
    SelectEnumValue(ScopeEditor::kCursor1, IdCursor1Signal);
    SelectEnumValue(ScopeEditor::kCursor2, IdCursor2Signal);
}

void CScopeView::OnChannelAdded()
{
    rebuildEditor();
    rebuildChannels();
    SelectEnumValue(ScopeEditor::kCursor1, IdCursor1Signal);
    SelectEnumValue(ScopeEditor::kCursor2, IdCursor2Signal);
    showTriggerLimit();
    if (acquisition_ && !offline_ && !imported_)
        acquisition_->Resume();
}

void CScopeView::OnTraceData(int /*reserved*/)
{
    if (closing_)
        return;
    mfcext::mvc::IFormSession* session = GetFormSession();
    const std::shared_ptr<model::DriveModel> drive = session ? session->GetDriveModel0() : nullptr;
    if (!drive)
        return;
    // The samples are cleared when this call returns: the drawing gets a copy.
    const Trace& trace = drive->GetStatus().trace;
    auto copy = std::make_shared<LegacyScope::TraceCopy>();
    copy->mode = trace.GetMode();
    for (const model::status::TracedSignal& signal : trace.GetSignals())
        copy->signals.push_back(signal.number);
    copy->samples = trace.CopySamples();
    // In Normal the drive is armed again after each capture: one that crossed the level against
    // the slope chosen is not shown, and the next crossing brings the next picture.
    if (copy->mode == Trace::kNormal && !GoesTheWayOfItsSlope(trace, copy->samples))
        return;
    calls_.Post([this, copy] {
        if (!renderer_ || closing_)
            return;
        renderer_->draw(copy.get());
        ++tracesDrawn_;
    });
}

void CScopeView::OnTraceFault()
{
    calls_.Post([this] {
        if (renderer_)
            renderer_->clear();
        // The hold runs here, never on the acquisition's thread.
        if (acquisition_ && !closing_)
            acquisition_->Pause();
    });
}

void CScopeView::OnTraceRunning()
{
    calls_.Post([this] {
        if (setupPane_ && traceMode() == Trace::kSingle)
            setupPane_->Controls().SetControlText(CScopeSetupPane::IdStopRun, tr("Stop"));
    });
}

void CScopeView::OnTraceIdle()
{
    calls_.Post([this] {
        if (setupPane_ && traceMode() == Trace::kSingle)
            setupPane_->Controls().SetControlText(CScopeSetupPane::IdStopRun, tr("Run"));
    });
}

// --- Capture and import

bool CScopeView::capturing() const
{
    std::lock_guard lock(const_cast<std::mutex&>(captureMutex_));
    return logger_ != nullptr;
}

void CScopeView::endCapture()
{
    {
        std::lock_guard lock(captureMutex_);
        logger_.reset();
    }
    Controls().SetControlText(IdDataCapture, tr(kDataCapture));
}

void CScopeView::toggleDataCapture()
{
    if (capturing()) {
        endCapture();
        return;
    }
    if (!isConnected())
        return;
    const QString path = chooseFile_ ? chooseFile_(true) : ChooseScopeFile(this, true);
    if (path.isEmpty())
        return;
    const Trace* trace = editedTrace();
    std::vector<std::string> names;
    std::vector<std::string> units;
    if (trace) {
        for (const model::status::TracedSignal& signal : trace->GetSignals()) {
            const SignalCategories::Signal* entry = SignalCategories::Instance().findSignal(signal.number);
            names.push_back(entry ? entry->name : std::to_string(signal.number));
            units.push_back(entry ? entry->unit : std::string());
        }
    }
    auto logger = std::make_unique<TraceLogger>();
    if (!logger->open(path.toStdString())) {
        ShowError(tr("Could not open the file %1.").arg(path));
        return;
    }
    logger->writeHeader(names, units);
    logger->setTimeStep(trace ? (trace->GetSampleDivider() + 1) * 0.05 : 0.05);
    logger->start();
    Controls().SetControlText(IdDataCapture, tr(kEndCapture));
    std::lock_guard lock(captureMutex_);
    logger_ = std::move(logger);
}

void CScopeView::importData()
{
    if (isConnected() && acquisition_) {
        if (traceMode() == Trace::kRoll)
            acquisition_->Stop();
        else
            acquisition_->Pause();
    }
    showRecordedFile(ImportScopeData::LegacyCsvFile, ImportScopeData::ScopeOfflineDisplayPane::ClassicFile);
}

void CScopeView::showFileDisplay(bool on)
{
    const bool connected = isConnected();
    imported_ = on;
    if (on) {
        renderer_.reset();
        for (int id : {int(IdTimeCheck), int(IdDataCapture), int(IdCursor1Signal), int(IdCursor2Signal)})
            Control(id)->setEnabled(false);
        setupPane_->setEnabled(false);
        // The file's pane stands in for the set-up, whose controls say nothing of the file: the
        // view keeps the room of a small screen.
        setupPane_->hide();
        waveformPane_->setEnabled(false);
        offlinePane_->setActive(true);
        Control(IdLiveData)->setVisible(connected);
        showTriggerLimit();
        showTimeMeasurement();
        return;
    }
    setupPane_->show();
    for (int id : {int(IdTimeCheck), int(IdDataCapture), int(IdCursor1Signal), int(IdCursor2Signal)})
        Control(id)->setEnabled(connected);
    Control(IdLiveData)->hide();
    offlinePane_->setActive(false);
    renderer_ = std::make_unique<LegacyScope::LegacyScopeRenderer>(this);
    showTriggerLimit();
    showTimeMeasurement();
}

void CScopeView::returnToLiveData()
{
    if (!channelList_->RestoreChannels())
        ShowError(tr("Failed to restore active signals in Cahnnels list."));
    showFileDisplay(false);
    rebuildChannels();
    if (isConnected() && acquisition_) {
        if (traceMode() == Trace::kRoll) {
            acquisition_->Rearm();
            acquisition_->Start();
        }
        acquisition_->Resume();
    }
    setupPane_->setEnabled(true);
    waveformPane_->setEnabled(true);
}

// --- Closing

void CScopeView::closeEvent(QCloseEvent* event)
{
    shutDown();
    CJOVEditView::closeEvent(event);
}

void CScopeView::shutDown()
{
    if (!beginShutDown())
        return;
    if (capturing())
        endCapture();
    // What this scope recorded is where the next scope of its session starts.
    if (acquisition_ && channelList_ && GetFormSession())
        KeptScopeSetup::Of(ScopeSettings::Instance(), channelList_->liveChannels())
            .keepIn(*GetFormSession(), kTemplateId);
    if (acquisition_) {
        acquisition_->Unsubscribe(this);
        acquisition_ = nullptr;
        if (transfer::TransferSet* set = transfers())
            set->ReleaseScopeAcquisition();
    }
    if (mfcext::mvc::IFormSession* session = GetFormSession(); session && session->GetDriveModel1())
        session->GetDriveModel1()->GetStatus().trace.ClearSignals();
    renderer_.reset();
    if (offlinePane_) {
        for (IOfflineDisplaySubscriber* subscriber :
             std::initializer_list<IOfflineDisplaySubscriber*>{this, channelList_.data(), setupPane_.data()})
            if (subscriber)
                offlinePane_->unsubscribe(subscriber);
        if (channelList_)
            channelList_->RemoveSubscriber(offlinePane_);
    }
    // The generator is switched off before the panes go.
    if (waveformPane_)
        waveformPane_->OnDetached();
    ScopePlotAccess::Instance().clearView(this);
}

}  // namespace jov::setup::qor
