#pragma once

#include "gui/charts/BaseQORChart.h"

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QCPItemLine;
class QCPItemStraightLine;
class QCPAbstractItem;
class QMouseEvent;

namespace jov::setup::qor {

// The classic scope's plot: channels of points on an X axis of 0 to 100 and a Y axis of -10 to
// 10, four limits (0 time cursors, 1 and 2 channel cursors, 3 trigger level), each a pair of lines,
// and annotations (graticule lines, texts). Limit and annotation coordinates run from 0 to 100
// across the plot area in both directions: one division is 10, the centre 50.
class LegacyPlot : public BaseQORChart {
    Q_OBJECT
public:
    static constexpr int kLimits = 4;

    explicit LegacyPlot(QWidget* parent = nullptr);
    ~LegacyPlot() override;

    int addChannel();
    void removeAllChannels();
    int channelCount() const;
    void setChannelColour(int index, const QColor& colour);
    void clearChannel(int index);
    void addChannelPoint(int index, double x, double y);
    int channelPointCount(int index) const;
    // A batch of point updates is drawn once, when it ends.
    void beginUpdate();
    void endUpdate();
    // Every channel's points go.
    void clearPlot();

    // What an export writes of a channel: its column's name ("name (unit)") and the value in its
    // own units that a plot Y stands for; and the time in ms a plot X stands for. Channels
    // without them are not exported.
    void setChannelExport(int index, const QString& header, std::function<double(double)> value);
    void setExportTime(std::function<double(double)> timeMs) { exportTime_ = std::move(timeMs); }
    // The time in ms a plot X stands for: the live trace's or the file's shown.
    double timeMs(double x) const { return exportTime_ ? exportTime_(x) : x; }
    QString csvText() const override;

    void setXAxis(double minimum, double span);
    void setYAxis(double minimum, double span);

    int addLineAnnotation(double x1, double y1, double x2, double y2, const QColor& colour);
    int addTextAnnotation(const QString& text, double x, double y, const QColor& colour);
    void removeAnnotation(int index);
    bool hasAnnotation(int index) const;
    QCPAbstractItem* annotation(int index) const;

    // Limit line 0 or 1, in plot coordinates.
    double limitPosition(int limit, int line) const;
    void setLimitPosition(int limit, int line, double position);
    void showLimit(int limit, bool show);
    bool limitShown(int limit) const;
    // The plot coordinate (0 to 100) of a widget point along the limit's direction: x for the
    // time cursors, y for the others.
    double plotCoordinate(int limit, const QPointF& widgetPoint) const;
    // The shown limit line within a few pixels of the point; false when none is.
    bool limitLineAt(const QPointF& widgetPoint, int& limit, int& line) const;

Q_SIGNALS:
    // A line of a limit was grabbed, moved (it stands at its new position) or let go by the mouse.
    void limitGrabbed(int limit);
    void limitMoved(int limit);
    void limitDropped(int limit);

private:
    void onPress(QMouseEvent* event);
    void onMove(QMouseEvent* event);
    void onRelease(QMouseEvent* event);

    QPointF toAxes(double x, double y) const;

    int updates_ = 0;
    struct ChannelExport {
        QString header;
        std::function<double(double)> value;
    };
    std::vector<ChannelExport> exports_;
    std::function<double(double)> exportTime_;
    std::vector<QCPAbstractItem*> annotations_;
    struct Limit {
        std::array<QCPItemStraightLine*, 2> lines{};
        std::array<double, 2> positions{};
        bool shown = false;
    };
    std::array<Limit, kLimits> limits_;
    int dragLimit_ = -1;
    int dragLine_ = 0;
};

}  // namespace jov::setup::qor
