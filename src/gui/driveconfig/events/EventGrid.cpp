/*
 * Shows a table whose cells carry their own kind, choices and editable state as item data, and
 * passes edited text to a commit function set by the form. The delegate builds an editor from the
 * cell's kind and, when the text has changed, calls CommitText instead of writing to the model.
 * The form accepts or refuses the text and redraws the cell itself. The outcome is kept in
 * lastCommitAccepted_, through which EndEdit learns what the delegate's commit gave.
 */
#include "gui/driveconfig/events/EventGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>

namespace jov::setup::qor {

namespace {

constexpr int kGridKindRole = Qt::UserRole + 1;
constexpr int kGridOptionsRole = Qt::UserRole + 2;
constexpr int kGridEditableRole = Qt::UserRole + 3;
const QColor kGridReadOnlyBackground(0xF0, 0xF0, 0xF0);

}  // namespace

// Builds the in-place editor of a cell by its kind and hands the edited text to the grid's commit;
// the form writes the cell itself when it accepts.
class EventGridDelegate : public QStyledItemDelegate {
public:
    explicit EventGridDelegate(EventGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        switch (grid_->Kind(index.row(), index.column())) {
            case EventGrid::CellKind::List:
            case EventGrid::CellKind::Combo: {
                auto* combo = new QComboBox(parent);
                combo->addItems(grid_->Options(index.row(), index.column()));
                if (grid_->Kind(index.row(), index.column()) == EventGrid::CellKind::Combo) {
                    // A typed text ends with Return or by leaving the cell; the grid takes it.
                    combo->setEditable(true);
                    // Keeps Return from adding the typed text to the drop-down's own list; the
                    // choices come from the cell's options alone.
                    combo->setInsertPolicy(QComboBox::NoInsert);
                    return combo;
                }
                // A choice taken from the list ends the edit at once.
                connect(combo, &QComboBox::activated, combo, [this, combo] {
                    auto* self = const_cast<EventGridDelegate*>(this);
                    // The text must be committed before the editor is closed, because closing
                    // gives the editor up. The cast is needed since createEditor is const and the
                    // two signals are not.
                    Q_EMIT self->commitData(combo);
                    Q_EMIT self->closeEditor(combo);
                });
                return combo;
            }
            case EventGrid::CellKind::Number: return new QLineEdit(parent);
            default: return QStyledItemDelegate::createEditor(parent, option, index);
        }
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString text = index.data(Qt::DisplayRole).toString();
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // The match is exact, so the shown text must be spelled like its choice. An editable
            // drop-down still takes a text that is not among its choices.
            const int found = combo->findText(text);
            if (found >= 0)
                combo->setCurrentIndex(found);
            else if (combo->isEditable())
                combo->setEditText(text);
            return;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            edit->setText(text);
            edit->selectAll();
        }
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        QString text;
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            text = combo->currentText();
        else if (auto* edit = qobject_cast<QLineEdit*>(editor))
            text = edit->text();
        else
            return;
        // Unchanged text never reaches the form, so opening a cell and leaving it is no edit and
        // cannot be refused.
        if (text == index.data(Qt::DisplayRole).toString())
            return;
        grid_->CommitText(index.row(), index.column(), text);
    }

private:
    EventGrid* grid_;
};

EventGrid::EventGrid(QWidget* parent) : QTableWidget(parent)
{
    setItemDelegate(new EventGridDelegate(this));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    setStyleSheet(QStringLiteral("QTableWidget { background: white; }"));
}

void EventGrid::SetCell(int row, int column, CellKind kind, const QString& text, const QStringList& options,
                        bool editable)
{
    QTableWidgetItem* cell = item(row, column);
    // An existing item is reused, which is how the form's own data under kDataRole survives a
    // redraw.
    if (cell == nullptr) {
        cell = new QTableWidgetItem;
        setItem(row, column, cell);
    }
    cell->setData(kGridKindRole, static_cast<int>(kind));
    cell->setData(kGridOptionsRole, options);
    // Qt::ItemIsUserCheckable is left out, so a click does not flip a check box by itself; the
    // form does it through SetCheck.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable && kind != CellKind::Plain && kind != CellKind::Check)
        flags |= Qt::ItemIsEditable;
    cell->setFlags(flags);
    // An invalid value removes the check state; otherwise a cell that once was a check box would
    // still draw one.
    if (kind != CellKind::Check)
        cell->setData(Qt::CheckStateRole, QVariant());
    cell->setText(text);
    // Kept apart from the item flags because an editable check box has no Qt::ItemIsEditable, yet
    // IsEditable must report it as editable.
    cell->setData(kGridEditableRole, editable);
    cell->setBackground(editable ? QBrush(Qt::white) : QBrush(kGridReadOnlyBackground));
}

void EventGrid::SetCheck(int row, int column, bool checked, bool editable)
{
    SetCell(row, column, CellKind::Check, QString(), {}, editable);
    // SetCell has created the item if there was none, so it can be used here without a test.
    item(row, column)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool EventGrid::IsChecked(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell != nullptr && cell->checkState() == Qt::Checked;
}

EventGrid::CellKind EventGrid::Kind(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell != nullptr ? static_cast<CellKind>(cell->data(kGridKindRole).toInt()) : CellKind::Plain;
}

QStringList EventGrid::Options(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell != nullptr ? cell->data(kGridOptionsRole).toStringList() : QStringList();
}

bool EventGrid::IsEditable(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell != nullptr && cell->data(kGridEditableRole).toBool();
}

bool EventGrid::CommitText(int row, int column, const QString& text)
{
    // A read-only cell or a grid without a commit function counts as refused, and the form is not
    // called.
    lastCommitAccepted_ = IsEditable(row, column) && commit_ && commit_(row, column, text);
    return lastCommitAccepted_;
}

bool EventGrid::EndEdit()
{
    if (state() != QAbstractItemView::EditingState)
        return true;
    QWidget* editor = indexWidget(currentIndex());
    if (editor == nullptr) {
        // The in-place editor is a child of the viewport that holds the focus.
        for (QWidget* focus = QApplication::focusWidget(); focus != nullptr; focus = focus->parentWidget()) {
            // Focus may sit deeper than the editor, as in the line edit inside an editable
            // drop-down, so the walk goes up until it meets the direct child of the viewport.
            if (focus->parentWidget() == viewport()) {
                editor = focus;
                break;
            }
        }
    }
    if (editor == nullptr)
        return true;
    // Set before the commit because the delegate skips unchanged text: CommitText then does not
    // run, and the edit must count as accepted. If it does run, it overwrites this with the form's
    // answer. The editor is closed in both cases.
    lastCommitAccepted_ = true;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return lastCommitAccepted_;
}

void EventGrid::ShowInputError(int row, int column, const QString& message)
{
    // Stored before the test, so an empty message clears the last error while showing no balloon.
    lastError_ = message;
    if (message.isEmpty())
        return;
    // The tip is rich text, so the message is escaped: typed characters such as < must show as
    // they are.
    const QString tip = QStringLiteral("<b>%1</b><br>%2").arg(QStringLiteral("Input Error"), message.toHtmlEscaped());
    // Once the refused editor has closed: closing it would hide the balloon at once.
    QTimer::singleShot(0, this, [this, row, column, tip] {
        const QRect cell = visualRect(model()->index(row, column));
        QToolTip::showText(viewport()->mapToGlobal(cell.bottomLeft()), tip, viewport(), QRect(), 10000);
    });
}

void EventGrid::FitColumns(int fixedColumns)
{
    resizeColumnsToContents();
    resizeRowsToContents();
    int used = 0;
    for (int column = 0; column < columnCount(); ++column)
        used += columnWidth(column);
    const int spare = viewport()->width() - used;
    const int widened = columnCount() - fixedColumns;
    // Also keeps the division below from dividing by zero when all columns are fixed.
    if (spare <= 0 || widened <= 0)
        return;
    for (int column = fixedColumns; column < columnCount(); ++column)
        setColumnWidth(column, columnWidth(column) + spare / widened);
}

}  // namespace jov::setup::qor
