/*
 * Builds a dock pane's toolbar and two-column list on first demand and routes refresh, sorting and
 * export to hooks that a subclass supplies. BuildBody runs from setVisible and from the accessors,
 * so code that uses list_ directly must come after one of them or test it for null. A header click
 * flips a flag in the caller's direction array and sorts, each comparison going from Row back to
 * the pane's LessThan.
 */
#include "app/frame/FaultLogPane.h"

#include "app/AppIcons.h"

#include "framework/ControlId.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QSaveFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QStyle>
#include <QTextStream>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace jov::setup::qor {

namespace {

// The first column's own width (at 96 dpi).
constexpr int kFirstColumnWidth = 140;

}  // namespace

class FaultLogPane::Row : public QTreeWidgetItem {
public:
    Row(const FaultLogPane& pane, const QStringList& texts) : QTreeWidgetItem(texts), pane_(pane) {}

    bool operator<(const QTreeWidgetItem& other) const override
    {
        // A row that is not in a tree has no sort column to ask for, so it compares by column 0.
        const int column = treeWidget() != nullptr ? treeWidget()->sortColumn() : 0;
        return pane_.LessThan(*this, other, column);
    }

private:
    const FaultLogPane& pane_;
};

// Only stores its arguments; no list or toolbar is made here. The directions array is kept by
// pointer, not copied, so it needs at least two elements and must outlive the pane.
FaultLogPane::FaultLogPane(const QString& title, const QStringList& columns, int refreshId, const QString& refreshTip,
                           int exportId, const QString& exportTip, bool* directions, QWidget* parent)
    : QDockWidget(title, parent), columns_(columns), refreshId_(refreshId), refreshTip_(refreshTip),
      exportId_(exportId), exportTip_(exportTip), descending_(directions)
{}

void FaultLogPane::setVisible(bool visible)
{
    // Built before the pane is laid out, so that it comes up at the size the layout gives it.
    if (visible) {
        BuildBody();
    }
    QDockWidget::setVisible(visible);
}

QTreeWidget& FaultLogPane::List()
{
    BuildBody();
    return *list_;
}

QAction* FaultLogPane::RefreshAction()
{
    BuildBody();
    return refresh_;
}

QAction* FaultLogPane::ExportAction()
{
    BuildBody();
    return export_;
}

void FaultLogPane::BuildBody()
{
    // list_ doubles as the built flag, so repeated calls from the accessors return at once and
    // never replace widgets already handed out.
    if (list_ != nullptr) {
        return;
    }
    list_ = new QTreeWidget;
    auto* body = new QWidget;
    auto* toolbar = new QToolBar;
    toolbar->setIconSize(QSize(16, 16));
    refresh_ = toolbar->addAction(StandardIcon(QStyle::SP_BrowserReload), tr("Refresh"));
    refresh_->setData(refreshId_);
    refresh_->setToolTip(refreshTip_);
    refresh_->setStatusTip(refreshTip_);
    toolbar->addSeparator();
    export_ = toolbar->addAction(StandardIcon(QStyle::SP_DialogSaveButton), tr("Export"));
    export_->setData(exportId_);
    export_->setToolTip(exportTip_);
    export_->setStatusTip(exportTip_);
    connect(refresh_, &QAction::triggered, this, [this] { Refresh(); });
    connect(export_, &QAction::triggered, this, &FaultLogPane::ExportWithDialog);

    jov::mfcext::mvc::SetControlId(list_, IdList);
    list_->setColumnCount(2);
    list_->setHeaderLabels(columns_);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAlternatingRowColors(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->header()->setSectionsClickable(true);
    // Row's comparison depends on this too: QTreeWidget::sortColumn() gives -1 while the indicator
    // is hidden.
    list_->header()->setSortIndicatorShown(true);
    // Multiplied before dividing to keep integer precision: at 144 dpi, 140 * 144 / 96 gives 210
    // pixels.
    list_->header()->resizeSection(0, kFirstColumnWidth * logicalDpiX() / 96);
    list_->installEventFilter(this);
    connect(list_->header(), &QHeaderView::sectionClicked, this, &FaultLogPane::ClickColumn);

    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(list_, 1);
    setWidget(body);
}

void FaultLogPane::SetSession(jov::mfcext::mvc::DriveSession* session)
{
    // Stored before the hook runs, so an override of OnSessionChanged already gets the new session
    // from Session().
    session_ = session;
    OnSessionChanged();
}

void FaultLogPane::ClickColumn(int column)
{
    if (column < 0 || column > 1) {
        return;
    }
    // The flip comes before the sort, so a column whose flag is false sorts descending on its
    // first click. Another pane on the same array picks the change up at its next SortList.
    descending_[column] = !descending_[column];
    sortColumn_ = column;
    SortList();
}

void FaultLogPane::SortList()
{
    const Qt::SortOrder order = descending_[sortColumn_] ? Qt::DescendingOrder : Qt::AscendingOrder;
    List().sortItems(sortColumn_, order);
    list_->header()->setSortIndicator(sortColumn_, order);
    // "Position Following Error is not active." is cut at the first column's own width.
    list_->resizeColumnToContents(0);
    list_->header()->resizeSection(0,
                                   std::max(list_->header()->sectionSize(0), kFirstColumnWidth * logicalDpiX() / 96));
}

void FaultLogPane::ClearList()
{
    if (list_ != nullptr) {
        list_->clear();
    }
}

QTreeWidgetItem* FaultLogPane::AddRow(const QString& first, const QString& second)
{
    // The row goes in at the end, since automatic sorting is not switched on; SortList has to run
    // afterwards to put it in order.
    auto* row = new Row(*this, {first, second});
    List().addTopLevelItem(row);
    return row;
}

bool FaultLogPane::eventFilter(QObject* watched, QEvent* event)
{
    // Moving into the list reads the drive again, so what it shows is current.
    if (watched == list_ && event->type() == QEvent::FocusIn) {
        Refresh();
    }
    return QDockWidget::eventFilter(watched, event);
}

void FaultLogPane::ExportWithDialog()
{
    const QString path =
        QFileDialog::getSaveFileName(this, windowTitle(), QString(), tr("Text Files (*.txt);;All Files (*)"));
    if (!path.isEmpty()) {
        Export(path);
    }
}

bool FaultLogPane::Export(const QString& path)
{
    QString name = path;
    // A name like "faults" becomes "faults.txt", while "run.v2" already counts as having a suffix
    // and stays as it is.
    if (QFileInfo(name).suffix().isEmpty()) {
        name += QStringLiteral(".txt");
    }
    // Written beside the target and renamed over it: a failed export leaves an earlier file whole.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        Q_EMIT Message(ExportFailedText());
        return false;
    }
    QTextStream out(&file);
    WriteExport(out);
    // The stream buffers its text; without the flush, the tail could be missing from the file that
    // commit() puts in place.
    out.flush();
    if (!file.commit()) {
        Q_EMIT Message(ExportFailedText());
        return false;
    }
    return true;
}

}  // namespace jov::setup::qor
