#pragma once

#include "app/frame/DriveCommands.h"
#include "app/frame/DriveStatusTexts.h"
#include "framework/CallQueue.h"
#include "framework/PendingRead.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

class QLabel;
class QStatusBar;
class QTimer;

namespace jov::mfcext::mvc {
class DriveSession;
}

namespace jov::setup::qor {

// The main window's status bar while a drive is connected: the message pane, the motion pane,
// the bridge and action panes and the connection and access panes, each a label that keeps its
// numeric id. It polls the drive on two timers of its own: the drive status every 2 s (timer
// 180) and the message pane every 3 s (timer 170); a tick that comes while the previous tick of
// the same timer still runs (inside a message box, say) is dropped. Between drive ticks the motion
// pane follows what the engine executes as the motion forms read it (every 250 ms, from the
// session's copy of the engine's state, without asking the drive). The drive tick asks the drive
// on a worker thread, so that a drive that stops answering never freezes the window; what it read
// is put up when it lands. A tick that comes while a read is still out is dropped.
class DriveStatusBar : public QObject {
    Q_OBJECT
public:
    enum PaneId : int {
        MessagePane = 0,
        MotionLabel = 184,
        MotionPane = 269,
        BridgeLabel = 280,
        BridgePane = 61447,
        ActionPane = 284,
        CommLabel = 281,
        ConnectionPane = 135,
        AccessPane = 285,
    };
    enum TimerId : int { StatusTimer = 170, DriveTimer = 180 };

    // What the bar needs from the program: the session, the disable key's name, the hidden
    // features flag and the build date text for the message pane.
    struct Sources {
        std::function<jov::mfcext::mvc::DriveSession*()> session;
        std::function<QString()> hotKeyName;
        std::function<bool()> hiddenFeatures;
        std::function<QString()> buildDate;
    };

    DriveStatusBar(QStatusBar& bar, Sources sources);
    ~DriveStatusBar() override;

    QLabel* Pane(int id) const { return panes_.value(id); }
    QColor BridgeColour() const;
    bool BridgeShownEnabled() const { return bridgeShownEnabled_; }
    // The supervisor status read on the last drive tick was 0 (switching is allowed).
    bool SupervisorIdle() const { return supervisorIdle_; }

    // The supervisor's state as the last drive tick read it.
    const drive_commands::SupervisorReading& Supervisor() const { return supervisor_; }
    // The motion engine as the last drive tick read it.
    const drive_commands::EngineReading& Engine() const { return engine_; }
    // The drive is in the motion engine's supervisor and the engine executes nothing: the motion
    // pane shows "READY". The motion forms read it.
    bool MotionEngineReady() const { return engineReady_; }

    // Starts both timers (unless they run); false shows the not-connected state, but for the
    // connection of a drive that is connected all the same (one in its boot loader).
    void Monitor(bool on);
    // Stops both timers and waits for a read that is still out: the session may go next.
    void StopMonitoring();
    // Stops both timers and drops a read that is still out, handing it to the caller to wait for.
    jov::mfcext::mvc::PendingRead ReleaseDrive();
    bool IsPolling(int timerId) const;
    // A drive-status read is out and still asking the drive (it has not ended, landed or not).
    bool ReadRunning() const { return readOut_ && !readEnded_.load(); }
    // Waits for a read that is still out and drops what it read (before the session changes).
    void FinishRead();

    // One drive-status tick read now, on this thread: reads the drive's events, bridge and
    // supervisor and puts them up.
    void UpdateDriveStatus();
    // A drive-status tick now, off this thread, while the bar polls (after a drive command): a
    // read still out may predate the command, so another follows its landing.
    void PollNow();
    // One message-pane tick.
    void UpdateMessagePane();
    void ShowNotConnected();

Q_SIGNALS:
    // After every drive-status tick (the commands and the caption follow it).
    void DriveStatusUpdated();

private:
    QLabel* AddPane(int id, const QString& text, bool framed, int stretch = 0);
    static void KeepWidthFor(QLabel& pane, const QStringList& texts);
    void SetPane(int id, const QString& text, const QString& tip);
    void SetBridge(bool enabled);
    struct DriveReading {
        bool eventsRead = false;
        drive_commands::SupervisorReading supervisor;
        drive_commands::EngineReading engine;
    };
    // Asks the drive; touches no widget and no drive model. `engine` is the session's engine
    // commander when the drive has the engine, else null.
    static DriveReading ReadDrive(jov::mfcext::mvc::DriveSession& session,
                                  jov::motion::host::control::MotionEngineCommander* engine);
    // The session's engine commander, made here on the user-interface thread, when the drive's
    // functionality leaves the engine; null otherwise.
    static jov::motion::host::control::MotionEngineCommander* EngineOf(jov::mfcext::mvc::DriveSession& session);
    void ShowReading(jov::mfcext::mvc::DriveSession& session, const DriveReading& reading);
    void StartRead(jov::mfcext::mvc::DriveSession& session);
    void Land(unsigned read, const DriveReading& reading);
    void UpdateConnectionPanes(jov::mfcext::mvc::DriveSession& session);
    void UpdateMotionPane(jov::mfcext::mvc::DriveSession& session, const drive_commands::SupervisorReading& supervisor);
    // The motion pane for the configuration and supervisor given and what the engine executes as
    // the session last read it; rewritten only when something of it changed.
    void ShowMotion(jov::mfcext::mvc::DriveSession& session, int configuration, int supervisor);
    static status_texts::StoredStart StoredStartOf(jov::mfcext::mvc::DriveSession& session);
    // The engine pane's tick: the motion pane from the engine's latest reading, no drive exchange.
    void FollowEngine();
    void Tick(int timerId);

    QStatusBar& bar_;
    Sources sources_;
    QHash<int, QLabel*> panes_;
    QTimer* statusTimer_;
    QTimer* driveTimer_;
    QTimer* enginePaneTimer_;
    bool statusTicking_ = false;
    bool driveTicking_ = false;
    bool bridgeShownEnabled_ = false;
    bool supervisorIdle_ = false;
    // The motion pane is rewritten only when one of these changes.
    int lastConfiguration_ = 2;
    int lastSupervisor_ = 12;
    status_texts::EngineActivity lastEngine_;
    bool motionShown_ = false;
    bool engineReady_ = false;
    drive_commands::SupervisorReading supervisor_;
    drive_commands::EngineReading engine_;
    // The drive tick's reader; a read is out while readOut_ is set, for readSession_.
    std::thread reader_;
    unsigned readCount_ = 0;
    bool pollAgain_ = false;  // PollNow came while a read was out
    bool readOut_ = false;
    // Set by the reader as it ends, before its landing is posted.
    std::atomic<bool> readEnded_{true};
    jov::mfcext::mvc::DriveSession* readSession_ = nullptr;
    // Carries what the reader read to this thread; outlives the reader.
    jov::mfcext::mvc::CallQueue landings_;
};

}  // namespace jov::setup::qor
