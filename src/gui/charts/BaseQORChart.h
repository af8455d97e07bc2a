#pragma once

#include <QWidget>

#include <cstdint>
#include <vector>

class QCPAxis;
class QCPGraph;
class QCustomPlot;

namespace jov::setup::qor {

class ChartCursors;
class SignalSeries;

// The base of every chart of the program: a QCustomPlot with a chart number, series found by the
// drive signal (or curve role) they show, a drawing flag, the click-and-drag state of the mouse,
// zoom and pan with the mouse, export to PNG, PDF and CSV from its context menu, and, for a chart
// that enables them, two cursors with a read-out.
//
// The series classes (ChartSeries.h) need QCustomPlot's own header; this one does not, so that a
// form that only hosts a chart stays light to compile.
class BaseQORChart : public QWidget {
    Q_OBJECT
public:
    enum MouseTracking : int { Idle = 0, Pressed = 1, Dragging = 2 };

    explicit BaseQORChart(QWidget* parent = nullptr);
    ~BaseQORChart() override;

    // Takes the next chart number (the counter wraps after 65535), hides the legend and stops
    // mouse tracking. Derived charts call it first when they set themselves up.
    void initChart();
    std::uint16_t chartNumber() const { return number_; }

    // A line series for the signal; the index that the data calls take.
    virtual int addSignalSeries(const QString& name, int signalId, const QColor& colour);
    // Removes the points of every series; the series and their indexes stay.
    virtual void clearAllSeries();
    // The first series (lowest index) of the signal, or null with `index` untouched. Long series
    // are never found.
    SignalSeries* findSeries(int signalId, int& index) const;

    int seriesCount() const;
    QCPGraph* seriesAt(int index) const;
    // Appends a point to the series of that index (ignored for an unknown index).
    void addPoint(int index, double x, double y);
    // Schedules a redraw.
    void setDirty();

    // A fixed range for an axis: what the view shows until the user zooms or pans, and what
    // "Reset Zoom" returns to.
    void setFixedRange(QCPAxis* axis, double lower, double upper);
    void resetZoom();

    bool isDrawing() const { return drawing_; }

    void startMouseTracking() { tracking_ = Pressed; }
    void confirmMouseDrag();
    void stopMouseTracking() { tracking_ = Idle; }
    bool isMousePressed() const { return tracking_ == Pressed; }
    bool isMouseDragging() const { return tracking_ == Dragging; }
    int mouseTrackingState() const { return tracking_; }

    QCustomPlot* plot() const { return plot_; }

    // Offers the two cursors with their read-out in the context menu ("Show Cursors").
    void enableCursors();
    // The chart's cursors; null unless enabled.
    ChartCursors* cursors() const { return cursors_; }

    // The units of the x values and of the series' values ("ms", "dB"; empty for none), for the
    // cursors' read-out and the exported columns.
    void setUnits(const QString& x, const QString& y);
    const QString& xUnits() const { return xUnits_; }
    const QString& yUnits() const { return yUnits_; }
    // The title an exported document carries.
    virtual QString exportTitle() const { return windowTitle(); }

    // The exports of the context menu; false with `error` set when the file cannot be written.
    virtual bool exportPng(const QString& path, QString& error);
    virtual bool exportPdf(const QString& path, QString& error);
    bool exportCsv(const QString& path, QString& error);
    // The series as comma-separated columns: an x and a y column per series, named after it with
    // the units, of the points within the x range shown (as zoomed).
    virtual QString csvText() const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void showContextMenu(const QPoint& globalPos);
    void exportWithDialog(const QString& filter, bool (BaseQORChart::*writer)(const QString&, QString&));

    QCustomPlot* plot_;
    std::uint16_t number_ = 0;
    bool drawing_ = false;
    int tracking_ = Idle;
    struct HomeRange {
        QCPAxis* axis;
        double lower;
        double upper;
    };
    std::vector<HomeRange> homeRanges_;
    ChartCursors* cursors_ = nullptr;
    QString xUnits_;
    QString yUnits_;
};

}  // namespace jov::setup::qor
