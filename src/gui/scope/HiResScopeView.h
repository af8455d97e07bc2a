#pragma once

#include "daq/collect/IDataCollectionSubscriber.h"
#include "daq/trigger/ITriggerConfig.h"
#include "framework/CallQueue.h"
#include "framework/FormTemplateIds.h"
#include "gui/scope/RollLinkPace.h"
#include "gui/scope/ScopeRenderers.h"
#include "gui/scope/ScopeViewBase.h"

#include <QPointer>

#include <atomic>
#include <memory>
#include <vector>

class QHBoxLayout;

namespace jov::motion::host {
class ChannelResources;
}
namespace jov::motion::host::DataAcquisition {
class IDataAcquisition;
}

namespace jov::setup::qor {

class HiResScopeSetupPane;
class ScopeChart;
struct KeptScopeSetup;

// The high-resolution oscilloscope: records up to 16 drive signals through the drive's acquisition
// engine and draws them live with the renderer of the engine's mode, with time and channel cursors,
// measurements, and trigger levels dragged on the chart, while its waveform generator may excite a
// loop. The engine's worker threads only queue: data, mode changes and collection errors reach the
// view as calls on its own thread.
class HiResScopeView : public ScopeViewBase,
                       public motion::host::DataAcquisition::IDataCollectionSubscriber,
                       public IScopeRendererHost {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::HiResScope;
    static constexpr int kDialogId = 167;
    static constexpr ControlId IdChart{2847}, IdImport{4335};

    explicit HiResScopeView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~HiResScopeView() override;

    void OnInitialUpdate() override;

    void addPlotUpdateSubscriber(IHiResPlotUpdateSubscriber* subscriber);
    void removePlotUpdateSubscriber(IHiResPlotUpdateSubscriber* subscriber);

    // IScopeSetupSubscriber
    void OnScaleChanged() override;
    void OnTriggerChanged(int which) override;
    void OnTimeBaseChanged() override;
    void OnSetupApplied() override;
    void OnStopRequested() override { clearTraces(true); }
    void OnModeChanged() override {}
    // IChannelListSubscriber
    void OnChannelsChanged(bool listChanged) override;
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

    // "Data Capture" records the live acquisition into a CSV file; "Live-Data" goes back.
    void toggleDataCapture() override;
    void importData() override;
    void returnToLiveData() override;
    void setOfflineDisplay(bool on);
    bool capturing() const { return captureId_ != 0; }
    // A stop of the engine ends its file: the button says so.
    void checkCaptureEnded();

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
    void goOnline() override;
    void goOffline() override;

    HiResScopeSetupPane* setupPane() const;
    IScopeRenderer* renderer() const { return renderer_.get(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    // The renderer reset (wParam 1) the set-up pane asks for after it stopped or re-armed a
    // capture, and the waveform generator when it stops.
    bool event(QEvent* event) override;
    void whileDisconnected() override { goOffline(); }
    void showFileDisplay(bool on) override { setOfflineDisplay(on); }

private:
    void BuildControls();
    // With a kept set-up, the settings take it once the engine is this scope's.
    void createAcquisition(const KeptScopeSetup* kept);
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
    // The set-up or the channels changed, or the drive is back: a slow link is measured and told
    // of afresh.
    void newRun();
    // A link too slow for the roll rate (code 100): Roll goes on at a rate the link carries.
    void restartSlowerRoll(QString message);
    void takeUpUnits();
    void shutDown();

    ScopeChart* chart_ = nullptr;
    QHBoxLayout* bottomRow_ = nullptr;
    QPointer<HiResScopeSetupPane> setupPane_;
    std::int32_t captureId_ = 0;
    std::unique_ptr<motion::host::DataAcquisition::IDataAcquisition> engine_;
    std::unique_ptr<IScopeRenderer> renderer_;
    std::vector<IHiResPlotUpdateSubscriber*> plotSubscribers_;
    mfcext::mvc::CallQueue calls_;
    // Read by the engine's workers: no worker touches the renderer itself.
    std::atomic<std::int32_t> rendererMode_{0};
    bool restartPending_ = true;
    RollLinkPace linkPace_;
    // The user was told that a slow link slowed this Roll run.
    bool slowLinkTold_ = false;
    // A failure stopped the acquisition and nothing started it since.
    bool stoppedByFailure_ = false;
    int dragKind_ = 0;
    // A move dragged what the press grabbed.
    bool dragged_ = false;
};

}  // namespace jov::setup::qor
