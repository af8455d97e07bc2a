/*
 * Draws channels of points, limit lines and annotations on a QCustomPlot and lets the left mouse
 * button drag the limit lines. Limit positions are kept as 0 to 100 of the plot area; toAxes turns
 * them into axis values, while plotCoordinate and limitLineAt relate them to widget pixels. A drag
 * runs from onPress through onMove to onRelease, which share dragLimit_ (-1 when nothing is held)
 * and signal each stage. An export pairs each graph with the converter stored under the same
 * index.
 */
#include "gui/scope/LegacyPlot.h"

#include "gui/charts/QCustomPlot.h"
#include "gui/scope/ChannelsCsv.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace jov::setup::qor {

namespace {

constexpr double kXMin = 0.0;
constexpr double kXSpan = 100.0;
constexpr double kYMin = -10.0;
constexpr double kYSpan = 20.0;
const QColor kLimitColours[LegacyPlot::kLimits] = {QColor(188, 143, 143), QColor(255, 182, 193), QColor(173, 216, 230),
                                                   QColor(255, 255, 0)};

}  // namespace

LegacyPlot::LegacyPlot(QWidget* parent) : BaseQORChart(parent)
{
    initChart();
    QCustomPlot* p = plot();
    // With the plot's own interactions off, a mouse drag cannot pan or zoom the axes and is left
    // to the limit lines.
    p->setInteractions({});
    p->setBackground(Qt::black);
    p->axisRect()->setBackground(Qt::black);
    for (QCPAxis* axis : {p->xAxis, p->yAxis}) {
        axis->setTickLabels(false);
        axis->setTicks(false);
        axis->grid()->setVisible(false);
        axis->setBasePen(QPen(QColor(0, 128, 0)));
    }
    // The ranges come before the limits: setLimitPosition converts through the ranges of the
    // moment, and a line already placed does not follow a later change of them.
    setXAxis(kXMin, kXSpan);
    setYAxis(kYMin, kYSpan);
    for (int limit = 0; limit < kLimits; ++limit) {
        for (int line = 0; line < 2; ++line) {
            // The plot owns the item, so limits_ keeps a plain pointer and deletes nothing.
            auto* item = new QCPItemStraightLine(p);
            item->setPen(QPen(kLimitColours[limit], 1.0, limit == 3 ? Qt::DashLine : Qt::SolidLine));
            limits_[static_cast<std::size_t>(limit)].lines[static_cast<std::size_t>(line)] = item;
        }
        setLimitPosition(limit, 0, limit == 0 ? 40.0 : 60.0);
        setLimitPosition(limit, 1, limit == 0 ? 60.0 : 40.0);
        showLimit(limit, false);
    }
    connect(p, &QCustomPlot::mousePress, this, [this](QMouseEvent* e) { onPress(e); });
    connect(p, &QCustomPlot::mouseMove, this, [this](QMouseEvent* e) { onMove(e); });
    connect(p, &QCustomPlot::mouseRelease, this, [this](QMouseEvent* e) { onRelease(e); });
}

LegacyPlot::~LegacyPlot() = default;

int LegacyPlot::addChannel()
{
    plot()->addGraph();
    return plot()->graphCount() - 1;
}

void LegacyPlot::removeAllChannels()
{
    plot()->clearGraphs();
    // The converters match the graphs by index only; left behind, they would apply to the next
    // channels added.
    exports_.clear();
    setDirty();
}

int LegacyPlot::channelCount() const
{
    return plot()->graphCount();
}

void LegacyPlot::setChannelColour(int index, const QColor& colour)
{
    if (QCPGraph* graph = plot()->graph(index))
        graph->setPen(QPen(colour));
}

void LegacyPlot::clearChannel(int index)
{
    if (QCPGraph* graph = plot()->graph(index))
        graph->data()->clear();
}

void LegacyPlot::addChannelPoint(int index, double x, double y)
{
    if (QCPGraph* graph = plot()->graph(index))
        graph->addData(x, y);
}

int LegacyPlot::channelPointCount(int index) const
{
    QCPGraph* graph = plot()->graph(index);
    return graph ? graph->dataCount() : 0;
}

void LegacyPlot::beginUpdate()
{
    ++updates_;
}

void LegacyPlot::endUpdate()
{
    // Batches nest: with two begun, the first end takes the count from 2 to 1 and draws nothing,
    // the second reaches 0 and queues one replot. An end without a begin is ignored, so the count
    // never goes negative.
    if (updates_ > 0 && --updates_ == 0)
        plot()->replot(QCustomPlot::rpQueuedReplot);
}

void LegacyPlot::setChannelExport(int index, const QString& header, std::function<double(double)> value)
{
    if (index < 0)
        return;
    // Channels may be set in any order: index 3 on an empty list grows it to 4, and entries 0 to 2
    // hold an empty function, which csvText skips.
    if (exports_.size() <= static_cast<std::size_t>(index))
        exports_.resize(static_cast<std::size_t>(index) + 1);
    exports_[static_cast<std::size_t>(index)] = ChannelExport{header, std::move(value)};
}

QString LegacyPlot::csvText() const
{
    if (!exportTime_)
        return BaseQORChart::csvText();
    std::vector<CsvChannel> channels;
    // Graphs beyond the last converter set are left out, as are those without a converter or
    // without points.
    for (int i = 0; i < plot()->graphCount() && static_cast<std::size_t>(i) < exports_.size(); ++i) {
        const ChannelExport& channel = exports_[static_cast<std::size_t>(i)];
        if (channel.value && !plot()->graph(i)->data()->isEmpty())
            channels.push_back(CsvChannel{plot()->graph(i), channel.header, channel.value});
    }
    return ChannelsCsvText(channels, exportTime_, CsvLayout::ClassicTrace);
}

// The graphs stay with their colours and converters, so the channel indices remain valid, unlike
// after removeAllChannels.
void LegacyPlot::clearPlot()
{
    for (int i = 0; i < plot()->graphCount(); ++i)
        plot()->graph(i)->data()->clear();
    plot()->replot(QCustomPlot::rpQueuedReplot);
}

void LegacyPlot::setXAxis(double minimum, double span)
{
    plot()->xAxis->setRange(minimum, minimum + span);
}

void LegacyPlot::setYAxis(double minimum, double span)
{
    plot()->yAxis->setRange(minimum, minimum + span);
}

QPointF LegacyPlot::toAxes(double x, double y) const
{
    // With a Y axis of -10 to 10, y = 75 gives -10 + 0.75 * 20 = 5.
    const QCPRange xr = plot()->xAxis->range();
    const QCPRange yr = plot()->yAxis->range();
    return {xr.lower + x / 100.0 * xr.size(), yr.lower + y / 100.0 * yr.size()};
}

int LegacyPlot::addLineAnnotation(double x1, double y1, double x2, double y2, const QColor& colour)
{
    auto* line = new QCPItemLine(plot());
    line->setPen(QPen(colour));
    line->start->setCoords(toAxes(x1, y1));
    line->end->setCoords(toAxes(x2, y2));
    annotations_.push_back(line);
    return static_cast<int>(annotations_.size()) - 1;
}

int LegacyPlot::addTextAnnotation(const QString& text, double x, double y, const QColor& colour)
{
    auto* label = new QCPItemText(plot());
    label->setText(text);
    label->setColor(colour);
    label->setFont(QFont(font().family(), 20));
    // Anchored at its left end inside the plot area, so that it reads whole.
    label->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The position is a share of the plot area counted from the top, while y counts from the
    // bottom: y = 90 becomes 0.1. The text therefore keeps its place when the axis ranges change,
    // whereas a line annotation is fixed to axis values.
    label->position->setType(QCPItemPosition::ptAxisRectRatio);
    label->position->setCoords(x / 100.0, 1.0 - y / 100.0);
    annotations_.push_back(label);
    return static_cast<int>(annotations_.size()) - 1;
}

void LegacyPlot::removeAnnotation(int index)
{
    if (!hasAnnotation(index))
        return;
    plot()->removeItem(annotations_[static_cast<std::size_t>(index)]);
    // removeItem has deleted the item. Its slot is emptied and not erased, since erasing would
    // shift the indices callers hold for later annotations.
    annotations_[static_cast<std::size_t>(index)] = nullptr;
    setDirty();
}

bool LegacyPlot::hasAnnotation(int index) const
{
    return index >= 0 && index < static_cast<int>(annotations_.size()) &&
           annotations_[static_cast<std::size_t>(index)] != nullptr;
}

QCPAbstractItem* LegacyPlot::annotation(int index) const
{
    return hasAnnotation(index) ? annotations_[static_cast<std::size_t>(index)] : nullptr;
}

double LegacyPlot::limitPosition(int limit, int line) const
{
    if (limit < 0 || limit >= kLimits || line < 0 || line > 1)
        return 0.0;
    return limits_[static_cast<std::size_t>(limit)].positions[static_cast<std::size_t>(line)];
}

void LegacyPlot::setLimitPosition(int limit, int line, double position)
{
    if (limit < 0 || limit >= kLimits || line < 0 || line > 1)
        return;
    Limit& l = limits_[static_cast<std::size_t>(limit)];
    // Stored as given, without clamping; a drag passes values that plotCoordinate has already held
    // within 0 to 100.
    l.positions[static_cast<std::size_t>(line)] = position;
    QCPItemStraightLine* item = l.lines[static_cast<std::size_t>(line)];
    // The time cursors stand upright; the channel cursors and the trigger level lie across.
    const QPointF at = limit == 0 ? toAxes(position, 0.0) : toAxes(0.0, position);
    if (limit == 0) {
        // A straight line item runs without end through its two points, so they need only differ
        // in Y to stand upright; 0 and 1 are not its ends.
        item->point1->setCoords(at.x(), 0.0);
        item->point2->setCoords(at.x(), 1.0);
    } else {
        item->point1->setCoords(0.0, at.y());
        item->point2->setCoords(1.0, at.y());
    }
    setDirty();
}

void LegacyPlot::showLimit(int limit, bool show)
{
    if (limit < 0 || limit >= kLimits)
        return;
    Limit& l = limits_[static_cast<std::size_t>(limit)];
    l.shown = show;
    for (QCPItemStraightLine* line : l.lines)
        line->setVisible(show);
    setDirty();
}

bool LegacyPlot::limitShown(int limit) const
{
    return limit >= 0 && limit < kLimits && limits_[static_cast<std::size_t>(limit)].shown;
}

double LegacyPlot::plotCoordinate(int limit, const QPointF& widgetPoint) const
{
    const QRect area = plot()->axisRect()->rect();
    // An area without width or height, as before the first layout, would divide by zero below.
    if (area.width() <= 0 || area.height() <= 0)
        return 0.0;
    // Widget Y grows downward, so the lines lying across are measured from the bottom: 50 pixels
    // above it in an area 200 high is 50 * 100 / 200 = 25.
    const double value = limit == 0 ? (widgetPoint.x() - area.left()) * 100.0 / area.width()
                                    : (area.bottom() - widgetPoint.y()) * 100.0 / area.height();
    // A mouse dragged out of the area holds the line at the edge.
    return std::clamp(value, 0.0, 100.0);
}

bool LegacyPlot::limitLineAt(const QPointF& widgetPoint, int& limit, int& line) const
{
    constexpr double kGrabPixels = 4.0;
    const QRect area = plot()->axisRect()->rect();
    // The trigger level first: it is what is dragged most.
    for (int l : {3, 0, 1, 2}) {
        // A hidden line must not be grabbed.
        if (!limitShown(l))
            continue;
        for (int i = 0; i < 2; ++i) {
            const double position = limitPosition(l, i);
            const double pixel = l == 0 ? area.left() + position * area.width() / 100.0
                                        : area.bottom() - position * area.height() / 100.0;
            const double at = l == 0 ? widgetPoint.x() : widgetPoint.y();
            // The first line within reach wins, even if a later one lies nearer. The out
            // parameters are written only on a hit.
            if (std::abs(at - pixel) <= kGrabPixels) {
                limit = l;
                line = i;
                return true;
            }
        }
    }
    return false;
}

void LegacyPlot::onPress(QMouseEvent* event)
{
    dragLimit_ = -1;
    // On a miss or another button dragLimit_ ends as -1, which makes the following moves and the
    // release do nothing.
    if (event->button() != Qt::LeftButton || !limitLineAt(event->position(), dragLimit_, dragLine_)) {
        dragLimit_ = -1;
        return;
    }
    Q_EMIT limitGrabbed(dragLimit_);
}

void LegacyPlot::onMove(QMouseEvent* event)
{
    if (dragLimit_ < 0)
        return;
    // The line moves before the signal goes out, so that a listener asking limitPosition reads the
    // new place.
    setLimitPosition(dragLimit_, dragLine_, plotCoordinate(dragLimit_, event->position()));
    Q_EMIT limitMoved(dragLimit_);
    plot()->replot(QCustomPlot::rpQueuedReplot);
}

void LegacyPlot::onRelease(QMouseEvent* /*event*/)
{
    if (dragLimit_ < 0)
        return;
    const int limit = dragLimit_;
    // The drag is over before the listeners run; the local copy keeps the number for the signal.
    dragLimit_ = -1;
    Q_EMIT limitDropped(limit);
}

}  // namespace jov::setup::qor
