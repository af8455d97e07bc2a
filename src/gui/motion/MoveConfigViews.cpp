/*
 * Builds the index and jog windows, each an editor with the motion preview beside it. The index
 * editor never edits the cached record: choosing a motion copies it, a move editor shared by the
 * panes changes the copy, and Apply writes it back to the motion cache. The index window's own
 * Apply then has the motion program source store the programs. That window also polls the engine's
 * state while it is open, because the state decides whether a connected drive's indexes may be
 * edited. Detaching stops the poll, drops the subscriptions and has the programs read again.
 */
#include "gui/motion/MoveConfigViews.h"

#include "app/FormSession.h"
#include "app/session/CUserUnitsTranslation.h"
#include "framework/IFormSession.h"
#include "framework/RequestedItem.h"
#include "framework/views/FormMessageBox.h"
#include "gui/driveconfig/units/SessionUnits.h"
#include "gui/motion/DrivePoll.h"
#include "gui/motion/MotionProgramSource.h"
#include "gui/motion/MoveCalcsDlg.h"
#include "gui/motion/MoveEditors.h"
#include "gui/motion/MoveKinds.h"
#include "gui/motion/MovePanes.h"
#include "programs/MotionCache.h"
#include "model/DriveModel.h"
#include "programs/Moves.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <utility>

namespace jov::setup::qor::indexing {

namespace {

namespace programs = motion::drive::programs;
namespace index = motion::drive::programs::index;

// Sequence 0 of the motion cache is the index table, in which an index is found by its number as
// the step.
constexpr unsigned kIndexTable = 0;
constexpr int kEngineGroup = motion::drive::transfer::kMotionEngineGroup;
// Sequence 1 holds the program whose steps may refer to records of the index table.
constexpr unsigned kProgram = 1;

// Packs an entry of the motion list into one integer: position 5 of kind 2 becomes 0x05020002. The
// position has the top byte, so it must lie in 0 to 255. Show looks entries up by the whole value,
// so entries must be built here and not by hand.
int EntryData(int kind, int position)
{
    return (position << 24) | (kind << 16) | kind;
}
int EntryPosition(int data)
{
    // The mask drops the sign bits that the shift brings in once a position of 128 or more has set
    // the integer's top bit.
    return (data >> 24) & 0xFF;
}
int EntryKind(int data)
{
    return (data >> 16) & 0xFF;
}

// Makes an independent index of the same type, kind and number, so that edits stay out of the
// source. The result is null when MakeIndex has no class for that type and kind.
std::unique_ptr<index::Index> CopyOf(const index::Index& source)
{
    auto copy = index::MakeIndex(source.MoveType(), source.GetKind(), source.Number());
    if (copy != nullptr)
        copy->CopyFrom(source);
    return copy;
}

}  // namespace

// --- CIndexEditDlg

CIndexEditDlg::CIndexEditDlg(mfcext::mvc::IFormSession& session, QWidget* parent)
    : CJOVSetupPane(parent), session_(session)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* identification = new QGroupBox(QStringLiteral("Identification"), this);
    auto* grid = new QGridLayout(identification);
    motion_ = new QComboBox(identification);
    type_ = new QComboBox(identification);
    typeLabel_ = new QLabel(QStringLiteral("&Type:"), identification);
    typeLabel_->setBuddy(type_);
    auto* name = new QLineEdit(identification);
    auto* comment = new QPlainTextEdit(identification);
    comment->setTabChangesFocus(true);
    comment->setMaximumHeight(fontMetrics().lineSpacing() * 4);
    auto* motionLabel = new QLabel(QStringLiteral("&Motion:"), identification);
    motionLabel->setBuddy(motion_);
    auto* nameLabel = new QLabel(QStringLiteral("&Name:"), identification);
    nameLabel->setBuddy(name);
    grid->addWidget(motionLabel, 0, 0);
    grid->addWidget(motion_, 0, 1);
    grid->addWidget(typeLabel_, 1, 0);
    grid->addWidget(type_, 1, 1);
    grid->addWidget(nameLabel, 2, 0);
    grid->addWidget(name, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Comment:"), identification), 3, 0, 1, 2);
    grid->addWidget(comment, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    column->addWidget(identification);
    AddControl(IdMotion, motion_);
    AddControl(IdType, type_);
    AddControl(IdTypeLabel, typeLabel_);
    AddControl(IdName, name);
    AddControl(IdComment, comment);
    RegisterEditControls({IdName, IdComment});
    RegisterControls({IdType, IdMotion});
    Controls().BindCommit(IdName, [this] { TextChanged(kName, IdName); });
    Controls().BindCommit(IdComment, [this] { TextChanged(kComment, IdComment); });
    // The activated signal comes only from the user's choice, not from setCurrentIndex. Show can
    // therefore set both boxes without starting a new edit, and code that selects an entry must
    // call MotionChanged or TypeChanged itself.
    connect(motion_, &QComboBox::activated, this, [this] { MotionChanged(); });
    connect(type_, &QComboBox::activated, this, [this] { TypeChanged(); });

    dynPane_ = new CDynMoveEditPane(this);
    column->addWidget(dynPane_);
    regPane_ = new CRegWndwEditPane(this);
    column->addWidget(regPane_);
    // Hidden until UpdatePanes finds a registration index on edit.
    regPane_->hide();
    column->addStretch(1);
}

CIndexEditDlg::~CIndexEditDlg()
{
    OnDetached();
}

void CIndexEditDlg::InitControls()
{
    for (CJOVSetupPane* pane : std::initializer_list<CJOVSetupPane*>{dynPane_, regPane_}) {
        pane->SetEditTracker(GetEditTracker());
        pane->SetEnabled(IsPaneEnabled());
        pane->InitializePane();
        AddChildPane(pane);
    }
    QString kindName;
    int count = 0;
    GetMoveKindName(kIndexMove, kindName, count);
    // The entries are added without text; NameEntries fills it in from the number that each entry
    // carries in its data.
    for (int n = 0; n < count; ++n)
        motion_->addItem(QString(), EntryData(kIndexMove, n));
    NameEntries();
    // Qt makes the first entry added to an empty box current. Undoing that leaves no motion
    // selected until one is asked for.
    motion_->setCurrentIndex(-1);
    for (int type : {index::Index::kAbsolute, index::Index::kRelative}) {
        QString text;
        if (GetIndexTypeName(type, text))
            type_->addItem(text, type);
    }
    CommitMoveSources();
    RegisterMoveSource(this);
    AddMoveListener(this);
    dynPane_->Subscribe(this);
    regPane_->Subscribe(this);
    registered_ = true;
}

void CIndexEditDlg::OnDetached()
{
    // Reached both when the pane is detached and from the destructor. The flag lets the
    // registrations made in InitControls be undone once only, and skips a pane that was never
    // initialised.
    if (!registered_)
        return;
    registered_ = false;
    RemoveMoveListener(this);
    UnregisterMoveSource(this);
    dynPane_->Unsubscribe(this);
    regPane_->Unsubscribe(this);
    DropEditor();
}

void CIndexEditDlg::SetUnits(const QString& position, const QString& velocity)
{
    positionUnits_ = position;
    velocityUnits_ = velocity;
    dynPane_->SetUnits(position, velocity);
    regPane_->SetUnits(position, velocity);
}

int CIndexEditDlg::SelectedPosition() const
{
    return motion_->currentIndex() < 0 ? -1 : EntryPosition(motion_->currentData().toInt());
}

// The record stays the cache's property, so callers read or copy it at once and do not keep the
// pointer. Without a drive, or for a negative number, the result is null.
index::Index* CIndexEditDlg::CachedIndex(int n) const
{
    auto* drive = session_.GetDriveController();
    return drive != nullptr && n >= 0 ? programs::MotionCache::ForDrive(drive).TableIndex(static_cast<unsigned>(n))
                                      : nullptr;
}

void CIndexEditDlg::NameEntries()
{
    // A stored index by its name, as the system browser and the motion panel list it; a place
    // without a named index by its number.
    QString kindName;
    int count = 0;
    GetMoveKindName(kIndexMove, kindName, count);
    for (int row = 0; row < motion_->count(); ++row) {
        const int n = EntryPosition(motion_->itemData(row).toInt());
        const index::Index* cached = CachedIndex(n);
        const QString name = cached != nullptr ? QString::fromStdString(cached->Name()).trimmed() : QString();
        // The number is padded to two digits: with a kind name of "Index", place 7 reads
        // "Index07". Only the text changes, so the selection and the entries' data stay as they
        // were.
        motion_->setItemText(row, name.isEmpty() ? QStringLiteral("%1%2").arg(kindName).arg(n, 2, 10, QLatin1Char('0'))
                                                 : name);
    }
}

void CIndexEditDlg::SelectPosition(int n)
{
    // Selecting the position already shown does nothing, which keeps the edits in progress. A
    // number that no entry carries leaves the selection alone.
    if (SelectedPosition() == n)
        return;
    for (int row = 0; row < motion_->count(); ++row)
        if (EntryPosition(motion_->itemData(row).toInt()) == n) {
            motion_->setCurrentIndex(row);
            MotionChanged();
        }
}

void CIndexEditDlg::DropEditor()
{
    // The panes hold the editor by raw pointer and the editor works on the index, so they are let
    // go in that order: panes, editor, index.
    dynPane_->SetEditor(nullptr);
    regPane_->SetEditor(nullptr);
    editor_.reset();
    working_.reset();
}

void CIndexEditDlg::MotionChanged()
{
    // Takes the program source only when it has no owner; another owner is left in place.
    if (auto* source = drive::GetMotionProgramSource(session_.GetDriveController());
        source != nullptr && source->GetOwner() == nullptr)
        source->SetOwner(this);
    // The box already shows the new choice here, while working_ is still the index being left.
    // Apply goes by the number in working_, so the changes land in the old place and not in the
    // newly selected one.
    if (editor_ != nullptr) {
        if (editor_->isModified() && Validate())
            Apply();
        DropEditor();
    }
    const int data = motion_->currentIndex() < 0 ? 0 : motion_->currentData().toInt();
    if (motion_->currentIndex() < 0 || EntryKind(data) != kIndexMove)
        return;
    CommitMoveSources();
    // A stored index is edited as a copy and starts unmodified, so merely looking at it gives
    // Apply nothing to write.
    if (const index::Index* cached = CachedIndex(EntryPosition(data))) {
        Edit(CopyOf(*cached), false);
        return;
    }
    // An empty place starts as an absolute index. TypeChanged is called directly because setting
    // the box from code does not signal a choice.
    typeLabel_->show();
    type_->show();
    type_->setCurrentIndex(type_->findData(index::Index::kAbsolute));
    TypeChanged();
}

void CIndexEditDlg::TypeChanged()
{
    const int n = SelectedPosition();
    if (n < 0 || type_->currentIndex() < 0)
        return;
    // An index of the same number already on edit means that its type is being changed, which is
    // an edit in itself. A place just opened has none, so its new index starts unmodified and is
    // not stored unless the user changes something.
    const bool modified = working_ != nullptr && working_->Number() == n;
    auto made = index::MakeIndex(kIndexMove, type_->currentData().toInt(), n);
    if (made == nullptr)
        return;
    // The new index keeps what all types share.
    if (working_ != nullptr && modified) {
        made->SetName(working_->Name());
        made->SetComment(working_->Comment());
    }
    Edit(std::move(made), modified);
}

void CIndexEditDlg::Edit(std::unique_ptr<index::Index> index, bool modified)
{
    // The panes drop the old editor before the next assignment destroys it. That assignment also
    // comes before working_ is replaced, so the old editor is gone before the index it worked on.
    dynPane_->SetEditor(nullptr);
    regPane_->SetEditor(nullptr);
    editor_ = CreateMoveEditor(index.get(), session_);
    working_ = std::move(index);
    if (editor_ == nullptr)
        return;
    editor_->setListener(GetEditTracker());
    UpdatePanes();
    Show();
    // Marked after the controls are filled. SetMove follows last, so the move offered to other
    // views is one that the editor and panes already hold.
    if (modified)
        editor_->setModified(true);
    SetMove(working_.get());
}

void CIndexEditDlg::UpdateControls()
{
    dynPane_->SetEnabled(IsPaneEnabled());
    regPane_->SetEnabled(IsPaneEnabled());
}

void CIndexEditDlg::UpdatePanes()
{
    dynPane_->SetEnabled(IsPaneEnabled());
    dynPane_->SetEditor(editor_.get());
    // Both panes share one editor. The registration pane gets it only for a registration index and
    // otherwise gets null, so that it holds no pointer to an editor it does not serve.
    const bool registration = working_ != nullptr && working_->GetKind() == index::Index::kRegistration;
    regPane_->SetEnabled(IsPaneEnabled());
    regPane_->SetEditor(registration ? editor_.get() : nullptr);
    regPane_->setVisible(registration);
}

void CIndexEditDlg::Show()
{
    if (editor_ == nullptr || working_ == nullptr)
        return;
    // The editor is muted while its values are copied into the controls. The two setMuted calls
    // are a pair: a return added between them would leave the editor muted.
    editor_->setMuted(true);
    QString text;
    editor_->getStringParam(kName, text);
    Controls().SetControlText(IdName, text);
    text.clear();
    editor_->getStringParam(kComment, text);
    static_cast<QPlainTextEdit*>(Control(IdComment))->setPlainText(text);
    motion_->setCurrentIndex(motion_->findData(EntryData(working_->MoveType(), working_->Number())));
    const bool isIndex = working_->MoveType() == kIndexMove;
    typeLabel_->setVisible(isIndex);
    type_->setVisible(isIndex);
    if (isIndex) {
        // A stored rotary or registration index is shown with its type, which no new index takes.
        if (type_->findData(working_->GetKind()) < 0) {
            QString name;
            GetIndexTypeName(working_->GetKind(), name);
            type_->addItem(name, working_->GetKind());
        }
        type_->setCurrentIndex(type_->findData(working_->GetKind()));
        // Removes a type that was added for an index shown earlier: after a registration index,
        // showing a relative one leaves only absolute and relative. The loop runs from the end
        // because removing a row shifts the rows after it.
        for (int row = type_->count() - 1; row >= 0; --row) {
            const int kind = type_->itemData(row).toInt();
            if (kind != index::Index::kAbsolute && kind != index::Index::kRelative && kind != working_->GetKind())
                type_->removeItem(row);
        }
    }
    EnableControl(IdType, IsPaneEnabled() && isIndex);
    editor_->setMuted(false);
}

void CIndexEditDlg::TextChanged(int param, int control)
{
    if (editor_ == nullptr)
        return;
    const QString typed = param == kComment ? static_cast<QPlainTextEdit*>(Control(control))->toPlainText().trimmed()
                                            : GetControlText(control).trimmed();
    QString current;
    editor_->getStringParam(param, current);
    // Leaving a field without a change must neither mark the index as modified nor tell other
    // views about it. Both sides are compared without outer blanks on the typed text, so added
    // blanks alone are no change.
    if (typed == current)
        return;
    // An accepted text is shown again as the editor now holds it. A refused one stays in the
    // control, with the editor's message beside it if there is one.
    if (editor_->setStringParam(param, typed)) {
        SetMove(working_.get());
        Show();
        return;
    }
    QString message;
    editor_->takeMessage(message);
    if (!message.isEmpty())
        ShowInputError(control, message);
}

void CIndexEditDlg::OnMoveChanged(MoveSource* source, Move* move)
{
    if (move == nullptr && source != this) {
        // Only a read of the programs replaces the index the editor copied; a source that merely
        // holds no move (a sequence renamed, a window closed) leaves what was typed to be applied.
        if (dynamic_cast<drive::MotionProgramSource*>(source) == nullptr)
            return;
        // The programs were read again: the index is edited afresh from what the cache now holds.
        NameEntries();
        // The editor goes first on purpose. MotionChanged applies a modified editor it still
        // finds, which here would write the old copy over the programs just read.
        DropEditor();
        MotionChanged();
        return;
    }
    // The dialog's own announcements are ignored, as are those about a move other than the one on
    // edit.
    if (source == this || editor_ == nullptr || move != working_.get())
        return;
    Show();
    // A change made in one of the two child panes is passed on under this dialog's name, as the
    // preview subscribes to the dialog and not to the panes. A change from elsewhere keeps its own
    // source.
    const bool embedded = source == dynPane_ || source == regPane_;
    PublishFor(embedded ? this : source, move);
}

bool CIndexEditDlg::Validate()
{
    // With nothing on edit there is nothing to validate, and the answer is false. For an
    // incomplete index any answer but No passes, though Apply still keeps that index out of the
    // cache.
    if (editor_ == nullptr || working_ == nullptr)
        return false;
    if (working_->IsValid())
        return true;
    return mfcext::mvc::FormMessageBox(QStringLiteral("This incomplete move will not be saved to drive. Continue?"),
                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Question) != QMessageBox::No;
}

bool CIndexEditDlg::Apply()
{
    // A result of true does not mean that something was written: a disabled pane, an unmodified or
    // incomplete index and a missing drive all return it without touching the cache.
    if (!IsPaneEnabled())
        return true;
    if (editor_ == nullptr || working_ == nullptr)
        return false;
    auto* drive = session_.GetDriveController();
    // An incomplete index stays out of the drive's programs, as the question said.
    if (!editor_->isModified() || !working_->IsValid() || drive == nullptr)
        return true;
    programs::MotionCache& cache = programs::MotionCache::ForDrive(drive);
    programs::SequenceStep* step = cache.GetStep(kIndexTable, static_cast<unsigned>(working_->Number()));
    if (step == nullptr)
        return false;
    auto& items = step->Items();
    if (!items.empty() && items.front()->Category() == 3)
        items.clear();
    auto* move = items.empty() ? nullptr : dynamic_cast<programs::MoveStep*>(items.front().get());
    index::Index* old = move != nullptr ? move->GetIndex() : nullptr;
    // With the same kind the stored record is overwritten in place, so program steps that point to
    // it stay valid. Another kind is another class and needs a new record, to which those steps
    // must then be turned.
    if (old != nullptr && old->GetKind() == working_->GetKind()) {
        old->CopyFrom(*working_);
    } else {
        if (move == nullptr) {
            items.clear();
            move = static_cast<programs::MoveStep*>(step->Append(std::make_unique<programs::MoveStep>()));
        }
        auto stored = CopyOf(*working_);
        // The address is taken before ownership moves to the step, because the loop below still
        // needs it. After AdoptIndex the old record may no longer exist, so old is only compared
        // there and never dereferenced.
        index::Index* fresh = stored.get();
        move->AdoptIndex(std::move(stored));
        // Program steps that run this index follow it to its new record.
        if (old != nullptr)
            if (programs::MotionSequence* program = cache.GetSequence(kProgram))
                for (auto& programStep : program->Steps())
                    for (auto& item : programStep.Items())
                        if (auto* user = dynamic_cast<programs::MoveStep*>(item.get());
                            user != nullptr && !user->OwnsIndex() && user->GetIndex() == old)
                            user->ReferIndex(fresh);
    }
    // This changes the cache only; sending it to the drive is left to the program source. The
    // editor's mark is cleared once the cache has the values, so a second Apply returns early.
    cache.SetModified(true);
    editor_->setModified(false);
    NameEntries();
    Publish();  // the index's name and dynamics are the table's now: its listeners read them again
    return true;
}

// --- CMoveConfigView

CMoveConfigView::CMoveConfigView(int templateId, int kind, mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVSetupView(templateId, 0, session, parent), kind_(kind)
{
    setWindowTitle(kind == kIndexMove ? QStringLiteral("Indexes") : QStringLiteral("Jog"));
    auto* row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("moveConfigRow"));
}

CMoveConfigView::~CMoveConfigView() = default;

void CMoveConfigView::closeEvent(QCloseEvent* event)
{
    DetachPanes();
    CJOVSetupView::closeEvent(event);
}

void CMoveConfigView::InitView()
{
    SetHelpTopic(kind_ == kIndexMove ? 873 : 872, 784);
    if (QWidget* frame = TitleWindow(); frame != nullptr && frame != this)
        frame->setWindowTitle(windowTitle());
    mfcext::mvc::IFormSession* session = GetFormSession();
    // The preview is made last of the panes, so a set calcs_ shows that they exist and a repeated
    // call adds none. Without a session or drive model no pane is made, which is why the other
    // methods test the pane pointers.
    if (session == nullptr || session->GetDriveModel1() == nullptr || calcs_ != nullptr)
        return;
    auto* row = static_cast<QHBoxLayout*>(layout());
    MoveSource* editor = nullptr;
    if (kind_ == kIndexMove) {
        indexDlg_ = new CIndexEditDlg(*session, this);
        row->addWidget(indexDlg_, 0);
        AddOwnedPane(indexDlg_);
        editor = indexDlg_;
    } else {
        jogPane_ = new CJogEditPane(*session, this);
        row->addWidget(jogPane_, 0, Qt::AlignTop);
        AddOwnedPane(jogPane_);
        editor = jogPane_;
    }
    calcs_ = new CMoveCalcsDlg(session, this);
    row->addWidget(calcs_, 1);
    AddOwnedPane(calcs_);
    if (indexDlg_ != nullptr)
        indexDlg_->SelectPosition(mfcext::mvc::RequestedIndex());
    editor->Subscribe(calcs_);
    // Building the panes and selecting the requested index is not the user's edit, so the window
    // starts unmarked.
    MarkModified(false);
}

void CMoveConfigView::UpdateTitleAndControls()
{
    // These names stand when the session has no unit translation, where values are shown as
    // counts.
    QString position = QStringLiteral("cts");
    QString velocity = QStringLiteral("cts/s");
    if (auto translation = TranslationOf(GetFormSession())) {
        position = QString::fromStdString(translation->getPositionUnits());
        velocity = QString::fromStdString(translation->getVelocityUnits());
    }
    // The mark is saved here and put back at the end, so that refreshing units and controls
    // neither sets nor loses it.
    const bool modified = IsMarkedModified();
    if (indexDlg_ != nullptr)
        indexDlg_->SetUnits(position, velocity);
    if (jogPane_ != nullptr)
        jogPane_->SetUnits(position, velocity);
    if (calcs_ != nullptr)
        calcs_->SetUnits(position, velocity);
    CJOVSetupView::UpdateTitleAndControls();
    MarkModified(modified);
}

// --- CIndexOnlyConfigView

CIndexOnlyConfigView::CIndexOnlyConfigView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CMoveConfigView(kTemplateId, kIndexMove, session, parent),
      enginePoll_(new DrivePoll(
          kEnginePollMs, [this] { ReadEngineState(); }, [this] { EngineStateRead(); }, this))
{
    // A poll has three steps that share polledTransfers_ and engineStateRead_: arming picks the
    // transfer set, ReadEngineState exchanges the group on the worker thread, and EngineStateRead
    // takes the result into the models and refreshes the window.
    enginePoll_->SetArm([this] { ArmEngineRead(); });
}

CIndexOnlyConfigView::~CIndexOnlyConfigView()
{
    // The poll's callbacks use this object, so it is stopped before anything else is taken down.
    enginePoll_->Stop();
    mfcext::mvc::DriveObjectsHolders::Remove(*this);
}

void CIndexOnlyConfigView::InitView()
{
    CMoveConfigView::InitView();
    // Taken before the poll starts, so that EngineStateRead has a state to compare with and
    // refreshes only on a change.
    editable_ = IsEditable();
    enginePoll_->Start();
}

void CIndexOnlyConfigView::ArmEngineRead()
{
    // Made here: the poll's worker makes no transfer. The set is the session's present one, which
    // a reset or a new connection may have replaced since the last read.
    polledTransfers_ = nullptr;
    mfcext::mvc::IFormSession* session = GetFormSession();
    // Offline the set stays null, and ReadEngineState then returns without an exchange.
    if (session == nullptr || !session->IsConnected())
        return;
    // Registered before the pointer is kept, so that LetGoOfDriveObjects can clear it when the
    // session gives up its drive objects.
    if (auto* form = dynamic_cast<FormSession*>(session))
        mfcext::mvc::DriveObjectsHolders::Add(form->Session(), *this);
    if (motion::drive::transfer::TransferSet* transfers = session->GetTransferSet()) {
        transfers->EnsureTransfer(kEngineGroup);
        polledTransfers_ = transfers;
    }
}

void CIndexOnlyConfigView::LetGoOfDriveObjects(mfcext::mvc::DriveSession& /*session*/)
{
    // The poll stops before the pointer is cleared, because the worker reads through it. It starts
    // again only if it was running, and the next arming fetches the session's current set.
    const bool polling = enginePoll_->IsActive();
    enginePoll_->Stop();
    polledTransfers_ = nullptr;
    engineStateRead_ = false;
    if (polling)
        enginePoll_->Start();
}

bool CIndexOnlyConfigView::IsEditable()
{
    mfcext::mvc::IFormSession* session = GetFormSession();
    // Offline the indexes can always be edited, as no engine is running them. Connected, only the
    // three states below allow it; without a transfer set the state counts as 0 and passes through
    // the same test.
    if (session == nullptr || !session->IsConnected())
        return true;
    motion::drive::transfer::TransferSet* transfers = session->GetTransferSet();
    const std::int32_t state = transfers != nullptr ? transfers->CopyEngineState(0).state : 0;
    return state == motion::drive::model::SequenceState::Disabled ||
           state == motion::drive::model::SequenceState::Ready ||
           state == motion::drive::model::SequenceState::BadProgram;
}

void CIndexOnlyConfigView::PollEngine()
{
    enginePoll_->Poll();
}

unsigned CIndexOnlyConfigView::EnginePolls() const
{
    return enginePoll_->Landed();
}

void CIndexOnlyConfigView::ReadEngineState()
{
    // On the poll's worker thread: the engine's state (group 28) from the drive into the cache; the
    // landing takes it into the models.
    engineStateRead_ = false;
    if (polledTransfers_ == nullptr)
        return;
    // Stays false when nothing was exchanged or the exchange failed, so the landing leaves the
    // models as they are.
    engineStateRead_ = polledTransfers_->ExchangeTransfer(kEngineGroup, true);
}

void CIndexOnlyConfigView::EngineStateRead()
{
    mfcext::mvc::IFormSession* session = GetFormSession();
    if (motion::drive::transfer::TransferSet* transfers = session != nullptr ? session->GetTransferSet() : nullptr;
        transfers != nullptr && std::exchange(engineStateRead_, false)) {
        transfers->TransferFromCache(kEngineGroup, 0);
        transfers->SyncTransfer(kEngineGroup);
    }
    // Evaluated even when no read succeeded, so a connection lost or made since the last poll also
    // takes effect. The controls are refreshed only when the answer flips, not at each poll.
    const bool editable = IsEditable();
    if (editable == editable_)
        return;
    editable_ = editable;
    UpdateTitleAndControls();
}

void CIndexOnlyConfigView::Apply()
{
    auto* session = GetFormSession();
    drive::MotionProgramSource* source =
        session != nullptr ? drive::GetMotionProgramSource(session->GetDriveController()) : nullptr;
    std::string error;
    // Tells the two failures apart. It stays false when there is no session or source, so that
    // case gets the general message.
    bool programsStored = false;
    if (source == nullptr || !source->Store(error, &programsStored)) {
        // The programs reached the drive but their texts did not: what was applied runs.
        mfcext::mvc::FormMessageBox(
            programsStored ? QStringLiteral("Could not save display-only data.\nNote: indexes will execute!")
                           : QStringLiteral("Could not save the indexing parameters."),
            QMessageBox::Ok, QMessageBox::Critical);
        // After a failure the window stays marked as changed, and Apply has something left to
        // repeat.
        SetLastApplySucceeded(false);
        MarkModified(true);
    }
}

void CIndexOnlyConfigView::OnOpened()
{
    // A request for the index already shown keeps its unsaved edits, since SelectPosition returns
    // early; another one goes through MotionChanged, which deals with the edits first.
    if (indexDlg_ != nullptr)
        indexDlg_->SelectPosition(mfcext::mvc::RequestedIndex());
}

void CIndexOnlyConfigView::OnPanesDetached()
{
    // The poll goes first, since its landing can call UpdateTitleAndControls, which reaches into
    // the panes.
    enginePoll_->Stop();
    polledTransfers_ = nullptr;
    mfcext::mvc::DriveObjectsHolders::Remove(*this);
    if (calcs_ != nullptr && indexDlg_ != nullptr)
        indexDlg_->Unsubscribe(calcs_);
    // What was not applied goes: the programs are read from the drive again.
    if (auto* session = GetFormSession())
        if (auto* source = drive::GetMotionProgramSource(session->GetDriveController()))
            source->Reload();
}

// --- CJogOnlyConfigView

CJogOnlyConfigView::CJogOnlyConfigView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CMoveConfigView(kTemplateId, kJogMove, session, parent)
{}

void CJogOnlyConfigView::OnPanesDetached()
{
    // The subscription made in InitView is undone here. Either pane may be missing when the window
    // was opened without a drive model.
    if (calcs_ != nullptr && jogPane_ != nullptr)
        jogPane_->Unsubscribe(calcs_);
}

}  // namespace jov::setup::qor::indexing
