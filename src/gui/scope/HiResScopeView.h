#pragma once

#include "daq/collect/IDataCollectionSubscriber.h"
#include "daq/trigger/ITriggerConfig.h"
#include "framework/CallQueue.h"
#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVEditView.h"
#include "gui/scope/ScopeFiles.h"
#include "gui/scope/ScopeRenderers.h"
#include "gui/scope/ScopeSubscribers.h"

#include <QPointer>

#include <atomic>
#include <memory>
#include <vector>

class QHBoxLayout;
class QTimer;

namespace jov::motion::host {
class ChannelResources;
}
namespace jov::motion::host::DataAcquisition {
class IDataAcquisition;
}

namespace jov::setup::qor::ImportScopeData {
class ScopeOfflineDisplayPane;
}

namespace jov::setup::qor {

class CChannelListPane;
class CWaveFormGeneratorPane;
class HiResScopeSetupPane;
class ScopeChart;
class ScopeUnitsWatch;

// The high-resolution oscilloscope: records up to 16 drive signals through the drive's acquisition
// engine and draws them live with the renderer of the engine's mode, with time and channel cursors,
// measurements, and trigger levels dragged on the chart, while its waveform generator may excite a
// loop. The engine's worker threads only queue: data, mode changes and collection errors reach the
// view as calls on its own thread.
class HiResScopeView : public mfcext::mvc::CJOVEditView,
                       public IScopeSetupSubscriber,
                       public IChannelListSubscriber,
                       public motion::host::DataAcquisition::IDataCollectionSubscriber,
                       public IScopeRendererHost,
                       public IOfflineDisplaySubscriber {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::HiResScope;
    static constexpr int kDialogId = 167;
    enum ControlId : int {
        IdChart = 2847,
        IdTimeCheck = 1440,
        IdTimeValue = 1285,
        IdCursor1Signal = 1172,
        IdCursor1Value = 1293,
        IdCursor2Signal = 1196,
        IdCursor2Value = 1308,
        IdDataCapture = 4077,
        IdImport = 4335,
        IdLiveData = 4339,
    };
    // The timer that follows the drive going on and off line.
    static constexpr int kOnlineTimerMs = 1000;

    explicit HiResScopeView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~HiResScopeView() override;

    void InitView() override;
    void OnInitialUpdate() override;
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    bool TracksModified() override { return false; }
    void CollectGroups(std::vector<int>& /*groups*/) override {}

    void addPlotUpdateSubscriber(IHiResPlotUpdateSubscriber* subscriber);
    void removePlotUpdateSubscriber(IHiResPlotUpdateSubscriber* subscriber);

    // IScopeSetupSubscriber
    void OnOffsetChanged() override {}
    void OnScaleChanged() override;
    void OnTriggerChanged(int which) override;
    void OnTimeBaseChanged() override;
    void OnSetupApplied() override;
    void OnStopRequested() override { clearTraces(true); }
    void OnModeChanged() override {}
    // IChannelListSubscriber
    void OnChannelsChanged(bool listChanged) override;
    void OnChannelDisplayChanged() override {}
    void OnChannelRemoved() override;
    void OnPresetApplied(int presetIndex) override;
    void OnChannelAdded() override;
    // IDataCollectionSubscriber: on the engine's worker thread; they only queue.
    void OnDataAvailable() override;
    void OnErrorCode(std::int32_t code) override;
    void OnDataFiles(const std::vector<motion::host::DataAcquisition::DataFilePtr>& files) override;
    bool WantsDataFiles() override;
    void OnDebugMessage(const std::string& /*text*/) override {}
    // IScopeRendererHost
    ScopeChart* scopeChart() override { return chart_; }
    motion::host::DataAcquisition::IDataAcquisition* engine() override { return engine_.get(); }
    void refreshDisplay() override;
    void clearTraces(bool redraw) override;

    // IOfflineDisplaySubscriber
    void OnOfflineDisplayEnded() override { returnToLiveData(); }
    void OnOfflineScaleChanged() override { OnScaleChanged(); }
    void EnableLiveControls(bool /*enable*/) override {}

    // "Data Capture" records the live acquisition into a CSV file until it is pressed again;
    // "Import" shows a recorded file page by page; "Live-Data" goes back.
    void toggleDataCapture();
    void importData();
    void returnToLiveData();
    void setOfflineDisplay(bool on);
    bool capturing() const { return captureId_ != 0; }
    // A stop of the engine ends its file: the button says so.
    void checkCaptureEnded();
    void setFileChooser(ScopeFileChooser chooser) { chooseFile_ = std::move(chooser); }
    ImportScopeData::ScopeOfflineDisplayPane* offlinePane() const { return offlinePane_; }

    // Completes the text by the code and shows it; code 100 in roll mode below rate 7 restarts at
    // the next rate.
    void reportAcquisitionError(const QString& text, std::int32_t code);
    void restartAcquisition();
    void selectRenderer();
    void showTriggerLevel(int which);
    void commitTriggerLevel(int which, double y);
    void showTimeMeasurement();
    void showCursorValue(int pair, bool write);
    void clearCursorPairs();
    void checkCursorSignals();
    // The drive's state, checked by the timer: the view goes on or off line.
    void goOnline();
    void goOffline();

    HiResScopeSetupPane* setupPane() const;
    CChannelListPane* channelList() const;
    CWaveFormGeneratorPane* waveformPane() const;
    IScopeRenderer* renderer() const { return renderer_.get(); }
    bool isOffline() const { return offline_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // The renderer reset (wParam 1) the set-up pane asks for after it stopped or re-armed a
    // capture, and the waveform generator when it stops.
    bool event(QEvent* event) override;

private:
    void BuildControls();
    void createAcquisition();
    motion::host::ChannelResources* Link() const;
    void applyChannelSignals();
    // The channel list's row count after it took a channel back.
    void onChannelCount(int count);
    void showLiveSeries(const motion::host::DataAcquisition::SignalList& signals);
    void applyTriggerSource(int which);
    void handleData(std::vector<motion::host::DataAcquisition::DataFilePtr> carried);
    void onChartPress(QMouseEvent* event);
    void onChartMove(QMouseEvent* event);
    void onChartRelease(QMouseEvent* event);
    void clearCursorPair(int pair);
    // The drive's units (or the motor and feedback they follow) changed: the engine reads its
    // scaling again and records on in the new units; the trigger levels stay where they were.
    // Tells the set-up pane that the acquisition runs again.
    void announceStarted();
    void takeUpUnits();
    void shutDown();
    bool isConnected() const;

    ScopeChart* chart_ = nullptr;
    QHBoxLayout* bottomRow_ = nullptr;
    QPointer<HiResScopeSetupPane> setupPane_;
    QPointer<CChannelListPane> channelList_;
    QPointer<CWaveFormGeneratorPane> waveformPane_;
    ImportScopeData::ScopeOfflineDisplayPane* offlinePane_ = nullptr;
    ScopeFileChooser chooseFile_;
    std::int32_t captureId_ = 0;
    QTimer* timer_;
    std::unique_ptr<motion::host::DataAcquisition::IDataAcquisition> engine_;
    std::unique_ptr<IScopeRenderer> renderer_;
    std::vector<IHiResPlotUpdateSubscriber*> plotSubscribers_;
    mfcext::mvc::CallQueue calls_;
    std::unique_ptr<ScopeUnitsWatch> unitsWatch_;
    // Read by the engine's workers: no worker touches the renderer itself.
    std::atomic<bool> closing_{false};
    std::atomic<std::int32_t> rendererMode_{0};
    bool restartPending_ = true;
    bool offline_ = false;
    int dragKind_ = 0;
    // A move dragged what the press grabbed.
    bool dragged_ = false;
    bool shutDown_ = false;
};

}  // namespace jov::setup::qor
