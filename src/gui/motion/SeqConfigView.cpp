/*
 * Shows and edits the sequences of one program page in the motion cache, and runs them on the
 * drive's motion engine. Choosing a sequence makes steps_, from which the rows are rebuilt;
 * selecting a row sets shownStep_ and opens its editor, whose changes come back through
 * onActionChanged or OnMoveChanged. A step must lose its editor and shownStep_ before it is
 * removed. A timer has the engine read on a worker thread, and FollowEngine moves viewState_ on,
 * which decides whether editing is allowed. One window at a time owns the programs; another waits
 * in pending_.
 */
#include "gui/motion/SeqConfigView.h"

#include "app/FormSession.h"
#include "app/controls/CTreeCtrlEx.h"
#include "app/session/CUserUnitsTranslation.h"
#include "app/session/DriveSession.h"
#include "control/commanders/MotionEngineCommander.h"
#include "control/controller/DriveController.h"
#include "control/modes/BridgeControllers.h"
#include "control/modes/ModeControllers.h"
#include "control/resources/SupervisorState.h"
#include "framework/BackgroundWork.h"
#include "framework/ControlId.h"
#include "framework/IFormSession.h"
#include "framework/RequestedItem.h"
#include "framework/views/FormMessageBox.h"
#include "gui/driveconfig/units/SessionUnits.h"
#include "gui/motion/DrivePoll.h"
#include "gui/motion/LaterWarning.h"
#include "gui/motion/MotionProgramSource.h"
#include "gui/motion/MoveConfigViews.h"
#include "gui/motion/MoveKinds.h"
#include "gui/motion/StepPanes.h"
#include "model/DriveModel.h"
#include "model/devices/DeviceFactory.h"
#include "model/devices/SimpleDevices.h"
#include "programs/Actions.h"
#include "programs/Moves.h"
#include "programs/ProgramCodec.h"
#include "programs/ProgramPacker.h"
#include "transfer/TransferSet.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>

namespace jov::setup::qor::indexing {

namespace {

namespace action = motion::drive::programs::action;
namespace index = motion::drive::programs::index;
using motion::drive::model::SequenceStatus;
using motion::drive::programs::ActionStep;
using motion::drive::programs::MotionCache;
using motion::drive::programs::MotionSequence;
using motion::drive::programs::MoveStep;
using motion::drive::programs::ProgramPacker;
using motion::drive::programs::SequenceStep;
using motion::drive::programs::Step;
namespace SequenceState = motion::drive::model::SequenceState;

// The cache page whose entries hold the numbered indexes; the steps of the sequences refer to
// these.
constexpr int kIndexTable = 0;
// Sequences are numbered 0 to 15.
constexpr int kSequencesPerPage = 16;
// Sequence memory a drop needs left, in words.
constexpr int kMemoryReserve = 16;
// The kind code by which IsLabel knows a label.
constexpr int kLabelKind = 9;

// The words of the functions tree: bits 0-4 group, 5-10 kind, 11 named by the operand, 12-13
// variant, 14-19 operand.
const std::vector<std::uint32_t> kFunctionWords{0x0020, 0x0040, 0x00C1, 0x00E1, 0x0121, 0x0141, 0xCA03, 0x0A03,
                                                0x5A03, 0xC984, 0x0984, 0x8984, 0x01C4, 0x01A4, 0x1B02, 0x5B02};

// Traced for 0xCA03: group 3, kind 16, bit 11 set, variant 0 and operand 3. The five readers below
// share this layout with the table above.
int WordGroup(std::uint32_t word)
{
    return static_cast<int>(word & 0x1F);
}
int WordKind(std::uint32_t word)
{
    return static_cast<int>((word >> 5) & 0x3F);
}
bool WordNamedByOperand(std::uint32_t word)
{
    // When set, the function is named after what it acts on, not after its kind.
    return (word & 0x800) != 0;
}
int WordVariant(std::uint32_t word)
{
    return static_cast<int>((word >> 12) & 0x3);
}
int WordOperand(std::uint32_t word)
{
    return static_cast<int>((word >> 14) & 0x3F);
}
// The step category a group's steps belong to.
int GroupCategory(int group)
{
    // Groups 1, 3 and 4 share category 1. An unknown group gives 3, the category the step list
    // shows as invalid.
    static constexpr std::array<int, 5> kCategories{0, 1, 2, 1, 1};
    return group >= 0 && group < static_cast<int>(kCategories.size()) ? kCategories[std::size_t(group)] : 3;
}
QString GroupName(int group)
{
    static constexpr std::array<const char*, 5> kNames{"Motion", "Sequence", "Set/Clear", "If/Then", "Wait For"};
    return group >= 0 && group < static_cast<int>(kNames.size()) ? QString::fromLatin1(kNames[std::size_t(group)])
                                                                 : QString();
}
// For 0xCA03, with variant 0, the name is that of bit set 3. For 0x5B02, with variant 1, it is
// that of control target 1. A word without bit 11, such as 0x0040, takes the name of its step
// kind.
QString FunctionText(std::uint32_t word)
{
    QString text;
    if (WordNamedByOperand(word)) {
        if (WordVariant(word) == 0)
            GetBitSetName(WordOperand(word), text);
        else
            GetControlTargetName(WordOperand(word), text);
    } else {
        GetStepKindName(GroupCategory(WordGroup(word)), WordKind(word), text);
    }
    return text;
}

// What the engine reports of the running program: its sequence and the step it is at.
bool ProgramActive(const SequenceStatus& status)
{
    // Both 0 and 0xFF count as no program, and then the sequence number is not followed.
    return status.statusWord1 != 0 && status.statusWord1 != 0xFF;
}
int RunningSequence(const SequenceStatus& status)
{
    return status.statusWord2;
}
bool StepRunning(const SequenceStatus& status)
{
    // The third status word holds two values: 0x0301 means that a step is running (low byte not
    // zero) and that it is record 3 (high byte).
    return (status.statusWord3 & 0xFF) != 0;
}
int CurrentStep(const SequenceStatus& status)
{
    return (status.statusWord3 >> 8) & 0xFF;
}
// Folds the engine's states into the three the view acts on. Ready, disabled and faulted engines
// all come out as idle, since none of them is running a sequence.
CSeqConfigView::ViewState EngineState(const SequenceStatus& status)
{
    if (status.state == SequenceState::Executing)
        return CSeqConfigView::kExecuting;
    if (status.IsStepping())
        return CSeqConfigView::kPaused;
    return CSeqConfigView::kIdle;
}

// A valid row gets a fully transparent picture rather than none, so that every row keeps the same
// room for the mark.
QIcon RowIcon(CSeqConfigView::RowImage image)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (image) {
        case CSeqConfigView::kValidImage: break;
        case CSeqConfigView::kInvalidImage:
            painter.setPen(QPen(QColor(200, 0, 0), 2.5));
            painter.drawLine(4, 4, 12, 12);
            painter.drawLine(12, 4, 4, 12);
            break;
        case CSeqConfigView::kBreakpointImage:
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(200, 0, 0));
            painter.drawEllipse(3, 3, 10, 10);
            break;
        case CSeqConfigView::kCurrentImage: {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 150, 0));
            const QPointF arrow[3] = {{3, 2}, {13, 8}, {3, 14}};
            painter.drawPolygon(arrow, 3);
            break;
        }
    }
    return QIcon(picture);
}

// Looks through the page's two breakpoint slots and compares by address. A breakpoint therefore
// follows its step when the step moves in the list, and has to be cleared before the step is
// destroyed.
bool HasBreakpoint(const MotionSequence& page, const Step* step)
{
    for (unsigned slot = 0; slot < 2; ++slot) {
        int sequence = 0;
        Step* held = nullptr;
        if (page.GetBreakpoint(slot, sequence, held) && held == step)
            return true;
    }
    return false;
}

// A label takes no breakpoint. A move step, or an action step with no action, is not a label.
bool IsLabel(const Step* step)
{
    const auto* holder = dynamic_cast<const ActionStep*>(step);
    return holder != nullptr && holder->GetAction() != nullptr && holder->GetAction()->KindCode() == kLabelKind;
}

// Each row of the I/O assignments keeps its pin's number and whether the drive's own functions
// use the pin; the steps' use is added when the rows are written (ShowPinUse).
constexpr int kDriveUsesPin = Qt::UserRole;
constexpr int kPinNumber = Qt::UserRole + 1;

// The digital inputs the steps of a page read (waits and if/then steps on inputs) and the
// outputs they set or clear; bit 0 is DI1 or DO1.
class PinsTheStepsUse : public MotionCache::StepWorker {
public:
    // Collects from one step and returns true for each, so the walk covers the page. A step
    // without an action leaves held null, the casts then fail, and nothing is added. Selector or
    // target 0 stands for the digital pins; other bit sets are passed over.
    bool Visit(Step& item) override
    {
        const auto* holder = dynamic_cast<const ActionStep*>(&item);
        const action::Action* held = holder != nullptr ? holder->GetAction() : nullptr;
        if (const auto* wait = dynamic_cast<const action::BitSetWait*>(held); wait != nullptr && wait->Selector() == 0)
            inputs |= wait->Bits();
        else if (const auto* test = dynamic_cast<const action::BitSetTest*>(held);
                 test != nullptr && test->PrimarySelector() == 0)
            inputs |= test->Bits();
        else if (const auto* set = dynamic_cast<const action::BitSetUnary*>(held); set != nullptr && set->Target() == 0)
            outputs |= set->Bits();
        return true;
    }

    std::uint16_t inputs = 0;
    std::uint16_t outputs = 0;
};

}  // namespace

// The step list: takes the step kinds dragged from the functions tree, highlights the row a drop
// would go before, and gives the keys of editing to the view.
class SequenceStepListWidget : public QTreeWidget {
public:
    // The widget paints the target row itself, so Qt's own drop indicator is switched off.
    explicit SequenceStepListWidget(CSeqConfigView& view) : QTreeWidget(&view), view_(view)
    {
        setAcceptDrops(true);
        setDropIndicatorShown(false);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (FromFunctions(event->source()))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    // Tested again on every move, because the engine may have started since the drag came in.
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (!FromFunctions(event->source())) {
            event->ignore();
            return;
        }
        Highlight(itemAt(event->position().toPoint()));
        event->acceptProposedAction();
    }
    void dragLeaveEvent(QDragLeaveEvent* event) override
    {
        Highlight(nullptr);
        QTreeWidget::dragLeaveEvent(event);
    }
    void dropEvent(QDropEvent* event) override
    {
        Highlight(nullptr);
        // The function is taken from the tree's current item, not from the drag's data. A group
        // heading has no parent and is refused, as it stands for no step.
        QTreeWidgetItem* dragged = view_.functions_ != nullptr ? view_.functions_->currentItem() : nullptr;
        if (!FromFunctions(event->source()) || dragged == nullptr || dragged->parent() == nullptr) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        const auto word = dragged->data(0, Qt::UserRole).toUInt();
        const QPoint point = event->position().toPoint();
        // The drop runs once the drag has ended: the list may be rebuilt then.
        QTimer::singleShot(0, &view_, [this, word, point] { view_.DropFunction(word, point); });
    }
    // Delete, Ctrl+Up and Ctrl+Down edit the list while editing is allowed. At other times, and
    // for other keys, the tree's own handling applies, so moving through the rows still works
    // while a program runs.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (view_.IsEditAllowed() && view_.IsControlEditable(0)) {
            const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
            if (event->key() == Qt::Key_Delete) {
                view_.DeleteStep();
                return;
            }
            if (control && event->key() == Qt::Key_Up) {
                view_.MoveUp();
                return;
            }
            if (control && event->key() == Qt::Key_Down) {
                view_.MoveDown();
                return;
            }
        }
        QTreeWidget::keyPressEvent(event);
    }

private:
    // Accepts drags from this view's own tree alone, and only while a step may be added; the drag
    // handlers all ask here.
    bool FromFunctions(QObject* source) const
    {
        return source != nullptr && source == view_.functions_ && view_.CanDragFunctions();
    }
    // Keeps one row marked by clearing the old one with an empty brush. It holds a plain pointer
    // to the row, so the mark is taken off on leave and on drop, before the list is rebuilt.
    void Highlight(QTreeWidgetItem* item)
    {
        if (item == highlighted_)
            return;
        for (QTreeWidgetItem* row : {highlighted_, item})
            if (row != nullptr)
                for (int column = 0; column < columnCount(); ++column)
                    row->setBackground(column, row == item ? palette().brush(QPalette::Highlight).color().lighter(160)
                                                           : QBrush());
        highlighted_ = item;
    }

    CSeqConfigView& view_;
    QTreeWidgetItem* highlighted_ = nullptr;
};

// --- SequenceStepList

SequenceStepList::SequenceStepList(MotionCache& cache, int page, int sequence, CSeqConfigView* view)
    : cache_(cache), page_(page), sequence_(sequence), view_(view)
{}

// Looked up at each call, so no pointer into the cache is kept. The other methods use the result
// without a test: the page and sequence given to the constructor must exist.
SequenceStep* SequenceStepList::Sequence() const
{
    return cache_.GetStep(static_cast<unsigned>(page_), static_cast<unsigned>(sequence_));
}

QString SequenceStepList::Name() const
{
    return QString::fromStdString(Sequence()->Comment());
}

// Returns whether the name changed. An equal name leaves the program unmodified and is not
// announced, so leaving the name field untouched does not call for an apply.
bool SequenceStepList::SetName(const QString& name)
{
    const std::string stored = name.toStdString();
    if (stored == Sequence()->Comment())
        return false;
    Sequence()->SetComment(stored);
    NotifyModified();
    PublishNoMove();
    return true;
}

int SequenceStepList::StepCount() const
{
    return static_cast<int>(Sequence()->Items().size());
}

// Out of range gives null, -1 included, so that a caller can pass the selected row without testing
// for none.
Step* SequenceStepList::StepAt(int i) const
{
    return i >= 0 && i < StepCount() ? Sequence()->Items()[static_cast<std::size_t>(i)].get() : nullptr;
}

// Takes the step over. A negative position, or one at or past the end, appends it: with 3 steps,
// position 1 puts it before the second and -1 makes it the fourth.
void SequenceStepList::Insert(std::unique_ptr<Step> step, int position)
{
    auto& items = Sequence()->Items();
    if (position < 0 || position >= static_cast<int>(items.size()))
        items.push_back(std::move(step));
    else
        items.insert(items.begin() + position, std::move(step));
    NotifyModified();
}

// Hands the step to the caller, who may put it back elsewhere or let it be destroyed. Null comes
// back when there is no such step, and then nothing is marked as modified.
std::unique_ptr<Step> SequenceStepList::Remove(int i)
{
    auto& items = Sequence()->Items();
    if (i < 0 || i >= static_cast<int>(items.size()))
        return nullptr;
    std::unique_ptr<Step> taken = std::move(items[static_cast<std::size_t>(i)]);
    items.erase(items.begin() + i);
    // Empty entries go as well, so the count may fall by more than one.
    items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
    NotifyModified();
    return taken;
}

// Judges one step with a validator of its own, so the result does not depend on the rest of the
// sequence's steps. Category 3 fails without being asked.
bool SequenceStepList::IsValid(int i) const
{
    Step* step = StepAt(i);
    if (step == nullptr || step->Category() == 3)
        return false;
    MotionCache::StepValidator validator;
    validator.Visit(*step);
    return validator.AllValid();
}

// An index without a name is shown by its type, so the text reads like "Name (Index 3)" either
// way. It takes the index itself, which lets WriteRow show the dialog's unsaved copy in the same
// form.
void SequenceStepList::IndexStepTexts(const index::Index& target, QString& text, QString& comment)
{
    QString name = QString::fromStdString(target.Name());
    if (name.isEmpty())
        GetIndexTypeName(target.GetKind(), name);
    text = QStringLiteral("%1 (Index %2)").arg(name).arg(target.Number());
    comment = QString::fromStdString(target.Comment());
}

// Clears both texts first, then fills them by the sort of step: a move step speaks for its index,
// an action step for its action. "Invalid" marks a step that is missing or has no index,
// "Unsupported" an action that has no editor.
void SequenceStepList::Texts(int i, mfcext::mvc::IFormSession* session, QString& text, QString& comment) const
{
    text.clear();
    comment.clear();
    Step* step = StepAt(i);
    if (step == nullptr || step->Category() == 3) {
        text = QStringLiteral("Invalid");
        return;
    }
    if (const auto* move = dynamic_cast<const MoveStep*>(step)) {
        const index::Index* target = move->GetIndex();
        if (target == nullptr) {
            text = QStringLiteral("Invalid");
            return;
        }
        IndexStepTexts(*target, text, comment);
        return;
    }
    const auto* holder = dynamic_cast<const ActionStep*>(step);
    Action* held = holder != nullptr ? holder->GetAction() : nullptr;
    // A temporary editor is made just to describe the action, so the list and the step editor use
    // the same words. It gets the cache, page and sequence before it is asked.
    auto editor = CreateActionEditor(held, session);
    if (editor == nullptr) {
        text = QStringLiteral("Unsupported");
    } else {
        editor->setContext(&cache_, page_, Sequence());
        editor->describeAction(text);
    }
    // The action's comment is shown even when no editor can describe it.
    if (held != nullptr)
        comment = QString::fromStdString(held->Comment());
}

void SequenceStepList::NotifyModified()
{
    // Both marks are needed: the cache's keeps Run greyed until the changes are applied, and the
    // view's offers the apply.
    cache_.SetModified(true);
    if (view_ != nullptr)
        view_->MarkModified(true);
}

// --- MoveRefSub

bool CSeqConfigView::MoveRefSub::Visit(Step& item)
{
    // Compares by address, so it moves every step that shares the old index object to the new one
    // and leaves steps with other indexes alone.
    if (auto* move = dynamic_cast<MoveStep*>(&item); move != nullptr && move->GetIndex() == old_)
        move->ReferIndex(new_);
    return true;
}

// --- The view

CSeqConfigView::CSeqConfigView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVSetupView(kTemplateId, 0, session, parent)
{
    setWindowTitle(QStringLiteral("Sequences"));
    auto* row = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    auto* functionsBox = new QGroupBox(QStringLiteral("Functions"), this);
    functions_ = new CTreeCtrlEx(functionsBox);
    functions_->setHeaderHidden(true);
    functions_->setDragEnabled(true);
    functions_->setDragDropMode(QAbstractItemView::DragOnly);
    (new QVBoxLayout(functionsBox))->addWidget(functions_);
    auto* ioBox = new QGroupBox(QStringLiteral("I/O Assignments"), this);
    io_ = new QTreeWidget(ioBox);
    io_->setHeaderHidden(true);
    (new QVBoxLayout(ioBox))->addWidget(io_);
    functionsBox->setMinimumWidth(170);
    left->addWidget(functionsBox, 3);
    left->addWidget(ioBox, 2);
    row->addLayout(left, 0);

    auto* sequenceBox = new QGroupBox(QStringLiteral("Sequence"), this);
    auto* grid = new QGridLayout(sequenceBox);
    seqId_ = new QComboBox(sequenceBox);
    seqId_->setMinimumContentsLength(10);  // names elide: the step editor beside the list keeps its room
    seqId_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* seqMem = new QLineEdit(sequenceBox);
    auto* userMem = new QLineEdit(sequenceBox);
    seqMem->setReadOnly(true);
    userMem->setReadOnly(true);
    seqMem->setMaximumWidth(60);
    userMem->setMaximumWidth(60);
    name_ = new QLineEdit(sequenceBox);
    page_ = new QComboBox(sequenceBox);
    // The view works on one page, so the box stays hidden. Its current entry still has a use: -1
    // tells Activate that nothing has been shown yet.
    page_->hide();
    page_->setEnabled(false);
    grid->addWidget(new QLabel(QStringLiteral("Seq ID:"), sequenceBox), 0, 0);
    grid->addWidget(seqId_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Seq Mem Used:"), sequenceBox), 0, 2);
    grid->addWidget(seqMem, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("User Mem. Used:"), sequenceBox), 0, 4);
    grid->addWidget(userMem, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("Name:"), sequenceBox), 1, 0);
    grid->addWidget(name_, 1, 1, 1, 5);
    grid->addWidget(page_, 2, 0);

    list_ = new SequenceStepListWidget(*this);
    list_->setColumnCount(3);
    list_->setHeaderLabels({QStringLiteral("#"), QStringLiteral("Step"), QStringLiteral("Comments")});
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setAllColumnsShowFocus(true);
    list_->header()->resizeSection(kNumberColumn, 48);
    list_->header()->resizeSection(kStepColumn, 175);
    list_->header()->resizeSection(kCommentColumn, 266);
    list_->headerItem()->setTextAlignment(kNumberColumn, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(list_, 3, 0, 1, 6);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    // Registers each button under its control id, which is how EnableControl and the tool tip code
    // find it later.
    auto makeButton = [&](int id, const QString& text, const QString& tip) {
        auto* button = new QPushButton(text, sequenceBox);
        button->setToolTip(tip);
        AddControl(id, button);
        buttons->addWidget(button);
        return button;
    };
    auto* up = makeButton(IdMoveUp, QStringLiteral("\u25B2"), QStringLiteral("Move Up"));
    auto* down = makeButton(IdMoveDown, QStringLiteral("\u25BC"), QStringLiteral("Move Down"));
    auto* remove = makeButton(IdDelete, QStringLiteral("\u2715"), QStringLiteral("Delete Step"));
    auto* flag = makeButton(IdNextInvalid, QStringLiteral("\u2691"), QStringLiteral("Next Invalid Sequence"));
    for (auto* small : {up, down, remove, flag})
        small->setFixedWidth(28);
    flag->setStyleSheet(QStringLiteral("QPushButton:enabled { color: #c00000; }"));
    buttons->addStretch(1);
    auto* run = makeButton(IdRun, QStringLiteral("Run"), QString());
    auto* stop = makeButton(IdStop, QStringLiteral("Stop"), QString());
    auto* step = makeButton(IdSingleStep, QStringLiteral("Single-Step"), QString());
    grid->addLayout(buttons, 4, 0, 1, 6);
    row->addWidget(sequenceBox, 1);

    editorPlace_ = new QWidget(this);
    editorPlace_->setMinimumWidth(250);
    auto* place = new QVBoxLayout(editorPlace_);
    place->setContentsMargins(0, 0, 0, 0);
    row->addWidget(editorPlace_, 0);

    AddControl(IdFunctions, functions_);
    AddControl(IdIo, io_);
    AddControl(IdSeqId, seqId_);
    AddControl(IdSeqMem, seqMem);
    AddControl(IdUserMem, userMem);
    AddControl(IdName, name_);
    AddControl(IdPage, page_);
    AddControl(IdSteps, list_);
    AddControl(IdEditorPlace, editorPlace_);
    RegisterEditControls({IdName});
    RegisterControls({IdFunctions, IdSeqId, IdName, IdSteps, IdMoveUp, IdMoveDown, IdDelete, IdNextInvalid, IdRun,
                      IdStop, IdSingleStep});

    Controls().BindCommit(IdName, [this] { OnNameEdited(); });
    // This signal comes from the user's choice alone, not from setting the index in code;
    // SelectSequence therefore calls OnSequenceChosen itself.
    connect(seqId_, &QComboBox::activated, this, [this] { OnSequenceChosen(); });
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { OnRowSelectionChanged(); });
    connect(list_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int column) { OnListClicked(item, column); });
    connect(up, &QPushButton::clicked, this, [this] { MoveUp(); });
    connect(down, &QPushButton::clicked, this, [this] { MoveDown(); });
    connect(remove, &QPushButton::clicked, this, [this] { DeleteStep(); });
    connect(flag, &QPushButton::clicked, this, [this] { NextInvalidSequence(); });
    connect(run, &QPushButton::clicked, this, [this] { Run(); });
    connect(stop, &QPushButton::clicked, this, [this] { Stop(); });
    connect(step, &QPushButton::clicked, this, [this] { SingleStep(); });

    // Made here but left idle: Activate starts it once the view has the programs.
    timer_ = new QTimer(this);
    timer_->setInterval(kTimerMs);
    connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
    // The engine's state is read off the user-interface thread, so that a drive that answers late
    // or not at all never stands the window still.
    enginePoll_ = new DrivePoll(
        kTimerMs, [this] { ReadEngine(); }, [this] { FollowEngine(); }, this);
    // The engine is looked up on the user-interface thread as a read begins, since Engine also
    // hands it the program objects. The worker then uses this pointer and nothing of the session.
    enginePoll_->SetArm([this] { polledEngine_ = Engine(); });
}

CSeqConfigView::~CSeqConfigView()
{
    // A read still out uses this view and its session's engine: it ends before either goes.
    enginePoll_->Stop();
    mfcext::mvc::DriveObjectsHolders::Remove(*this);
    // OnPanesDetached may have done this already; listening_ is false and editor_ null in that
    // case.
    if (listening_)
        RemoveMoveListener(this);
    if (editor_ != nullptr)
        editor_->removeSubscriber(this);
}

QTreeWidget* CSeqConfigView::StepListWidget() const
{
    return list_;
}

// Null without a session or a drive. It is asked afresh each time rather than kept, because the
// cache is replaced along with the drive objects.
MotionCache* CSeqConfigView::Cache() const
{
    auto* session = GetFormSession();
    auto* drive = session != nullptr ? session->GetDriveController() : nullptr;
    return drive != nullptr ? &MotionCache::ForDrive(drive) : nullptr;
}

MotionSequence* CSeqConfigView::Page() const
{
    MotionCache* cache = Cache();
    return cache != nullptr ? cache->GetSequence(kPage) : nullptr;
}

// Each call hands the engine the present packer and cache, so that a program is started from the
// objects now in use and not from ones that have since been replaced.
motion::host::control::MotionEngineCommander* CSeqConfigView::Engine()
{
    auto* session = dynamic_cast<FormSession*>(GetFormSession());
    if (session == nullptr)
        return nullptr;
    auto* engine = session->Session().GetMotionEngineCommander();
    if (engine != nullptr)
        engine->SetProgram(ProgramPacker::ForDrive(session->GetDriveController()), Cache());
    return engine;
}

// No value means that there is no engine or no drive model; callers treat this as an engine that
// can do nothing.
std::optional<SequenceStatus> CSeqConfigView::Status()
{
    auto* engine = Engine();
    if (engine == nullptr || engine->GetDriveModel() == nullptr)
        return std::nullopt;
    return engine->GetMotionEngineState();
}

// The page is validated before anything is shown, and the result is set as the modified mark at
// the very end: programs that arrive with invalid steps open as modified, whatever the filling did
// to the mark.
void CSeqConfigView::InitView()
{
    SetHelpTopic(736, 784);
    if (QWidget* frame = TitleWindow(); frame != nullptr && frame != this)
        frame->setWindowTitle(QStringLiteral("Sequences"));
    if (Cache() == nullptr)
        return;
    FillFunctions();
    FillIo();
    page_->clear();
    page_->addItem(QStringLiteral("Page %1").arg(kPage), kPage);
    page_->setCurrentIndex(-1);
    MotionCache::StepValidator validator;
    Cache()->ValidateSequence(kPage, validator);
    // The view listens before it asks for the programs. If another window owns them, the news of
    // their release then finds this view waiting.
    AddMoveListener(this);
    listening_ = true;
    HoldDriveObjects();
    Activate(mfcext::mvc::RequestedSequence());
    MarkModified(!validator.AllValid());
}

// Registers the view to be told before the drive objects are replaced. LetGoOfDriveObjects answers
// that, and TakeUpDriveObjects registers again.
void CSeqConfigView::HoldDriveObjects()
{
    if (auto* session = dynamic_cast<FormSession*>(GetFormSession()))
        mfcext::mvc::DriveObjectsHolders::Add(session->Session(), *this);
}

void CSeqConfigView::LetGoOfDriveObjects(mfcext::mvc::DriveSession& /*session*/)
{
    // The step list, the step shown and the engine the poll reads were made on the drive objects
    // that go: the read still out ends first, then the view holds nothing of them.
    timer_->stop();
    enginePoll_->Stop();
    polledEngine_ = nullptr;
    // Closing the editor still stores what was typed and rewrites the rows, so it comes before the
    // step list goes.
    CloseEditor();
    shownStep_ = nullptr;
    steps_.reset();
    {
        // Clearing would report a changed selection, and the handler would run on a view that is
        // half taken down.
        const QSignalBlocker quiet(list_);
        list_->clear();
    }
    // What the engine does is read again from the drive.
    viewState_ = kUnknown;
    // Marks that the new objects are still to be taken up; closing the view clears it, and the
    // call queued below then does nothing.
    awaitingObjects_ = true;
    mfcext::mvc::BackgroundWork::WhenIdle(this, [this] { TakeUpDriveObjects(); });
}

// Runs once the background work has finished. The order matters: the programs are read into the
// new cache first, then the list is built from them, and the polling resumes last.
void CSeqConfigView::TakeUpDriveObjects()
{
    if (!std::exchange(awaitingObjects_, false))
        return;  // closed meanwhile
    if (Cache() == nullptr)
        return;
    // The drive's programs into the new motion cache (the Indexing form, told, reads them too).
    if (auto* source = drive::GetMotionProgramSource(GetFormSession()->GetDriveController()))
        source->Initialize();
    HoldDriveObjects();
    // The box kept its entry through the exchange, so the same sequence is shown again, now with
    // steps from the new cache.
    OnSequenceChosen();
    RefreshControlsEnabled();
    timer_->start();
}

void CSeqConfigView::OnOpened()
{
    Activate(mfcext::mvc::RequestedSequence());
}

// Makes this view the owner of the programs and shows the sequence asked for; a negative number
// keeps the present one. The first call fills the box and shows sequence 0, so asking for 5 at
// first opens 0 and then 5.
void CSeqConfigView::Activate(int sequence)
{
    MotionCache* cache = Cache();
    if (cache == nullptr)
        return;
    auto* source = drive::GetMotionProgramSource(GetFormSession()->GetDriveController());
    if (source != nullptr && source->GetOwner() != nullptr && source->GetOwner() != this) {
        // Another window is editing the programs. The request waits here, and OnMoveChanged takes
        // it up when that editing ends.
        pending_ = sequence;
        return;
    }
    if (source != nullptr) {
        source->SetOwner(this);
        ownsPrograms_ = true;
    }
    if (page_->count() > 0 && page_->currentIndex() < 0) {
        page_->setCurrentIndex(0);
        FillSequenceBox();
        SelectSequence(0);
    }
    if (sequence >= 0 && sequence < kSequencesPerPage && sequence != SelectedSequence())
        SelectSequence(sequence);
    RefreshControlsEnabled();
    if (!timer_->isActive())
        timer_->start();
}

// Relies on the words of a group standing next to each other: a new heading begins wherever the
// group number changes. The first two words, 0x0020 and 0x0040, both have group 0 and so share
// "Motion".
void CSeqConfigView::FillFunctions()
{
    functions_->clear();
    QTreeWidgetItem* group = nullptr;
    int lastGroup = -1;
    for (std::uint32_t word : kFunctionWords) {
        const int number = WordGroup(word);
        if (group == nullptr || number != lastGroup) {
            group = new QTreeWidgetItem(functions_, {GroupName(number)});
            group->setData(0, Qt::UserRole, number);
            // A heading is enabled but can be neither selected nor dragged.
            group->setFlags(Qt::ItemIsEnabled);
            lastGroup = number;
        }
        if (WordKind(word) == 0)
            continue;
        auto* item = new QTreeWidgetItem(group, {FunctionText(word)});
        // The whole word goes with the item; the drop reads it back to make the step.
        item->setData(0, Qt::UserRole, word);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    }
    functions_->expandAll();
}

const std::vector<std::uint32_t>& CSeqConfigView::FunctionWords()
{
    return kFunctionWords;
}

// Builds one row per pin and settles whether the drive's own functions use it. The result is kept
// on the row, so that ShowPinUse can add the steps' use after each edit without this longer
// search.
void CSeqConfigView::FillIo()
{
    io_->clear();
    auto* session = GetFormSession();
    // The data has to be transferred before the model is asked for its signals and devices.
    if (auto* transfers = session->GetTransferSet())
        for (int group : {11, 12, 32})
            transfers->EnsureTransfer(group);
    const auto model = session->GetDriveModel0();
    // Inputs come first: ShowPinUse tells the two sides apart by this order.
    auto* inputs = new QTreeWidgetItem(io_, {QStringLiteral("Inputs")});
    auto* outputs = new QTreeWidgetItem(io_, {QStringLiteral("Outputs")});
    if (model == nullptr)
        return;
    const auto& signals = model->GetDigital().GetSignalSet();
    auto& devices = model->GetElectrical().GetDeviceSet();
    struct Side {
        QTreeWidgetItem* root;
        int countKind;
        int signalKind;
        int deviceType;
        const char* prefix;
    };
    for (const Side& side : {Side{inputs, 2, 6, 13, "DI"}, Side{outputs, 3, 7, 14, "DO"}}) {
        // Pins are numbered from 1 as on the drive, signals from 0, so DI1 is signal 0.
        for (int n = 1; n <= signals.GetSignalCount(side.countKind); ++n) {
            bool inUse = false;
            const auto* signal = signals.FindSignal(side.signalKind, n - 1);
            const auto* bound = signal != nullptr
                                    ? devices.FindDeviceBySignal(signal, motion::drive::model::DeviceSet::kDriveLevel)
                                    : nullptr;
            // A pin with a function in either of its two lists is taken, and no further test is
            // needed.
            if (const auto* pin = dynamic_cast<const motion::drive::model::Device_PDIO*>(bound);
                pin != nullptr && (!pin->GetFunctions(0).empty() || !pin->GetFunctions(1).empty())) {
                inUse = true;
            } else if (signal != nullptr) {
                // Would a pin of the motion engine's own function clash with what the drive uses?
                try {
                    // The probe is a device made for the question and dropped afterwards; it is
                    // not added to the model. It gets the engine's function first and has its
                    // signals refreshed, so that the conflict test sees the pin as the engine
                    // would use it.
                    auto probe = motion::drive::model::CreateDevice(side.deviceType, 0, n - 1, &signals, nullptr);
                    if (auto* pin = dynamic_cast<motion::drive::model::Device_PDIO*>(probe.get())) {
                        pin->GetFunctions(0).push_back(39);
                        pin->RefreshSignals();
                        inUse = model->HasSignalConflict(*probe);
                    }
                } catch (const std::exception&) {
                    inUse = false;  // a pin that no device can take stays on offer
                }
            }
            auto* pin = new QTreeWidgetItem(side.root);
            // Kept apart from the text, which also depends on the steps and is rewritten often.
            pin->setData(0, kDriveUsesPin, inUse);
            pin->setData(0, kPinNumber, n);
        }
    }
    io_->expandAll();
    ShowPinUse();
}

// The validation walk serves here to visit each step of the page. All sequences of the page count,
// not just the one shown.
void CSeqConfigView::ShowPinUse()
{
    // A pin a step reads or sets is in use as much as one the drive's functions take: the
    // engineer picking a pin for a new step sees both.
    PinsTheStepsUse steps;
    if (MotionCache* cache = Cache())
        cache->ValidateSequence(kPage, steps);
    const struct {
        const char* prefix;
        std::uint16_t used;
    } sides[] = {{"DI", steps.inputs}, {"DO", steps.outputs}};
    for (int side = 0; side < io_->topLevelItemCount() && side < 2; ++side) {
        QTreeWidgetItem* root = io_->topLevelItem(side);
        for (int i = 0; i < root->childCount(); ++i) {
            QTreeWidgetItem* pin = root->child(i);
            const int n = pin->data(0, kPinNumber).toInt();
            // Bit 0 is pin 1: with 0x0005 pins 1 and 3 are used, as shifting right by 2 leaves a
            // set lowest bit for pin 3. The mask has 16 bits, so pins beyond 16 are judged by the
            // drive's use alone.
            const bool stepUses = n >= 1 && n <= 16 && (sides[side].used >> (n - 1) & 1) != 0;
            const bool inUse = pin->data(0, kDriveUsesPin).toBool() || stepUses;
            pin->setText(0, QStringLiteral("%1%2 - %3")
                                .arg(QLatin1String(sides[side].prefix))
                                .arg(n)
                                .arg(inUse ? QStringLiteral("In Use") : QStringLiteral("Available")));
        }
    }
}

// Rewrites all sixteen names and puts the selection back, since clearing the box loses it. What is
// still being typed is stored first, so that the names come from the present state.
void CSeqConfigView::FillSequenceBox()
{
    CommitMoveSources();
    const QSignalBlocker quiet(seqId_);
    const int selected = SelectedSequence();
    seqId_->clear();
    for (int n = 0; n < kSequencesPerPage; ++n)
        seqId_->addItem(GetSequenceDisplayName(*Cache()->GetStep(kPage, static_cast<unsigned>(n))), n);
    seqId_->setCurrentIndex(selected);
}

int CSeqConfigView::SelectedSequence() const
{
    // The number comes from the entry's data and not from its place; -1 means that none is chosen.
    return seqId_->currentIndex() < 0 ? -1 : seqId_->currentData().toInt();
}

// Loads the sequence even when it is the one already shown. OnMoveChanged depends on this to get a
// new step list after the programs were read again.
void CSeqConfigView::SelectSequence(int sequence)
{
    if (Cache() == nullptr || sequence < 0 || sequence >= kSequencesPerPage)
        return;
    if (seqId_->count() == 0)
        FillSequenceBox();
    {
        const QSignalBlocker quiet(seqId_);
        seqId_->setCurrentIndex(seqId_->findData(sequence));
    }
    OnSequenceChosen();
}

// The editor is closed first, while steps_ still names the sequence its edits belong to. Only then
// is the list replaced, so that no pointer to a step of the old sequence stays behind.
void CSeqConfigView::OnSequenceChosen()
{
    const int sequence = SelectedSequence();
    CloseEditor();
    shownStep_ = nullptr;
    steps_ = sequence < 0 ? nullptr : std::make_unique<SequenceStepList>(*Cache(), kPage, sequence, this);
    RebuildList();
    Controls().SetControlText(IdName, steps_ != nullptr ? steps_->Name() : QString());
    Controls().OnEditSetFocus(IdName);
}

// Throws all rows away and with them the selection; callers that want a row selected call
// SelectRow afterwards. The row is added before WriteRow, which finds it by its number.
void CSeqConfigView::RebuildList()
{
    {
        const QSignalBlocker quiet(list_);
        list_->clear();
        for (int i = 0; steps_ != nullptr && i < steps_->StepCount(); ++i) {
            new QTreeWidgetItem(list_);
            WriteRow(i);
        }
    }
    // A changed list may alter what can be run, how much memory is used, which steps can be moved
    // and which pins are taken, so all four are worked out again.
    UpdateRunButtons();
    UpdateMemory();
    UpdateStepButtons();
    ShowPinUse();
}

// Writes texts and picture of one row. A row that does not exist, -1 included, is passed over,
// which lets FollowEngine rewrite the last marked row without asking whether there was one.
void CSeqConfigView::WriteRow(int row)
{
    QTreeWidgetItem* item = list_->topLevelItem(row);
    if (item == nullptr || steps_ == nullptr)
        return;
    QString text;
    QString comment;
    if (const index::Index* edited = EditedIndexAt(row))
        SequenceStepList::IndexStepTexts(*edited, text, comment);
    else
        steps_->Texts(row, GetFormSession(), text, comment);
    const QSignalBlocker quiet(list_);
    item->setText(kNumberColumn, QString::number(row + 1));
    item->setTextAlignment(kNumberColumn, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(kStepColumn, text);
    item->setText(kCommentColumn, comment);
    const RowImage image = ImageOf(row);
    item->setIcon(kNumberColumn, RowIcon(image));
    // An icon cannot be asked what it shows, so the kind of picture is stored beside it.
    item->setData(kNumberColumn, Qt::UserRole, static_cast<int>(image));
}

// Refreshes the rows in place and keeps the selection, for changes inside the steps. When steps
// are added, removed or moved, RebuildList is needed instead.
void CSeqConfigView::RewriteRows()
{
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        WriteRow(i);
    UpdateMemory();
    ShowPinUse();
}

const index::Index* CSeqConfigView::EditedIndexAt(int row) const
{
    // The index dialog edits a copy of the index the shown step runs; the table gets it when
    // the dialog commits.
    const auto* shown = dynamic_cast<const MoveStep*>(shownStep_);
    const index::Index* edited = indexDlg_ != nullptr ? indexDlg_->EditedIndex() : nullptr;
    // The copy stands in for the stored index in one row only, that of the step shown, and only
    // while both have the same number. Once the dialog has turned to another index, the row shows
    // the table's until the step follows.
    if (shown == nullptr || edited == nullptr || steps_ == nullptr || steps_->StepAt(row) != shownStep_ ||
        shown->GetIndex() == nullptr || shown->GetIndex()->Number() != edited->Number())
        return nullptr;
    return edited;
}

// The first that holds wins: invalid, then the engine's current step, then a breakpoint. An
// invalid step thus keeps its cross even where a breakpoint is set.
CSeqConfigView::RowImage CSeqConfigView::ImageOf(int row)
{
    const index::Index* edited = EditedIndexAt(row);
    if (steps_ == nullptr || !(edited != nullptr ? edited->IsValid() : steps_->IsValid(row)))
        return kInvalidImage;
    // An idle view marks no current step, so the engine is not asked.
    const std::optional<SequenceStatus> status = viewState_ != kIdle ? Status() : std::nullopt;
    if (status.has_value() && StepRunning(*status) && RunningSequence(*status) == SelectedSequence() &&
        EngineRow(*status) == row) {
        if (QTreeWidgetItem* item = list_->topLevelItem(row); item != nullptr && !item->isSelected()) {
            // The list follows the engine's step, but without a signal: opening an editor for each
            // step of a running program would be the result otherwise.
            const QSignalBlocker quiet(list_);
            list_->setCurrentItem(item);
        }
        return kCurrentImage;
    }
    if (Page() != nullptr && HasBreakpoint(*Page(), steps_->StepAt(row)))
        return kBreakpointImage;
    return kValidImage;
}

// Turns the engine's record number into a row by counting the steps that have one. For a label, a
// move, a label and a wait, record 0 is row 1 and record 1 is row 3. A record beyond the sequence
// gives -1.
int CSeqConfigView::EngineRow(const SequenceStatus& status) const
{
    // The engine counts the records of a sequence; labels and the like have none.
    const int record = CurrentStep(status);
    int seen = 0;
    for (int row = 0; steps_ != nullptr && row < steps_->StepCount(); ++row) {
        if (motion::drive::programs::RecordCodeOf(*steps_->StepAt(row)) == motion::drive::programs::kNoRecord)
            continue;
        if (seen++ == record)
            return row;
    }
    return -1;
}

int CSeqConfigView::SelectedRow() const
{
    const auto selected = list_->selectedItems();
    return selected.isEmpty() ? -1 : list_->indexOfTopLevelItem(selected.front());
}

// A row out of range clears the selection. Otherwise the selection signal runs
// OnRowSelectionChanged, which opens the step's editor, unless the caller has blocked the list's
// signals.
void CSeqConfigView::SelectRow(int row)
{
    if (row < 0 || row >= list_->topLevelItemCount()) {
        list_->clearSelection();
        return;
    }
    list_->setCurrentItem(list_->topLevelItem(row));
    list_->topLevelItem(row)->setSelected(true);
}

void CSeqConfigView::OnRowSelectionChanged()
{
    const int row = SelectedRow();
    Step* step = steps_ != nullptr ? steps_->StepAt(row) : nullptr;
    // Compared by step and not by row: an editor already open for this step stays. Code that
    // rebuilds the list therefore clears shownStep_ when it wants the editor made anew.
    if (row >= 0 && step != shownStep_) {
        setUpdatesEnabled(false);
        shownStep_ = step;
        // Set while the editor is made, so that a selection lost on the way does not close it
        // again.
        selecting_ = true;
        ShowEditor();
        selecting_ = false;
        setUpdatesEnabled(true);
    } else if (row < 0 && shownStep_ != nullptr && !selecting_) {
        CloseEditor();
        shownStep_ = nullptr;
    }
    UpdateStepButtons();
}

// Puts the right editor beside the list. The index dialog serves every move step and stays open
// from one to the next; an action gets a fresh editor and a pane that fits it. A missing or
// invalid step leaves the place empty.
void CSeqConfigView::ShowEditor()
{
    auto* session = GetFormSession();
    if (shownStep_ == nullptr || shownStep_->Category() == 3) {
        CloseEditor();
        return;
    }
    if (auto* move = dynamic_cast<MoveStep*>(shownStep_)) {
        if (indexDlg_ == nullptr) {
            CloseEditor();
            indexDlg_ = new CIndexEditDlg(*session, editorPlace_);
            editorPlace_->layout()->addWidget(indexDlg_);
            // Counts are the fallback where the session has no unit translation.
            QString position = QStringLiteral("cts");
            QString velocity = QStringLiteral("cts/s");
            if (auto translation = TranslationOf(session)) {
                position = QString::fromStdString(translation->getPositionUnits());
                velocity = QString::fromStdString(translation->getVelocityUnits());
            }
            indexDlg_->SetUnits(position, velocity);
            // Setting the dialog up may announce moves. updating_ has OnMoveChanged ignore them,
            // or the step could be turned to an index the user did not choose.
            updating_ = true;
            AddPane(indexDlg_);
            indexDlg_->SetEditTracker(this);
            indexDlg_->InitializePane();
            updating_ = false;
            indexDlg_->show();
        }
        // Showing the step's own index is no edit, so the dialog's announcement is ignored here
        // too.
        updating_ = true;
        if (move->GetIndex() != nullptr)
            indexDlg_->SelectPosition(move->GetIndex()->Number());
        updating_ = false;
        return;
    }
    const auto* holder = dynamic_cast<const ActionStep*>(shownStep_);
    // The editor is held locally until its pane exists; editor_ still belongs to the previous
    // step, and CloseEditor needs it to store what was typed there.
    auto editor = CreateActionEditor(holder != nullptr ? holder->GetAction() : nullptr, session);
    CloseEditor();
    if (editor == nullptr)
        return;
    editor->initialize();
    editor->setListener(this);
    editor->setContext(Cache(), kPage, steps_->Sequence());
    // A notice sent while subscribing must not rewrite the rows.
    updating_ = true;
    editor->addSubscriber(this);
    updating_ = false;
    auto pane = CreateStepPane(editor->getPaneTemplateId(), editorPlace_);
    if (pane == nullptr)
        return;
    editor_ = std::move(editor);
    // Two owners: the Qt parent has the pane, the view has the editor. The pane keeps a plain
    // pointer to the editor, so it is unbound before the editor goes.
    pane_ = pane.release();
    pane_->Bind(editor_.get());
    editorPlace_->layout()->addWidget(pane_);
    AddPane(pane_);
    pane_->SetEditTracker(this);
    // The general pane carries no title of its own and takes the action's description.
    if (pane_->GetTemplateId() == ActionEditor::kTemplateId) {
        QString text;
        steps_->Texts(SelectedRow(), session, text, text);
        QString title;
        editor_->describeAction(title);
        pane_->SetActionTitle(title.isEmpty() ? QStringLiteral("Action") : title);
    }
    pane_->InitializePane();
    pane_->show();
}

// Stores what is still being typed, then takes away whichever editor is open. It does not touch
// shownStep_; callers that remove or move steps set it to null themselves.
void CSeqConfigView::CloseEditor()
{
    if (indexDlg_ != nullptr) {
        // The dialog edits a copy of the index: what was typed reaches the index table now, or
        // leaving the step would drop it (an incomplete index stays out, as the dialog keeps it).
        indexDlg_->CommitFocusedEdit();
        indexDlg_->Commit();
        RemovePane(indexDlg_);
        indexDlg_->OnDetached();
        indexDlg_->hide();
        // Deleted later because this may run from a signal of a widget inside the dialog.
        indexDlg_->deleteLater();
        // Set to null before the rows are rewritten, so that they show the index table and no
        // longer the dialog's copy.
        indexDlg_ = nullptr;
        RewriteRows();
    }
    if (pane_ != nullptr) {
        // Committed while the pane is still bound: after Bind(nullptr) the text would have nowhere
        // to go.
        pane_->CommitFocusedEdit();
        RemovePane(pane_);
        pane_->hide();
        // The pane outlives the editor until the event loop deletes it, so it must let go of the
        // editor first.
        pane_->Bind(nullptr);
        pane_->deleteLater();
        pane_ = nullptr;
    }
    if (editor_ != nullptr) {
        editor_->removeSubscriber(this);
        editor_.reset();
    }
}

// The rows are all rewritten and not just the edited one, and memory and pin use with them: a
// changed action may use another pin or pack to another length. Run may now be greyed because the
// cache is modified.
void CSeqConfigView::onActionChanged(Action* action)
{
    if (updating_ || action == nullptr || steps_ == nullptr)
        return;
    RewriteRows();
    UpdateRunButtons();
}

// Tells three notices apart. No move from a source other than the programs: editing elsewhere has
// ended. No move from the programs: they were read again. A move: the index dialog shows or edits
// an index. Notices the view causes itself are held off by updating_.
void CSeqConfigView::OnMoveChanged(MoveSource* source, Move* move)
{
    if (updating_ || Cache() == nullptr)
        return;
    if (move == nullptr && dynamic_cast<drive::MotionProgramSource*>(source) == nullptr) {
        // Nothing is being edited elsewhere: a view that waited for the programs takes them.
        if (pending_ >= 0) {
            // Taken out before the call, since Activate sets pending_ again if the programs still
            // have another owner.
            const int sequence = pending_;
            pending_ = -1;
            Activate(sequence);
        }
        return;
    }
    if (move == nullptr) {
        // The programs were read again: what the editors held is gone with them.
        if (pane_ != nullptr) {
            // Unlike CloseEditor, nothing is committed here: the steps the editors were made for
            // have been replaced, and the old text must not reach the new programs.
            RemovePane(pane_);
            pane_->hide();
            pane_->Bind(nullptr);
            pane_->deleteLater();
            pane_ = nullptr;
        }
        if (editor_ != nullptr) {
            editor_->removeSubscriber(this);
            editor_.reset();
        }
        if (indexDlg_ != nullptr) {
            RemovePane(indexDlg_);
            indexDlg_->OnDetached();
            indexDlg_->hide();
            indexDlg_->deleteLater();
            indexDlg_ = nullptr;
        }
        // The pointer is dropped before the list is cleared, so that the selection change this
        // causes finds no step to close.
        shownStep_ = nullptr;
        steps_.reset();
        list_->clear();
        // A sequence asked for while waiting goes before the one that was shown.
        const int sequence = pending_ >= 0 ? pending_ : SelectedSequence();
        pending_ = -1;
        if (sequence >= 0) {
            FillSequenceBox();
            // The claim is made anew in Activate, which may find another owner by now.
            ownsPrograms_ = false;
            Activate(sequence);
            // Activate skips a sequence that the box already has selected, but its step list was
            // just dropped, so it is loaded here in any case.
            SelectSequence(sequence);
        }
        return;
    }
    // The index dialog edits a copy: the step follows the index of the table with that number.
    auto* shown = dynamic_cast<MoveStep*>(shownStep_);
    // Moves that are not indexes, and notices while no move step is shown, do not concern this
    // view.
    const auto* edited = dynamic_cast<const index::Index*>(move);
    if (shown == nullptr || edited == nullptr || indexDlg_ == nullptr)
        return;
    // A place of the table that holds no index yet gets the one the dialog shows, so that the
    // step runs it; what is typed into the dialog reaches it when the dialog commits.
    index::Index* stored = TableIndexAt(static_cast<unsigned>(edited->Number()), [edited] {
        auto copy = index::MakeIndex(edited->MoveType(), edited->GetKind(), edited->Number());
        if (copy != nullptr)
            copy->CopyFrom(*edited);
        return copy;
    });
    if (stored == nullptr)
        return;
    if (stored == shown->GetIndex()) {
        // The row shows the index as the dialog edits it (its type, its name, whether it is
        // complete) before it commits.
        WriteRow(SelectedRow());
        return;
    }
    // Same number but another object means that the table's entry was replaced: each step of the
    // page that pointed to the old one is moved over, or it would be left with an index that is
    // gone.
    if (shown->GetIndex() != nullptr && shown->GetIndex()->Number() == stored->Number()) {
        MoveRefSub replacer(shown->GetIndex(), stored);
        Cache()->ValidateSequence(kPage, replacer);
    } else {
        // Another number means that the user turned the dialog from, say, index 3 to 7: this step
        // alone follows, and that is a change to the program.
        shown->ReferIndex(stored);
        steps_->NotifyModified();
    }
    const int row = SelectedRow();
    RebuildList();
    // The row is selected again without a signal; the dialog that caused this stays open as it is.
    const QSignalBlocker quiet(list_);
    SelectRow(row);
}

// Returns the index stored at this place, and calls make only if there is none. A place that is
// empty or holds an invalid item is filled; one that holds anything else is left alone and gives
// null, as does a make that fails.
index::Index* CSeqConfigView::TableIndexAt(unsigned n, const std::function<std::unique_ptr<index::Index>()>& make)
{
    MotionCache* cache = Cache();
    if (cache == nullptr)
        return nullptr;
    if (index::Index* stored = cache->TableIndex(n))
        return stored;
    SequenceStep* entry = cache->GetStep(kIndexTable, n);
    if (entry == nullptr || (!entry->Items().empty() && entry->Items().front()->Category() != 3))
        return nullptr;
    std::unique_ptr<index::Index> made = make();
    if (made == nullptr)
        return nullptr;
    entry->Items().clear();
    auto owner = std::make_unique<MoveStep>();
    // The table's step owns the index; the steps of the sequences merely refer to it, so the
    // pointer returned stays good while the table keeps the entry.
    owner->AdoptIndex(std::move(made));
    index::Index* target = owner->GetIndex();
    entry->Append(std::move(owner));
    return target;
}

// Asked before a drag, during it and again at the drop. It needs an idle view, a sequence with
// room for one more step, and free memory.
bool CSeqConfigView::CanDragFunctions()
{
    if (!IsEditAllowed() || !IsControlEditable(0) || steps_ == nullptr || steps_->StepCount() >= kMaxSteps)
        return false;
    auto* packer = ProgramPacker::ForDrive(GetFormSession()->GetDriveController());
    if (packer == nullptr)
        return true;
    // The comparison is strict: of 100 words with 84 used, 84 + 16 is not below 100 and the drop
    // is refused; with 83 used it is allowed. Without a packer the size is unknown and does not
    // count.
    return static_cast<int>(packer->PageSize()) > packer->SequenceWords(kPage) + kMemoryReserve;
}

// Kind 0 stands for a heading and makes no step. Traced for 0x5B02: category 2, kind 24, variant
// 1, operand 1.
std::unique_ptr<Step> CSeqConfigView::MakeFunctionStep(std::uint32_t word)
{
    const int group = WordGroup(word);
    const int kind = WordKind(word);
    if (kind == 0)
        return nullptr;
    // The word 0x0040. Such a step needs an index to point to, so the table's first one is used
    // until the user picks another in the dialog.
    if (group == 0 && kind == 2) {
        // An index step refers to the first index of the index table, made when there is none.
        index::Index* target = TableIndexAt(0, [] { return index::MakeIndex(kIndexMove, index::Index::kAbsolute, 0); });
        if (target == nullptr)
            return nullptr;
        auto step = std::make_unique<MoveStep>();
        step->ReferIndex(target);
        return step;
    }
    return motion::drive::programs::MakeStepItem(GroupCategory(group), kind, WordVariant(word), WordOperand(word));
}

// The point is in the viewport's coordinates. Over a row the step goes before that row; below the
// last row there is no item, and -1 appends it.
bool CSeqConfigView::DropFunction(std::uint32_t word, const QPoint& viewportPoint)
{
    if (!list_->viewport()->rect().contains(viewportPoint))
        return false;
    QTreeWidgetItem* under = list_->itemAt(viewportPoint);
    return InsertFunction(word, under != nullptr ? list_->indexOfTopLevelItem(under) : -1);
}

bool CSeqConfigView::InsertFunction(std::uint32_t word, int row)
{
    // Asked again although the drop was accepted: it runs after the drag has ended, and the engine
    // may have started in between.
    if (!CanDragFunctions())
        return false;
    auto step = MakeFunctionStep(word);
    if (step == nullptr)
        return false;
    steps_->Insert(std::move(step), row);
    RebuildList();
    // The count already includes the new step. With 3 steps before, -1 appends and row 3 is
    // selected; row 1 stays row 1.
    SelectRow(row < 0 || row >= steps_->StepCount() ? steps_->StepCount() - 1 : row);
    return true;
}

void CSeqConfigView::MoveUp()
{
    // The row is read before the editor closes, and with none selected it is -1, which the test
    // below turns away.
    const int row = SelectedRow();
    if (steps_ == nullptr || row <= 0 || IsEngineBusy())
        return;
    CloseEditor();
    // Cleared so that SelectRow opens the editor again: the moved step is the same object, and
    // would pass for the one already shown.
    shownStep_ = nullptr;
    // The step is taken out and put back as the same object, so jumps and breakpoints that point
    // to it still hold.
    auto step = steps_->Remove(row);
    steps_->Insert(std::move(step), row - 1);
    RebuildList();
    SelectRow(row - 1);
}

void CSeqConfigView::MoveDown()
{
    const int row = SelectedRow();
    if (steps_ == nullptr || row < 0 || row + 1 >= steps_->StepCount() || IsEngineBusy())
        return;
    CloseEditor();
    shownStep_ = nullptr;
    auto step = steps_->Remove(row);
    // The count is already one lower here. With 4 steps and row 2, 3 are left, 4 equals 4, and the
    // step is appended as row 3. With row 0 it goes in at position 1, behind the step that moved
    // up.
    steps_->Insert(std::move(step), row + 2 == steps_->StepCount() + 1 ? -1 : row + 1);
    RebuildList();
    SelectRow(row + 1);
}

// Refuses while other steps depend on this one, then takes it out in a fixed order: editor,
// breakpoint, step. Each of the first two holds a pointer to the step.
void CSeqConfigView::DeleteStep()
{
    const int row = SelectedRow();
    MotionCache* cache = Cache();
    if (steps_ == nullptr || row < 0 || cache == nullptr || IsEngineBusy())
        return;
    Step* step = steps_->StepAt(row);
    // Deleting the only step empties the sequence, which a Start, Wait or Test elsewhere on the
    // page still refers to.
    if (steps_->StepCount() == 1 && cache->IsStepTargeted(kPage, steps_->Sequence())) {
        Report(QStringLiteral("Cannot clear this sequence, which is referenced by a Start, Wait or Test."), true);
        return;
    }
    // A step that is itself the target of such a reference stays, however many steps the sequence
    // has.
    if (cache->IsItemTargeted(*steps_->Sequence(), step)) {
        Report(QStringLiteral("Cannot delete this step, which is referenced by a Jump, Start, Wait or Test."), true);
        return;
    }
    CloseEditor();
    shownStep_ = nullptr;
    if (MotionSequence* page = Page(); page != nullptr && HasBreakpoint(*page, step)) {
        // The slot keeps the step's address, so it is freed before the step is destroyed.
        page->ClearBreakpointsOf(step);
        if (viewState_ == kExecuting)
            if (auto* engine = Engine())
                engine->UpdateBreakpoints();
    }
    // The returned step is not kept, so it is destroyed here.
    steps_->Remove(row);
    RebuildList();
    // The step that moves up is selected. After deleting row 3 of 4, row 3 no longer exists and
    // row 2 is taken.
    if (steps_->StepCount() > 0)
        SelectRow(row < steps_->StepCount() ? row : row - 1);
}

void CSeqConfigView::OnListClicked(QTreeWidgetItem* item, int column)
{
    if (item == nullptr || column != kNumberColumn)
        return;
    // A click on the row's picture.
    const QRect cell = list_->visualItemRect(item);
    const QPoint at = list_->viewport()->mapFromGlobal(QCursor::pos());
    // The picture is counted as its width plus 8 pixels from the left edge of the cell. Where the
    // list has no icon size set, Qt reports a negative width, and a click anywhere in the number
    // column counts.
    if (at.x() - cell.left() <= list_->iconSize().width() + 8 || list_->iconSize().width() <= 0)
        ToggleBreakpoint(list_->indexOfTopLevelItem(item));
}

// Clears a breakpoint that is there, otherwise takes one of the two slots. A label is passed over
// because it has no record the engine could stop at.
void CSeqConfigView::ToggleBreakpoint(int row)
{
    MotionSequence* page = Page();
    Step* step = steps_ != nullptr ? steps_->StepAt(row) : nullptr;
    if (page == nullptr || step == nullptr || IsLabel(step))
        return;
    if (HasBreakpoint(*page, step)) {
        page->ClearBreakpointsOf(step);
    } else if (!page->SetBreakpoint(SelectedSequence(), step, 1)) {
        Report(QStringLiteral("Both breakpoints are in use."), false);
        return;
    }
    // An engine that runs, pauses or is about to run is told at once, so that the change holds for
    // the program under way.
    if (viewState_ == kRunRequested || viewState_ == kExecuting || viewState_ == kPaused)
        if (auto* engine = Engine())
            engine->UpdateBreakpoints();
    WriteRow(row);
    UpdateStepButtons();
}

bool CSeqConfigView::MayRun()
{
    return WhyNotRun().isEmpty();
}

// Tests from the most basic condition to the last one, and returns the first that fails; an empty
// text means that running may be offered. UpdateRunButtons uses it both as the test and as the
// tool tip.
QString CSeqConfigView::WhyNotRun()
{
    auto* session = GetFormSession();
    MotionCache* cache = Cache();
    if (session == nullptr || cache == nullptr || SelectedSequence() < 0)
        return QStringLiteral("No sequence is chosen.");
    if (session->GetAccessState() != 0)
        return QStringLiteral("Running a sequence needs read/write access to the drive.");
    if (cache->IsModified())
        return QStringLiteral("Apply the changes first: the drive runs what it holds.");
    auto* engine = Engine();
    if (engine == nullptr || !engine->CanRun())
        return QStringLiteral("The drive has no motion engine that can run sequences.");
    if (!engine->CanCommand())
        return QStringLiteral("The drive is disabled: enable it (Enable Drive) to run the sequence.");
    // The engine is the drive's supervisor: it executes, or the host switched it on.
    const auto* modes = engine->GetModeController();
    if (engine->IsRunning() ||
        (modes != nullptr && modes->GetActiveSupervisor() == motion::host::supervisor::kMotionEngine))
        return {};
    return QStringLiteral("The Motion Engine is off: switch it on (Motion Engine > Run) to run the sequence.");
}

// Run needs three things together: valid steps on the whole page, an engine state that accepts a
// program, and no reason against it. A ready engine offers Run, an executing one Stop, and a
// stepping one both, where Run continues the program.
void CSeqConfigView::UpdateRunButtons()
{
    MotionCache* cache = Cache();
    if (cache == nullptr)
        return;
    MotionCache::StepValidator validator;
    cache->ValidateSequence(kPage, validator);
    const bool valid = validator.AllValid();
    EnableControl(IdNextInvalid, !valid);
    const std::optional<SequenceStatus> status = Status();
    // With no status the engine counts as disabled, which greys all three buttons.
    const int state = status.has_value() ? status->state : SequenceState::Disabled;
    const QString why = WhyNotRun();
    const bool engineMay = state == SequenceState::Ready || state == SequenceState::BadProgram ||
                           state == SequenceState::Executing || (status.has_value() && status->IsStepping());
    const bool may = valid && engineMay && why.isEmpty();
    const bool run = may && state != SequenceState::Executing;
    const bool stop = may && (state == SequenceState::Executing || (status.has_value() && status->IsStepping()));
    // A greyed Run says why, the first reason the user can act on.
    runBlocked_ = run || state == SequenceState::Executing || (status.has_value() && status->IsStepping()) ? QString()
                  : !why.isEmpty()                                                                         ? why
                  : !valid ? QStringLiteral("The sequence holds invalid steps: the red flag finds them.")
                           : QString();
    if (auto* button = mfcext::mvc::FindControl<QPushButton>(this, IdRun))
        button->setToolTip(runBlocked_);
    EnableControl(IdRun, run);
    EnableControl(IdStop, stop);
    // Single-Step covers the cases of both Run and Stop, and also an engine held at a bad
    // function, which SingleStep can step on.
    EnableControl(IdSingleStep, run || stop || state == SequenceState::BadFunction);
}

void CSeqConfigView::UpdateStepButtons()
{
    const int row = SelectedRow();
    const int count = steps_ != nullptr ? steps_->StepCount() : 0;
    const bool idle = !IsEngineBusy();
    // The first row cannot go up and the last cannot go down; with no selection the row is -1 and
    // all three are greyed.
    EnableControl(IdMoveUp, idle && row > 0);
    EnableControl(IdMoveDown, idle && row >= 0 && row + 1 < count);
    EnableControl(IdDelete, idle && row >= 0);
}

// Adding a half before the cut rounds to the nearest percent: 50 of 512 words is 9.77 and shows as
// 10%. A size of zero leaves the field as it was, which also avoids the division.
void CSeqConfigView::UpdateMemory()
{
    auto* drive = GetFormSession() != nullptr ? GetFormSession()->GetDriveController() : nullptr;
    auto* packer = drive != nullptr ? ProgramPacker::ForDrive(drive) : nullptr;
    if (packer != nullptr && packer->PageSize() > 0) {
        const int used = static_cast<int>(packer->SequenceWords(kPage) * 100.0 / packer->PageSize() + 0.5);
        Controls().SetControlText(IdSeqMem, QStringLiteral("%1%").arg(used));
    }
    // The user data's length is read from the host's copy of the drive's storage area 0 (fetched
    // from the drive the first time), so following it costs the drive nothing.
    if (drive != nullptr && GetFormSession()->IsConnected()) {
        const int size = drive->GetStorageAreaSize(0);
        if (size > 0)
            Controls().SetControlText(IdUserMem, QStringLiteral("%1%").arg(static_cast<int>(
                                                     drive->GetStorageAreaDataSize(0) * 100.0 / size + 0.5)));
    }
    // Free memory decides whether another step fits, so dragging is switched here, after each
    // change in use.
    functions_->setDragEnabled(CanDragFunctions());
}

// The order counts: everything is enabled by the general rules first, then the step and run
// buttons are narrowed by their own. The other way round, the general pass would undo them.
void CSeqConfigView::RefreshControlsEnabled()
{
    EnableAllControls();
    UpdateControlsEnabled();
    UpdateStepButtons();
    UpdateRunButtons();
    UpdateMemory();
}

void CSeqConfigView::Tick()
{
    // The link went while the engine ran (or was to run, or paused in) a program: nothing from
    // here reaches the drive now, and the program may go on moving the motor. Said once; what the
    // engine does is unknown until a connection reads it again.
    mfcext::mvc::IFormSession* session = GetFormSession();
    if (session != nullptr && !session->IsConnected() && viewState_ != kIdle && viewState_ != kUnknown) {
        // The new state fails the test above on the next tick, which is what keeps the warning to
        // a single one.
        viewState_ = kUnknown;
        WarnLater(this, QStringLiteral("The connection to the drive was lost while the motion engine ran a "
                                       "sequence.\nThe motor may still be moving: stop it at the machine."));
        RefreshControlsEnabled();
        return;
    }
    // The tick itself reads nothing from the drive: ReadEngine does so on the worker, and
    // FollowEngine takes the result.
    if (Engine() != nullptr)
        enginePoll_->Poll();
}

unsigned CSeqConfigView::EnginePolls() const
{
    return enginePoll_->Landed();
}

void CSeqConfigView::ReadEngine()
{
    // On the poll's worker thread: the supervisor, the events and the engine's state from the
    // drive; and the bridge, which someone else (another host, the drive's own enable input) may
    // have switched since this host last did.
    motion::host::control::MotionEngineCommander* engine = polledEngine_;
    if (engine == nullptr)
        return;
    // Everything the engine knows of the drive is brought up to date first, as CanCommand below is
    // answered from it.
    engine->Release();
    // The bridge is read again only while it seems to be off, to notice that it was switched on
    // elsewhere.
    if (!engine->CanCommand())
        if (auto* bridge = engine->GetBridgeController())
            bridge->Refresh();
}

// Runs when a read has landed. It moves viewState_ on, then sets the controls, and last moves the
// mark of the current step from the old row to the new one.
void CSeqConfigView::FollowEngine()
{
    auto* engine = Engine();
    // A read that landed after the link went tells nothing of the engine now.
    if (engine == nullptr || GetFormSession() == nullptr || !GetFormSession()->IsConnected())
        return;
    const SequenceStatus status = engine->GetMotionEngineState();
    const ViewState engineState = EngineState(status);
    const ViewState before = viewState_;
    // A request is held until the drive bears it out: after Stop the view waits for idle, and
    // after Run until the engine is seen working. An idle view stays idle here whatever the engine
    // does.
    switch (viewState_) {
        case kUnknown:
        case kExecuting:
        case kPaused: viewState_ = engineState; break;
        case kStopRequested:
            if (engineState == kIdle)
                viewState_ = kIdle;
            break;
        case kRunRequested:
            // A short program may start and end between two polls and be found idle at once; the
            // latched execution tells that it did run, and the request is over.
            if (engineState != kIdle || engine->IsExecutionLatched())
                viewState_ = engineState;
            break;
        case kIdle: break;
    }
    setUpdatesEnabled(false);
    // The editing controls and all rows are redone when the state changes, not on every poll.
    // lastActed_ is also what IsControlEditable tests, so editing opens again no earlier than
    // here.
    if (viewState_ != lastActed_) {
        lastActed_ = viewState_;
        EnableAllControls();
        UpdateControlsEnabled();
        RewriteRows();
    }
    UpdateStepButtons();
    UpdateRunButtons();
    UpdateMemory();
    int current = EngineRow(status);
    // Once the engine is idle, the row marked last is written again to lose its arrow.
    if (engineState == kIdle) {
        if (current != lastHighlighted_) {
            const int old = lastHighlighted_;
            lastHighlighted_ = current;
            WriteRow(old);
        }
    } else if (ProgramActive(status)) {
        // A paused engine keeps the sequence shown; the marked step follows what the engine reports.
        if (!(viewState_ == kPaused && before == kPaused) && RunningSequence(status) != SelectedSequence() &&
            RunningSequence(status) < kSequencesPerPage) {
            // The running program has gone on to another sequence. Loading it rebuilds the rows,
            // so the current row is looked up again, and it counts as marked because the rebuild
            // has just drawn it.
            SelectSequence(RunningSequence(status));
            current = EngineRow(status);
            lastHighlighted_ = current;
        }
        // Two rows are rewritten at most: the new one gains the arrow and the old one loses it. An
        // old row of -1 is passed over by WriteRow.
        if (current != lastHighlighted_) {
            const int old = lastHighlighted_;
            lastHighlighted_ = current;
            if (StepRunning(status))
                WriteRow(current);
            WriteRow(old);
        }
    }
    // A paused engine without a running step waits for the user: the view never steps it itself.
    setUpdatesEnabled(true);
}

// Starts the chosen sequence on an engine that is ready or holds a bad program, or continues one
// that is stepping. In any other state it does nothing. The new state closes the list to edits
// until FollowEngine has seen what became of the request.
void CSeqConfigView::Run()
{
    auto* engine = Engine();
    const std::optional<SequenceStatus> status = Status();
    if (engine == nullptr || !status.has_value() || SelectedSequence() < 0)
        return;
    if (status->IsReadyOrBad()) {
        if (engine->RunProgram(static_cast<std::uint16_t>(SelectedSequence()))) {
            // The editor and the selection go once the start has been taken, so that the row of
            // the current step can be marked instead. After a refusal the user keeps the step that
            // was open.
            CloseEditor();
            shownStep_ = nullptr;
            list_->clearSelection();
            viewState_ = kRunRequested;
        } else {
            Report(QStringLiteral("Could not run sequence."), true);
        }
    } else if (status->IsStepping()) {
        engine->Continue();
        viewState_ = kRunRequested;
    }
}

// From a ready engine this starts the sequence in single steps; from a stepping one, or one
// stopped at a bad function, it runs the next step.
void CSeqConfigView::SingleStep()
{
    auto* engine = Engine();
    const std::optional<SequenceStatus> status = Status();
    if (engine == nullptr || !status.has_value() || SelectedSequence() < 0)
        return;
    if (status->IsReadyOrBad()) {
        if (engine->StartSingleStep(static_cast<std::uint16_t>(SelectedSequence()))) {
            CloseEditor();
            shownStep_ = nullptr;
            list_->clearSelection();
            viewState_ = kRunRequested;
        } else {
            Report(QStringLiteral("Could not start sequence."), true);
        }
    } else if (status->IsBadFunction() || status->IsStepping()) {
        engine->Step();
        viewState_ = kRunRequested;
        // The rows are rewritten at once, as the mark should not wait for the next poll.
        RewriteRows();
    }
}

// The view stays in the requested state until a poll finds the engine idle; the editor and the
// selection are left as they are.
void CSeqConfigView::Stop()
{
    auto* engine = Engine();
    const std::optional<SequenceStatus> status = Status();
    if (engine == nullptr || !status.has_value())
        return;
    if (!status->IsExecuting() && !status->IsStepping())
        return;
    if (engine->StopSequence())
        viewState_ = kStopRequested;
    else
        Report(QStringLiteral("Could not stop sequence."), true);  // the view goes on following the engine
}

// Goes to the next sequence with an invalid step and wraps at the end: with 2, 5 and 9 invalid, 5
// leads to 9 and 9 to 2. This rests on the validator listing them in rising order.
void CSeqConfigView::NextInvalidSequence()
{
    MotionCache* cache = Cache();
    if (cache == nullptr)
        return;
    // An index still being typed in the dialog is stored first, so that it is judged as it now
    // stands.
    CommitMoveSources();
    MotionCache::StepValidator validator;
    cache->ValidateSequence(kPage, validator);
    const auto& invalid = validator.InvalidSteps();
    if (invalid.empty())
        return;
    const int selected = SelectedSequence();
    const auto after = std::find_if(invalid.begin(), invalid.end(),
                                    [selected](const SequenceStep* sequence) { return sequence->Number() > selected; });
    SelectSequence((after != invalid.end() ? *after : invalid.front())->Number());
}

// The limit applies to the trimmed text, counted in characters and not in bytes. A name that is
// too long is put back to the stored one before the error is shown.
void CSeqConfigView::OnNameEdited()
{
    if (steps_ == nullptr)
        return;
    const QString typed = Controls().GetControlText(IdName).trimmed();
    if (CountCharacters(typed) > kNameCharacters) {
        Controls().SetControlText(IdName, steps_->Name());
        ShowInputError(IdName, QStringLiteral("Name cannot exceed 50 characters"));
        return;
    }
    // The new name is announced to the views that follow moves, this one among them; updating_ has
    // it ignore its own notice.
    updating_ = true;
    const bool changed = steps_->SetName(typed);
    updating_ = false;
    // The box lists the sequences by name, so it is filled again.
    if (changed)
        FillSequenceBox();
    Controls().SetControlText(IdName, steps_->Name());
    Controls().OnEditSetFocus(IdName);
}

// The run buttons have rules of their own in UpdateRunButtons. For the rest, both states must be
// idle: a view that has just turned idle stays closed until FollowEngine has acted on it. Callers
// pass 0 to ask about editing in general.
bool CSeqConfigView::IsControlEditable(int id)
{
    if (id == IdRun || id == IdStop || id == IdSingleStep)
        return true;
    return viewState_ == kIdle && lastActed_ == kIdle;
}

// True lets the apply go ahead. A running or faulted engine prevents it; invalid steps merely
// raise a question, as a program may be stored unfinished and mended later.
bool CSeqConfigView::Validate()
{
    MotionCache* cache = Cache();
    if (cache == nullptr)
        return false;
    if (viewState_ != kIdle) {
        Report(QStringLiteral("Cannot apply changes while the Motion Engine is executing."), false);
        return false;
    }
    if (const std::optional<SequenceStatus> status = Status(); status.has_value() && status->IsError()) {
        Report(QStringLiteral("Cannot apply changes while the Motion Engine is faulted."), false);
        return false;
    }
    // The index the dialog beside the list edits is judged as its row shows it: in the table.
    CommitMoveSources();
    MotionCache::StepValidator validator;
    cache->ValidateSequence(kPage, validator);
    if (validator.AllValid())
        return true;
    // The question is whether to fix the steps, so No means apply as it is, and Yes returns to the
    // view.
    return mfcext::mvc::FormMessageBox(QStringLiteral("The program contains invalid steps, and cannot be run. Use the "
                                                      "red flag under the step list to locate them.\n\nClick YES to "
                                                      "fix them."),
                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                                       QStringLiteral("Sequence Validation")) == QMessageBox::No;
}

// Storing has two parts, the programs and the data used for display. If just the second fails, the
// message says that the sequences will still run. After either failure the view stays modified, so
// that the apply can be tried again.
void CSeqConfigView::Apply()
{
    auto* source = drive::GetMotionProgramSource(GetFormSession()->GetDriveController());
    std::string error;
    bool programsStored = false;
    if (source != nullptr && source->Store(error, &programsStored)) {
        RefreshControlsEnabled();
        return;
    }
    Report(programsStored ? QStringLiteral("Could not save display-only data.\nNote: Sequences will execute!")
                          : QStringLiteral("Could not save sequences."),
           true);
    SetLastApplySucceeded(false);
    MarkModified(true);
}

void CSeqConfigView::UpdateTitleAndControls()
{
    // New units and the base class's update may change the modified mark, although the user edited
    // nothing; it is put back afterwards.
    const bool modified = IsMarkedModified();
    if (indexDlg_ != nullptr)
        if (auto translation = TranslationOf(GetFormSession()))
            indexDlg_->SetUnits(QString::fromStdString(translation->getPositionUnits()),
                                QString::fromStdString(translation->getVelocityUnits()));
    CJOVSetupView::UpdateTitleAndControls();
    MarkModified(modified);
    UpdateStepButtons();
}

void CSeqConfigView::closeEvent(QCloseEvent* event)
{
    // The panes are detached before the base class closes the view, so that OnPanesDetached still
    // finds the session.
    DetachPanes();
    CJOVSetupView::closeEvent(event);
}

// Takes the view out of service: polling first, then the registrations, then the programs. Each
// part leaves a state that the destructor can find done.
void CSeqConfigView::OnPanesDetached()
{
    timer_->stop();
    enginePoll_->Stop();
    // A pending TakeUpDriveObjects then returns at once and does not bring a closed view back.
    awaitingObjects_ = false;
    mfcext::mvc::DriveObjectsHolders::Remove(*this);
    if (editor_ != nullptr) {
        editor_->removeSubscriber(this);
        editor_.reset();
    }
    if (listening_) {
        // Done before the reload below, whose notice would otherwise have OnMoveChanged fill the
        // list again.
        RemoveMoveListener(this);
        listening_ = false;
    }
    // What was not applied goes: the programs are read from the drive again. Only the owner
    // reloads, so that another window's edits are not dropped.
    auto* session = GetFormSession();
    auto* source = session != nullptr ? drive::GetMotionProgramSource(session->GetDriveController()) : nullptr;
    if (source != nullptr && ownsPrograms_ && source->GetOwner() == this) {
        // The reload replaces the steps, so the view lets go of them first.
        shownStep_ = nullptr;
        steps_.reset();
        source->Reload();
    }
    ownsPrograms_ = false;
}

void CSeqConfigView::Report(const QString& text, bool error)
{
    mfcext::mvc::FormMessageBox(text, QMessageBox::Ok, error ? QMessageBox::Critical : QMessageBox::NoIcon);
}

}  // namespace jov::setup::qor::indexing
