#pragma once

#include "framework/views/CJOVEditView.h"
#include "gui/scope/OfflineScopeRenderer.h"
#include "gui/scope/ScopeFiles.h"
#include "gui/scope/ScopeSubscribers.h"

#include <QPointer>

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>

class QGroupBox;
class QHBoxLayout;
class QTimer;
class QVBoxLayout;

namespace jov::setup::qor {

class CChannelListPane;
class CWaveFormGeneratorPane;
class ScopeUnitsWatch;

// What the classic and the high-resolution oscilloscope windows have alike: the measurement
// controls (time and two channel cursors), the file buttons ("Data Capture", "Import", the return
// to the live data), the channel list under the plot, the waveform generator, the offline display
// pane that shows an imported file in place of the set-up, and the timer that follows the drive
// going on and off line.
class ScopeViewBase : public mfcext::mvc::CJOVEditView,
                      public IScopeSetupSubscriber,
                      public IChannelListSubscriber,
                      public IOfflineDisplaySubscriber {
    Q_OBJECT
public:
    // The controls' ids; each view adds its plot's and its "Import" button's.
    enum ControlId : int {
        IdTimeCheck = 1440,
        IdTimeValue = 1285,
        // The frequency whose period is the time between the time cursors (a control of this
        // program's own).
        IdFrequencyValue = 1286,
        IdCursor1Signal = 1172,
        IdCursor1Value = 1293,
        IdCursor2Signal = 1196,
        IdCursor2Value = 1308,
        IdDataCapture = 4077,
        IdLiveData = 4339,
    };
    // The timer that follows the drive going on and off line.
    static constexpr int kOnlineTimerMs = 1000;

    ~ScopeViewBase() override;

    void InitView() override;
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    bool TracksModified() override { return false; }
    void CollectGroups(std::vector<int>& /*groups*/) override {}

    // IScopeSetupSubscriber
    void OnOffsetChanged() override {}
    // IChannelListSubscriber
    void OnChannelDisplayChanged() override {}
    // IOfflineDisplaySubscriber
    void OnOfflineDisplayEnded() override { returnToLiveData(); }
    void OnOfflineScaleChanged() override { OnScaleChanged(); }
    void EnableLiveControls(bool /*enable*/) override {}

    // "Data Capture" records the live data into a file until it is pressed again; "Import" shows a
    // recorded file page by page; the third button goes back to the live data.
    virtual void toggleDataCapture() = 0;
    virtual void importData() = 0;
    virtual void returnToLiveData() = 0;
    void setFileChooser(ScopeFileChooser chooser) { chooseFile_ = std::move(chooser); }
    // The drive's state, checked by the timer: the view goes on or off line.
    virtual void goOnline() = 0;
    virtual void goOffline() = 0;

    CChannelListPane* channelList() const;
    CWaveFormGeneratorPane* waveformPane() const;
    ImportScopeData::ScopeOfflineDisplayPane* offlinePane() const { return offlinePane_; }
    bool isOffline() const { return offline_; }

protected:
    ScopeViewBase(int dialogId, mfcext::mvc::IFormSession* session, QWidget* parent);

    // The "Data Capture" button's texts: while no capture runs, and while one does.
    static constexpr const char* kDataCapture = "Data Capture";
    static constexpr const char* kEndCapture = "End Capture";
    // Says what failed, in a message box of its own.
    static void ShowError(const QString& text);

    bool isConnected() const;
    // What a tick of the timer does while the drive is not connected.
    virtual void whileDisconnected() = 0;
    // The column of the plot (or chart): the plot on top, taking most of its height.
    QVBoxLayout* plotColumn(int plotId, QWidget* plot);
    // The measurement box: the time check box with the time between the cursors and its 1/dt,
    // and two cursor signal combo boxes, each with its read-only value.
    QGroupBox* buildMeasureControls(const QString& title);
    // Shows the time between the time cursors, `span` in `unit` ("usec", "msec" or "sec", of
    // `secondsPerUnit`), and the frequency whose period it is; clearTimeSpan empties both.
    void showTimeSpan(double span, const char* unit, double secondsPerUnit);
    void clearTimeSpan();
    // The file buttons in a row: "Data Capture" (hidden and disabled until the initial update
    // offers it), "Import" and the return to the live data (hidden while the live data shows).
    QHBoxLayout* buildFileButtons(int importId, const QString& liveText);
    // The channel list under the plot (the view's layout's second column), telling this view and
    // the set-up pane.
    void placeChannelList(IChannelListSubscriber* setupPane);
    // The offline display pane under the set-up in the left column, with the view's renderer of a
    // file; the subscribers hear of it in their order.
    void placeOfflinePane(QVBoxLayout* left, ImportScopeData::OfflineRendererFactory factory,
                          std::initializer_list<IOfflineDisplaySubscriber*> subscribers);
    // Asks for a recorded file and shows its first page: the channel list shows the file's
    // signals and showFileDisplay(true) puts the offline pane in place of the set-up. Back to the
    // live data when no file is chosen or the file cannot be read (said).
    void showRecordedFile(std::int32_t readerKind, std::int32_t paneKind);
    virtual void showFileDisplay(bool on) = 0;
    // The first step of closing: false when the view has closed already. Stops the timer and the
    // watch of the drive's units.
    bool beginShutDown();

    QPointer<CChannelListPane> channelList_;
    QPointer<CWaveFormGeneratorPane> waveformPane_;
    ImportScopeData::ScopeOfflineDisplayPane* offlinePane_ = nullptr;
    ScopeFileChooser chooseFile_;
    QTimer* timer_;
    std::unique_ptr<ScopeUnitsWatch> unitsWatch_;
    // Read by the acquisition's threads.
    std::atomic<bool> closing_{false};
    bool offline_ = false;

private:
    bool shutDown_ = false;
};

}  // namespace jov::setup::qor
