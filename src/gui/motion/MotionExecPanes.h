#pragma once

#include "framework/views/CJOVSetupPane.h"
#include "gui/motion/MotionCommandQueue.h"
#include "gui/motion/MoveSource.h"
#include "gui/motion/PageHoming.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace jov::motion::drive::programs::index {
class Index;
class RelativeIndex;
}  // namespace jov::motion::drive::programs::index

namespace jov::mfcext::mvc {
class IFormSession;
}

namespace jov::setup::qor {
class CPaneToolBar;
}

namespace jov::setup::qor::indexing {

class CDynMoveEditPane;
class DrivePoll;
class MotionCommanders;
class MoveEditor;

// Commands of the motion panel's execution panes.
enum MotionCommand : int {
    kHomeCommand = 32966,
    kHaltCommand = 32967,
    kReverseCommand = 32968,
    kForwardCommand = 32969,
    kLoopReverseCommand = 32970,
    kForwardLoopCommand = 32971,
    kCycleCommand = 32972,
    kRunCommand = 32976,
    kRepeatCommand = 32984,
};

// What a poll of the drive found out, for the enabling of the commands and the watch of an
// operation. Read on the poll's worker thread, used on the user-interface thread.
struct MotionFacts {
    bool mayCommand = false;  // connected, full access
    bool canHome = false;
    // What keeps homing from starting (kNone when canHome).
    motion::host::control::HomeCheck homeCheck;
    bool canCommand = false;  // the bridge accepts commands
    bool canRun = false;      // the drive's licence and signals allow the engine
    bool engineOn = false;    // the active supervisor is the motion engine
    bool positionValid = false;
    int engineState = 0;
    bool homeDone = false;
    bool homed = false;
    bool homing = false;
    // The drive's bridge is on (its bridge-active event), as the poll's release read it.
    bool bridgeRead = false;
    bool bridgeActive = false;
    // The motor's measured position (counts), read while a halt is watched.
    bool positionRead = false;
    std::int32_t position = 0;
};

// The base of the index and dynamic execution panes: a toolbar of Home, Halt, Reverse, Forward,
// Loop Reverse, Forward Loop and Cycle Motion over the "Motion" box of the move it runs. While the
// pane is shown a 300 ms poll reads the drive on a worker thread; its landing enables the commands
// and watches the operation: a completed leg ends it or starts the next one, a fault or the loss
// of the engine halts it.
//
// Halt always halts: it commands the engine's halt whatever state was read last, warns when the
// drive did not take it, and keeps watching until the engine no longer executes and the motor
// stands. The commands run on the commanders' queue: an operation counts as running from its
// command on (Halt is offered at once), and a halt goes ahead of a start still waiting.
class MoveExecPane : public mfcext::mvc::CJOVSetupPane {
    Q_OBJECT
public:
    static constexpr int kWatchMs = 300;
    // A halted motor stands when its measured position moved at most this many counts from one
    // read to the next; a halt ends at the latest this many reads after the engine stopped.
    static constexpr int kStandstillCounts = 4;
    static constexpr int kStandstillReads = 10;

    MoveExecPane(mfcext::mvc::IFormSession* session, int toolbarId, QWidget* parent);
    ~MoveExecPane() override;

    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    bool Validate() override { return false; }
    void CollectGroups(std::vector<int>& /*groups*/) override {}
    bool Apply() override { return false; }
    void UpdateControls() override;

    // The commanders to run with (not owned; null: none, every command disabled).
    void SetCommanders(MotionCommanders* commanders);
    virtual void SetUnits(const QString& position, const QString& velocity);
    // The pane's page is shown or left: the poll runs while it is shown.
    void Activate(bool on);
    // Runs a toolbar command as its button does.
    void Trigger(int command);
    void Halt();
    int Operation() const { return operation_; }
    bool IsHalting() const { return halting_; }
    CPaneToolBar* ToolBar() const { return toolbar_; }
    CDynMoveEditPane* MovePane() const { return dynPane_; }
    // One poll now; Landed counts the polls that landed.
    void Poll();
    unsigned Landed() const;
    const DrivePoll& Poller() const { return *poll_; }
    void UpdateButtons();

protected:
    MotionCommanders* Commanders() const { return commanders_; }
    mfcext::mvc::IFormSession* Session() const { return session_; }
    const MotionFacts& Facts() const { return facts_; }
    // The engine may start a move: on, idle, the bridge accepting commands, the position valid.
    bool EngineReady() const;
    // The move the commands run; null for none.
    virtual motion::drive::programs::index::Index* Move() const = 0;
    virtual bool CanExecute() const = 0;
    // What starting a leg sends, made on the user-interface thread for the queue's worker: the
    // move written to the drive's stored move first (none: nothing written), then the index run
    // from the drive's table (-1: the stored move runs).
    struct Leg {
        std::shared_ptr<const motion::drive::programs::index::Index> store;
        int index = -1;
        // What a failed store says, and whether the failed start is said after it.
        QString storeFailure;
        bool startFailureAfterStore = false;
    };
    // The leg to start: forward runs the move, reverse its negated copy; `again` repeats the leg
    // that ran last. Nullopt: none can start.
    virtual std::optional<Leg> MakeLeg(bool forward, bool again) = 0;
    // Before a poll's facts are acted on: the move may have been replaced where it is kept.
    virtual void FollowMove() {}
    // A further leg of a loop or a cycle failed to start (after the halt).
    virtual void OnLegFailed() {}
    virtual void OnOperationChanged() {}
    // The negated copy of the move, as a relative index, kept while the operation runs.
    std::shared_ptr<const motion::drive::programs::index::Index> BuildReverse();
    const motion::drive::programs::index::Index* Reverse() const { return reverse_.get(); }
    void SetOperation(int operation);
    QWidget* Body() const { return body_; }

private:
    void Read();
    void Land();
    void Watch();
    void Finish();
    // Tells the engine to halt, unless a halt is on its way; a halt the drive did not take (or
    // that cannot reach it) is warned of, once.
    void SendHalt();
    void HaltLanded(bool sent);
    void Home();
    void HomingLanded(bool ended);
    void Run(int command);
    // Starts a leg on the queue; `messages` says why the first leg failed (a further leg of a
    // loop or cycle ends the operation through Halt).
    void StartLeg(bool forward, bool again, bool messages);
    void LegLanded(MotionCommandQueue::Outcome outcome, bool storeFailed, bool messages, const Leg& leg);
    // While the last poll found the drive's bridge off: the names of the active events that may
    // hold it off ("Position Following Error"), empty when none is known; nullopt while it is on.
    std::optional<QString> BridgeOffEvents() const;

    mfcext::mvc::IFormSession* session_;
    MotionCommanders* commanders_ = nullptr;
    CPaneToolBar* toolbar_;
    QWidget* body_;
    // Why Home is greyed while the pane is idle; hidden otherwise.
    QLabel* homeWhy_;
    CDynMoveEditPane* dynPane_;
    DrivePoll* poll_;
    MotionFacts facts_;
    MotionFacts read_;  // written by the poll's worker, taken when it lands
    int operation_ = 0;
    bool halting_ = false;
    bool haltSent_ = false;    // the drive took the halt of the operation
    bool haltWarned_ = false;  // a halt it did not take was warned of
    bool haltOut_ = false;     // a halt is on its way
    bool startOut_ = false;    // a leg's start is on its way
    // Set as a read is armed: a halt is watched, so the read takes the motor's position.
    bool readPosition_ = false;
    // The position the last read found once the halted engine had stopped, and the reads since.
    std::optional<std::int32_t> haltedAt_;
    int stoppedReads_ = 0;
    PageHoming homing_;
    bool forwardLeg_ = true;
    std::shared_ptr<const motion::drive::programs::index::Index> reverse_;
};

// The index page's pane: runs one of the sixteen indexes stored in the drive, chosen in the
// "Motion:" list, with its type and name beside it and its dynamics in the read-only "Motion" box.
// Only an index the drive holds as the host shows it (the programs not modified) may run. It hears
// every move source: an index edited elsewhere, or the programs read again, refresh the list.
class CIndexExecPane : public MoveExecPane, public IMoveSubscriber {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 856;
    enum ControlIds : int { IdMotion = 1008, IdType = 1003, IdName = 1000 };

    explicit CIndexExecPane(mfcext::mvc::IFormSession* session, QWidget* parent = nullptr);
    ~CIndexExecPane() override;
    int GetTemplateId() const override { return kTemplateId; }
    // Reads the list of indexes again and keeps the selection where it can.
    void Refresh();
    QComboBox* MotionList() const { return motion_; }
    QString TypeText() const;
    QString NameText() const;
    void OnMoveChanged(MoveSource* source, motion::drive::programs::index::Move* move) override;

protected:
    motion::drive::programs::index::Index* Move() const override;
    bool CanExecute() const override;
    std::optional<Leg> MakeLeg(bool forward, bool again) override;
    void OnOperationChanged() override;
    // The motion cache may hold a new record at the selected place (an index whose type was
    // changed and applied): the list is made again, so that no replaced index is used.
    void FollowMove() override;

private:
    void Fill();
    // The list made again from the motion cache as it stands, the selection kept where it can be.
    void Rebuild();
    // The list's choice: what other windows edit reaches the cache first.
    void Select();
    void ShowSelected();
    // The selected index's name and type in their boxes.
    void Show();
    motion::drive::programs::index::Index* CachedIndex(int n) const;

    QComboBox* motion_;
    QLineEdit* type_;
    QLineEdit* name_;
    std::unique_ptr<MoveEditor> editor_;
    motion::drive::programs::index::Index* index_ = nullptr;  // in the motion cache
};

// The dynamic page's pane: runs an absolute or relative move defined on the spot, written to the
// drive as its stored move for each leg and never kept among the indexes.
class CDynOpExecPane : public MoveExecPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 860;
    enum ControlIds : int { IdType = 1010 };

    explicit CDynOpExecPane(mfcext::mvc::IFormSession* session, QWidget* parent = nullptr);
    ~CDynOpExecPane() override;
    int GetTemplateId() const override { return kTemplateId; }
    QComboBox* TypeList() const { return type_; }
    // Chooses "Absolute" (0) or "Relative" (1): a new move of that type with the record's defaults.
    void ChooseType();

protected:
    motion::drive::programs::index::Index* Move() const override { return move_.get(); }
    bool CanExecute() const override;
    std::optional<Leg> MakeLeg(bool forward, bool again) override;
    void OnLegFailed() override;
    void OnOperationChanged() override;

private:
    QComboBox* type_;
    std::unique_ptr<motion::drive::programs::index::Index> move_;
    std::unique_ptr<MoveEditor> editor_;
};

}  // namespace jov::setup::qor::indexing
