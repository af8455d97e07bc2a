/*
 * Runs moves and homing on a drive from a toolbar and follows them by polling until they end. A
 * button sets the current operation and posts a leg to the command queue; each poll gathers facts
 * off the GUI thread, and its landing decides whether to wait, start the next leg, halt or finish.
 * MoveExecPane holds this state machine, while the two derived panes supply the move, the leg to
 * send and the test for readiness. A halt stays under watch until the motor stands, so an
 * operation can outlast the pane's visibility.
 */
#include "gui/motion/MotionExecPanes.h"

#include "app/AppIcons.h"
#include "app/controls/CPaneToolBar.h"
#include "app/frame/EventCategories.h"
#include "app/frame/DriveStatusTexts.h"
#include "app/session/CUserUnitsTranslation.h"
#include "app/session/DriveSession.h"
#include "control/commanders/HomeCommander.h"
#include "control/commanders/MotionEngineCommander.h"
#include "framework/IFormSession.h"
#include "gui/motion/DrivePoll.h"
#include "gui/motion/LaterWarning.h"
#include "gui/motion/MotionCommanders.h"
#include "gui/motion/MoveEditors.h"
#include "gui/motion/MoveKinds.h"
#include "gui/motion/MovePanes.h"
#include "gui/motion/MoveSource.h"
#include "model/DriveModel.h"
#include "programs/MotionCache.h"
#include "programs/Moves.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QStyle>
#include <QVBoxLayout>

#include <cstdlib>

namespace jov::setup::qor::indexing {

namespace {

namespace programs = motion::drive::programs;
namespace index = motion::drive::programs::index;
using motion::host::control::MotionEngineCommander;

// Watch treats this state like executing: the engine is still bringing its move to an end.
constexpr int kHaltingState = 7;
constexpr int kMoveToolbarId = 166;
// Fill probes table positions 0 to 15.
constexpr int kIndexPositions = 16;

std::vector<CPaneToolBar::Button> MoveButtons(const QWidget& pane)
{
    const QStyle* style = pane.style();
    return {
        {kHomeCommand, QStringLiteral("Home"), BundledIcon("home")},
        {kHaltCommand, QStringLiteral("Halt"), style->standardIcon(QStyle::SP_MediaStop)},
        {kLoopReverseCommand, QStringLiteral("Loop Reverse"), style->standardIcon(QStyle::SP_MediaSkipBackward)},
        {kReverseCommand, QStringLiteral("Reverse"), style->standardIcon(QStyle::SP_MediaSeekBackward)},
        {kForwardCommand, QStringLiteral("Forward"), style->standardIcon(QStyle::SP_MediaPlay)},
        {kForwardLoopCommand, QStringLiteral("Forward Loop"), style->standardIcon(QStyle::SP_MediaSkipForward)},
        {kCycleCommand, QStringLiteral("Cycle Motion"), style->standardIcon(QStyle::SP_BrowserReload)},
    };
}

const char* Tooltip(int command)
{
    switch (command) {
        case kHomeCommand: return "Execute the Home Method";
        case kHaltCommand: return "Halt Motion";
        case kReverseCommand: return "Execute motion in reverse";
        case kForwardCommand: return "Execute motion";
        case kLoopReverseCommand: return "Repeatedly execute motion in reverse";
        case kForwardLoopCommand: return "Repeatedly execute motion";
        case kCycleCommand: return "Loop over forward and reverse motion";
        default: return "";
    }
}

}  // namespace

// ---- MoveExecPane -------------------------------------------------------------------------------

MoveExecPane::MoveExecPane(mfcext::mvc::IFormSession* session, int toolbarId, QWidget* parent)
    : CJOVSetupPane(parent), session_(session), toolbar_(nullptr), body_(new QWidget), homeWhy_(new QLabel),
      dynPane_(new CDynMoveEditPane), poll_(new DrivePoll(
                                          kWatchMs, [this] { Read(); }, [this] { Land(); }, this)),
      homing_(this, [this](bool ended) { HomingLanded(ended); })
{
    // Fixes what the next read needs before it runs. halting_ is copied because Read works on
    // another thread, and the position is asked for only while a halt is being watched.
    poll_->SetArm([this] {
        if (commanders_ != nullptr)
            commanders_->TakeModel();
        readPosition_ = halting_;
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    toolbar_ = new CPaneToolBar(this);
    toolbar_->CreatePaneToolBar(toolbarId, MoveButtons(*this));
    // Sets Home and Halt apart from the commands that run the selected move.
    toolbar_->insertSeparator(toolbar_->ActionOf(kLoopReverseCommand));
    for (QAction* action : toolbar_->actions()) {
        if (action->isSeparator())
            continue;
        const int command = action->data().toInt();
        action->setToolTip(QStringLiteral("%1\n%2").arg(action->text(), QString::fromLatin1(Tooltip(command))));
        connect(action, &QAction::triggered, this, [this, command] { Trigger(command); });
    }
    // The widgets made in the initialiser list have no parent until the layout adds them; from
    // then on this pane owns and deletes them.
    layout->addWidget(body_);
    homeWhy_->setObjectName(QStringLiteral("HomeBlocked"));
    homeWhy_->setWordWrap(true);
    homeWhy_->hide();
    layout->addWidget(homeWhy_);
    layout->addWidget(dynPane_);
    layout->addStretch(1);
    AddChildPane(dynPane_);
    dynPane_->InitializePane();
}

// The poll's callbacks capture this pane, so it is stopped before the members they use are
// destroyed.
MoveExecPane::~MoveExecPane()
{
    poll_->Stop();
}

void MoveExecPane::UpdateControls()
{
    UpdateButtons();
}

// Changing the commanders abandons the running operation. The halt must go out first, while
// commanders_ still names the old drive, and the poll must stop before the pointer changes. The
// queued halt's completion then finds another pointer and leaves the new state alone.
void MoveExecPane::SetCommanders(MotionCommanders* commanders)
{
    if (commanders_ != commanders && operation_ != 0)
        Halt();
    poll_->Stop();
    commanders_ = commanders;
    if (commanders_ != nullptr)
        commanders_->Engine();  // made here, not on the poll's thread
    homing_.SetCommanders(commanders_);
    facts_ = {};
    operation_ = 0;
    halting_ = false;
    haltSent_ = false;
    haltWarned_ = false;
    haltOut_ = false;
    startOut_ = false;
    haltedAt_.reset();
    stoppedReads_ = 0;
    reverse_.reset();
    UpdateButtons();
}

void MoveExecPane::SetUnits(const QString& position, const QString& velocity)
{
    dynPane_->SetUnits(position, velocity);
}

// Switching the pane off halts whatever it runs; switching it on polls at once instead of waiting
// for the first interval.
void MoveExecPane::Activate(bool on)
{
    if (on && commanders_ != nullptr) {
        poll_->Start();
        poll_->Poll();
    } else if (!on) {
        Halt();
        // A halt still being watched keeps the poll until the engine stands.
        if (operation_ == 0)
            poll_->Stop();
    }
}

void MoveExecPane::Poll()
{
    poll_->Poll();
}

unsigned MoveExecPane::Landed() const
{
    return poll_->Landed();
}

// Runs on the poll's thread, so it fills a local set of facts and leaves the result in read_ for
// Land to take over. Without an engine or permission to command, the facts keep their defaults.
void MoveExecPane::Read()
{
    MotionFacts facts;
    MotionCommanders* commanders = commanders_;
    MotionEngineCommander* engine = commanders != nullptr ? commanders->Engine() : nullptr;
    if (engine != nullptr && commanders->MayCommand()) {
        engine->Release();
        facts.mayCommand = true;
        facts.canCommand = engine->CanCommand();
        facts.canRun = engine->CanRun();
        facts.engineOn = commanders->EngineOn();
        facts.positionValid = engine->IsAbsolutePositionValid();
        facts.engineState = engine->GetMotionEngineState().state;
        if (motion::drive::transfer::TransferSet* transfers = commanders->Session().GetTransferSet()) {
            // Tells a bridge found off from one that was not read; BridgeOffEvents reports nothing
            // in the second case.
            facts.bridgeRead = true;
            facts.bridgeActive = transfers->CopyEvents(1).At(kBridgeActiveEvent).active;
        }
        if (readPosition_)
            facts.positionRead = engine->ReadMeasuredPosition(facts.position);
        if (motion::host::control::HomeCommander* home = commanders->Home()) {
            facts.homeCheck = home->CheckHome();
            facts.canHome = facts.homeCheck.block == motion::host::control::HomeBlock::kNone;
            facts.homing = home->IsHoming();
            facts.homeDone = home->IsDone();
            facts.homed = home->GetHomedFlag();
        }
    }
    read_ = facts;
}

// FollowMove comes first because the cache may have replaced the shown index, and Watch may build
// a leg from it. The buttons come last, as Watch may have ended the operation.
void MoveExecPane::Land()
{
    facts_ = read_;
    FollowMove();
    Watch();
    UpdateButtons();
}

// A bad program state also counts as ready: the engine stands and can take a new start.
bool MoveExecPane::EngineReady() const
{
    const int state = facts_.engineState;
    return facts_.mayCommand && facts_.canCommand && facts_.engineOn && facts_.positionValid &&
           (state == MotionEngineCommander::kStateReady || state == MotionEngineCommander::kStateBadProgram);
}

// While an operation runs, Halt is the one button on offer. Reverse and the repeating commands
// need a relative index, whose distance BuildReverse can negate.
void MoveExecPane::UpdateButtons()
{
    const bool idle = operation_ == 0;
    const bool execute = idle && CanExecute();
    const index::Index* move = Move();
    const bool relative = execute && move != nullptr && move->GetKind() == index::Index::kRelative;
    bool changed = toolbar_->EnableButton(kHomeCommand, idle && facts_.mayCommand && facts_.canHome);
    // The call stands left of the || so that it is made even when changed is already true; the
    // other way round, short-circuiting would skip the remaining buttons.
    changed = toolbar_->EnableButton(kHaltCommand, !idle) || changed;
    changed = toolbar_->EnableButton(kLoopReverseCommand, relative) || changed;
    changed = toolbar_->EnableButton(kReverseCommand, relative) || changed;
    changed = toolbar_->EnableButton(kForwardCommand, execute) || changed;
    changed = toolbar_->EnableButton(kForwardLoopCommand, relative) || changed;
    changed = toolbar_->EnableButton(kCycleCommand, relative) || changed;
    if (changed)
        toolbar_->update();
    // A greyed Home says why, once a poll found out what the drive runs.
    const QString why =
        idle && facts_.mayCommand && !facts_.canHome ? PageHoming::BlockedText(facts_.homeCheck) : QString();
    homeWhy_->setText(why);
    homeWhy_->setVisible(!why.isEmpty());
    const QString home = QStringLiteral("Home\n%1").arg(QString::fromLatin1(Tooltip(kHomeCommand)));
    toolbar_->ActionOf(kHomeCommand)->setToolTip(why.isEmpty() ? home : home + QStringLiteral("\n\n") + why);
}

// Sets the operation and makes the poll run for as long as there is one, even if the pane was not
// active.
void MoveExecPane::SetOperation(int operation)
{
    operation_ = operation;
    if (operation_ != 0) {
        poll_->Start();
        // A read begun before the start may still say ready, which Watch would take for a finished
        // move.
        poll_->Supersede();
    }
    OnOperationChanged();
    UpdateButtons();
}

void MoveExecPane::Trigger(int command)
{
    if (commanders_ == nullptr)
        return;
    switch (command) {
        case kHomeCommand: Home(); break;
        case kHaltCommand: Halt(); break;
        default: Run(command); break;
    }
}

// Homing has its own controller, which reports back through HomingLanded; no leg is posted for it.
void MoveExecPane::Home()
{
    if (operation_ != 0 || commanders_ == nullptr)
        return;
    SetOperation(kHomeCommand);
    homing_.Start();
}

// Finishes only if homing is still the current operation, since a late report must not end
// something else.
void MoveExecPane::HomingLanded(bool ended)
{
    poll_->Supersede();
    if (ended && operation_ == kHomeCommand)
        Finish();
    else
        UpdateButtons();
}

// Tests CanExecute again, as the facts may have changed since the button was enabled. Cycle starts
// with a forward leg, and forwardLeg_ tells Watch which direction ran last.
void MoveExecPane::Run(int command)
{
    if (operation_ != 0 || !CanExecute())
        return;
    const bool forward = command == kForwardCommand || command == kForwardLoopCommand || command == kCycleCommand;
    forwardLeg_ = forward;
    // Running from now on, so that Halt is offered while the start is on its way.
    SetOperation(command);
    StartLeg(forward, false, true);
}

// A distance of 4000 becomes -4000 while the other fields are kept. Ownership is shared with the
// leg, so the move outlives reverse_ being dropped by Finish while the worker still writes it.
std::shared_ptr<const index::Index> MoveExecPane::BuildReverse()
{
    const index::Index* move = Move();
    if (move == nullptr)
        return nullptr;
    // A field-by-field copy as a relative index, its distance negated.
    auto reverse = std::make_shared<index::RelativeIndex>(move->Number());
    reverse->CopyFrom(*move);
    if (const auto* relative = dynamic_cast<const index::RelativeIndex*>(move))
        reverse->SetDistance(-relative->Distance());
    reverse_ = reverse;
    return reverse_;
}

// Posts one leg to the worker. again marks a repeat within a loop or cycle, and messages chooses
// whether a failure is explained to the user here or handled as a broken loop.
void MoveExecPane::StartLeg(bool forward, bool again, bool messages)
{
    MotionEngineCommander* engine = commanders_ != nullptr ? commanders_->Engine() : nullptr;
    std::optional<Leg> leg = engine != nullptr ? MakeLeg(forward, again) : std::nullopt;
    if (!leg) {
        // With no engine or no leg, the failure takes the same path as one reported by the drive,
        // with an empty leg that carries no store text.
        LegLanded(MotionCommandQueue::Outcome::Failed, false, messages, Leg{});
        return;
    }
    // The packer and cache the engine writes with, and what its queries read of the model, are
    // taken here; the worker only exchanges with the drive.
    commanders_->PrepareEngine();
    commanders_->TakeModel();
    // Keeps Watch from judging the engine by reads that may be older than this start; LegLanded
    // clears it.
    startOut_ = true;
    // Shared by the worker, which sets it, and the completion, which reads it afterwards to tell a
    // failed store from a failed start.
    auto storeFailed = std::make_shared<bool>(false);
    MotionCommanders* by = commanders_;
    by->Commands().Post(
        MotionCommandQueue::Kind::Move,
        [engine, store = leg->store, number = leg->index, storeFailed] {
            // The move has to be in the drive before it is started, so a failed store ends the
            // command without a start.
            if (store != nullptr && !engine->DownloadIndex(*store)) {
                *storeFailed = true;
                return false;
            }
            // A number of 0 or more starts that entry of the index table; a negative one executes
            // the single move stored in the drive.
            return number >= 0 ? engine->RunIndexTable(static_cast<std::uint16_t>(number)) : engine->ExecuteImmediate();
        },
        [this, by, storeFailed, messages, leg = *leg](MotionCommandQueue::Outcome outcome) {
            if (commanders_ == by)
                LegLanded(outcome, *storeFailed, messages, leg);
        });
}

// Takes the result of a leg. Success needs nothing more here, because the next polls follow the
// motion; a failure during a halt is left to the halt.
void MoveExecPane::LegLanded(MotionCommandQueue::Outcome outcome, bool storeFailed, bool messages, const Leg& leg)
{
    startOut_ = false;
    poll_->Supersede();
    // Dropped, the halt that took its place ends the operation.
    if (outcome != MotionCommandQueue::Outcome::Failed || halting_ || operation_ == 0) {
        UpdateButtons();
        return;
    }
    const QString command = toolbar_->ActionOf(operation_)->text();
    if (commanders_ != nullptr && !commanders_->Session().IsConnected()) {
        // The start may yet reach the drive, or have reached it unanswered.
        namespace texts = status_texts;
        WarnLater(this, texts::CommandNotReached(command, texts::Unreached::MayStart));
        Finish();
        return;
    }
    // A repeat leg failed in the middle of a loop: the motion is halted and watched to its end,
    // and the derived pane may add its own message.
    if (!messages) {
        Halt();
        OnLegFailed();
        return;
    }
    // A drive that holds its bridge off refuses every start: the reason is named.
    QString reason;
    if (const std::optional<QString> events = BridgeOffEvents())
        reason = events->isEmpty() ? QStringLiteral("the drive's bridge is disabled")
                                   : QStringLiteral("the drive's bridge is disabled (%1)").arg(*events);
    // Both warnings can appear. The index pane sets startFailureAfterStore, so a failed store of
    // its reverse move is followed by the start failure as well.
    if (storeFailed && !leg.storeFailure.isEmpty())
        WarnLater(this, reason.isEmpty() ? leg.storeFailure : QStringLiteral("%1\n%2.").arg(leg.storeFailure, reason));
    if (!storeFailed || leg.startFailureAfterStore)
        WarnLater(this, reason.isEmpty() ? QStringLiteral("Index start failed.")
                                         : QStringLiteral("Index start failed: %1.").arg(reason));
    Finish();
}

// Has three results: no value when the bridge is on or was not read, an empty text when it is off
// without a known cause, and otherwise the event names joined by commas.
std::optional<QString> MoveExecPane::BridgeOffEvents() const
{
    if (!facts_.bridgeRead || facts_.bridgeActive || commanders_ == nullptr)
        return std::nullopt;
    mfcext::mvc::DriveSession& session = commanders_->Session();
    const std::shared_ptr<motion::drive::model::DriveModel> model = session.GetDriveModel0();
    motion::drive::transfer::TransferSet* transfers = session.GetTransferSet();
    QStringList names;
    if (model != nullptr && transfers != nullptr) {
        transfers->EnsureTransfer(motion::drive::transfer::kEventActionsGroup);  // the drive's actions
        // The active faults, the protections of the basic events (the following errors, the
        // limits), and any other active event the drive is set to act on (a disable).
        const motion::drive::model::Events events = transfers->CopyEvents(0);
        const auto& actions = model->GetStatus().eventActions.GetActions();
        // The position in the actions array is also the event's number, so one counter serves the
        // actions, the event table and the active flags.
        for (std::size_t event = 0; event < actions.size(); ++event) {
            const EventCategories::EventInfo* info = EventCategories::getEvent(static_cast<int>(event));
            if (info == nullptr || !events.At(event).active)
                continue;
            if (info->isFault || info->inBasicView ||
                actions[event].GetAction() != motion::drive::model::EventActionCode::NoAction)
                names << QString::fromLatin1(info->name);
        }
    }
    return names.join(QStringLiteral(", "));
}

// Only starts the halt; operation_ stays set until Watch sees the motor stand. A second press
// restarts the standstill check, while SendHalt keeps a second command from being queued.
void MoveExecPane::Halt()
{
    if (operation_ == 0 || commanders_ == nullptr)
        return;
    if (operation_ == kHomeCommand) {
        homing_.Stop();
        return;
    }
    // Whatever state the last poll read: the engine is told to halt, and watched until it stands.
    // A halt the drive did not take is sent again at every poll, and warned of once.
    halting_ = true;
    haltedAt_.reset();
    stoppedReads_ = 0;
    SendHalt();
    UpdateButtons();
    poll_->Supersede();
    poll_->Poll();
}

// Allows one halt in the queue at a time. It counts as sent only if there is an engine, the link
// is up and the abort succeeds.
void MoveExecPane::SendHalt()
{
    if (haltOut_ || commanders_ == nullptr)
        return;
    haltOut_ = true;
    MotionEngineCommander* engine = commanders_->Engine();
    mfcext::mvc::DriveSession* session = &commanders_->Session();
    MotionCommanders* by = commanders_;
    by->Commands().Post(
        MotionCommandQueue::Kind::Halt,
        [engine, session] { return engine != nullptr && session->IsConnected() && engine->Abort(); },
        [this, by](MotionCommandQueue::Outcome outcome) {
            if (commanders_ == by)
                HaltLanded(outcome == MotionCommandQueue::Outcome::Done);
        });
}

// With haltSent_ false, Watch sends the halt again on the next poll that finds the engine still
// moving. The warning is held back after the first time until Finish resets it.
void MoveExecPane::HaltLanded(bool sent)
{
    haltOut_ = false;
    haltSent_ = sent;
    poll_->Supersede();
    if (!sent && !haltWarned_) {
        haltWarned_ = true;
        namespace texts = status_texts;
        WarnLater(this,
                  commanders_->Session().IsConnected()
                      ? QStringLiteral("The drive did not take the halt command. The motion may still be running.")
                      : texts::CommandNotReached(QStringLiteral("Halt"), texts::Unreached::StillMoving));
    }
    UpdateButtons();
}

// The state is cleared before OnOperationChanged, because the derived panes read Operation() there
// to unlock their controls.
void MoveExecPane::Finish()
{
    operation_ = 0;
    halting_ = false;
    haltSent_ = false;
    haltWarned_ = false;
    haltedAt_.reset();
    stoppedReads_ = 0;
    reverse_.reset();
    // Completes what Activate left open: a hidden pane kept polling for its halt, and now has
    // nothing left to watch.
    if (!isVisible())
        poll_->Stop();
    OnOperationChanged();
    UpdateButtons();
}

// Decides from the latest facts what the running operation does next. The checks go from homing to
// a halt under way, then a lost bridge or engine, and last a leg that has ended.
void MoveExecPane::Watch()
{
    // While a command is on its way, what was read may predate it: its landing reads again.
    if (operation_ == 0 || startOut_ || haltOut_)
        return;
    if (operation_ == kHomeCommand) {
        // Halt passes the stop on to the homing controller, whose report then ends the operation.
        if (homing_.Ends(facts_.homeDone, facts_.homed))
            Halt();
        return;
    }
    const int state = facts_.engineState;
    if (halting_) {
        // Without the link nothing more reaches the drive: the halt ends here (it was warned of).
        if (!facts_.mayCommand) {
            Finish();
            return;
        }
        if (state == MotionEngineCommander::kStateExecuting || state == kHaltingState) {
            // The engine still moves, so positions taken earlier say nothing about standstill and
            // the check starts afresh.
            haltedAt_.reset();
            stoppedReads_ = 0;
            if (!haltSent_)
                SendHalt();
            return;
        }
        // The engine has stopped its move, but the motor may still be coming to rest under the
        // position loop: the halt ends once two reads find it standing (or the position cannot be
        // read, or it never settles within the reads allowed).
        const bool stands =
            haltedAt_.has_value() && std::abs(static_cast<std::int64_t>(facts_.position) -
                                              static_cast<std::int64_t>(*haltedAt_)) <= kStandstillCounts;
        // The first read has nothing to compare with and is just remembered. With reads of 1000,
        // 1400 and 1400, the second differs by 400 and replaces the first, and the third ends the
        // halt, unless the tolerance or the read limit ended it sooner. The difference is taken in
        // 64 bits so that positions far apart cannot overflow it.
        if (!facts_.positionRead || stands || ++stoppedReads_ >= kStandstillReads)
            Finish();
        else
            haltedAt_ = facts_.position;
        return;
    }
    // The drive disabled its bridge under the move (a fault, a disable): the move is over, whatever
    // the engine reports, and the user is told why; the halt makes sure nothing of it goes on.
    if (const std::optional<QString> events = BridgeOffEvents()) {
        const QString command = toolbar_->ActionOf(operation_)->text();
        WarnLater(this,
                  events->isEmpty()
                      ? QStringLiteral("\"%1\" ended: the drive's bridge is disabled.").arg(command)
                      : QStringLiteral("\"%1\" ended on %2: the drive's bridge is disabled.").arg(command, *events));
        Halt();
        return;
    }
    // Used only to sort the polled state into error, ready or still running.
    motion::drive::model::SequenceStatus status;
    status.state = state;
    if (!facts_.mayCommand || !facts_.engineOn || status.IsError()) {
        // Goes through Halt, not Finish, so that a stop is commanded and watched even though the
        // engine already reports trouble.
        Halt();
        return;
    }
    if (!status.IsReadyOrBad())
        return;  // the leg still runs
    // Single moves end here. Cycle flips the direction, giving forward, reverse, forward and so
    // on, while the two loops keep theirs.
    switch (operation_) {
        case kForwardCommand:
        case kReverseCommand: Finish(); return;
        case kCycleCommand: forwardLeg_ = !forwardLeg_; break;
        default: break;
    }
    StartLeg(forwardLeg_, true, false);
}

// ---- CIndexExecPane -----------------------------------------------------------------------------

CIndexExecPane::CIndexExecPane(mfcext::mvc::IFormSession* session, QWidget* parent)
    : MoveExecPane(session, kMoveToolbarId, parent), motion_(new QComboBox), type_(new QLineEdit), name_(new QLineEdit)
{
    auto* group = new QGroupBox(tr("Identification"));
    auto* form = new QFormLayout(group);
    form->addRow(tr("Motion:"), motion_);
    form->addRow(tr("Type:"), type_);
    form->addRow(tr("Name:"), name_);
    type_->setEnabled(false);
    name_->setEnabled(false);
    (new QVBoxLayout(Body()))->addWidget(group);
    Body()->layout()->setContentsMargins(0, 0, 0, 0);
    AddControl(IdMotion, motion_);
    AddControl(IdType, type_);
    AddControl(IdName, name_);
    // The move's fields are for viewing here; this pane runs indexes and does not edit them.
    MovePane()->SetEnabled(false);
    connect(motion_, &QComboBox::currentIndexChanged, this, [this] { Select(); });
    UpdateButtons();
    AddMoveListener(this);
}

CIndexExecPane::~CIndexExecPane()
{
    // The listener goes first so that no change notice reaches a half-destroyed pane. The move
    // pane holds a bare pointer to the editor and outlives editor_, so it is detached as well.
    RemoveMoveListener(this);
    MovePane()->SetEditor(nullptr);
}

QString CIndexExecPane::TypeText() const
{
    return type_->text();
}

QString CIndexExecPane::NameText() const
{
    return name_->text();
}

// The index belongs to the motion cache and may be replaced there, so a pointer kept from here has
// to be checked again, as FollowMove does.
index::Index* CIndexExecPane::CachedIndex(int n) const
{
    motion::host::DriveController* drive = Session() != nullptr ? Session()->GetDriveController() : nullptr;
    return drive != nullptr && n >= 0 ? programs::MotionCache::ForDrive(drive).TableIndex(static_cast<unsigned>(n))
                                      : nullptr;
}

void CIndexExecPane::Fill()
{
    const QSignalBlocker block(motion_);
    motion_->clear();
    for (int n = 0; n < kIndexPositions; ++n) {
        const index::Index* cached = CachedIndex(n);
        if (cached == nullptr || !cached->IsValid())
            continue;
        const QString name = QString::fromStdString(cached->Name());
        // The item data keeps the table position, since skipped entries shift the rows: with 0, 2
        // and 5 valid, row 1 stands for 2. An unnamed index 3 is listed as Index03.
        motion_->addItem(name.isEmpty() ? QStringLiteral("Index%1").arg(n, 2, 10, QLatin1Char('0')) : name, n);
    }
    // Qt selects the first item added to an empty box, so the selection is cleared to leave the
    // choice to the caller.
    motion_->setCurrentIndex(-1);
}

void CIndexExecPane::Refresh()
{
    CommitMoveSources();
    Rebuild();
}

// Signals are blocked while the selection is restored, or Select would run and commit other
// editors' changes. If the index is gone, findData gives -1 and ShowSelected empties the fields.
void CIndexExecPane::Rebuild()
{
    const QVariant selected = motion_->currentData();
    Fill();
    if (selected.isValid()) {
        const QSignalBlocker block(motion_);
        motion_->setCurrentIndex(motion_->findData(selected));
    }
    ShowSelected();
}

void CIndexExecPane::Select()
{
    CommitMoveSources();
    ShowSelected();
}

void CIndexExecPane::ShowSelected()
{
    // The pane lets go of the editor before it is destroyed, and the editor goes before the index
    // it works on is dropped.
    MovePane()->SetEditor(nullptr);
    editor_.reset();
    index_ = nullptr;
    type_->clear();
    name_->clear();
    if (motion_->currentIndex() >= 0 && Session() != nullptr) {
        index_ = CachedIndex(motion_->currentData().toInt());
        if (index_ != nullptr) {
            editor_ = CreateMoveEditor(index_, *Session());
            Show();
        }
    }
    MovePane()->SetEditor(editor_.get());
    UpdateButtons();
}

void CIndexExecPane::Show()
{
    if (index_ == nullptr)
        return;
    name_->setText(QString::fromStdString(index_->Name()));
    QString typeName;
    GetIndexTypeName(index_->GetKind(), typeName);
    type_->setText(typeName);
}

// A null move means that all of them may have changed. Identity is by address, so an index
// replaced in the cache takes the path that rebuilds the list.
void CIndexExecPane::OnMoveChanged(MoveSource* source, index::Move* move)
{
    // The index shown changed in place: its boxes follow.
    if (move != nullptr && editor_ != nullptr && move == index_) {
        Show();
        MovePane()->OnMoveChanged(source, move);
        return;
    }
    // Another index, or all of them: the list is made again, the selection kept where it can be.
    // What another window still edits stays there: only a reader of the cache commits it.
    Rebuild();
    // The programs were read again, and with them perhaps the user's units.
    if (move == nullptr && Commanders() != nullptr) {
        if (std::shared_ptr<CUserUnitsTranslation> units = GetUserUnitsTranslation(&Commanders()->Session()))
            SetUnits(QString::fromStdString(units->getPositionUnits()),
                     QString::fromStdString(units->getVelocityUnits()));
    }
    MovePane()->OnMoveChanged(source, move);
}

index::Index* CIndexExecPane::Move() const
{
    return index_;
}

// A forward leg starts the index by number from the drive's table. With unsaved changes in the
// cache, the drive could run something other than what is shown, so the cache must be unmodified.
bool CIndexExecPane::CanExecute() const
{
    motion::host::DriveController* drive = Session() != nullptr ? Session()->GetDriveController() : nullptr;
    return editor_ != nullptr && index_ != nullptr && Facts().canRun && EngineReady() && drive != nullptr &&
           !programs::MotionCache::ForDrive(drive).IsModified();
}

// Forward runs the table entry itself; reverse first stores a negated copy. Loop Reverse stores it
// for the first leg and then just executes it again, whereas Cycle stores it before each reverse
// leg.
std::optional<MoveExecPane::Leg> CIndexExecPane::MakeLeg(bool forward, bool again)
{
    if (index_ == nullptr)
        return std::nullopt;
    Leg leg;
    leg.storeFailure = QStringLiteral("Failed motion store to the drive.");
    leg.startFailureAfterStore = true;
    if (forward)
        leg.index = index_->Number();
    else if (!(again && Operation() == kLoopReverseCommand))
        leg.store = BuildReverse();
    // else the loop's reverse leg runs the reverse move already in the drive again
    return leg;
}

// Compares addresses without touching the old index, which may no longer exist, and rebuilds the
// list and editor if the cache now holds another object.
void CIndexExecPane::FollowMove()
{
    if (index_ != nullptr && CachedIndex(motion_->currentData().toInt()) != index_)
        Rebuild();
}

// Later legs of a loop are built from index_, so the selection is locked until the operation ends.
void CIndexExecPane::OnOperationChanged()
{
    motion_->setEnabled(Operation() == 0);
}

// ---- CDynOpExecPane -----------------------------------------------------------------------------

CDynOpExecPane::CDynOpExecPane(mfcext::mvc::IFormSession* session, QWidget* parent)
    : MoveExecPane(session, kMoveToolbarId, parent), type_(new QComboBox)
{
    auto* form = new QFormLayout(Body());
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(tr("Type:"), type_);
    type_->addItem(QStringLiteral("Absolute"), index::Index::kAbsolute);
    type_->addItem(QStringLiteral("Relative"), index::Index::kRelative);
    // Done before the signal is connected, so ChooseType does not run and there is no move until
    // the user picks a type.
    type_->setCurrentIndex(-1);
    AddControl(IdType, type_);
    connect(type_, &QComboBox::currentIndexChanged, this, [this] { ChooseType(); });
    UpdateButtons();
}

CDynOpExecPane::~CDynOpExecPane()
{
    MovePane()->SetEditor(nullptr);
}

// Makes a fresh temporary move for the type, so values entered for the previous one are lost. The
// editor is destroyed before the move because it works on that object.
void CDynOpExecPane::ChooseType()
{
    MovePane()->SetEditor(nullptr);
    editor_.reset();
    move_.reset();
    if (type_->currentIndex() >= 0 && Session() != nullptr) {
        move_ = index::MakeIndex(kIndexMove, type_->currentData().toInt(), 0);
        editor_ = move_ != nullptr ? CreateMoveEditor(move_.get(), *Session()) : nullptr;
        if (editor_ != nullptr)
            editor_->setBatchMode();  // edits stay in the temporary move, not the motion cache
    }
    MovePane()->SetEditor(editor_.get());
    UpdateButtons();
}

// The state of the motion cache does not matter here, unlike in the index pane, because each leg
// carries the move with it.
bool CDynOpExecPane::CanExecute() const
{
    return editor_ != nullptr && move_ != nullptr && move_->IsValid() && EngineReady();
}

std::optional<MoveExecPane::Leg> CDynOpExecPane::MakeLeg(bool forward, bool /*again*/)
{
    if (move_ == nullptr)
        return std::nullopt;
    // The drive keeps one stored move: every leg writes its own.
    Leg leg;
    leg.storeFailure = QStringLiteral("Index download failed.");
    if (forward) {
        std::shared_ptr<index::Index> copy = index::MakeIndex(kIndexMove, move_->GetKind(), move_->Number());
        if (copy == nullptr)
            return std::nullopt;
        // The worker gets its own copy, so it does not depend on move_, which ChooseType may
        // replace.
        copy->CopyFrom(*move_);
        leg.store = std::move(copy);
    } else {
        leg.store = BuildReverse();
    }
    return leg;
}

// Reached when a repeat leg fails, after LegLanded has already called Halt.
void CDynOpExecPane::OnLegFailed()
{
    // Without the link the halt's warning has said that nothing reaches the drive.
    if (Session() != nullptr && Session()->IsConnected())
        WarnLater(this, QStringLiteral("Failed motion store to the drive."));
}

// Homing does not use the temporary move, so it can be prepared meanwhile. During a run it is
// locked, as the next leg copies it again.
void CDynOpExecPane::OnOperationChanged()
{
    // The move may be edited while idle or homing, not while it runs.
    const bool editable = Operation() == 0 || Operation() == kHomeCommand;
    type_->setEnabled(editable);
    MovePane()->SetEnabled(editable);
}

}  // namespace jov::setup::qor::indexing
