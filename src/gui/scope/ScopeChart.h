#pragma once

#include "gui/charts/BaseQORChart.h"

#include <QHash>
#include <QSizeF>

#include <array>
#include <functional>
#include <mutex>

class QCPItemStraightLine;

namespace jov::setup::qor {

class ScopeChart;

// A pair of straight lines on a scope chart that the user grabs and drags to measure between them.
class RangeCursor {
public:
    static constexpr double kTolerance = 0.6;  // axis units within which a press grabs a line

    virtual ~RangeCursor() = default;
    // Two lines at p0 and p1 (horizontal lines take divisions: Y units are two a division); a
    // second call keeps the first lines.
    virtual bool create(ScopeChart& chart, bool horizontal, double p0, double p1, const QColor& colour);
    virtual bool setPosition(int index, double value) = 0;
    virtual double storedPosition(int index) const { return stored_[static_cast<std::size_t>(index)]; }
    virtual void setStoredPosition(int index, double value) { stored_[static_cast<std::size_t>(index)] = value; }
    // Grabs the line within the tolerance (line 0 first); a grabbed line follows while within it.
    virtual bool hitTest(double value);
    virtual double position(int index) const { return storedPosition(index); }

    bool isCreated() const { return created_; }
    int grabbed() const { return grabbed_; }
    void release() { grabbed_ = -1; }
    bool isShown() const;
    void show(bool visible);
    double span() const { return std::abs(stored_[1] - stored_[0]); }
    QCPItemStraightLine* line(int index) const { return lines_[static_cast<std::size_t>(index)]; }

protected:
    std::array<QCPItemStraightLine*, 2> lines_{};
    std::array<double, 2> stored_{};
    int grabbed_ = -1;
    ScopeChart* chart_ = nullptr;
    bool created_ = false;
};

// Two vertical lines measuring time; stored positions are in divisions of the scale.
class TimeMeasureCursors : public RangeCursor {
public:
    bool setPosition(int index, double value) override;
    double position(int index) const override { return storedPosition(index) * scale_; }
    void setScale(double scale);
    double width = 0.0;

private:
    double scale_ = 1.0;
};

// Two horizontal lines measuring a channel's values.
class ChannelCursors : public RangeCursor {
public:
    bool setPosition(int index, double value) override;
};

// The oscilloscope chart: a fixed grid of ten vertical divisions (Y from -10 to 10) and a time axis
// whose division follows the scope settings; no zoom or pan: the mouse grabs and drags the trigger
// level markers and the cursors. Renderers hold dataLock() while they change the series.
class ScopeChart : public BaseQORChart {
    Q_OBJECT
public:
    // What a press grabbed.
    enum Grab : int {
        None = 0,
        TriggerLevel1 = 1,
        TriggerLevel2 = 2,
        TimeCursor = 3,
        ChannelCursor1 = 4,
        ChannelCursor2 = 5
    };

    explicit ScopeChart(QWidget* parent = nullptr);
    ~ScopeChart() override;

    void setupChart(bool trackMouse, bool connected, double xMin, double xMax);
    void setTimeAxis(double xMin, double xMax, double majorUnit, int yCrossing);
    void drawOfflineBaseline(bool connected);
    void createCursors(double xStart, double width);
    void setTriggerLevelMarker(int which, double level);
    bool isNearTriggerLevel(int which, double y) const;
    bool hitTimeCursors(double x) { return time_.hitTest(x); }
    bool hitChannelCursors(double y, int& kind);
    bool dragTimeCursor(double x, bool release);
    bool dragChannelCursor(int kind, double y, bool release);

    void showChannelCursors1(bool show) { channel1_.show(show); }
    void showChannelCursors2(bool show) { channel2_.show(show); }
    void showTimeCursors(bool show) { time_.show(show); }
    void hideAllCursors();
    bool timeCursorsShown() const { return time_.isCreated() && time_.isShown(); }
    double channelCursors1Span() const { return channel1_.span(); }
    double channelCursors2Span() const { return channel2_.span(); }
    double timeCursorsSpan() const { return time_.span(); }
    double firstTriggerLevel() const { return levels_[0]; }
    double triggerLevel(int which) const { return levels_[static_cast<std::size_t>(which)]; }
    double timeRangeWidth() const { return xMax_ - xMin_; }
    double division() const { return division_; }
    void resetSeriesData();
    // The hit test of a press at a point of the plot: true, with what was grabbed, when something was.
    bool onChartMouseDown(const QPoint& point, int& kind);
    bool dragTimeCursorAt(const QPoint& point, bool release);
    void showSecondTriggerMarker(bool show);
    void showFirstTriggerMarker(bool show);
    bool firstTriggerMarkerShown() const;
    bool secondTriggerMarkerShown() const;
    void setTimeCursorScale(double timePerDivMs);
    void setHitPrecision(double timePerDivMs);
    QSizeF hitPrecision() const { return precision_; }

    TimeMeasureCursors& timeCursors() { return time_; }
    ChannelCursors& channelCursors(int which) { return which == 0 ? channel1_ : channel2_; }
    std::mutex& dataLock() { return dataLock_; }
    // A horizontal or vertical line item on the plot.
    QCPItemStraightLine* addLine(bool horizontal, double at, const QColor& colour);

    // The unit a signal's values are in, named in the exported columns.
    void setSeriesUnit(int signalId, const QString& unit) { units_.insert(signalId, unit); }
    // The drawn channels as a capture file of this scope holds them ("RECORD_ID, TIME (s), " and
    // each channel's values in its own units, not the grid's divisions, its column "name
    // (unit)"), one row per time drawn, so that Import reads the export back.
    QString csvText() const override;
    // The pictures carry a legend: each drawn channel's name and its scale a division, which the
    // grid alone does not tell.
    bool exportPng(const QString& path, QString& error) override;
    // The legend's lines: "name  1 A/Div" for each drawn channel.
    QStringList exportLegend() const;
    bool exportPdf(const QString& path, QString& error) override;

private:
    // Shows the legend of the drawn channels while `write` runs.
    bool withLegend(const std::function<bool()>& write);

    std::mutex dataLock_;
    std::array<QCPItemStraightLine*, 2> markers_{};
    TimeMeasureCursors time_;
    ChannelCursors channel1_;
    ChannelCursors channel2_;
    std::array<double, 2> levels_{};
    double xMin_ = 0.0;
    double xMax_ = 0.0;
    double division_ = 0.0;
    QSizeF precision_{5.0, 5.0};
    QHash<int, QString> units_;
};

}  // namespace jov::setup::qor
