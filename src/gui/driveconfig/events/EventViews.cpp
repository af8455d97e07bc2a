/*
 * Shows the drive's event actions in two grids, a basic one with action and latch and an advanced
 * one with all parameters, grouped by category. Each event row owns an EventActionEditor pointed
 * at its event, and all of them work on the session's one working copy. An edited cell goes
 * through the grid's commit to OnCommit, then to the row's editor, and FillRow redraws the row
 * from the result. Rebuild throws rows and editors away and makes them anew, so no edit may live
 * in the grid alone. Validate, Apply and DiscardChanges handle the group as a whole.
 */
#include "gui/driveconfig/events/EventViews.h"

#include "app/frame/EventCategories.h"
#include "app/session/FormTransaction.h"
#include "framework/IFormSession.h"
#include "framework/views/NumericText.h"
#include "gui/driveconfig/events/EventActionEditor.h"
#include "gui/driveconfig/events/EventGrid.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <climits>

namespace jov::setup::qor {

namespace {

using motion::drive::transfer::kEventActionsGroup;
using EAE = EventActionEditor;
using GridCell = EventGrid::CellKind;

// The header of a parameter column: the editor's label, with its units where it has them.
QString ParameterHeader(EventActionEditor& editor, int param)
{
    QString label;
    editor.getLabel(param, label);
    QString units;
    // Gives "Delay [ms]" for the delay but plain "Action" for the action, which has no units.
    if (editor.getUnits(param, units))
        return QStringLiteral("%1 [%2]").arg(label, units);
    return label;
}

QStringList ChoiceTexts(const mfcext::mvc::JOVDataEditor::EnumEntries& entries)
{
    QStringList texts;
    for (const auto& entry : entries)
        texts << entry.text;
    return texts;
}

// A typed count or time: a whole number, or refused (the message says why). Numbers beyond an int
// are kept beyond the editor's range, so that its range message answers them.
bool ParseWholeNumber(const QString& text, int& value)
{
    bool ok = false;
    const qlonglong number = text.trimmed().toLongLong(&ok);
    if (!ok)
        return false;
    // A typed 3000000000 becomes INT_MAX, 2147483647, and then fails the editor's bound of 32767
    // or 65535. A plain cast could wrap it into a value that looks valid.
    value = number > INT_MAX ? INT_MAX : number < INT_MIN ? INT_MIN : static_cast<int>(number);
    return true;
}

// The advanced grid's parameter columns, in column order.
constexpr std::array<int, 5> kAdvancedParams{EAE::Delay, EAE::Action, EAE::Recovery, EAE::NoRepeat, EAE::Recoveries};
// The group and event columns, which keep their content width while FitColumns widens the others.
constexpr int kAdvancedFixedColumns = 2;

// Which categories of the advanced grid are open: for the whole run, closed at start.
std::array<bool, EventCategories::kCategoryCount>& ExpandedCategories()
{
    static std::array<bool, EventCategories::kCategoryCount> expanded{};
    return expanded;
}

// The count decides how a category is shown: 0 leaves it out, 1 shows it open with no arrow, and
// more make it foldable.
int ConfigurableCount(const EventCategories::Category& category)
{
    int count = 0;
    for (const auto& entry : category.events)
        count += entry.inAdvancedView ? 1 : 0;
    return count;
}

}  // namespace

// --- EventGridView

EventGridView::EventGridView(int templateId, const QString& frameTitle, const QString& boxTitle,
                             mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVSetupView(templateId, 0, session, parent)
{
    setWindowTitle(frameTitle);
    auto* outer = new QVBoxLayout(this);
    auto* box = new QGroupBox(boxTitle, this);
    auto* inside = new QVBoxLayout(box);
    grid_ = new EventGrid(box);
    inside->addWidget(grid_);
    outer->addWidget(box);
    AddControl(IdGrid, grid_);
}

EventGridView::~EventGridView() = default;

EventActionEditor* EventGridView::RowEditor(int row) const
{
    // Null for a row outside the vector and also for a row without an editor, such as the heading
    // of a closed category; callers test for both at once.
    return row >= 0 && row < static_cast<int>(rowEditors_.size()) ? rowEditors_[static_cast<std::size_t>(row)].get()
                                                                  : nullptr;
}

int EventGridView::RowOf(int event) const
{
    for (std::size_t row = 0; row < rowEditors_.size(); ++row) {
        // Slots can be empty, so each is tested first. An event inside a closed category has no
        // row and gives -1.
        if (rowEditors_[row] != nullptr && rowEditors_[row]->Event() == event)
            return static_cast<int>(row);
    }
    return -1;
}

void EventGridView::InitView()
{
    // The grid starts from what the cache holds.
    if (auto* session = GetFormSession()) {
        // A short-lived editor is enough, because initialize loads the group into the session's
        // transfer set and not into the editor. Row editors are not initialized: that would
        // overwrite the working copy, and each rebuild would lose the edits.
        EventActionEditor reader(*session);
        reader.initialize();
    }
}

void EventGridView::UpdateTitleAndControls()
{
    CJOVSetupView::UpdateTitleAndControls();
    Rebuild();
}

void EventGridView::Rebuild()
{
    // rebuildGrid empties the table first, which sends the scroll bar back to the top, so the
    // position is saved here and restored afterwards. Qt limits the value if the new grid is
    // shorter.
    const int scrolled = grid_->verticalScrollBar()->value();
    rebuildGrid();
    grid_->verticalScrollBar()->setValue(scrolled);
}

void EventGridView::releaseRows()
{
    // Rows and editors go together: an editor left behind would answer for whatever row next takes
    // its number.
    grid_->setRowCount(0);
    rowEditors_.clear();
}

EventActionEditor* EventGridView::AddRowEditor(int row, int event)
{
    auto* session = GetFormSession();
    if (session == nullptr)
        return nullptr;
    // Rows without an editor leave empty slots. If rows 0 and 1 are closed categories and row 2 is
    // the first event, the vector grows from 0 to 3 and slots 0 and 1 stay null.
    if (static_cast<int>(rowEditors_.size()) <= row)
        rowEditors_.resize(static_cast<std::size_t>(row) + 1);
    auto editor = std::make_unique<EventActionEditor>(*session);
    editor->setListener(this);
    editor->selectEvent(event);
    rowEditors_[static_cast<std::size_t>(row)] = std::move(editor);
    // The pointer stays valid while the vector grows, since only the owning pointers move;
    // releaseRows ends its life.
    return rowEditors_[static_cast<std::size_t>(row)].get();
}

bool EventGridView::IsCellEditable(EventActionEditor& editor, int param)
{
    // Both must hold: the form allows edits at present, and the parameter applies to the row's
    // event.
    return IsEditAllowed() && editor.requiresParameter(param);
}

void EventGridView::FillActionCell(int row, int column, EventActionEditor& editor)
{
    EventActionEditor::EnumEntries entries;
    editor.getEnumEntries(EAE::Action, entries);
    QString current;
    editor.getEnumText(EAE::Action, current);
    grid_->SetCell(row, column, GridCell::List, current, ChoiceTexts(entries), IsCellEditable(editor, EAE::Action));
}

bool EventGridView::CommitAction(EventActionEditor& editor, const QString& text)
{
    EventActionEditor::EnumEntries entries;
    editor.getEnumEntries(EAE::Action, entries);
    int value = 0;
    // The grid hands back only text, so the value is looked up in the same entries that filled the
    // drop-down. A text that matches none is refused before the editor is asked.
    if (!mfcext::mvc::JOVDataEditor::findEnumValue(entries, text, value))
        return false;
    return editor.setEnumParam(EAE::Action, value);
}

bool EventGridView::Validate()
{
    // An open cell editor may still hold text that the working copy lacks, so it is committed
    // before the group is checked. A refusal stops here, with the message already shown by the
    // commit if there was one.
    if (!grid_->EndEdit())
        return false;
    auto* transfers = GetFormSession() != nullptr ? GetFormSession()->GetTransferSet() : nullptr;
    if (transfers != nullptr && !transfers->NotifyChanged(kEventActionsGroup)) {
        // The transfer set turned the group down, so the grid is drawn again from the working copy
        // as it now stands.
        Rebuild();
        return false;
    }
    return true;
}

void EventGridView::Apply()
{
    auto* session = GetFormSession();
    bool applied = false;
    if (session != nullptr) {
        // No event is selected on this editor, because apply writes the whole group with the edits
        // of all rows.
        EventActionEditor writer(*session);
        applied = writer.apply();
    }
    if (!applied) {
        // The drive's reporter has said what the drive refused; the form keeps the edits.
        MarkModified(true);
        SetLastApplySucceeded(false);
    }
    // Reached whether or not the drive took the values, so an override must not assume success.
    AfterApply();
}

void EventGridView::DiscardChanges()
{
    if (auto* session = GetFormSession())
        mfcext::mvc::FormTransaction(*session).Discard(std::array<int, 1>{kEventActionsGroup});
}

void EventGridView::DropEdits()
{
    DiscardChanges();
    // The discard changes only the data; the cells keep the old text until the rows are built
    // again.
    Rebuild();
    MarkModified(false);
}

void EventGridView::CollectGroups(std::vector<int>& groups)
{
    // The advanced form marks these same two groups as changed in AfterApply.
    groups.push_back(2);
    groups.push_back(6);
}

// --- CBasicEventView

CBasicEventView::CBasicEventView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : EventGridView(kTemplateId, QStringLiteral("Basic Events"), QStringLiteral("Basic Event Configuration"), session,
                    parent)
{
    Grid()->SetCommit([this](int row, int column, const QString& text) { return OnCommit(row, column, text); });
    connect(Grid(), &QTableWidget::cellClicked, this, &CBasicEventView::OnCellClicked);
}

CBasicEventView::~CBasicEventView() = default;

void CBasicEventView::InitView()
{
    SetHelpTopic(759, 730);
    EventGridView::InitView();
}

void CBasicEventView::rebuildGrid()
{
    // Must come first: the rows below are appended from row 0, and the editors are stored under
    // those row numbers.
    releaseRows();
    EventGrid* grid = Grid();
    grid->setColumnCount(3);
    grid->setHorizontalHeaderLabels({QStringLiteral("Event"), QStringLiteral("Action"), QStringLiteral("Latch")});
    for (const auto& category : EventCategories::Categories()) {
        for (const auto& entry : category.events) {
            if (!entry.inBasicView)
                continue;
            const int row = grid->rowCount();
            grid->insertRow(row);
            grid->SetCell(row, EventColumn, GridCell::Plain, QString::fromLatin1(entry.name));
            // The name stays visible even if there is no session to make an editor; the other
            // cells then remain empty.
            if (AddRowEditor(row, entry.number) != nullptr)
                FillRow(row);
        }
    }
    grid->FitColumns(1);
}

void CBasicEventView::FillRow(int row)
{
    EventActionEditor* editor = RowEditor(row);
    if (editor == nullptr)
        return;
    FillActionCell(row, ActionColumn, *editor);
    int recoveries = 0;
    // Latched means zero recoveries, so a count of 5 shows as unchecked although it is not
    // unlimited.
    if (editor->getIntParam(EAE::Recoveries, recoveries))
        Grid()->SetCheck(row, LatchColumn, recoveries == 0, IsCellEditable(*editor, EAE::Recoveries));
    else
        Grid()->SetCell(row, LatchColumn, GridCell::Plain, QString());
}

void CBasicEventView::OnCellClicked(int row, int column)
{
    EventActionEditor* editor = RowEditor(row);
    // The grid calls this for a click on any cell. A read-only check box is caught here, as the
    // grid itself does not block the click.
    if (column != LatchColumn || editor == nullptr || !Grid()->IsEditable(row, column))
        return;
    int recoveries = 0;
    if (!editor->getIntParam(EAE::Recoveries, recoveries))
        return;
    // Latched (no recovery) or recovering without limit.
    editor->setIntParam(EAE::Recoveries, recoveries == 0 ? EAE::kUnlimited : 0);
    // Redrawn from the editor and not from the click, so the box shows the stored value even if
    // the change was refused.
    FillRow(row);
}

bool CBasicEventView::OnCommit(int row, int column, const QString& text)
{
    EventActionEditor* editor = RowEditor(row);
    if (editor == nullptr || column != ActionColumn || !CommitAction(*editor, text))
        return false;
    FillRow(row);
    return true;
}

// --- CEventConfigView

CEventConfigView::CEventConfigView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : EventGridView(kTemplateId, QStringLiteral("Advanced Events"), QStringLiteral("Advanced Event Configuration"),
                    session, parent)
{
    Grid()->SetCommit([this](int row, int column, const QString& text) { return OnCommit(row, column, text); });
    connect(Grid(), &QTableWidget::cellClicked, this, &CEventConfigView::OnCellClicked);
}

CEventConfigView::~CEventConfigView() = default;

void CEventConfigView::InitView()
{
    SetHelpTopic(760, 730);
    EventGridView::InitView();
}

bool CEventConfigView::IsExpanded(int category)
{
    // The bounds test comes first and guards the array, so -1 from CategoryOfRow simply reads as
    // closed.
    return category >= 0 && category < EventCategories::kCategoryCount &&
           ExpandedCategories()[static_cast<std::size_t>(category)];
}

void CEventConfigView::CollapseAll()
{
    ExpandedCategories().fill(false);
}

int CEventConfigView::CategoryOfRow(int row) const
{
    const QTableWidgetItem* cell = Grid()->item(row, GroupColumn);
    return cell != nullptr ? cell->data(EventGrid::kDataRole).toInt() : -1;
}

void CEventConfigView::rebuildGrid()
{
    releaseRows();
    EventGrid* grid = Grid();
    // Two fixed columns and the five of kAdvancedParams; the three must be changed together.
    grid->setColumnCount(7);
    QStringList headers{QStringLiteral("Group"), QStringLiteral("Event")};
    if (auto* session = GetFormSession()) {
        // Labels and units do not depend on an event, so an editor with none selected can supply
        // them.
        EventActionEditor labels(*session);
        for (int param : kAdvancedParams)
            headers << ParameterHeader(labels, param);
    }
    grid->setHorizontalHeaderLabels(headers);
    // Counted at each rebuild: which events are configurable depends on the drive.
    const auto categories = EventCategories::Categories();
    for (int category = 0; category < static_cast<int>(categories.size()); ++category) {
        if (ConfigurableCount(categories[static_cast<std::size_t>(category)]) > 0)
            insertCategory(category);
    }
    grid->FitColumns(kAdvancedFixedColumns);
}

void CEventConfigView::insertCategory(int category)
{
    EventGrid* grid = Grid();
    const auto& block = EventCategories::Categories()[static_cast<std::size_t>(category)];
    const int count = ConfigurableCount(block);
    // A lone event is shown at once, since folding it would save no row. ToggleCategory ignores
    // such a category for the same reason.
    const bool open = count == 1 || IsExpanded(category);
    int row = grid->rowCount();
    grid->insertRow(row);
    grid->SetCell(row, GroupColumn, GridCell::Plain, QString::fromLatin1(block.name));
    QTableWidgetItem* heading = grid->item(row, GroupColumn);
    // Carries the category index to CategoryOfRow, which turns a click on this cell into the
    // category to fold. SetCell keeps it on a redraw.
    heading->setData(EventGrid::kDataRole, category);
    if (count > 1)
        heading->setIcon(style()->standardIcon(open ? QStyle::SP_ArrowDown : QStyle::SP_ArrowRight));
    if (!open) {
        grid->SetCell(row, EventColumn, GridCell::Plain, QString());
        for (int column = DelayColumn; column <= RecoveriesColumn; ++column)
            grid->SetCell(row, column, GridCell::Plain, QString());
        // A closed category gets no editor, so edits on its row are refused in OnCommit.
        return;
    }
    bool first = true;
    for (const auto& entry : block.events) {
        if (!entry.inAdvancedView)
            continue;
        // The first event shares the heading's row: an open category with 3 events takes 3 rows,
        // not 4.
        if (!first) {
            row = grid->rowCount();
            grid->insertRow(row);
            grid->SetCell(row, GroupColumn, GridCell::Plain, QString());
            // Needed because missing data reads as 0, and a click beside a later event would then
            // fold category 0.
            grid->item(row, GroupColumn)->setData(EventGrid::kDataRole, -1);
        }
        first = false;
        grid->SetCell(row, EventColumn, GridCell::Plain, QString::fromLatin1(entry.name));
        if (AddRowEditor(row, entry.number) != nullptr)
            FillRow(row);
    }
}

void CEventConfigView::FillRow(int row)
{
    EventActionEditor* editor = RowEditor(row);
    if (editor == nullptr)
        return;
    EventGrid* grid = Grid();
    for (std::size_t i = 0; i < kAdvancedParams.size(); ++i) {
        const int param = kAdvancedParams[i];
        // Position in kAdvancedParams and column run in step: index 2, the recovery time, lands
        // two columns after DelayColumn. OnCommit does the reverse.
        const int column = DelayColumn + static_cast<int>(i);
        const bool editable = IsCellEditable(*editor, param);
        int value = 0;
        if (param == EAE::Action) {
            // Handled before getIntParam, which knows only the numeric parameters and would leave
            // the action cell blank.
            FillActionCell(row, column, *editor);
        } else if (!editor->getIntParam(param, value)) {
            grid->SetCell(row, column, GridCell::Plain, QString());
        } else if (param == EAE::Recoveries) {
            EventActionEditor::EnumEntries entries;
            editor->getEnumEntries(param, entries);
            // A stored count of 7 turns the list into Latch, 1, 2, 5, 10, Unlimited, 7 for this
            // cell only; the editor's entries stay as they are.
            QStringList options = ChoiceTexts(entries);
            // A count without a choice of its own shows as its number, and becomes a choice.
            QString text = QString::number(value);
            const auto choice = std::find_if(entries.begin(), entries.end(),
                                             [value](const auto& entry) { return entry.value == value; });
            if (choice != entries.end())
                text = choice->text;
            else
                options << text;
            grid->SetCell(row, column, GridCell::Combo, text, options, editable);
        } else {
            grid->SetCell(row, column, GridCell::Number, QString::number(value), {}, editable);
        }
    }
}

void CEventConfigView::ToggleCategory(int category)
{
    if (category < 0 || category >= EventCategories::kCategoryCount)
        return;
    if (ConfigurableCount(EventCategories::Categories()[static_cast<std::size_t>(category)]) <= 1)
        return;
    // A reference into the shared state, so the flip outlasts this view, and Rebuild reads it
    // through IsExpanded.
    auto& expanded = ExpandedCategories()[static_cast<std::size_t>(category)];
    expanded = !expanded;
    Rebuild();
}

void CEventConfigView::OnCellClicked(int row, int column)
{
    // Rows below a heading carry -1 and are turned away by the bounds test in ToggleCategory.
    if (column == GroupColumn)
        ToggleCategory(CategoryOfRow(row));
}

bool CEventConfigView::CommitNumber(EventActionEditor& editor, int param, int row, int column, const QString& text)
{
    int value = 0;
    bool parsed = false;
    if (param == EAE::Recoveries) {
        EventActionEditor::EnumEntries entries;
        editor.getEnumEntries(param, entries);
        // Words are tried first: "Unlimited" becomes 65535 and "Latch" becomes 0. A count with no
        // choice, such as "7", falls through to the number parser.
        parsed = mfcext::mvc::JOVDataEditor::findEnumValue(entries, text, value);
    }
    if (!parsed && !ParseWholeNumber(text, value)) {
        Grid()->ShowInputError(row, column, mfcext::mvc::InvalidWholeNumberMessage(text));
        return false;
    }
    if (!editor.setIntParam(param, value)) {
        QString message;
        // The editor's message names the parameter and its range. If it refused without one, the
        // text is empty and no balloon appears.
        editor.takeMessage(message);
        Grid()->ShowInputError(row, column, message);
        return false;
    }
    return true;
}

bool CEventConfigView::OnCommit(int row, int column, const QString& text)
{
    EventActionEditor* editor = RowEditor(row);
    if (editor == nullptr || column < DelayColumn || column > RecoveriesColumn)
        return false;
    // The column test above keeps the index within the five parameters.
    const int param = kAdvancedParams[static_cast<std::size_t>(column - DelayColumn)];
    const bool accepted =
        param == EAE::Action ? CommitAction(*editor, text) : CommitNumber(*editor, param, row, column, text);
    if (accepted)
        FillRow(row);
    return accepted;
}

void CEventConfigView::AfterApply()
{
    auto* session = GetFormSession();
    if (session == nullptr)
        return;
    // Applies to the advanced form only; the basic form in this code does not override the step.
    session->RefreshGroupState(0);
    session->MarkGroupChanged(2);
    session->MarkGroupChanged(6);
}

}  // namespace jov::setup::qor
