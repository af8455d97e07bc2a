#pragma once

#include <QStringList>
#include <QTableWidget>

#include <functional>

namespace jov::setup::qor {

// The grid of the event forms: a table whose cells are plain text, a drop-down list, a drop-down
// that also takes a typed number, a number, or a check box. An edited cell's text goes to the
// form's commit; a refused text is not taken and the form's message is shown in an "Input Error"
// balloon at the cell. Check boxes are toggled by the form (clickedCell), never by the grid.
class EventGrid : public QTableWidget {
    Q_OBJECT
public:
    enum class CellKind { Plain, List, Combo, Number, Check };
    // The item data of a cell, as the form sets it.
    static constexpr int kDataRole = Qt::UserRole;

    // Takes the text of an edited cell; false when it was refused.
    using Commit = std::function<bool(int row, int column, const QString& text)>;

    explicit EventGrid(QWidget* parent = nullptr);

    void SetCommit(Commit commit) { commit_ = std::move(commit); }
    // Sets a cell's kind, text, choices (lists and combos) and whether it may be edited; keeps its
    // item data.
    void SetCell(int row, int column, CellKind kind, const QString& text, const QStringList& options = {},
                 bool editable = false);
    void SetCheck(int row, int column, bool checked, bool editable);
    bool IsChecked(int row, int column) const;
    CellKind Kind(int row, int column) const;
    QStringList Options(int row, int column) const;
    bool IsEditable(int row, int column) const;
    // Ends an edit in progress, committing its text; false when the commit refused it.
    bool EndEdit();
    // The "Input Error" balloon at a cell; the last message shown stays readable for the form.
    void ShowInputError(int row, int column, const QString& message);
    QString LastInputError() const { return lastError_; }
    // Sizes the columns to their contents, then widens the ones after the fixed columns to fill
    // the grid.
    void FitColumns(int fixedColumns);

    // Commits the text as the in-place editor would (the delegate's path).
    bool CommitText(int row, int column, const QString& text);

private:
    Commit commit_;
    QString lastError_;
    bool lastCommitAccepted_ = true;
    friend class EventGridDelegate;
};

}  // namespace jov::setup::qor
