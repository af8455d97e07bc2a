/*
 * Builds the Qt panes on which a user edits one sequence step, one pane class for each kind of
 * action. A constructor creates the widgets, registers them under numeric ids and connects their
 * signals; InitControls then fills the lists from the bound ActionEditor, and UpdateControls
 * selects and shows the stored values. A user's change goes through the base pane's handlers to
 * the editor under a parameter number, and most fields are then read back, so the editor stays the
 * only holder of the data. Waits share a time-out sub-pane that works on the same editor as the
 * pane around it. CreateStepPane picks the class from the template id.
 */
#include "gui/motion/StepPanes.h"

#include "gui/motion/StepEditors.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace jov::setup::qor::indexing {

namespace {

// Order arguments for FillEnumCombo: 0 leaves the entries as the editor lists them, 2 sorts them
// by text.
constexpr int kKeepOrder = 0;
constexpr int kByText = 2;

int ListOrder(bool sorted)
{
    return sorted ? kByText : kKeepOrder;
}

}  // namespace

// --- CActionEditPane

CActionEditPane::CActionEditPane(int templateId, const QString& title, QWidget* parent)
    : CJOVEditPane(parent), templateId_(templateId)
{
    // The grid for the fields comes before the comment in the column, so rows that derived
    // constructors add later still appear above the comment line.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    group_ = new QGroupBox(title, this);
    outer->addWidget(group_);
    outer->addStretch(1);
    auto* column = new QVBoxLayout(group_);
    rows_ = new QGridLayout;
    // Column 1 holds the fields and takes the spare width; column 0 is for labels, column 2 for
    // units or the second button of a pair.
    rows_->setColumnStretch(1, 1);
    column->addLayout(rows_);
    auto* commentLabel = new QLabel(QStringLiteral("Comment:"), group_);
    auto* comment = new QLineEdit(group_);
    commentLabel->setBuddy(comment);
    column->addSpacing(6);
    column->addWidget(commentLabel);
    column->addWidget(comment);
    AddControl(IdGroup, group_);
    AddControl(IdCommentLabel, commentLabel);
    AddControl(IdComment, comment);
    // Line edits are registered through RegisterEditControls; lists, radio buttons and check boxes
    // go through RegisterControls. Plain labels and the group box are only added by id.
    RegisterEditControls({IdComment});
    Controls().BindCommit(IdComment, [this] { OnStringEditKillFocus(ActionEditor::kComment, IdComment); });
}

// Takes an ActionEditor rather than the base editor type because Editor() casts back without a
// check.
void CActionEditPane::Bind(ActionEditor* editor)
{
    SetEditor(editor, false);
}

// The cast is unchecked, so an editor of any other type must not be set on this pane. A null
// editor stays null through the cast, and callers test for that.
ActionEditor* CActionEditPane::Editor() const
{
    return static_cast<ActionEditor*>(GetEditor());
}

void CActionEditPane::SetActionTitle(const QString& text)
{
    group_->setTitle(text);
}

// Shows only the comment. Overrides show their own fields and then call this, otherwise the
// comment would keep the text of the step shown before.
void CActionEditPane::UpdateControls()
{
    ShowStringValue(ActionEditor::kComment, IdComment);
}

// Adds one row: the label in column 0 and the list across columns 1 and 2, so that it ends level
// with rows that have units. Call it before BindList, which looks the list up by its id.
void CActionEditPane::AddList(int labelId, const QString& label, int listId)
{
    auto* text = new QLabel(label, group_);
    auto* list = new QComboBox(group_);
    text->setBuddy(list);
    rows_->addWidget(text, row_, 0);
    rows_->addWidget(list, row_, 1, 1, 2);
    AddControl(labelId, text);
    AddControl(listId, list);
    RegisterControls({listId});
    ++row_;
}

void CActionEditPane::AddSetClear(const QString& label, int setId, int clearId)
{
    // With an empty label column 0 stays blank, and the buttons still line up with the fields
    // above them.
    if (!label.isEmpty())
        rows_->addWidget(new QLabel(label, group_), row_, 0);
    auto* set = new QRadioButton(QStringLiteral("Set"), group_);
    auto* clear = new QRadioButton(QStringLiteral("Clear"), group_);
    // The group makes these two buttons exclude each other independently of any other radio
    // buttons in the same box.
    auto* pair = new QButtonGroup(this);
    pair->addButton(set);
    pair->addButton(clear);
    rows_->addWidget(set, row_, 1);
    rows_->addWidget(clear, row_, 2);
    AddControl(setId, set);
    AddControl(clearId, clear);
    RegisterControls({setId, clearId});
    ++row_;
}

// Shows the stored state without writing anything. Set is the fallback when there is no editor or
// the field can't be read; any readable value other than 1 shows as Clear.
void CActionEditPane::ShowSetClear(int param, int setId, int clearId)
{
    int value = 1;
    // The query may have changed the variable before it failed, so the fallback is put back.
    if (Editor() == nullptr || !Editor()->getEnumParam(param, value))
        value = 1;
    auto* set = qobject_cast<QRadioButton*>(Control(setId));
    auto* clear = qobject_cast<QRadioButton*>(Control(clearId));
    const QSignalBlocker quietSet(set);
    const QSignalBlocker quietClear(clear);
    set->setChecked(value == 1);
    clear->setChecked(value != 1);
}

// Serves both buttons: the choice is read from the Set button alone, as the pair is exclusive. It
// is written only if it differs from the stored value, or if RewritesSetClear asks for it, and the
// buttons are then set from the editor again, so a refused change springs back.
void CActionEditPane::OnSetClearClicked(int param, int setId, int clearId)
{
    if (Editor() == nullptr)
        return;
    const int chosen = qobject_cast<QRadioButton*>(Control(setId))->isChecked() ? 1 : 0;
    int present = 1;
    Editor()->getEnumParam(param, present);
    // A stored operation that is neither set nor clear still reads as one of the two. If it reads
    // as 0 and the user clicks Clear, chosen and present are both 0, and only RewritesSetClear
    // lets the write through.
    if (chosen != present || RewritesSetClear())
        Editor()->setEnumParam(param, chosen);
    ShowSetClear(param, setId, clearId);
}

// Connects a list to a parameter. The activated signal comes only from the user, so filling or
// selecting by code does not write back. After the change the stored value is selected again,
// which undoes a refused choice; then `after` runs, whether or not the change was accepted, to
// refresh the fields that depend on this one.
void CActionEditPane::BindList(int param, int listId, std::function<void()> after)
{
    auto* list = qobject_cast<QComboBox*>(Control(listId));
    connect(list, &QComboBox::activated, this, [this, param, listId, after] {
        OnEnumSelChange(param, listId);
        SelectEnumValue(param, listId);
        if (after)
            after();
    });
}

// Adds one row with a line edit. A units id of 0 means no units label. The caller has to bind the
// commit itself, since the handler depends on the type of the value.
void CActionEditPane::AddEdit(int labelId, const QString& label, int editId, int unitsId, const QString& units)
{
    auto* text = new QLabel(label, group_);
    auto* edit = new QLineEdit(group_);
    text->setBuddy(edit);
    rows_->addWidget(text, row_, 0);
    rows_->addWidget(edit, row_, 1);
    AddControl(labelId, text);
    AddControl(editId, edit);
    if (unitsId != 0) {
        auto* unitsLabel = new QLabel(units, group_);
        rows_->addWidget(unitsLabel, row_, 2);
        AddControl(unitsId, unitsLabel);
    }
    RegisterEditControls({editId});
    ++row_;
}

// --- Set/Clear of an output or a logic bit

CCtrlBitEditPane::CCtrlBitEditPane(const Layout& layout, QWidget* parent)
    : CActionEditPane(layout.templateId, QString::fromLatin1(layout.title), parent), layout_(layout)
{
    AddList(layout.labelId, QString::fromLatin1(layout.label), layout.listId);
    AddSetClear({}, layout.setId, layout.clearId);
    BindList(CtrlBitEditor::kBit, layout.listId);
    // The handlers read layout_ and not the parameter, because derived constructors pass a
    // temporary that is gone by the time of a click.
    for (int id : {layout.setId, layout.clearId})
        connect(qobject_cast<QRadioButton*>(Control(id)), &QRadioButton::clicked, this,
                [this] { OnSetClearClicked(CtrlBitEditor::kSetClear, layout_.setId, layout_.clearId); });
}

// The list is filled first, since a value can only be selected among entries that are there.
void CCtrlBitEditPane::InitControls()
{
    FillEnumCombo(CtrlBitEditor::kBit, layout_.listId, kKeepOrder);
    UpdateControls();
}

void CCtrlBitEditPane::UpdateControls()
{
    SelectEnumValue(CtrlBitEditor::kBit, layout_.listId);
    ShowSetClear(CtrlBitEditor::kSetClear, layout_.setId, layout_.clearId);
    CActionEditPane::UpdateControls();
}

// True while the editor holds an operation such as a toggle, so that a click on the button already
// shown as checked still replaces it. Without an editor, or with one of another kind, the cast
// gives null and the answer is false.
bool CCtrlBitEditPane::RewritesSetClear() const
{
    const auto* editor = dynamic_cast<const CtrlBitEditor*>(Editor());
    return editor != nullptr && editor->HoldsOtherOperation();
}

// The first number, here 148, is the template id under which CreateStepPane makes this pane; keep
// the two in step.
CCtrlOutputEditPane::CCtrlOutputEditPane(QWidget* parent)
    : CCtrlBitEditPane({148, "Control Output", 1401, "Output:", 1402, 1403, 1405}, parent)
{}

CCtrlLogicBitEditPane::CCtrlLogicBitEditPane(QWidget* parent)
    : CCtrlBitEditPane({146, "Control Logic Bit", 1392, "Bit:", 3978, 3979, 3980}, parent)
{}

// --- If/then

CTestEditPane::CTestEditPane(const Layout& layout, QWidget* parent)
    : CActionEditPane(layout.templateId, QString::fromLatin1(layout.title), parent), layout_(layout)
{
    AddList(layout.labelId, QString::fromLatin1(layout.label), layout.listId);
    AddSetClear(QStringLiteral("is:"), layout.setId, layout.clearId);
    AddList(IdThenLabel, QStringLiteral("then:"), IdThen);
    auto* target = new QComboBox(this);
    // rowCount() is one past the last row in use, so the target goes directly below the "then"
    // list. It has no label of its own.
    Rows()->addWidget(target, Rows()->rowCount(), 1, 1, 2);
    AddControl(IdTarget, target);
    RegisterControls({IdTarget});
    BindList(TestEditor::kBit, layout.listId);
    for (int id : {layout.setId, layout.clearId})
        connect(qobject_cast<QRadioButton*>(Control(id)), &QRadioButton::clicked, this,
                [this] { OnSetClearClicked(TestEditor::kSetClear, layout_.setId, layout_.clearId); });
    // What follows the test decides what the target list offers: sequences for "Start Sequence",
    // label steps for "Jump to". The change is therefore stored first, then the target list is
    // refilled, and only then is the target selected.
    BindList(TestEditor::kThen, IdThen, [this] {
        FillEnumCombo(TestEditor::kTarget, IdTarget, kKeepOrder);
        ShowTarget();
    });
    BindList(TestEditor::kTarget, IdTarget, [this] { ShowTarget(); });
}

void CTestEditPane::InitControls()
{
    FillEnumCombo(TestEditor::kBit, layout_.listId, ListOrder(layout_.sorted));
    FillEnumCombo(TestEditor::kThen, IdThen, kKeepOrder);
    FillEnumCombo(TestEditor::kTarget, IdTarget, kKeepOrder);
    UpdateControls();
}

void CTestEditPane::UpdateControls()
{
    SelectEnumValue(TestEditor::kBit, layout_.listId);
    ShowSetClear(TestEditor::kSetClear, layout_.setId, layout_.clearId);
    SelectEnumValue(TestEditor::kThen, IdThen);
    ShowTarget();
    CActionEditPane::UpdateControls();
}

// Asks the editor anew each time, because the need for a target changes with the "then" choice.
// For "End", for example, there is nothing to aim at, and the list is hidden as well as disabled.
void CTestEditPane::ShowTarget()
{
    SelectEnumValue(TestEditor::kTarget, IdTarget);
    const bool required = Editor() != nullptr && Editor()->requiresParameter(TestEditor::kTarget);
    Control(IdTarget)->setVisible(required);
    EnableControl(IdTarget, required);
}

// Control ids recur between panes, 1387 also being used by the event test, so an id names a
// control only together with its pane.
CTestInputEditPane::CTestInputEditPane(QWidget* parent)
    : CTestEditPane({1212, "If/Then Input", 1387, "If Input:", 1390, false, 1382, 1384}, parent)
{}

CTestEventEditPane::CTestEventEditPane(QWidget* parent)
    : CTestEditPane({1242, "If/Then Event", 1387, "If Event:", 3555, false, 3973, 3977}, parent)
{}

CTestLogicBitEditPane::CTestLogicBitEditPane(QWidget* parent)
    : CTestEditPane({1235, "If/Then Logic Bit", 1392, "If Bit:", 1395, false, 1399, 1400}, parent)
{}

// --- The time-out sub-pane

CWaitTimeoutEditPane::CWaitTimeoutEditPane(QWidget* parent) : CJOVEditPane(parent)
{
    // This pane derives from CJOVEditPane directly, so it has no title or comment of its own and
    // reaches the editor through GetEditor(). The parameters it uses are those of
    // WaitLimiterEditor, which the editors of all waits with a time-out share.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(this);
    outer->addWidget(box);
    auto* grid = new QGridLayout(box);
    auto* use = new QCheckBox(QStringLiteral("Use Time-out"), box);
    auto* durationLabel = new QLabel(QStringLiteral("Duration:"), box);
    auto* duration = new QLineEdit(box);
    auto* ms = new QLabel(QStringLiteral("ms"), box);
    auto* actionLabel = new QLabel(QStringLiteral("Action:"), box);
    auto* action = new QComboBox(box);
    auto* targetLabel = new QLabel(QStringLiteral("Target:"), box);
    auto* target = new QComboBox(box);
    durationLabel->setBuddy(duration);
    actionLabel->setBuddy(action);
    targetLabel->setBuddy(target);
    grid->addWidget(use, 0, 0, 1, 3);
    grid->addWidget(durationLabel, 1, 0);
    grid->addWidget(duration, 1, 1);
    grid->addWidget(ms, 1, 2);
    grid->addWidget(actionLabel, 2, 0);
    grid->addWidget(action, 2, 1, 1, 2);
    grid->addWidget(targetLabel, 3, 0);
    grid->addWidget(target, 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    AddControl(IdUseTimeout, use);
    AddControl(IdDurationLabel, durationLabel);
    AddControl(IdDuration, duration);
    AddControl(IdMs, ms);
    AddControl(IdActionLabel, actionLabel);
    AddControl(IdAction, action);
    AddControl(IdTargetLabel, targetLabel);
    AddControl(IdTarget, target);
    RegisterEditControls({IdDuration});
    RegisterControls({IdUseTimeout, IdAction, IdTarget});

    // Uses clicked, which setChecked does not emit, so UpdateControls can set the box without
    // writing to the editor.
    connect(use, &QCheckBox::clicked, this, [this, use] {
        int present = 0;
        if (GetEditor() == nullptr || !GetEditor()->getEnumParam(WaitLimiterEditor::kUseTimeout, present))
            return;
        const int checked = use->isChecked() ? 1 : 0;
        // Only a real change is written: with 0 stored and the box now checked, 1 is sent.
        if (checked != present)
            GetEditor()->setEnumParam(WaitLimiterEditor::kUseTimeout, checked);
        // Switching the time-out changes whether the other three fields are needed, so each is
        // shown and enabled afresh.
        ShowDuration();
        ShowAction();
        ShowTarget();
    });
    Controls().BindCommit(IdDuration, [this] {
        OnIntEditKillFocus(WaitLimiterEditor::kDuration, IdDuration);
        // Puts the stored duration back into the field, which replaces an entry that was refused.
        ShowDuration();
    });
    connect(action, &QComboBox::activated, this, [this] {
        OnEnumSelChange(WaitLimiterEditor::kTimeoutAction, IdAction);
        ShowAction();
        // The candidates depend on the action just stored, so the target list is refilled before
        // ShowTarget selects in it.
        FillEnumCombo(WaitLimiterEditor::kTimeoutTarget, IdTarget, kKeepOrder);
        ShowTarget();
    });
    connect(target, &QComboBox::activated, this, [this] {
        OnEnumSelChange(WaitLimiterEditor::kTimeoutTarget, IdTarget);
        ShowTarget();
    });
}

// Only fills the lists. The values are shown when the surrounding pane calls UpdateControls at the
// end of its own InitControls.
void CWaitTimeoutEditPane::InitControls()
{
    FillEnumCombo(WaitLimiterEditor::kTimeoutAction, IdAction, kKeepOrder);
    FillEnumCombo(WaitLimiterEditor::kTimeoutTarget, IdTarget, kKeepOrder);
}

void CWaitTimeoutEditPane::UpdateControls()
{
    int on = 0;
    auto* use = qobject_cast<QCheckBox*>(Control(IdUseTimeout));
    const QSignalBlocker quiet(use);
    // Only a stored 1 checks the box; with no editor or an unreadable field it is shown unchecked.
    use->setChecked(GetEditor() != nullptr && GetEditor()->getEnumParam(WaitLimiterEditor::kUseTimeout, on) && on == 1);
    ShowDuration();
    ShowAction();
    ShowTarget();
}

// The value is shown even when the editor does not need it; the field is then merely disabled, as
// is the action list.
void CWaitTimeoutEditPane::ShowDuration()
{
    ShowIntValue(WaitLimiterEditor::kDuration, IdDuration);
    EnableControl(IdDuration, GetEditor() != nullptr && GetEditor()->requiresParameter(WaitLimiterEditor::kDuration));
}

void CWaitTimeoutEditPane::ShowAction()
{
    SelectEnumValue(WaitLimiterEditor::kTimeoutAction, IdAction);
    EnableControl(IdAction,
                  GetEditor() != nullptr && GetEditor()->requiresParameter(WaitLimiterEditor::kTimeoutAction));
}

// Unlike the duration and the action, a target that is not needed disappears together with its
// label.
void CWaitTimeoutEditPane::ShowTarget()
{
    SelectEnumValue(WaitLimiterEditor::kTimeoutTarget, IdTarget);
    const bool required = GetEditor() != nullptr && GetEditor()->requiresParameter(WaitLimiterEditor::kTimeoutTarget);
    for (int id : {IdTargetLabel, IdTarget}) {
        Control(id)->setVisible(required);
        EnableControl(id, required);
    }
    Control(IdTargetLabel)->setEnabled(required);
}

// --- Waits with a time-out

CWaitLimiterEditPane::CWaitLimiterEditPane(int templateId, const QString& title, QWidget* parent)
    : CActionEditPane(templateId, title, parent)
{}

// Runs the common sequence for all waits; derived classes supply FillLists and ShowOwnValues. The
// time-out sub-pane is made on the first call, when the derived constructor has added its rows, so
// it lands below them. Later calls reuse it.
void CWaitLimiterEditPane::InitControls()
{
    FillLists();
    // Remembered before the sub-pane is created, because timeout_ is no longer null when the
    // choice between first and repeated set-up is made below.
    const bool made = timeout_ == nullptr;
    if (made) {
        timeout_ = new CWaitTimeoutEditPane(this);
        Rows()->addWidget(timeout_, Rows()->rowCount(), 0, 1, 3);
        AddChildPane(timeout_);
    }
    // Editor, tracker and enabled state are handed down on every call, since the editor may have
    // changed, and before the sub-pane fills its lists from that editor.
    timeout_->SetEditor(GetEditor(), false);
    timeout_->SetEditTracker(GetEditTracker());
    timeout_->SetEnabled(IsPaneEnabled());
    if (made)
        timeout_->InitializePane();
    else
        timeout_->InitControls();
    UpdateControls();
}

void CWaitLimiterEditPane::UpdateControls()
{
    ShowOwnValues();
    // An update may come before the first InitControls, when there is no sub-pane yet.
    if (timeout_ != nullptr)
        timeout_->UpdateControls();
    CActionEditPane::UpdateControls();
}

CWaitBitEditPane::CWaitBitEditPane(const Layout& layout, QWidget* parent)
    : CWaitLimiterEditPane(layout.templateId, QString::fromLatin1(layout.title), parent), layout_(layout)
{
    AddList(layout.labelId, QString::fromLatin1(layout.label), layout.listId);
    BindList(WaitBitEditor::kBit, layout.listId);
    // A set id of 0 means no Set/Clear pair. Events use this, as each event row already contains
    // its comparison.
    if (layout.setId != 0) {
        AddSetClear({}, layout.setId, layout.clearId);
        for (int id : {layout.setId, layout.clearId})
            connect(qobject_cast<QRadioButton*>(Control(id)), &QRadioButton::clicked, this,
                    [this] { OnSetClearClicked(WaitBitEditor::kSetClear, layout_.setId, layout_.clearId); });
    }
}

void CWaitBitEditPane::FillLists()
{
    FillEnumCombo(WaitBitEditor::kBit, layout_.listId, ListOrder(layout_.sorted));
}

void CWaitBitEditPane::ShowOwnValues()
{
    SelectEnumValue(WaitBitEditor::kBit, layout_.listId);
    // Must match the test in the constructor: with a set id of 0 there are no buttons, and
    // ShowSetClear uses them without a null check.
    if (layout_.setId != 0)
        ShowSetClear(WaitBitEditor::kSetClear, layout_.setId, layout_.clearId);
}

CWaitInputEditPane::CWaitInputEditPane(QWidget* parent)
    : CWaitBitEditPane({143, "Wait for Input", 1387, "Input:", 1390, false, 1382, 1384}, parent)
{}

CWaitUserBitEditPane::CWaitUserBitEditPane(QWidget* parent)
    : CWaitBitEditPane({818, "Wait for User Bit", 1392, "User Bit:", 1395, false, 1399, 1400}, parent)
{}

// The list is sorted by text, and the two zeros leave out the Set/Clear buttons.
CWaitEventEditPane::CWaitEventEditPane(QWidget* parent)
    : CWaitBitEditPane({819, "Wait for Event", 3553, "Event:", 3555, true, 0, 0}, parent)
{}

CWaitValueEditPane::CWaitValueEditPane(QWidget* parent)
    : CWaitLimiterEditPane(1208, QStringLiteral("Wait for Value"), parent)
{
    AddList(IdValueLabel, QStringLiteral("Value:"), IdValue);
    auto* comparison = new QComboBox(this);
    auto* compare = new QLineEdit(this);
    auto* units = new QLabel(QStringLiteral("Unit"), this);
    // The comparison list stands in column 0, where other rows have their label, so the row reads
    // as a condition together with the constant and its units.
    Rows()->addWidget(comparison, Rows()->rowCount(), 0);
    // Adding the comparison has raised rowCount() by one, so one less is the row it stands in. If
    // the count was 1, the list went into row 1, the count is now 2, and 2 - 1 gives row 1 again.
    const int row = Rows()->rowCount() - 1;
    Rows()->addWidget(compare, row, 1);
    Rows()->addWidget(units, row, 2);
    AddControl(IdComparison, comparison);
    AddControl(IdCompare, compare);
    AddControl(IdUnits, units);
    RegisterControls({IdComparison});
    RegisterEditControls({IdCompare});
    // The constant and its units depend on the watched value, so both are shown again after
    // another one is chosen. A new comparison changes neither.
    BindList(WaitValueEditor::kValue, IdValue, [this] { ShowCompareValue(); });
    BindList(WaitValueEditor::kComparison, IdComparison);
    Controls().BindCommit(IdCompare, [this] {
        OnDoubleEditKillFocus(WaitValueEditor::kCompareValue, IdCompare);
        ShowCompareValue();
    });
}

void CWaitValueEditPane::FillLists()
{
    FillEnumCombo(WaitValueEditor::kValue, IdValue, kByText);
    FillEnumCombo(WaitValueEditor::kComparison, IdComparison, kKeepOrder);
}

void CWaitValueEditPane::ShowOwnValues()
{
    SelectEnumValue(WaitValueEditor::kValue, IdValue);
    SelectEnumValue(WaitValueEditor::kComparison, IdComparison);
    ShowCompareValue();
}

// Shows the constant and then its units. The format gives up to 8 significant digits in at least
// 12 characters, so 1234.56789 becomes 1234.5679 with three leading spaces. If the editor gives no
// units, the label keeps its last text.
void CWaitValueEditPane::ShowCompareValue()
{
    ShowDoubleValue(WaitValueEditor::kCompareValue, 8, "%12.8g", IdCompare);
    QString units;
    if (Editor() != nullptr && Editor()->getUnits(WaitValueEditor::kCompareValue, units))
        qobject_cast<QLabel*>(Control(IdUnits))->setText(units);
}

// --- Time, start, jump, label

CWaitTimeEditPane::CWaitTimeEditPane(QWidget* parent) : CActionEditPane(141, QStringLiteral("Wait for Time"), parent)
{
    AddEdit(IdTimeLabel, QStringLiteral("Time:"), IdTime, IdMs, QStringLiteral("ms"));
    Controls().BindCommit(IdTime, [this] {
        OnIntEditKillFocus(WaitTimeEditor::kTime, IdTime);
        // Shows what the editor holds after the commit, not what was typed, so a refused time does
        // not stay in the field.
        ShowIntValue(WaitTimeEditor::kTime, IdTime);
    });
}

void CWaitTimeEditPane::UpdateControls()
{
    ShowIntValue(WaitTimeEditor::kTime, IdTime);
    CActionEditPane::UpdateControls();
}

CTargetEditPane::CTargetEditPane(int templateId, const QString& title, int labelId, const QString& label, bool sorted,
                                 QWidget* parent)
    : CActionEditPane(templateId, title, parent), sorted_(sorted)
{
    AddList(labelId, label, IdTarget);
    // Parameter 1 is TargetStepEditor::kTarget, which has the same meaning for a start and for a
    // jump; this lets one pane class serve both.
    BindList(1, IdTarget);
}

void CTargetEditPane::InitControls()
{
    // A single candidate is chosen here, as the user would.
    FillEnumCombo(1, IdTarget, ListOrder(sorted_));
    UpdateControls();
}

void CTargetEditPane::UpdateControls()
{
    SelectEnumValue(1, IdTarget);
    CActionEditPane::UpdateControls();
}

// Unsorted, so the sequences stay in the editor's order, which is by number.
CSeqStartEditPane::CSeqStartEditPane(QWidget* parent)
    : CTargetEditPane(151, QStringLiteral("Start Sequence"), 1408, QStringLiteral("Sequence:"), false, parent)
{}

// Sorted by text, whereas the editor lists the labels in step order. The parameter is the place in
// the editor's list, so the row on screen must not be taken for it.
CStepJumpEditPane::CStepJumpEditPane(QWidget* parent)
    : CTargetEditPane(154, QStringLiteral("Jump to Step"), 1415, QStringLiteral("Target:"), true, parent)
{}

CStepLabelEditPane::CStepLabelEditPane(QWidget* parent) : CActionEditPane(153, QStringLiteral("Label Step"), parent)
{
    // The units id of 0 leaves the row without a units label.
    AddEdit(IdLabelLabel, QStringLiteral("Label:"), IdLabel, 0, {});
    Controls().BindCommit(IdLabel, [this] { OnStringEditKillFocus(StepLabelEditor::kLabel, IdLabel); });
}

void CStepLabelEditPane::UpdateControls()
{
    ShowStringValue(StepLabelEditor::kLabel, IdLabel);
    CActionEditPane::UpdateControls();
}

// Makes the pane for the id that ActionEditor::getPaneTemplateId() gives, or null for an id not
// listed, which the caller must check. With a parent the pane is also a Qt child of it, so the
// holder of the pointer must destroy or release the pane before the parent goes, or it would be
// deleted twice.
std::unique_ptr<CActionEditPane> CreateStepPane(int templateId, QWidget* parent)
{
    switch (templateId) {
        case 141: return std::make_unique<CWaitTimeEditPane>(parent);
        case 143: return std::make_unique<CWaitInputEditPane>(parent);
        case 146: return std::make_unique<CCtrlLogicBitEditPane>(parent);
        case 148: return std::make_unique<CCtrlOutputEditPane>(parent);
        case 151: return std::make_unique<CSeqStartEditPane>(parent);
        // 152 is ActionEditor::kTemplateId, the default for editors that name no template. The
        // plain base pane offers just the comment.
        case 152: return std::make_unique<CActionEditPane>(152, QStringLiteral("Action"), parent);
        case 153: return std::make_unique<CStepLabelEditPane>(parent);
        case 154: return std::make_unique<CStepJumpEditPane>(parent);
        case 818: return std::make_unique<CWaitUserBitEditPane>(parent);
        case 819: return std::make_unique<CWaitEventEditPane>(parent);
        case 1208: return std::make_unique<CWaitValueEditPane>(parent);
        case 1212: return std::make_unique<CTestInputEditPane>(parent);
        case 1235: return std::make_unique<CTestLogicBitEditPane>(parent);
        case 1242: return std::make_unique<CTestEventEditPane>(parent);
        default: return nullptr;
    }
}

}  // namespace jov::setup::qor::indexing
