/*
 * Runs jogs and homing from four toolbar buttons. A jog lasts while its button is held: the
 * toolbar's event filter calls StartJog at the press and Stop at the release, each posts a command
 * to the commanders' queue, and the outcome comes back to JogStartLanded or JogStopLanded.
 * Meanwhile a DrivePoll has Read collect the drive's state on a worker, and Land takes it over and
 * stops an operation that has to end. operation_, startOut_, stopOut_ and stopping_ together say
 * what is under way, and UpdateButtons derives from them what the user may press and why not.
 */
#include "gui/motion/JogExecPane.h"

#include "app/AppIcons.h"
#include "app/frame/DriveStatusTexts.h"
#include "app/session/DriveSession.h"
#include "control/commanders/HomeCommander.h"
#include "control/commanders/JogCommander.h"
#include "control/commanders/MotionEngineCommander.h"
#include "framework/IFormSession.h"
#include "framework/views/FormMessageBox.h"
#include "gui/motion/DrivePoll.h"
#include "gui/motion/LaterWarning.h"
#include "gui/motion/MotionCommanders.h"
#include "gui/motion/MotionExecPanes.h"
#include "gui/motion/MoveEditors.h"
#include "gui/motion/MovePanes.h"
#include "model/DriveModel.h"
#include "programs/Moves.h"
#include "control/resources/SupervisorState.h"
#include "transfer/ITransferSubscriber.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace jov::setup::qor::indexing {

namespace {

// An upper bound on the speeds offered, whatever the jog's own count is: at most the indexes 0 to
// 3 are listed.
constexpr int kJogSpeeds = 4;

}  // namespace

// ---- CJogToolBar --------------------------------------------------------------------------------

CJogToolBar::CJogToolBar(CJogExecPane& pane) : CPaneToolBar(&pane), pane_(pane)
{}

bool CJogToolBar::Create()
{
    const QStyle* s = pane_.style();
    if (!CreatePaneToolBar(
            CJogExecPane::kToolbarId,
            {{kHomeCommand, QStringLiteral("Home"), BundledIcon("home")},
             {kHaltCommand, QStringLiteral("Halt"), s->standardIcon(QStyle::SP_MediaStop)},
             {kReverseCommand, QStringLiteral("Reverse"), s->standardIcon(QStyle::SP_MediaSeekBackward)},
             {kForwardCommand, QStringLiteral("Forward"), s->standardIcon(QStyle::SP_MediaSeekForward)}}))
        return false;
    insertSeparator(ActionOf(kReverseCommand));
    ActionOf(kHomeCommand)->setToolTip(QStringLiteral("Home\nExecute the Home Method"));
    ActionOf(kHaltCommand)->setToolTip(QStringLiteral("Halt\nHalt Motion"));
    ActionOf(kReverseCommand)->setToolTip(QStringLiteral("Reverse\nExecute motion in reverse"));
    ActionOf(kForwardCommand)->setToolTip(QStringLiteral("Forward\nExecute motion"));
    connect(ActionOf(kHomeCommand), &QAction::triggered, &pane_, &CJogExecPane::Home);
    connect(ActionOf(kHaltCommand), &QAction::triggered, &pane_, &CJogExecPane::Stop);
    // These two are not connected to triggered, which a button sends only when it is released; a
    // jog has to begin at the press. The property tells the event filter which command a button
    // stands for.
    for (const int command : {kReverseCommand, kForwardCommand})
        if (QWidget* button = widgetForAction(ActionOf(command))) {
            button->setProperty("jogCommand", command);
            button->installEventFilter(this);
        }
    return true;
}

void CJogToolBar::Release()
{
    if (held_ == 0)
        return;
    // Cleared before Stop, because Stop disables the jog buttons and that event leads back here;
    // the nested call then finds nothing held and returns.
    held_ = 0;
    pane_.Stop();
}

bool CJogToolBar::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QToolButton*>(watched);
    // A widget without the property gives 0 and goes to the base class, so no command may have the
    // number 0. operation_ and held_ use 0 for "none" in the same way.
    const int command = button != nullptr ? button->property("jogCommand").toInt() : 0;
    if (command == 0)
        return CPaneToolBar::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            // held_ is set only when StartJog accepts the press. After a refused press it stays 0,
            // and letting go of the button stops nothing.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && button->isEnabled() && held_ == 0 &&
                pane_.StartJog(command == kForwardCommand))
                held_ = command;
            break;
        case QEvent::MouseButtonRelease:
            // The pressed button keeps the mouse: a release anywhere comes here.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                Release();
            break;
        case QEvent::MouseMove:
            // The position is relative to the button, so dragging the pointer off it ends the jog
            // although the mouse button is still down.
            if (held_ != 0 && !button->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
                Release();
            break;
        case QEvent::Leave:
        case QEvent::Hide: Release(); break;
        case QEvent::EnabledChange:
            // A disabled button gets no mouse release, so losing its enabled state has to end the
            // jog itself.
            if (!button->isEnabled())
                Release();
            break;
        default: break;
    }
    // The jog buttons' events are passed on as well, so that the buttons still behave and draw as
    // ordinary ones.
    return CPaneToolBar::eventFilter(watched, event);
}

// ---- CJogExecPane -------------------------------------------------------------------------------

// Any notification of the jog settings (a form's edit, its apply, a read from the drive) refreshes
// the list, after the notifying operation, on the pane's thread.
class CJogExecPane::JogSettingsSubscriber : public motion::drive::transfer::ITransferSubscriber {
public:
    explicit JogSettingsSubscriber(CJogExecPane& pane) : pane_(pane) {}
    bool OnTransferChanged(int /*groupId*/) override { return Queue(); }
    bool OnTransferredToCache(int /*groupId*/) override { return Queue(); }
    bool OnTransferredFromCache(int /*groupId*/) override { return Queue(); }

private:
    bool Queue()
    {
        // The pane is the context object, so Qt discards the queued call if the pane is destroyed
        // before it runs. Queuing also keeps Refresh from replacing the editor in the middle of
        // the operation that notified.
        QMetaObject::invokeMethod(
            &pane_, [pane = &pane_] { pane->Refresh(); }, Qt::QueuedConnection);
        return true;
    }
    CJogExecPane& pane_;
};

CJogExecPane::CJogExecPane(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVSetupPane(parent), session_(session), toolbar_(nullptr), list_(new QComboBox), why_(new QLabel),
      dynPane_(new CDynMoveEditPane), poll_(new DrivePoll(
                                          kWatchMs, [this] { Read(); }, [this] { Land(); }, this)),
      homing_(this, [this](bool ended) { HomingLanded(ended); }),
      subscriber_(std::make_unique<JogSettingsSubscriber>(*this))
{
    poll_->SetArm([this] {
        if (commanders_ != nullptr)
            commanders_->TakeModel();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    toolbar_ = new CJogToolBar(*this);
    toolbar_->Create();
    auto* form = new QFormLayout;
    form->addRow(tr("Jog:"), list_);
    layout->addLayout(form);
    why_->setWordWrap(true);
    why_->hide();
    layout->addWidget(why_);
    layout->addWidget(dynPane_);
    layout->addStretch(1);
    AddControl(IdJog, list_);
    AddChildPane(dynPane_);
    dynPane_->InitializePane();
    // The move pane only displays the values a jog will use; it takes no edits here.
    dynPane_->SetEnabled(false);
    connect(list_, &QComboBox::currentIndexChanged, this, [this] { ChooseVelocity(); });
    // Losing the focus to another program or window ends a jog.
    connect(qApp, &QApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            toolbar_->Release();
    });
    UpdateButtons();
}

CJogExecPane::~CJogExecPane()
{
    // The order matters: no notification may arrive any more, then no worker may be reading, and
    // then the child pane lets go of the editor, which is destroyed as a member before the child
    // widgets are.
    motion::drive::transfer::TransferSet::UnsubscribeEverywhere(subscriber_.get());
    poll_->Stop();
    dynPane_->SetEditor(nullptr);
}

void CJogExecPane::SetCommanders(MotionCommanders* commanders)
{
    // A held jog is released while commanders_ still points to the old commanders, so its stop
    // goes to the drive that is moving. The poll is joined next, since its worker reads the same
    // pointer.
    toolbar_->Release();
    poll_->Stop();
    commanders_ = commanders;
    if (commanders_ != nullptr)
        commanders_->Engine();  // made here, not on the poll's thread
    homing_.SetCommanders(commanders_);
    // Nothing of the former drive's state may carry over. Outcomes still on their way from the old
    // queue compare the commanders and are ignored, so they cannot disturb these values.
    facts_ = {};
    operation_ = 0;
    startOut_ = false;
    stopOut_ = false;
    stopping_ = 0;
    Refresh();
}

void CJogExecPane::SetUnits(const QString& position, const QString& velocity)
{
    dynPane_->SetUnits(position, velocity);
    dynPane_->SetEditor(editor_.get());
}

void CJogExecPane::Activate(bool on)
{
    if (on && commanders_ != nullptr) {
        Refresh();
        poll_->Start();
        // One read at once, so that the buttons need not wait a whole timer period for the drive's
        // state.
        poll_->Poll();
        return;
    }
    if (!on) {
        toolbar_->Release();
        // Release ends only a held jog; this call also covers homing and a jog whose first stop
        // has failed.
        Stop();
        // While an operation is still ending the poll has to go on, because its landings repeat
        // the stop. The timer is then stopped when the operation has ended and the pane is hidden.
        if (operation_ == 0)
            poll_->Stop();
    }
}

void CJogExecPane::Poll()
{
    poll_->Poll();
}

unsigned CJogExecPane::Landed() const
{
    return poll_->Landed();
}

void CJogExecPane::hideEvent(QHideEvent* event)
{
    // Hiding gives up a held jog only; homing goes on, and so does the poll that watches it.
    toolbar_->Release();
    CJOVSetupPane::hideEvent(event);
}

bool CJogExecPane::event(QEvent* event)
{
    // This covers a change to another window of the same program, during which the application as
    // a whole stays active.
    if (event->type() == QEvent::WindowDeactivate)
        toolbar_->Release();
    return CJOVSetupPane::event(event);
}

void CJogExecPane::Refresh()
{
    // Taken apart from the user inwards: the pane lets go of the editor before it is destroyed,
    // and the editor goes before the jog it is bound to.
    dynPane_->SetEditor(nullptr);
    editor_.reset();
    jog_.reset();
    if (session_ != nullptr && session_->IsConnected() && session_->GetDriveModel1() != nullptr) {
        if (auto* transfers = session_->GetTransferSet()) {
            transfers->EnsureTransfer(motion::drive::transfer::kJoggingGroup);
            // Refresh runs again after every notification, so it subscribes only when the session
            // has a different transfer set from the one subscribed to.
            if (subscribed_ != transfers) {
                motion::drive::transfer::TransferSet::UnsubscribeEverywhere(subscriber_.get());
                const int group = motion::drive::transfer::kJoggingGroup;
                transfers->Subscribe(subscriber_.get(), std::span<const int>(&group, 1));
                subscribed_ = transfers;
            }
        }
        jog_ = std::make_unique<motion::drive::programs::Jog>();
        editor_ = std::make_unique<JogEditor>(*session_);
        editor_->Bind(jog_.get());
        editor_->initialize();
        // What the drive holds: a jog runs with the applied settings, not with those being edited.
        editor_->LoadFromModel(*session_->GetDriveModel0());
        // The choice is remembered before the list is emptied. The blocked signals keep
        // ChooseVelocity from running on the half-filled list; the call after this block makes up
        // for it.
        const QVariant selected = list_->currentData();
        const QSignalBlocker block(list_);
        list_->clear();
        // Speeds of zero are left out, so a list position is not a speed index; the index travels
        // as the item's data. Speeds 100, 0, 50, 0 give the items "0" and "2", and a former choice
        // of 2 is found again at position 1.
        for (int i = 0; i < jog_->SpeedCount() && i < kJogSpeeds; ++i)
            if (jog_->GetValue(static_cast<unsigned>(i)) != 0)
                list_->addItem(QString::number(i), i);
        // The jog chosen before, else the first: a list of one jog needs no choice.
        const int kept = selected.isValid() ? list_->findData(selected) : -1;
        list_->setCurrentIndex(kept >= 0 ? kept : (list_->count() > 0 ? 0 : -1));
    }
    ChooseVelocity();
}

void CJogExecPane::ChooseVelocity()
{
    // The chosen speed becomes the jog's velocity before the editor is set again, so the pane
    // shows the jog as it would run.
    if (jog_ != nullptr && list_->currentIndex() >= 0)
        jog_->SetVelocity(jog_->GetValue(static_cast<unsigned>(list_->currentData().toInt())));
    dynPane_->SetEditor(editor_.get());
    UpdateButtons();
}

bool CJogExecPane::SettingsApplied() const
{
    if (session_ == nullptr)
        return false;
    const auto reference = session_->GetDriveModel0();
    const auto working = session_->GetDriveModel1();
    // The whole jogging settings are compared, so one unapplied edit blocks jogging even if it
    // concerns a speed that is not chosen.
    return reference != nullptr && working != nullptr && reference->GetMotion().jogging == working->GetMotion().jogging;
}

bool CJogExecPane::CanJog() const
{
    // The list can keep old items after the link is lost; the missing editor then rules out a jog.
    // The facts are those of the last landed read, so the drive may still refuse, which
    // JogStartLanded handles.
    return commanders_ != nullptr && list_->count() > 0 && list_->currentIndex() >= 0 && editor_ != nullptr &&
           SettingsApplied() && facts_.mayCommand && facts_.canJog && facts_.canCommand;
}

bool CJogExecPane::StartJog(bool forward)
{
    motion::host::control::JogCommander* jog = commanders_ != nullptr ? commanders_->Jog() : nullptr;
    // An earlier stop that is still out or being repeated has to succeed first, since it could
    // otherwise end the new jog.
    if (jog == nullptr || !CanJog() || stopOut_ || stopping_ != 0)
        return false;
    operation_ = forward ? kForwardCommand : kReverseCommand;
    // Set back for each jog, so that every jog which fails to stop gets its own single warning.
    stopWarned_ = false;
    startOut_ = true;
    commanders_->TakeModel();
    // Kept for the outcome: if the pane has been given other commanders by then, the result
    // concerns a drive it no longer shows and is ignored.
    MotionCommanders* by = commanders_;
    by->Commands().Post(
        MotionCommandQueue::Kind::Move,
        [jog, speed = list_->currentData().toInt(), forward] { return jog->Start(speed, forward); },
        [this, by](MotionCommandQueue::Outcome outcome) {
            if (commanders_ == by)
                JogStartLanded(outcome != MotionCommandQueue::Outcome::Failed);
        });
    poll_->Start();
    poll_->Supersede();
    UpdateButtons();
    return true;
}

void CJogExecPane::JogStartLanded(bool started)
{
    // From here on Land may judge the jog again; while the start was out it held back.
    startOut_ = false;
    poll_->Supersede();
    // Started, or dropped for the stop that follows: that stop ends the jog.
    if (started || stopOut_ || stopping_ != 0 || operation_ == kHomeCommand) {
        UpdateButtons();
        return;
    }
    // Without the link the press may yet reach the drive, or have reached it unanswered: the jog
    // is stopped as one that runs, and said not to be stoppable while the link is gone.
    if (!commanders_->Session().IsConnected()) {
        Stop();
        return;
    }
    operation_ = 0;  // the drive refused the jog
    UpdateButtons();
}

void CJogExecPane::Stop()
{
    if (commanders_ == nullptr || operation_ == 0)
        return;
    // Homing has its own stop sequence, and its end is reported through HomingLanded, so
    // operation_ stays set until then.
    if (operation_ == kHomeCommand) {
        homing_.Stop();
        return;
    }
    // A jog is stopped whatever the last poll saw, and what a read still out saw predates the
    // stop. The drive leaves its jog only once the motor has come to rest, so every poll stops
    // it again until it has; one that has not stopped after a while is warned of, once, and
    // still stopped again by every poll. Without the drive's link nothing stops the jog from
    // here: that is said at once. A stop on its way covers this one: no press was taken since.
    if (stopOut_)
        return;
    stopOut_ = true;
    motion::host::control::JogCommander* jog = commanders_->Jog();
    commanders_->TakeModel();
    MotionCommanders* by = commanders_;
    by->Commands().Post(
        MotionCommandQueue::Kind::Halt, [jog] { return jog != nullptr && jog->Stop(); },
        [this, by](MotionCommandQueue::Outcome outcome) {
            // Only a stop that was carried out counts, so a dropped one is tried again. The start
            // is judged the other way round: there only a failure counts against it, since a
            // dropped start is followed by a stop.
            if (commanders_ == by)
                JogStopLanded(outcome == MotionCommandQueue::Outcome::Done);
        });
    poll_->Supersede();
    poll_->Start();
    UpdateButtons();
}

void CJogExecPane::JogStopLanded(bool stopped)
{
    stopOut_ = false;
    poll_->Supersede();
    if (stopped) {
        operation_ = 0;
        stopping_ = 0;
        // On a hidden pane the poll ran only to see the stop through, so it ends with it.
        if (!isVisible())
            poll_->Stop();
        UpdateButtons();
        return;
    }
    // Besides counting the failed tries, a value above zero keeps new jogs from starting and makes
    // the next landing call Stop again: the first failure gives 1, the landing retries, and a
    // second failure gives 2.
    ++stopping_;
    const bool unreachable = !commanders_->Session().IsConnected();
    // Without the link the first failure warns; with it, the count must first reach
    // kStopPollsBeforeWarning, which leaves the motor time to come to rest.
    if (!stopWarned_ && (unreachable || stopping_ >= kStopPollsBeforeWarning)) {
        stopWarned_ = true;
        namespace texts = status_texts;
        WarnLater(this,
                  unreachable ? texts::CommandNotReached(QStringLiteral("Stop Jog"), texts::Unreached::StillMoving)
                              : QStringLiteral("Failed to Stop Jog.\nThe motor may still be moving."),
                  QStringLiteral("FAILED STOP"));
    }
    poll_->Start();
    UpdateButtons();
}

void CJogExecPane::Home()
{
    // One operation at a time: homing does not start while a jog runs or is still being stopped.
    if (operation_ != 0 || commanders_ == nullptr)
        return;
    operation_ = kHomeCommand;
    homing_.Start();
    poll_->Start();
    poll_->Supersede();
    UpdateButtons();
}

void CJogExecPane::HomingLanded(bool ended)
{
    poll_->Supersede();
    // When homing has not ended, operation_ stays as it is, so Halt remains available and no
    // second operation can start.
    if (ended && operation_ == kHomeCommand) {
        operation_ = 0;
        if (!isVisible())
            poll_->Stop();
    }
    UpdateButtons();
}

void CJogExecPane::Read()
{
    // Filled locally and stored at the end whatever happens, so that without access to the drive
    // the landing sees default facts and not those of an earlier read.
    Facts facts;
    MotionCommanders* commanders = commanders_;
    if (commanders != nullptr && commanders->MayCommand() && commanders->Jog() != nullptr) {
        motion::host::control::JogCommander* jog = commanders->Jog();
        // The drive's events, and the engine's state when homing goes through the engine, tell
        // what may start and when homing has ended: taken in here, so that no other window of the
        // program need poll them.
        if (motion::host::control::MotionEngineCommander* engine = commanders->Engine())
            engine->Release();
        else
            jog->Release();
        facts.mayCommand = true;
        facts.canCommand = jog->CanCommand();
        facts.canJog = jog->CanJog();
        facts.stopActive = jog->IsStopActive();
        if (auto* transfers = commanders->Session().GetTransferSet())
            facts.bridgeActive = transfers->CopyEvents(1).At(kBridgeActiveEvent).active;
        motion::host::ModeConfiguration configuration;
        std::uint16_t status = 0;
        // A failed read puts -1 in place of the mode, so that a value left over from the failure
        // is not taken for the drive's mode.
        if (!jog->ReadSupervisorStatus(configuration, facts.activeMode, status))
            facts.activeMode = -1;
        facts.jogging = jog->IsJogging();
        // Without a home commander the homing facts keep their defaults.
        if (motion::host::control::HomeCommander* home = commanders->Home()) {
            facts.canHome = home->CanHome();
            facts.homing = home->IsHoming();
            facts.homeDone = home->IsDone();
            facts.homed = home->GetHomedFlag();
        }
    }
    read_ = facts;
}

void CJogExecPane::Land()
{
    // A plain copy is enough, because the worker that wrote read_ has been joined before this
    // runs.
    facts_ = read_;
    // While a start is out, what was read may predate it.
    if (operation_ == kHomeCommand && homing_.Ends(facts_.homeDone, facts_.homed))
        Stop();
    else if ((operation_ == kForwardCommand || operation_ == kReverseCommand) && !startOut_ &&
             (stopping_ != 0 || toolbar_->HeldCommand() == 0 || !CanJog()))
        Stop();  // a jog being stopped, one nobody holds, or one whose conditions have gone
    // This ends a poll that was kept going after the pane was hidden, once nothing is under way
    // any more.
    if (operation_ == 0 && !isVisible())
        poll_->Stop();
    UpdateButtons();
}

void CJogExecPane::UpdateButtons()
{
    // The jog buttons have to stay enabled while a jog runs: disabling the held one sends the
    // event on which the toolbar releases it, so a change in these conditions ends the jog.
    const bool jog = CanJog() && stopping_ == 0 && !stopOut_ &&
                     (operation_ == 0 || operation_ == kForwardCommand || operation_ == kReverseCommand);
    bool changed = toolbar_->EnableButton(kHomeCommand, operation_ == 0 && facts_.mayCommand && facts_.canHome);
    // The call stands left of the || so that it is made for each button; the other way round, a
    // first change would keep the later buttons from being set.
    changed = toolbar_->EnableButton(kHaltCommand, operation_ != 0) || changed;
    changed = toolbar_->EnableButton(kReverseCommand, jog) || changed;
    changed = toolbar_->EnableButton(kForwardCommand, jog) || changed;
    if (changed)
        toolbar_->update();
    const QString why = JogBlockedText();
    why_->setText(why);
    why_->setVisible(!why.isEmpty());
    // The reason is also added to the tool tips; when it is empty they return to their plain text.
    const QString tail = why.isEmpty() ? QString() : QStringLiteral("\n\n") + why;
    toolbar_->ActionOf(kReverseCommand)->setToolTip(QStringLiteral("Reverse\nExecute motion in reverse") + tail);
    toolbar_->ActionOf(kForwardCommand)->setToolTip(QStringLiteral("Forward\nExecute motion") + tail);
}

QString CJogExecPane::JogBlockedText() const
{
    // No reason is given during an operation or without a connection, even though the jog buttons
    // may be disabled then.
    if (operation_ != 0 || commanders_ == nullptr || session_ == nullptr || !session_->IsConnected())
        return {};
    // The tests go from what the program knows by itself to what the drive reported, and the first
    // that applies is the one shown. With no speed set and the drive disabled, the user is asked
    // for a speed first.
    if (editor_ == nullptr || list_->count() == 0)
        return QStringLiteral("No jog speed is set: enter one in \"Jog\" and apply it.");
    if (list_->currentIndex() < 0)
        return QStringLiteral("Choose a jog in the \"Jog:\" list.");
    if (!SettingsApplied())
        return QStringLiteral("Apply the changes in \"Jog\" first: the drive jogs with what it holds.");
    // What the drive was found in needs a read of it.
    if (poll_->Landed() == 0)
        return {};
    if (!facts_.mayCommand)
        return QStringLiteral("Jogging needs read/write access to the drive.");
    if (!facts_.canCommand)
        return QStringLiteral("The drive is disabled: enable it to jog.");
    if (facts_.stopActive)
        return QStringLiteral("A stop is active on the drive: release it (Motion Ready) to jog.");
    if (facts_.canJog)
        return {};
    // The host enabled the bridge, but the drive holds it off (a fault).
    if (!facts_.bridgeActive)
        return QStringLiteral("The drive's bridge is disabled: clear what disabled it and enable the drive to jog.");
    // Reached only when the drive denies the jog although access, enabling, stop and bridge are
    // all in order, which leaves its motion mode to explain it. A mode that could not be read is
    // not singled out.
    switch (facts_.activeMode) {
        case motion::host::supervisor::kMotionEngine:
            return QStringLiteral("The Motion Engine is on: switch it off (Motion Engine > Run) to jog.");
        case motion::host::supervisor::kHoming:
            return QStringLiteral("The drive is homing: wait for it or halt it to jog.");
        default:
            return QStringLiteral("The drive cannot jog now: another motion mode runs, or its loop configuration is "
                                  "not Position.");
    }
}

}  // namespace jov::setup::qor::indexing
