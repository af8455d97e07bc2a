/*
 * Builds a black oscilloscope plot with fixed axes and manages the lines dragged over it, its
 * series and its exports. setupChart prepares the plot and, if the mouse is to be tracked, the
 * cursors and the first trigger marker; cursor pairs ignore moves until they are created. A press
 * goes through onChartMouseDown, which finds the line under it and reports its kind, and the drag
 * methods then move a grabbed cursor until its release. Exports turn plotted Y back into each
 * signal's own units through ChannelValue and leave out series without a name.
 */
#include "gui/scope/ScopeChart.h"

#include "gui/charts/ChartSeries.h"
#include "gui/charts/QCustomPlot.h"
#include "gui/scope/ChannelsCsv.h"
#include "gui/scope/ScopeRenderers.h"
#include "gui/scope/ScopeSettings.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace jov::setup::qor {

namespace {

constexpr double kLineWidth = 1.6;
const QColor kLightPink(0xFF, 0xB6, 0xC1);
const QColor kLightBlue(0xAD, 0xD8, 0xE6);
const QColor kRosyBrown(0xBC, 0x8F, 0x8F);
const QColor kCornflowerBlue(0x64, 0x95, 0xED);
const QColor kChartreuse(0x7F, 0xFF, 0x00);
const QColor kGridGreen(0x00, 0x80, 0x00);

// Ticks at a multiple of the division the ticker chose for the labels, with a sub-tick at every
// division between two of them.
class DivisionTicker : public QCPAxisTickerFixed {
protected:
    // With a 10 ms division and labels every 50 ms this gives 50 / 10 - 1 = 4 sub-ticks, one for
    // each division without a label. Rounding absorbs floating-point error in the quotient, and
    // the lower bound of 0 covers a step smaller than the division.
    int getSubTickCount(double step) override
    {
        const double division = tickStep();
        return division > 0.0 ? std::max(0, static_cast<int>(std::lround(step / division)) - 1) : 0;
    }
};
// The offline picture: a zero line over 24 divisions of 10.
constexpr double kOfflineWidth = 240.0;
// Time cursors beyond 24 divisions are out of sight: they come back to X 100.
constexpr double kVisibleDivisions = 24.0;
constexpr double kCursorHome = 100.0;

// The item is an endless line through two points, so the points need only differ in the other
// coordinate: a horizontal line at 3 runs through (0, 3) and (1, 3).
void PlaceLine(QCPItemStraightLine* line, bool horizontal, double at)
{
    if (horizontal) {
        line->point1->setCoords(0.0, at);
        line->point2->setCoords(1.0, at);
    } else {
        line->point1->setCoords(at, 0.0);
        line->point2->setCoords(at, 1.0);
    }
}

}  // namespace

// --- Cursors

bool RangeCursor::create(ScopeChart& chart, bool horizontal, double p0, double p1, const QColor& colour)
{
    if (created_)
        return true;
    // Divisions become Y units here, so the stored positions are Y units too: a pair asked for at
    // 0 and 1 is drawn and stored at 0 and 2.
    if (horizontal) {
        p0 *= 2.0;
        p1 *= 2.0;
    }
    chart_ = &chart;
    lines_[0] = chart.addLine(horizontal, p0, colour);
    lines_[1] = chart.addLine(horizontal, p1, colour);
    if (!lines_[0] || !lines_[1])
        return false;
    stored_ = {p0, p1};
    created_ = true;
    return true;
}

bool RangeCursor::hitTest(double value)
{
    if (grabbed_ < 0) {
        for (int i = 0; i < 2; ++i) {
            if (std::abs(value - position(i)) < kTolerance) {
                grabbed_ = i;
                return true;
            }
        }
        return false;
    }
    // Only the stored number follows the pointer here; the line on the plot moves through
    // setPosition. A value outside the tolerance lets go of the line.
    if (std::abs(value - storedPosition(grabbed_)) < kTolerance)
        setStoredPosition(grabbed_, value);
    else
        grabbed_ = -1;
    return grabbed_ >= 0;
}

bool RangeCursor::isShown() const
{
    // The created flag has to be tested first, because the line pointers are null until create has
    // succeeded.
    return created_ && lines_[0]->visible();
}

void RangeCursor::show(bool visible)
{
    // Hiding or showing a pair that was never created does nothing, so callers need not know
    // whether the chart was set up with mouse tracking.
    if (!created_)
        return;
    lines_[0]->setVisible(visible);
    lines_[1]->setVisible(visible);
}

// Takes a place on the time axis but stores it divided by the scale: X 50 at a scale of 10 is kept
// as 5. The index must be 0 or 1, and the scale must not be zero.
bool TimeMeasureCursors::setPosition(int index, double value)
{
    QCPItemStraightLine* moved = line(index);
    if (!created_ || !moved)
        return false;
    PlaceLine(moved, false, value);
    stored_[static_cast<std::size_t>(index)] = value / scale_;
    return true;
}

void TimeMeasureCursors::setScale(double scale)
{
    if (!created_)
        return;
    // The new scale has to be set before the lines move, since setPosition divides by it again. A
    // stored 5 at a new scale of 20 is placed at 100 and stored back as 100 / 20 = 5, so rescaling
    // leaves the stored value as it was, apart from rounding.
    scale_ = scale;
    for (int i = 0; i < 2; ++i)
        setPosition(i, scale_ * stored_[static_cast<std::size_t>(i)]);
}

// The Y axis has no changing scale, so the plotted and the stored position are the same number.
bool ChannelCursors::setPosition(int index, double value)
{
    QCPItemStraightLine* moved = line(index);
    if (!created_ || !moved)
        return false;
    PlaceLine(moved, true, value);
    stored_[static_cast<std::size_t>(index)] = value;
    return true;
}

// --- The chart

ScopeChart::ScopeChart(QWidget* parent) : BaseQORChart(parent)
{
    // Fixed axes: the mouse grabs markers and cursors only, and tracking starts on a grab.
    plot()->setInteractions(QCP::Interactions());
    disconnect(plot(), &QCustomPlot::mousePress, this, nullptr);
}

ScopeChart::~ScopeChart() = default;

QCPItemStraightLine* ScopeChart::addLine(bool horizontal, double at, const QColor& colour)
{
    // The plot owns the item and deletes it with itself; callers keep a plain pointer and must not
    // delete it.
    auto* line = new QCPItemStraightLine(plot());
    line->setPen(QPen(colour, kLineWidth));
    line->setSelectable(false);
    PlaceLine(line, horizontal, at);
    return line;
}

void ScopeChart::setupChart(bool trackMouse, bool connected, double xMin, double xMax)
{
    initChart();
    xMin_ = xMin;
    xMax_ = xMax;
    QCustomPlot& p = *plot();
    p.setBackground(Qt::black);
    for (QCPAxis* axis : {p.xAxis, p.yAxis}) {
        axis->setBasePen(QPen(Qt::white));
        axis->setTickPen(QPen(Qt::white));
        axis->setSubTickPen(QPen(Qt::white));
        axis->setTickLabelColor(Qt::white);
        axis->setLabelColor(Qt::white);
        axis->grid()->setPen(QPen(kGridGreen, 1.0, Qt::DotLine));
    }
    p.xAxis->setRange(xMin, xMax);
    const ScopeSettings& settings = ScopeSettings::Instance();
    division_ = settings.divisionMs();
    auto xTicker = QSharedPointer<QCPAxisTickerFixed>::create();
    // Labels step by the division times the rate factor, for example 10 * 5 = 50, while division_
    // keeps the setting without the factor.
    xTicker->setTickStep(division_ * settings.rateFactor());
    p.xAxis->setTicker(xTicker);
    p.yAxis->setRange(-10.0, 10.0);
    // Each channel has a scale of its own (the channel list and an exported picture's legend say
    // it): the grid's own numbers would read as values of none of them.
    p.yAxis->setTickLabels(false);
    p.xAxis->setLabel(tr("Time (ms)"));
    auto yTicker = QSharedPointer<QCPAxisTickerFixed>::create();
    yTicker->setTickStep(2.0);
    p.yAxis->setTicker(yTicker);
    // This has to follow the axis setup above: when not connected it goes through setTimeAxis,
    // which replaces the range and the ticker unless the limits and the division already match.
    drawOfflineBaseline(connected);
    if (trackMouse) {
        // The first time cursor starts at the right end of the given range and the second one step
        // beyond it; both stay hidden until they are asked for.
        createCursors(xMax, division_ * settings.rateFactor());
        precision_ = {5.0, 5.0};
        p.setSelectionTolerance(5);
    }
    setDirty();
}

void ScopeChart::setTimeAxis(double xMin, double xMax, double majorUnit, int /*yCrossing*/)
{
    // Successive pages often ask for the same window, and then the ticker need not be built again.
    // The comparison is exact, and all three values must match.
    if (xMin == xMin_ && xMax == xMax_ && majorUnit == division_)
        return;
    xMin_ = xMin;
    xMax_ = xMax;
    division_ = majorUnit;
    plot()->xAxis->setRange(xMin, xMax);
    auto ticker = QSharedPointer<DivisionTicker>::create();
    ticker->setTickStep(majorUnit);
    // A wide window labels every few divisions, so that the labels stay apart; a grid line stands
    // at every division all the same.
    ticker->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
    plot()->xAxis->setTicker(ticker);
    plot()->xAxis->grid()->setVisible(true);
    // Sub-grid lines take the main grid's pen, so a division without a label looks the same as one
    // with a label.
    plot()->xAxis->grid()->setSubGridPen(plot()->xAxis->grid()->pen());
    plot()->xAxis->grid()->setSubGridVisible(true);
    setDirty();
}

void ScopeChart::drawOfflineBaseline(bool connected)
{
    plot()->xAxis->grid()->setVisible(true);
    plot()->yAxis->grid()->setVisible(true);
    if (connected)
        return;
    auto* zero = new QCPItemLine(plot());
    zero->setPen(QPen(kGridGreen, kLineWidth));
    zero->start->setCoords(0.0, 0.0);
    zero->end->setCoords(kOfflineWidth, 0.0);
    setTimeAxis(0.0, kOfflineWidth, 10.0, 120);
    // Black on black: it gives the plot its extent without being seen.
    const int index = addSignalSeries(QString(), 1, Qt::black);
    addPoint(index, 0.0, -5.0);
    addPoint(index, kOfflineWidth, 5.0);
}

void ScopeChart::createCursors(double xStart, double width)
{
    channel1_.create(*this, true, 0.0, 1.0, kLightPink);
    channel1_.show(false);
    channel2_.create(*this, true, 0.0, 1.0, kLightBlue);
    channel2_.show(false);
    setTriggerLevelMarker(0, 0.0);
    // On a later call the pair keeps its lines, so its width must be kept as well; otherwise width
    // would no longer describe the spacing the lines were created with. The trigger marker, by
    // contrast, goes back to level 0 on every call.
    if (!time_.isCreated()) {
        time_.create(*this, false, xStart, xStart + width, kRosyBrown);
        time_.width = width;
    }
    time_.show(false);
}

void ScopeChart::setTriggerLevelMarker(int which, double level)
{
    // A reference into the array, so that a line made on first use is kept there for later calls.
    // Only 0 and 1 are valid for which.
    QCPItemStraightLine*& marker = markers_[static_cast<std::size_t>(which)];
    if (!marker)
        marker = addLine(true, level, which == 0 ? kCornflowerBlue : kChartreuse);
    PlaceLine(marker, true, level);
    levels_[static_cast<std::size_t>(which)] = level;
    plot()->replot();
}

bool ScopeChart::isNearTriggerLevel(int which, double y) const
{
    return std::abs(y - levels_[static_cast<std::size_t>(which)]) < RangeCursor::kTolerance;
}

bool ScopeChart::hitChannelCursors(double y, int& kind)
{
    // A hidden pair must not be grabbed, so visibility is tested before the hit test, which
    // changes the grab state. Where lines of both pairs lie close together, the first pair wins.
    if (channel1_.isShown() && channel1_.hitTest(y)) {
        kind = ChannelCursor1;
        return true;
    }
    if (channel2_.isShown() && channel2_.hitTest(y)) {
        kind = ChannelCursor2;
        return true;
    }
    return false;
}

bool ScopeChart::dragTimeCursor(double x, bool release)
{
    if (!time_.isCreated() || time_.grabbed() < 0)
        return false;
    // The move comes before the release, because release resets the grabbed index that setPosition
    // needs.
    time_.setPosition(time_.grabbed(), x);
    if (release)
        time_.release();
    plot()->replot();
    return true;
}

bool ScopeChart::dragChannelCursor(int kind, double y, bool release)
{
    ChannelCursors& pair = kind == ChannelCursor1 ? channel1_ : channel2_;
    if (!pair.isCreated() || pair.grabbed() < 0)
        return false;
    pair.setPosition(pair.grabbed(), y);
    if (release)
        pair.release();
    if (kind == ChannelCursor1)
        plot()->replot();
    else
        setDirty();
    return true;
}

void ScopeChart::hideAllCursors()
{
    time_.show(false);
    channel1_.show(false);
    channel2_.show(false);
}

QString ScopeChart::csvText() const
{
    // The channels drawn; the offline baseline has no name, a channel without a record no units.
    std::vector<CsvChannel> channels;
    for (int i = 0; i < seriesCount(); ++i) {
        const auto* series = qobject_cast<const SignalSeries*>(seriesAt(i));
        if (series == nullptr || !series->visible() || series->name().isEmpty() || series->data()->isEmpty())
            continue;
        const int id = series->getSignalId();
        // A trial conversion: a signal without a channel record throws here and is skipped, so its
        // converter is never handed to the writer, where the exception would interrupt the whole
        // text.
        try {
            (void)ChannelValue(id, 0.0);
        } catch (const std::out_of_range&) {
            continue;
        }
        // The converter captures the id by value because it is called after this loop pass has
        // ended.
        channels.push_back(CsvChannel{series, CsvHeader(series->name(), units_.value(id)),
                                      [id](double y) { return ChannelValue(id, y); }});
    }
    // The plotted X is already in ms, so the time conversion hands it through unchanged.
    return ChannelsCsvText(
        channels, [](double ms) { return ms; }, CsvLayout::HiResCapture);
}

namespace {

// The channels drawn with a name (not the offline baseline).
std::vector<SignalSeries*> NamedSeries(const ScopeChart& chart)
{
    // The series come in chart order. exportLegend and withLegend both rely on this list, which
    // lets them match legend lines to series by position.
    std::vector<SignalSeries*> named;
    for (int i = 0; i < chart.seriesCount(); ++i) {
        auto* series = qobject_cast<SignalSeries*>(chart.seriesAt(i));
        if (series != nullptr && series->visible() && !series->name().isEmpty())
            named.push_back(series);
    }
    return named;
}

}  // namespace

QStringList ScopeChart::exportLegend() const
{
    QStringList lines;
    for (const SignalSeries* series : NamedSeries(*this)) {
        const int id = series->getSignalId();
        QString line = series->name();
        // Taking the difference between Y 2 and Y 0 cancels a constant offset in the conversion:
        // if Y 0 stands for 3 A and Y 2 for 5 A, the line ends in "2 A/Div".
        try {
            // Two Y units a division.
            const double perDivision = ChannelValue(id, 2.0) - ChannelValue(id, 0.0);
            line += QStringLiteral("  ") +
                    QStringLiteral("%1 %2/Div").arg(QString::number(perDivision, 'g', 4), units_.value(id));
        } catch (const std::out_of_range&) {}
        // A series without a channel record still gets a line, with its name alone, so the list
        // stays as long as the list of named series.
        lines << line;
    }
    return lines;
}

bool ScopeChart::withLegend(const std::function<bool()>& write)
{
    QCustomPlot& p = *plot();
    QCPLegend& legend = *p.legend;
    legend.clearItems();
    const std::vector<SignalSeries*> named = NamedSeries(*this);
    // The lines must be made before the renaming below, because exportLegend reads the series
    // names; afterwards each would carry its scale twice.
    const QStringList lines = exportLegend();
    std::vector<QString> names;
    for (std::size_t i = 0; i < named.size(); ++i) {
        names.push_back(named[i]->name());
        // The legend shows a series under its own name, so the name is replaced by the full legend
        // line for the export and put back once write has returned.
        named[i]->setName(lines[static_cast<int>(i)]);
        named[i]->addToLegend();
    }
    legend.setBrush(Qt::black);
    legend.setBorderPen(QPen(Qt::white));
    legend.setTextColor(Qt::white);
    legend.setVisible(!named.empty());
    const bool written = write();
    legend.setVisible(false);
    legend.clearItems();
    for (std::size_t i = 0; i < named.size(); ++i)
        named[i]->setName(names[i]);
    // Redraws the plot on screen with the legend hidden and the original names back in place.
    p.replot();
    return written;
}

bool ScopeChart::exportPng(const QString& path, QString& error)
{
    return withLegend([&] { return BaseQORChart::exportPng(path, error); });
}

bool ScopeChart::exportPdf(const QString& path, QString& error)
{
    return withLegend([&] { return BaseQORChart::exportPdf(path, error); });
}

void ScopeChart::resetSeriesData()
{
    for (int i = 0; i < seriesCount(); ++i) {
        // Only the points go; the series stays on the chart with its index. Hidden series keep
        // their data. The data lock is not taken here, so holding it is up to the caller.
        QCPGraph* series = seriesAt(i);
        if (series && series->visible())
            series->data()->clear();
    }
}

bool ScopeChart::onChartMouseDown(const QPoint& point, int& kind)
{
    const double y = plot()->yAxis->pixelToCoord(point.y());
    // The order decides who gets a press near several lines: channel cursors, then the trigger
    // levels, then the time cursors. Where a horizontal and a vertical line cross, the horizontal
    // one is therefore taken. If nothing is hit, kind keeps the caller's value and no tracking
    // starts.
    if (hitChannelCursors(y, kind)) {
        // kind is set
    } else if (isNearTriggerLevel(0, y)) {
        kind = TriggerLevel1;
    } else if (secondTriggerMarkerShown() && isNearTriggerLevel(1, y)) {
        kind = TriggerLevel2;
    } else if (timeCursorsShown() && hitTimeCursors(plot()->xAxis->pixelToCoord(point.x()))) {
        kind = TimeCursor;
    } else {
        return false;
    }
    startMouseTracking();
    return true;
}

bool ScopeChart::dragTimeCursorAt(const QPoint& point, bool release)
{
    return dragTimeCursor(plot()->xAxis->pixelToCoord(point.x()), release);
}

void ScopeChart::showSecondTriggerMarker(bool show)
{
    // The second marker is made at level 0 the first time it is shown. Hiding never creates it,
    // and showing it again keeps the level it had.
    if (show && !markers_[1])
        setTriggerLevelMarker(1, 0.0);
    if (markers_[1])
        markers_[1]->setVisible(show);
}

void ScopeChart::showFirstTriggerMarker(bool show)
{
    if (markers_[0])
        markers_[0]->setVisible(show);
}

bool ScopeChart::firstTriggerMarkerShown() const
{
    return markers_[0] && markers_[0]->visible();
}

bool ScopeChart::secondTriggerMarkerShown() const
{
    return markers_[1] && markers_[1]->visible();
}

void ScopeChart::setTimeCursorScale(double timePerDivMs)
{
    // At half a second a division and more, the cursors cannot be told from the samples.
    if (timePerDivMs >= 500.0) {
        time_.show(false);
        plot()->replot();
    }
    // The scale is applied even when the cursors have just been hidden, so that they stand at the
    // right place if shown again: a stored 5 goes to X 2500 at 500 ms a division.
    time_.setScale(timePerDivMs);
}

void ScopeChart::setHitPrecision(double timePerDivMs)
{
    if (timePerDivMs != precision_.width()) {
        // The precision grows with the division but never drops below 5: 2 ms a division gives 5,
        // and 20 ms gives 20.
        const double precision = timePerDivMs > 5.0 ? timePerDivMs : 5.0;
        precision_ = {precision, precision};
        plot()->setSelectionTolerance(static_cast<int>(precision));
    }
    const double limit = kVisibleDivisions * timePerDivMs;
    // At 10 ms a division the limit is 24 * 10 = 240. One cursor beyond it is enough to bring both
    // back, so the pair returns with the spacing it was created with.
    if (time_.isCreated() && (time_.storedPosition(0) > limit || time_.storedPosition(1) > limit)) {
        time_.setPosition(0, kCursorHome);
        time_.setPosition(1, kCursorHome + time_.width);
        time_.setStoredPosition(0, kCursorHome);
        time_.setStoredPosition(1, kCursorHome + time_.width);
        setDirty();
    }
}

}  // namespace jov::setup::qor
