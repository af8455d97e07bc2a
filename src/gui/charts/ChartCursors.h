#pragma once

#include <QFont>
#include <QObject>
#include <QString>

#include <array>

class QCPItemStraightLine;
class QCPItemText;
class QMouseEvent;

namespace jov::setup::qor {

class BaseQORChart;

// Two vertical cursors on a chart with a read-out: at each cursor the x value and the value of
// every series that has points there (between two points a line through them, on a logarithmic
// axis in the logarithm of x), and the differences from the first cursor to the second. The user
// shows or hides them from the chart's context menu and drags each by its line; the drag moves the
// cursor, not the view. Shown, they start at a third and two thirds of the visible x range.
class ChartCursors : public QObject {
    Q_OBJECT
public:
    explicit ChartCursors(BaseQORChart& chart);
    ~ChartCursors() override;

    void show(bool on);
    bool isShown() const { return shown_; }
    // The x value of cursor 0 or 1.
    double position(int cursor) const { return positions_[static_cast<std::size_t>(cursor)]; }
    void setPosition(int cursor, double x);
    // Shows the read-out again (the chart's units changed).
    void refresh();
    // The read-out as shown: the cursors' x values and their difference, then a row per series
    // with a point at a cursor: its value at each ("-" where it has none) and the difference;
    // brief labels on a narrow chart.
    QString readout() const;
    // The font the read-out is drawn in: the chart's, smaller where the read-out would not fit
    // across the plot area.
    QFont readoutFont() const;
    // The value of the series of that index at x; false when it has no points on both sides of x
    // (or at x).
    bool valueAt(int series, double x, double& value) const;

private:
    void onPress(QMouseEvent* event);
    void onMove(QMouseEvent* event);
    void onRelease(QMouseEvent* event);
    // The cursor whose line is within a few pixels of the pixel column; -1 for none.
    int cursorNear(double pixelX) const;
    void place();
    void update();
    void fitReadout();
    // The read-out in whole words, or brief ("C1", "C2", a delta) for a narrow chart.
    QString readout(bool brief) const;

    BaseQORChart& chart_;
    bool shown_ = false;
    std::array<double, 2> positions_{};
    std::array<QCPItemStraightLine*, 2> lines_{};
    QCPItemText* text_ = nullptr;
    int dragged_ = -1;
    bool dragWasOn_ = false;
};

}  // namespace jov::setup::qor
