#include "gui/motion/MotionExecPanes.h"

#include "app/controls/CPaneToolBar.h"
#include "app/session/CUserUnitsTranslation.h"
#include "app/session/DriveSession.h"
#include "comm/ObjectRequester.h"
#include "control/commanders/HomeCommander.h"
#include "control/commanders/MotionEngineCommander.h"
#include "framework/IFormSession.h"
#include "framework/views/FormMessageBox.h"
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

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

#include <cstdlib>

namespace jov::setup::qor::indexing {

namespace {

namespace programs = motion::drive::programs;
namespace index = motion::drive::programs::index;
using motion::host::control::MotionEngineCommander;

constexpr int kHaltingState = 7;
constexpr int kMoveToolbarId = 166;
constexpr int kIndexPositions = 16;

std::vector<CPaneToolBar::Button> MoveButtons(const QWidget& pane)
{
    const QStyle* style = pane.style();
    return {
        {kHomeCommand, QStringLiteral("Home"), style->standardIcon(QStyle::SP_DirHomeIcon)},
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

void Warn(const QString& text)
{
    mfcext::mvc::FormMessageBox(text, QMessageBox::Ok, QMessageBox::Warning);
}

}  // namespace

// ---- MoveExecPane -------------------------------------------------------------------------------

MoveExecPane::MoveExecPane(mfcext::mvc::IFormSession* session, int toolbarId, QWidget* parent)
    : CJOVSetupPane(parent), session_(session), toolbar_(nullptr), body_(new QWidget), dynPane_(new CDynMoveEditPane),
      poll_(new DrivePoll(
          kWatchMs, [this] { Read(); }, [this] { Land(); }, this))
{
    poll_->SetArm([this] {
        if (commanders_ != nullptr)
            commanders_->TakeModel();
        readPosition_ = halting_;
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    toolbar_ = new CPaneToolBar(this);
    toolbar_->CreatePaneToolBar(toolbarId, MoveButtons(*this));
    toolbar_->insertSeparator(toolbar_->ActionOf(kLoopReverseCommand));
    for (QAction* action : toolbar_->actions()) {
        if (action->isSeparator())
            continue;
        const int command = action->data().toInt();
        action->setToolTip(QStringLiteral("%1\n%2").arg(action->text(), QString::fromLatin1(Tooltip(command))));
        connect(action, &QAction::triggered, this, [this, command] { Trigger(command); });
    }
    layout->addWidget(body_);
    layout->addWidget(dynPane_);
    layout->addStretch(1);
    AddChildPane(dynPane_);
    dynPane_->InitializePane();
}

MoveExecPane::~MoveExecPane()
{
    poll_->Stop();
}

void MoveExecPane::UpdateControls()
{
    UpdateButtons();
}

void MoveExecPane::SetCommanders(MotionCommanders* commanders)
{
    if (commanders_ != commanders && operation_ != 0)
        Halt();
    poll_->Stop();
    commanders_ = commanders;
    if (commanders_ != nullptr)
        commanders_->Engine();  // made here, not on the poll's thread
    facts_ = {};
    operation_ = 0;
    halting_ = false;
    haltedAt_.reset();
    stoppedReads_ = 0;
    UpdateButtons();
}

void MoveExecPane::SetUnits(const QString& position, const QString& velocity)
{
    dynPane_->SetUnits(position, velocity);
}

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
        if (readPosition_)
            facts.positionRead = engine->ReadMeasuredPosition(facts.position);
        if (motion::host::control::HomeCommander* home = commanders->Home()) {
            facts.canHome = home->CanHome();
            facts.homing = home->IsHoming();
            facts.homeDone = home->IsDone();
            facts.homed = home->GetHomedFlag();
        }
    }
    read_ = facts;
}

void MoveExecPane::Land()
{
    facts_ = read_;
    FollowMove();
    Watch();
    UpdateButtons();
}

bool MoveExecPane::EngineReady() const
{
    const int state = facts_.engineState;
    return facts_.mayCommand && facts_.canCommand && facts_.engineOn && facts_.positionValid &&
           (state == MotionEngineCommander::kStateReady || state == MotionEngineCommander::kStateBadProgram);
}

void MoveExecPane::UpdateButtons()
{
    const bool idle = operation_ == 0;
    const bool execute = idle && CanExecute();
    const index::Index* move = Move();
    const bool relative = execute && move != nullptr && move->GetKind() == index::Index::kRelative;
    bool changed = toolbar_->EnableButton(kHomeCommand, idle && facts_.mayCommand && facts_.canHome);
    changed = toolbar_->EnableButton(kHaltCommand, !idle) || changed;
    changed = toolbar_->EnableButton(kLoopReverseCommand, relative) || changed;
    changed = toolbar_->EnableButton(kReverseCommand, relative) || changed;
    changed = toolbar_->EnableButton(kForwardCommand, execute) || changed;
    changed = toolbar_->EnableButton(kForwardLoopCommand, relative) || changed;
    changed = toolbar_->EnableButton(kCycleCommand, relative) || changed;
    if (changed)
        toolbar_->update();
}

void MoveExecPane::SetOperation(int operation)
{
    operation_ = operation;
    if (operation_ != 0) {
        poll_->Start();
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

void MoveExecPane::Home()
{
    if (operation_ != 0 || commanders_ == nullptr || !commanders_->StartHoming())
        return;
    homeStopRequested_ = false;
    SetOperation(kHomeCommand);
}

void MoveExecPane::Run(int command)
{
    if (operation_ != 0 || !CanExecute())
        return;
    const bool forward = command == kForwardCommand || command == kForwardLoopCommand || command == kCycleCommand;
    forwardLeg_ = forward;
    if (!StartLeg(forward, false, true)) {
        reverse_.reset();
        SetOperation(0);
        return;
    }
    SetOperation(command);
}

bool MoveExecPane::StoreMove(const index::Index& move)
{
    MotionEngineCommander* engine = commanders_ != nullptr ? commanders_->Engine() : nullptr;
    if (engine == nullptr)
        return false;
    commanders_->PrepareEngine();
    return engine->DownloadIndex(move);
}

bool MoveExecPane::StartStoredMove()
{
    MotionEngineCommander* engine = commanders_ != nullptr ? commanders_->Engine() : nullptr;
    return engine != nullptr && engine->ExecuteImmediate();
}

bool MoveExecPane::StoreReverse(bool messages, const QString& failure)
{
    const index::Index* move = Move();
    if (move == nullptr)
        return false;
    // A field-by-field copy as a relative index, its distance negated.
    reverse_ = std::make_unique<index::RelativeIndex>(move->Number());
    reverse_->CopyFrom(*move);
    if (const auto* relative = dynamic_cast<const index::RelativeIndex*>(move))
        reverse_->SetDistance(-relative->Distance());
    if (StoreMove(*reverse_))
        return true;
    if (messages)
        Warn(failure);
    return false;
}

void MoveExecPane::Halt()
{
    if (operation_ == 0 || commanders_ == nullptr)
        return;
    if (operation_ == kHomeCommand) {
        if (commanders_->StopHoming(homeStopRequested_))
            Finish();
        return;
    }
    // Whatever state the last poll read: the engine is told to halt, and watched until it stands.
    // A halt the drive did not take is sent again at every poll, and warned of once.
    halting_ = true;
    haltedAt_.reset();
    stoppedReads_ = 0;
    if (!SendHalt() && !haltWarned_) {
        haltWarned_ = true;
        WarnLater(this,
                  commanders_->Session().IsConnected()
                      ? QStringLiteral("The drive did not take the halt command. The motion may still be running.")
                      : QStringLiteral("The link to the drive is lost: the halt command could not be sent. "
                                       "The motion may still be running."));
    }
    UpdateButtons();
    poll_->Supersede();
    poll_->Poll();
}

bool MoveExecPane::SendHalt()
{
    MotionEngineCommander* engine = commanders_ != nullptr ? commanders_->Engine() : nullptr;
    // Ahead of the polls queued on the link.
    const motion::host::comm::ObjectRequester::Urgent urgent;
    haltSent_ = engine != nullptr && commanders_->Session().IsConnected() && engine->Abort();
    return haltSent_;
}

void MoveExecPane::Finish()
{
    operation_ = 0;
    halting_ = false;
    haltSent_ = false;
    haltWarned_ = false;
    haltedAt_.reset();
    stoppedReads_ = 0;
    reverse_.reset();
    if (!isVisible())
        poll_->Stop();
    OnOperationChanged();
    UpdateButtons();
}

void MoveExecPane::Watch()
{
    if (operation_ == 0)
        return;
    if (operation_ == kHomeCommand) {
        if (facts_.homeDone || facts_.homed || homeStopRequested_)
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
        if (!facts_.positionRead || stands || ++stoppedReads_ >= kStandstillReads)
            Finish();
        else
            haltedAt_ = facts_.position;
        return;
    }
    motion::drive::model::SequenceStatus status;
    status.state = state;
    if (!facts_.mayCommand || !facts_.engineOn || status.IsError()) {
        Halt();
        return;
    }
    if (!status.IsReadyOrBad())
        return;  // the leg still runs
    switch (operation_) {
        case kForwardCommand:
        case kReverseCommand: Finish(); return;
        case kCycleCommand: forwardLeg_ = !forwardLeg_; break;
        default: break;
    }
    if (!StartLeg(forwardLeg_, true, false)) {
        Halt();
        OnLegFailed();
    }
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
    MovePane()->SetEnabled(false);
    connect(motion_, &QComboBox::currentIndexChanged, this, [this] { Select(); });
    UpdateButtons();
    AddMoveListener(this);
}

CIndexExecPane::~CIndexExecPane()
{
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
        motion_->addItem(name.isEmpty() ? QStringLiteral("Index%1").arg(n, 2, 10, QLatin1Char('0')) : name, n);
    }
    motion_->setCurrentIndex(-1);
}

void CIndexExecPane::Refresh()
{
    CommitMoveSources();
    Rebuild();
}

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

bool CIndexExecPane::CanExecute() const
{
    motion::host::DriveController* drive = Session() != nullptr ? Session()->GetDriveController() : nullptr;
    return editor_ != nullptr && index_ != nullptr && Facts().canRun && EngineReady() && drive != nullptr &&
           !programs::MotionCache::ForDrive(drive).IsModified();
}

bool CIndexExecPane::StartLeg(bool forward, bool again, bool messages)
{
    MotionEngineCommander* engine = Commanders()->Engine();
    if (index_ == nullptr || engine == nullptr)
        return false;
    bool started = false;
    if (forward) {
        started = engine->RunIndexTable(static_cast<std::uint16_t>(index_->Number()));
    } else {
        // The loop's reverse leg runs the reverse move already in the drive again.
        const bool stored = (again && Operation() == kLoopReverseCommand) ||
                            StoreReverse(messages, QStringLiteral("Failed motion store to the drive."));
        started = stored && StartStoredMove();
    }
    if (!started && messages)
        mfcext::mvc::FormMessageBox(QStringLiteral("Index start failed."), QMessageBox::Ok, QMessageBox::Warning);
    return started;
}

void CIndexExecPane::FollowMove()
{
    if (index_ != nullptr && CachedIndex(motion_->currentData().toInt()) != index_)
        Rebuild();
}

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
    type_->setCurrentIndex(-1);
    AddControl(IdType, type_);
    connect(type_, &QComboBox::currentIndexChanged, this, [this] { ChooseType(); });
    UpdateButtons();
}

CDynOpExecPane::~CDynOpExecPane()
{
    MovePane()->SetEditor(nullptr);
}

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

bool CDynOpExecPane::CanExecute() const
{
    return editor_ != nullptr && move_ != nullptr && move_->IsValid() && EngineReady();
}

bool CDynOpExecPane::StartLeg(bool forward, bool /*again*/, bool messages)
{
    if (move_ == nullptr)
        return false;
    // The drive keeps one stored move: every leg writes its own.
    const bool stored = forward ? StoreMove(*move_) : StoreReverse(false, QString());
    if (!stored) {
        if (messages)
            Warn(QStringLiteral("Index download failed."));
        return false;
    }
    if (StartStoredMove())
        return true;
    if (messages)
        Warn(QStringLiteral("Index start failed."));
    return false;
}

void CDynOpExecPane::OnLegFailed()
{
    // Without the link the halt's warning has said that nothing reaches the drive.
    if (Session() != nullptr && Session()->IsConnected())
        WarnLater(this, QStringLiteral("Failed motion store to the drive."));
}

void CDynOpExecPane::OnOperationChanged()
{
    // The move may be edited while idle or homing, not while it runs.
    const bool editable = Operation() == 0 || Operation() == kHomeCommand;
    type_->setEnabled(editable);
    MovePane()->SetEnabled(editable);
}

}  // namespace jov::setup::qor::indexing
