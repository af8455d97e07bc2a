#pragma once

#include "framework/IDriveMonitor.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QPushButton;
class QGroupBox;

namespace jov::mfcext::mvc {
class DriveSession;
class LivePoll;
}  // namespace jov::mfcext::mvc

namespace jov::setup::qor {

// One drive signal as a large live number with an SI prefix chosen by its magnitude, and the
// largest and smallest values since their last reset. While it monitors a connected drive it
// polls every 250 ms: the drive is read on a worker thread, so a drive that stops answering never
// freezes the window (it is told once), and what it read lands on the user-interface thread. A
// poll that comes while a read is out is dropped. Once the drive is gone the value frame says
// "Not Connected" and the value shows no number. The selected signal keeps one use in the
// reference model's signal table, so that the signals group reads it. After a signal is chosen
// the first two polls show nothing new; the third value starts both the maximum and the minimum.
class CMMeterPane : public QWidget, public mfcext::mvc::IDriveMonitor {
    Q_OBJECT
public:
    static constexpr int kDialogId = 1316;
    enum ControlIds : int {
        IdSignal = 1007,
        IdTitle = 2670,
        IdValueFrame = 4007,
        IdValue = 4004,
        IdMaximum = 4006,
        IdMinimum = 4005,
        IdResetMaximum = 2673,
        IdMaximumUnits = 2777,
        IdMinimumUnits = 4008,
        IdResetMinimum = 1031,
    };
    static constexpr int kTimerId = 220;
    static constexpr int kPollMs = 250;

    explicit CMMeterPane(mfcext::mvc::DriveSession* session, QWidget* parent = nullptr);
    ~CMMeterPane() override;

    mfcext::mvc::DriveSession* GetSession() const override { return session_; }
    // Stops polling; what a read still out brings is dropped.
    void StopMonitoring() override;
    // On a connected drive: makes sure of the signal and capture groups, gives the selected signal
    // its use and, with on, starts polling.
    void Monitor(bool on) override;
    // Follows another session (null: none); the selected signal moves its use along.
    void setSession(mfcext::mvc::DriveSession* session);

    // Chooses a signal of the catalogue; false (nothing changed) for an id it lacks.
    bool selectSignal(int signalId);
    int SelectedSignal() const { return signal_; }
    // The menu "Signal" shows: a submenu per category the multimeter offers.
    QMenu* SignalMenu();
    bool IsPolling() const;
    // One poll now, as the timer makes it.
    void Poll();
    // How many reads have landed (tests wait on it).
    unsigned LandedReads() const;
    // Whether the pane shows that it does not read the drive (the drive is gone).
    bool ShowsNotConnected() const { return notConnected_; }

    QString TitleText() const;
    QString ValueText() const;
    QString MaximumText() const;
    QString MinimumText() const;
    QString MaximumUnitsText() const;
    QString MinimumUnitsText() const;
    QString UnitsShown() const { return unitsShown_; }

private:
    void BuildSignalMenu();
    // The read of this poll; none while nothing is to be read or the drive is gone.
    std::function<bool()> PrepareRead();
    void Land(int signal);
    void Settle();
    void ShowValue(double value);
    void ShowNotConnected(bool gone);
    void ChangeUse(int signal, bool up);
    void ShowTitle();
    // The value of the selected signal in the model now, in the user's units.
    double CurrentValue();
    // The signal the selected capture signal's unit captures; 0 for none or another signal.
    int CapturedSignal() const;
    // The units of the selected signal; a capture signal shows those of the signal it captures.
    QString UnitsOfSignal() const;

    mfcext::mvc::DriveSession* session_ = nullptr;
    int signal_ = 0;
    QString name_;
    QString baseUnits_;
    QString unitsShown_;
    double maximum_ = 0.0;
    double minimum_ = 0.0;
    bool resetMaximum_ = false;
    bool resetMinimum_ = false;
    int settle_ = 0;
    bool monitoring_ = false;
    bool notConnected_ = false;

    QPushButton* signalButton_;
    QLabel* title_;
    QGroupBox* valueFrame_;
    QLabel* value_;
    QLabel* maximumText_;
    QLabel* minimumText_;
    QLabel* maximumUnits_;
    QLabel* minimumUnits_;
    std::unique_ptr<QMenu> menu_;
    // The signal the read out now reads.
    int readSignal_ = 0;
    mfcext::mvc::LivePoll* poll_;
};

}  // namespace jov::setup::qor
