#pragma once

#include "framework/IDriveMonitor.h"

#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>
#include <vector>

class QTableWidget;

namespace jov::setup::qor::indexing {

class DrivePoll;

// The name of a motion-engine state ("Disabled" .. "Aborted"; "Unknown" for others).
QString EngineStateName(int state);
// A position as the status shows it: whole numbers for large values, four significant digits
// for values that would show fewer than four digits.
QString FormatStatusPosition(double value);

// The "Status" list under each motion page's execution pane: the drive's position, velocity,
// torque and position error in the user's units and the motion engine's state. While it monitors
// an active drive it polls every 500 ms, reading the drive on a worker thread; what was read lands
// on the user-interface thread. A change of the bridge's state or of the main window's
// engine-ready indication asks the page to refresh.
class CExecutionStatusPane : public QWidget, public mfcext::mvc::IDriveMonitor {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 863;
    static constexpr int kPollMs = 500;
    enum Row : int { Position = 0, Velocity, Torque, Error, Engine, RowCount };

    explicit CExecutionStatusPane(QWidget* parent = nullptr);
    ~CExecutionStatusPane() override;

    void SetSession(mfcext::mvc::DriveSession* session);
    // Where the main window's motion-engine-ready indication is read (the drive is in the
    // engine's supervisor and the engine executes nothing); none reads false.
    void SetEngineReadySource(std::function<bool()> engineReady);
    mfcext::mvc::DriveSession* GetSession() const override { return session_; }
    void StopMonitoring() override;
    void Monitor(bool on) override;
    bool IsPolling() const;
    // One read now, as the timer makes it; Landed counts the reads shown.
    void Poll();
    unsigned Landed() const;

    QString ValueText(int row) const;
    QString UnitText(int row) const;

Q_SIGNALS:
    // The bridge went on or off, or the engine became ready or stopped being so: what the page
    // offers may have changed.
    void RefreshPage();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void Read();
    void Show();
    void SetCell(int row, int column, const QString& text);

    mfcext::mvc::DriveSession* session_ = nullptr;
    std::function<bool()> engineReady_;
    QTableWidget* list_;
    DrivePoll* poll_;
    bool subscribed_ = false;
    // The bridge's and the engine's state as the worker last found them in the parameter cache
    // (the drive model's events and engine status are written by other panes' workers, so the
    // user-interface thread does not read them).
    std::atomic<bool> bridgeActive_{false};
    std::atomic<int> engineState_{0};
    // The status groups the worker read into the cache, taken into the model at the landing.
    std::vector<int> readGroups_;
};

}  // namespace jov::setup::qor::indexing
