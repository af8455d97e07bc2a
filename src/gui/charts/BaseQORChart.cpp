/*
 * Wraps a QCustomPlot in a widget with signal series, remembered home ranges, optional cursors,
 * and export to PNG, PDF and CSV. Series are addressed by their graph index in the plot, which
 * also holds their points. Adding points or fixing a range does not redraw; setDirty queues the
 * replot, so a caller can change much and redraw once. Plot signals drive the mouse tracking state
 * and the context menu, from which the exports run through one shared dialog routine.
 */
#include "gui/charts/BaseQORChart.h"

#include "framework/views/FormMessageBox.h"
#include "gui/charts/ChartCursors.h"
#include "gui/charts/ChartSeries.h"

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QSaveFile>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace jov::setup::qor {

namespace {

// Charts set up since the program started; the first gets 0.
std::uint16_t chartCounter = 0;

// Quotes inside the text are doubled and the whole is wrapped in quotes: A,"B" becomes "A,""B""".
// Text with neither comma nor quote stays as it is.
QString CsvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString ColumnName(const QString& series, const char* axis, const QString& units)
{
    const QString name = series + QLatin1Char(' ') + QLatin1String(axis);
    // Quoting comes last so that name, axis and units form a single field, for example Speed X
    // (ms).
    return CsvField(units.isEmpty() ? name : name + QStringLiteral(" (") + units + QLatin1Char(')'));
}

}  // namespace

BaseQORChart::BaseQORChart(QWidget* parent) : QWidget(parent), plot_(new QCustomPlot(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plot_);
    plot_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    // QCustomPlot keeps its mouse events to itself (no propagation to the parent), context menu
    // requests included: the plot asks for the menu, the chart shows it.
    plot_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(plot_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { showContextMenu(plot_->mapToGlobal(pos)); });
    connect(plot_, &QCustomPlot::beforeReplot, this, [this] { drawing_ = true; });
    connect(plot_, &QCustomPlot::afterReplot, this, [this] { drawing_ = false; });
    // Only the left button starts tracking, so a right click for the menu is not taken for the
    // start of a drag.
    connect(plot_, &QCustomPlot::mousePress, this, [this](QMouseEvent* event) {
        if (event->button() == Qt::LeftButton)
            startMouseTracking();
    });
    connect(plot_, &QCustomPlot::mouseMove, this, [this](QMouseEvent*) { confirmMouseDrag(); });
    connect(plot_, &QCustomPlot::mouseRelease, this, [this](QMouseEvent*) { stopMouseTracking(); });
}

BaseQORChart::~BaseQORChart() = default;

void BaseQORChart::initChart()
{
    // Numbers are given at set-up, not at construction, and the 16-bit counter returns to 0 after
    // 65535.
    number_ = chartCounter++;
    plot_->legend->setVisible(false);
    tracking_ = Idle;
}

int BaseQORChart::addSignalSeries(const QString& name, int signalId, const QColor& colour)
{
    // The series registers itself with the plot, which owns it from then on, so the pointer is not
    // kept. Being the newest graph, it has the last index.
    new SignalSeries(*this, name, signalId, colour);
    return plot_->graphCount() - 1;
}

void BaseQORChart::clearAllSeries()
{
    // Only the points go; the series stay, so indexes held by callers remain valid.
    for (int i = 0; i < plot_->graphCount(); ++i)
        plot_->graph(i)->data()->clear();
    setDirty();
}

SignalSeries* BaseQORChart::findSeries(int signalId, int& index) const
{
    for (int i = 0; i < plot_->graphCount(); ++i) {
        // A graph that is not a SignalSeries is passed over. The first match wins, and index is
        // left untouched when there is none.
        auto* series = dynamic_cast<SignalSeries*>(plot_->graph(i));
        if (series != nullptr && series->getSignalId() == signalId) {
            index = i;
            return series;
        }
    }
    return nullptr;
}

int BaseQORChart::seriesCount() const
{
    return plot_->graphCount();
}

QCPGraph* BaseQORChart::seriesAt(int index) const
{
    return index >= 0 && index < plot_->graphCount() ? plot_->graph(index) : nullptr;
}

void BaseQORChart::addPoint(int index, double x, double y)
{
    // An index out of range is ignored. Nothing is redrawn here; call setDirty after adding
    // points.
    if (QCPGraph* series = seriesAt(index))
        series->addData(x, y);
}

void BaseQORChart::setDirty()
{
    // Queued replots are merged, so several calls before control returns to the event loop cost
    // one redraw.
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void BaseQORChart::setFixedRange(QCPAxis* axis, double lower, double upper)
{
    axis->setRange(lower, upper);
    // Each axis has one home entry: fixing its range again replaces the entry, so a zoom reset
    // returns to the latest range.
    const auto home = std::find_if(homeRanges_.begin(), homeRanges_.end(),
                                   [axis](const HomeRange& range) { return range.axis == axis; });
    if (home == homeRanges_.end())
        homeRanges_.push_back({axis, lower, upper});
    else
        *home = {axis, lower, upper};
}

void BaseQORChart::resetZoom()
{
    // An axis that never had a fixed range keeps its current zoom.
    for (const HomeRange& home : homeRanges_)
        home.axis->setRange(home.lower, home.upper);
    setDirty();
}

void BaseQORChart::setUnits(const QString& x, const QString& y)
{
    xUnits_ = x;
    yUnits_ = y;
    if (cursors_ != nullptr)
        cursors_->refresh();
}

void BaseQORChart::enableCursors()
{
    if (cursors_ == nullptr)
        cursors_ = new ChartCursors(*this);
}

void BaseQORChart::confirmMouseDrag()
{
    // The first move after a press makes it a drag; a move with no press pending changes nothing.
    if (tracking_ == Pressed)
        tracking_ = Dragging;
}

bool BaseQORChart::exportPng(const QString& path, QString& error)
{
    // The picture is at least 640 by 480, each side on its own: a 1000 by 300 plot is saved as
    // 1000 by 480.
    if (plot_->savePng(path, std::max(plot_->width(), 640), std::max(plot_->height(), 480)))
        return true;
    error = tr("Could not write the picture to %1.").arg(path);
    return false;
}

bool BaseQORChart::exportPdf(const QString& path, QString& error)
{
    if (plot_->savePdf(path, std::max(plot_->width(), 640), std::max(plot_->height(), 480), QCP::epAllowCosmetic,
                       QString(), exportTitle()))
        return true;
    error = tr("Could not write the document to %1.").arg(path);
    return false;
}

// Each series gets its own X and Y column, and rows pair points by position, not by equal x. With
// 3 and 2 points in range there are 3 data rows, the last ending in two empty fields.
QString BaseQORChart::csvText() const
{
    QStringList header;
    // The points of each series within the x range shown.
    const QCPRange shown = plot_->xAxis->range();
    std::vector<std::vector<QCPGraphData>> columns;
    std::size_t rows = 0;
    for (int i = 0; i < plot_->graphCount(); ++i) {
        const QString name = plot_->graph(i)->name();
        header << ColumnName(name, "X", xUnits_) << ColumnName(name, "Y", yUnits_);
        // This reference holds only until the next emplace_back, which may move the vectors, so it
        // must not outlive the pass.
        std::vector<QCPGraphData>& points = columns.emplace_back();
        for (const QCPGraphData& point : *plot_->graph(i)->data())
            if (shown.contains(point.key))
                points.push_back(point);
        rows = std::max(rows, points.size());
    }
    QString text = header.join(QLatin1Char(',')) + QLatin1Char('\n');
    for (std::size_t row = 0; row < rows; ++row) {
        QStringList fields;
        for (const std::vector<QCPGraphData>& points : columns) {
            // QString::number writes a decimal point in every locale, so a value cannot add a
            // comma that would split its field.
            if (row < points.size())
                fields << QString::number(points[row].key, 'g', 10) << QString::number(points[row].value, 'g', 10);
            else
                fields << QString() << QString();
        }
        text += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return text;
}

bool BaseQORChart::exportCsv(const QString& path, QString& error)
{
    // QSaveFile replaces the target only on commit, so a failed export leaves an existing file as
    // it was. A failed write also makes commit return false, which is why the write is not checked
    // by itself.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        file.write(csvText().toUtf8());
        if (file.commit())
            return true;
    }
    error = tr("Could not write the data to %1: %2").arg(path, file.errorString());
    return false;
}

void BaseQORChart::exportWithDialog(const QString& filter, bool (BaseQORChart::*writer)(const QString&, QString&))
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Export Chart"), QString(), filter);
    // An empty path means the user cancelled, which is no error.
    if (path.isEmpty())
        return;
    QString error;
    if (!(this->*writer)(path, error))
        mfcext::mvc::FormMessageBox(error, QMessageBox::Ok, QMessageBox::Critical);
}

void BaseQORChart::contextMenuEvent(QContextMenuEvent* event)
{
    // Reached for requests on the chart widget itself; those on the plot come through its signal.
    showContextMenu(event->globalPos());
}

void BaseQORChart::showContextMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    // A chart with fixed axes has no zoom to reset.
    if (plot_->interactions() & (QCP::iRangeDrag | QCP::iRangeZoom)) {
        menu.addAction(tr("Reset &Zoom"), this, &BaseQORChart::resetZoom);
        menu.addSeparator();
    }
    if (cursors_ != nullptr) {
        QAction* show = menu.addAction(tr("Show C&ursors"));
        show->setCheckable(true);
        show->setChecked(cursors_->isShown());
        // Connected after setChecked, so showing the current state in the menu does not itself
        // toggle the cursors.
        connect(show, &QAction::toggled, cursors_, &ChartCursors::show);
        menu.addSeparator();
    }
    menu.addAction(tr("Export to P&NG..."), this,
                   [this] { exportWithDialog(tr("PNG Images (*.png)"), &BaseQORChart::exportPng); });
    menu.addAction(tr("Export to P&DF..."), this,
                   [this] { exportWithDialog(tr("PDF Documents (*.pdf)"), &BaseQORChart::exportPdf); });
    menu.addAction(tr("Export to &CSV..."), this,
                   [this] { exportWithDialog(tr("CSV Files (*.csv)"), &BaseQORChart::exportCsv); });
    // exec blocks until the menu closes, so the menu can live on the stack.
    menu.exec(globalPos);
}

}  // namespace jov::setup::qor
