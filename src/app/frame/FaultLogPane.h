#pragma once

#include <QDockWidget>

class QAction;
class QTextStream;
class QTreeWidget;
class QTreeWidgetItem;

namespace jov::mfcext::mvc {
class DriveSession;
}

namespace jov::setup::qor {

// What the two fault-log panes share: a toolbar with Refresh and Export over a two-column
// list that sorts by the column whose header is clicked, each click reversing that column's
// direction. The pane reads the drive in Refresh and writes its export in WriteExport. The
// toolbar and the list are built when the pane is first shown or asked for them: both panes
// start hidden, and their widgets weighed on the program's start.
class FaultLogPane : public QDockWidget {
    Q_OBJECT
public:
    enum Id : int { IdList = 2839 };

    void SetSession(jov::mfcext::mvc::DriveSession* session);
    void setVisible(bool visible) override;
    jov::mfcext::mvc::DriveSession* Session() const { return session_; }

    virtual void Refresh() = 0;
    // Asks for a file and exports into it.
    void ExportWithDialog();
    // Writes the export to the file (".txt" added to a name without an extension); false, after
    // telling the user, when the file cannot be created.
    bool Export(const QString& path);

    QTreeWidget& List();
    QAction* RefreshAction();
    QAction* ExportAction();
    // Sorts as a click on the column's header does: reverses its direction first.
    void ClickColumn(int column);
    int SortColumn() const { return sortColumn_; }

Q_SIGNALS:
    // A message for the user (the main window shows it).
    void Message(const QString& text);

protected:
    // directions: the per-column descending flags, shared by every pane of one kind.
    FaultLogPane(const QString& title, const QStringList& columns, int refreshId, const QString& refreshTip,
                 int exportId, const QString& exportTip, bool* directions, QWidget* parent);

    virtual void OnSessionChanged() {}
    virtual bool LessThan(const QTreeWidgetItem& left, const QTreeWidgetItem& right, int column) const = 0;
    virtual void WriteExport(QTextStream& out) = 0;
    virtual QString ExportFailedText() const = 0;
    // Sorts the list by the current column in its current direction; the first column then takes
    // the width its texts need, at least its own.
    void SortList();
    // Empties the list (nothing to do while it is not built).
    void ClearList();
    // A row that sorts through the pane's LessThan.
    QTreeWidgetItem* AddRow(const QString& first, const QString& second);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Row;

    void BuildBody();

    jov::mfcext::mvc::DriveSession* session_ = nullptr;
    QStringList columns_;
    int refreshId_;
    QString refreshTip_;
    int exportId_;
    QString exportTip_;
    QTreeWidget* list_ = nullptr;
    QAction* refresh_ = nullptr;
    QAction* export_ = nullptr;
    bool* descending_;
    int sortColumn_ = 0;
};

}  // namespace jov::setup::qor
