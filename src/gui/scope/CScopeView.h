#pragma once

#include "framework/CallQueue.h"
#include "framework/FormTemplateIds.h"
#include "gui/scope/LegacyScopeRenderers.h"
#include "gui/scope/ScopePlotAccess.h"
#include "gui/scope/ScopeViewBase.h"
#include "transfer/status/TraceInterfaces.h"

#include <QPointer>

#include <array>
#include <memory>
#include <mutex>
#include <vector>

namespace jov::motion::drive::transfer {
class TransferSet;
}
namespace jov::motion::drive::model::status {
class Trace;
}

namespace jov::setup::qor {

class CScopeSetupPane;
class CUserUnitsTranslation;
class LegacyPlot;
class TraceLogger;

// The classic oscilloscope ("Scope", drives before protocol index 18): shows the drive's legacy
// trace live with time and channel cursors and a trigger level dragged on the plot, records it to
// CSV ("Data Capture"), pages through recorded files ("Import") and hosts the waveform generator.
// The trace acquisition's thread only copies what it reports and queues it: drawing, the Stop
// button's text and the hold run on the user-interface thread.
class CScopeView : public ScopeViewBase, public motion::drive::ITraceSubscriber, public ILegacyScopeHost {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::Scope;
    static constexpr int kDialogId = 162;
    static constexpr ControlId IdPlot{3961}, IdImport{4519};
    enum Limit : int { TimeLimit = 0, Cursor1Limit = 1, Cursor2Limit = 2, TriggerLimit = 3 };
    // The command-line option that offers "Data Capture".
    static constexpr const char* kCaptureOption = "st";

    explicit CScopeView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~CScopeView() override;

    void OnInitialUpdate() override;

    void AddSubscriber(ILegacyPlotUpdateSubscriber* subscriber);
    void RemoveSubscriber(ILegacyPlotUpdateSubscriber* subscriber);

    // ILegacyScopeHost
    LegacyPlot* legacyPlot() override { return plot_; }
    std::int32_t locationBase() const override { return locationBase_; }
    // A trace value (the drive's units) as the plot shows it: positions and velocities in the
    // user's units; the command signal (1) by the loop the configuration in force commands.
    double signalValueForPlot(std::int32_t signalNumber, double value) override;
    std::mutex& captureMutex() override { return captureMutex_; }
    TraceLogger* captureLogger() override { return logger_.get(); }

    // IScopeSetupSubscriber
    void OnScaleChanged() override;
    void OnTriggerChanged(int n) override;
    void OnTimeBaseChanged() override { showTimeMeasurement(); }
    void OnSetupApplied() override;
    void OnStopRequested() override;
    void OnModeChanged() override;
    // IChannelListSubscriber
    void OnChannelsChanged(bool listChanged) override;
    void OnChannelRemoved() override;
    void OnPresetApplied(int presetIndex) override;
    void OnChannelAdded() override;
    // IOfflineDisplaySubscriber: the time cursors read the file's new time per division.
    void OnOfflineTimeBaseChanged() override { showTimeMeasurement(); }
    // ITraceSubscriber: on the acquisition's thread; they copy and queue.
    void OnTraceRestarted() override {}
    void OnTraceData(int reserved) override;
    void OnTraceFault() override;
    void OnTraceRunning() override;
    void OnTraceIdle() override;

    void toggleDataCapture() override;
    bool capturing() const;
    void importData() override;
    void returnToLiveData() override;

    // The limits dragged on the plot.
    void onLimitGrabbed(int limit);
    void onLimitMoved(int limit);
    void onLimitDropped(int limit);
    void showTriggerLevel();
    void showTimeMeasurement();
    void showChannelMeasurement(int pair);
    void goOnline() override;
    void goOffline() override;
    // The controls that work on the live drive.
    void enableLiveControls(bool enable);

    CScopeSetupPane* setupPane() const;
    bool showsImportedFile() const { return imported_; }
    LegacyScope::LegacyScopeRenderer* liveRenderer() const { return renderer_.get(); }
    motion::drive::IScopeAcquisition* acquisition() const { return acquisition_; }
    // Traces drawn since the view opened (each arrival of samples).
    int tracesDrawn() const { return tracesDrawn_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void whileDisconnected() override;
    void showFileDisplay(bool on) override;

private:
    void BuildControls();
    void DrawGraticule();
    void rebuildEditor();
    void rebuildChannels();
    void takeUpUnits();
    void resetCursorSelections();
    void showTriggerLimit();
    // The positions of the time (0) or a channel's (1, 2) cursors as the plot holds them.
    void readLimitPositions(int limit);
    void endCapture();
    double triggerScale() const;
    motion::drive::model::status::Trace* editedTrace() const;
    std::int32_t traceMode() const;
    motion::drive::transfer::TransferSet* transfers() const;
    void shutDown();

    LegacyPlot* plot_ = nullptr;
    QPointer<CScopeSetupPane> setupPane_;
    std::mutex captureMutex_;
    std::unique_ptr<TraceLogger> logger_;
    // Limit line positions in divisions: time, first and second channel cursors.
    std::array<std::array<double, 2>, 3> limitDivisions_{};
    double triggerLimitPosition_ = 0.0;
    bool imported_ = false;
    motion::drive::IScopeAcquisition* acquisition_ = nullptr;
    std::shared_ptr<CUserUnitsTranslation> units_;
    std::int32_t locationBase_ = 100;
    int offlineAnnotation_ = -1;
    std::unique_ptr<LegacyScope::LegacyScopeRenderer> renderer_;
    std::vector<ILegacyPlotUpdateSubscriber*> plotSubscribers_;
    int tracesDrawn_ = 0;
    mfcext::mvc::CallQueue calls_;
};

}  // namespace jov::setup::qor
