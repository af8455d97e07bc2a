#pragma once

#include "app/controls/CPaneToolBar.h"
#include "framework/views/CJOVSetupPane.h"
#include "gui/motion/PageHoming.h"

#include <memory>

class QComboBox;
class QLabel;

namespace jov::mfcext::mvc {
class IFormSession;
}
namespace jov::motion::drive::programs {
class Jog;
}
namespace jov::motion::drive::transfer {
class TransferSet;
}

namespace jov::setup::qor::indexing {

class CDynMoveEditPane;
class CJogExecPane;
class DrivePoll;
class JogEditor;
class MotionCommanders;

// The jog pane's toolbar. Forward and Reverse jog only while held: a press starts the jog, and
// it stops when the button is released (wherever the cursor is then), when the cursor leaves the
// button, and when the pane's window loses the focus or hides.
class CJogToolBar : public CPaneToolBar {
    Q_OBJECT
public:
    explicit CJogToolBar(CJogExecPane& pane);
    bool Create();
    // The command of the button that started the jog; 0 for none.
    int HeldCommand() const { return held_; }
    // The jog ends, whatever ended it.
    void Release();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CJogExecPane& pane_;
    int held_ = 0;
};

// The jog page's pane: jogs the motor forward or in reverse at the jog speed chosen in the
// "Jog:" list for as long as Forward or Reverse is held, and homes. The list shows the jog speeds
// the drive model holds, again whenever the jog settings change (an edit, an apply, a read): the
// speed chosen stays chosen, else the first is. While Forward and Reverse are greyed the pane says
// why, below the list and in their tooltips. A 300 ms poll reads the drive
// on a worker thread while the pane is shown; its landing enables the buttons, stops a jog whose
// conditions have gone and watches homing. A jog is only offered while the jog settings the
// drive holds are those the host shows (nothing left unapplied in "Jog"). The jog's start and
// stop run on the commanders' queue, in the order given: a jog counts as running from its press
// until its stop has landed, and no press is taken while a stop is on its way.
class CJogExecPane : public mfcext::mvc::CJOVSetupPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 858;
    static constexpr int kToolbarId = 841;
    static constexpr int kWatchMs = 300;
    // Polls a stop may take (the motor coming to rest) before the pane warns that it failed.
    static constexpr int kStopPollsBeforeWarning = 20;
    enum ControlIds : int { IdJog = 3765 };

    explicit CJogExecPane(mfcext::mvc::IFormSession* session, QWidget* parent = nullptr);
    ~CJogExecPane() override;

    int GetTemplateId() const override { return kTemplateId; }
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    bool Validate() override { return false; }
    void CollectGroups(std::vector<int>& /*groups*/) override {}
    bool Apply() override { return false; }
    void UpdateControls() override { Refresh(); }

    void SetCommanders(MotionCommanders* commanders);
    void SetUnits(const QString& position, const QString& velocity);
    void Activate(bool on);
    // The jog settings again from the model, the list refilled.
    void Refresh();
    // Starts jogging at the chosen speed; false (nothing sent) when no jog may start now.
    bool StartJog(bool forward);
    // Stops a jog or homing (the Halt command, a release, the end of homing).
    void Stop();
    void Home();
    int Operation() const { return operation_; }
    bool CanJog() const;
    // Why Forward and Reverse are greyed while nothing runs; empty when they are offered, or before
    // the drive was read once.
    QString JogBlockedText() const;
    CJogToolBar* ToolBar() const { return toolbar_; }
    QComboBox* JogList() const { return list_; }
    CDynMoveEditPane* MovePane() const { return dynPane_; }
    void Poll();
    unsigned Landed() const;
    const DrivePoll& Poller() const { return *poll_; }

protected:
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    class JogSettingsSubscriber;
    struct Facts {
        bool mayCommand = false;
        bool canCommand = false;
        bool canJog = false;
        bool stopActive = false;
        bool bridgeActive = true;  // the drive's bridge-active event
        int activeMode = -1;       // the drive's active supervisor, -1 unread
        bool jogging = false;
        bool canHome = false;
        bool homing = false;
        bool homeDone = false;
        bool homed = false;
    };
    void Read();
    void Land();
    void JogStartLanded(bool started);
    void JogStopLanded(bool stopped);
    void HomingLanded(bool ended);
    void ChooseVelocity();
    void UpdateButtons();
    // The drive holds the jog settings the host shows.
    bool SettingsApplied() const;

    mfcext::mvc::IFormSession* session_;
    MotionCommanders* commanders_ = nullptr;
    CJogToolBar* toolbar_;
    QComboBox* list_;
    QLabel* why_;  // why Forward and Reverse are greyed
    CDynMoveEditPane* dynPane_;
    DrivePoll* poll_;
    std::unique_ptr<motion::drive::programs::Jog> jog_;
    std::unique_ptr<JogEditor> editor_;
    Facts facts_;
    Facts read_;
    int operation_ = 0;
    PageHoming homing_;
    bool startOut_ = false;    // a jog's start is on its way
    bool stopOut_ = false;     // a jog's stop is on its way
    int stopping_ = 0;         // the stops tried since the jog was told to stop
    bool stopWarned_ = false;  // the failed stop of this jog was warned of
    // Hears the jog settings of the transfer set it is subscribed to (subscribed_).
    std::unique_ptr<JogSettingsSubscriber> subscriber_;
    motion::drive::transfer::TransferSet* subscribed_ = nullptr;
};

}  // namespace jov::setup::qor::indexing
