/*
 * Draws the auto-tune response charts: magnitude and phase over a logarithmic frequency axis, and
 * a step response over milliseconds. Each override of setupChart first runs the base version,
 * which builds the plot and calls the virtual createSeries, so the series indices exist before
 * units, ranges or points are set. setResponses only stores copies; redraw then clears the old
 * points, lets plotData work out the axis ranges and add the new ones, and marks the chart dirty.
 * Points that fail Drawable count neither for the ranges nor for the curves.
 */
#include "gui/tuning/ResponseCharts.h"

#include "gui/charts/ChartSeries.h"
#include "gui/tuning/TuningTexts.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace jov::setup::qor {

namespace {

// LegendColour in ResultChartPanes.cpp repeats the three series colours as literals. A change here
// needs the same change there, or the legend images stop matching the curves.
const QColor kModelColour(0xFF, 0x00, 0x00);
const QColor kMeasuredColour(0x00, 0xFE, 0xFE);
const QColor kStepColour(0xAD, 0xFF, 0x2F);
const QColor kGridColour(0xD3, 0xD3, 0xD3);

// The frequency axis of an empty Bode chart.
constexpr double kLowestSetupFrequency = 1.0;
constexpr double kHighestSetupFrequency = 4000.0;

void SetWidth(QCPGraph* series, double width)
{
    // pen() returns a copy, so the changed pen has to be set back; starting from it keeps the
    // series' colour.
    QPen pen = series->pen();
    pen.setWidthF(width);
    series->setPen(pen);
}

// Low and high over the values that can be drawn; false when there is none.
struct Extent {
    // The bounds start inverted, so Found() is false until the first Take, and a single value
    // gives low == high, which counts as found. Callers filter with Drawable first, because an
    // infinite value would stretch the range without limit.
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    void Take(double value)
    {
        low = std::min(low, value);
        high = std::max(high, value);
    }
    bool Found() const { return low <= high; }
};

bool Drawable(const autotune::FrequencyPoint& point, double value)
{
    // Zero and negative frequencies have no place on a logarithmic axis, and plotValues takes
    // log10 of the extremes.
    return point.frequency > 0 && std::isfinite(point.frequency) && std::isfinite(value);
}

bool Drawable(const autotune::StepPoint& point)
{
    return std::isfinite(point.time) && std::isfinite(point.output);
}

std::vector<autotune::StepPoint> InMilliseconds(const std::vector<autotune::StepPoint>& points)
{
    // Works on a copy: the stored points stay in seconds, so repeated redraws do not scale them
    // again.
    std::vector<autotune::StepPoint> converted = points;
    for (autotune::StepPoint& point : converted)
        point.time *= 1000.0;
    return converted;
}

}  // namespace

// With a step of 20, the values 0 to 20 give -20 to 40, since both bounds lie on multiples, while
// -47 to 3 gives -60 to 20 with no extra margin. The step must be greater than zero, because the
// bounds are divided by it.
AxisRange ComputeAxisRange(double low, double high, double step)
{
    AxisRange range;
    range.step = step;
    range.lower = std::floor(low / step) * step;
    // fmod keeps the sign of its first argument, so r is negative for a negative low. With low -59
    // and step 60, floor gives -60 and r is about -0.98: the curve would almost touch the edge, so
    // the range starts at -120.
    const double r = std::fmod(low, step) / step;
    if (r == 0 || (r < 0 && std::abs(r) > 0.9))
        range.lower -= step;
    range.upper = std::ceil(high / step) * step;
    // The same test at the upper end: high -5 with step 60 rounds up to 0, s is about -0.08, and
    // the range ends at 60.
    const double s = std::fmod(high, step) / step;
    if (s == 0 || (s < 0 && std::abs(s) < 0.1))
        range.upper += step;
    return range;
}

double UpperDecadeBound(double frequency)
{
    // The frequency must be above zero for the logarithm. For 350 the decade is 100, the multiple
    // 4 is the first to reach it, and the result is 500.
    const double decade = std::pow(10.0, std::floor(std::log10(frequency)));
    for (int multiple = 1; multiple < 10; ++multiple) {
        // A little slack, so that 3000 computed as 2999.9999 still counts as on the grid line.
        if (multiple * decade >= frequency * (1.0 - 1e-12))
            return (multiple + 1) * decade;
    }
    // Reached above nine times the decade: for 950 the next grid line is 1000, and one more step
    // in that new decade makes 2000.
    return 20.0 * decade;
}

void AutoTuneScopeChart::setupChart(const QString& title, const QString& xName, const QString& yName)
{
    initChart();
    setObjectName(QStringLiteral("chart%1").arg(chartNumber()));
    QCustomPlot* chart = plot();
    // The title element is made once, and a later call only changes its text; otherwise each call
    // would insert another row. The new row 0 moves the axis rectangle down and leaves cell (0, 0)
    // free for the title.
    if (title_ == nullptr) {
        chart->plotLayout()->insertRow(0);
        title_ = new QCPTextElement(chart, title, QFont(font().family(), font().pointSize() + 1, QFont::Bold));
        chart->plotLayout()->addElement(0, 0, title_);
    }
    title_->setText(title);
    chart->setBackground(Qt::white);
    for (QCPAxis* axis : {chart->xAxis, chart->yAxis}) {
        // Width 0 is a cosmetic pen in Qt: one pixel wide at any scale.
        axis->grid()->setPen(QPen(kGridColour, 0, Qt::SolidLine));
        axis->setBasePen(QPen(Qt::black));
        axis->setTickLabelColor(Qt::black);
        axis->setLabelColor(Qt::black);
    }
    chart->xAxis->setLabel(xName);
    chart->yAxis->setLabel(yName);
    chart->plotLayout()->setMargins(QMargins(0, 2, 0, 0));
    enableCursors();
    // Virtual, so the series of the derived chart exist as well once this base set-up returns.
    createSeries();
}

void AutoTuneScopeChart::createSeries()
{
    modelSeries_ = addSignalSeries(kModelSeriesName, ModelSeriesId, kModelColour);
    SetWidth(seriesAt(modelSeries_), 1.6);
}

void AutoTuneScopeChart::redraw()
{
    // Virtual too: a Bode chart drops its logarithmic axis here and gets it back in plotData.
    clearAllSeries();
    plotData();
    setDirty();
}

void AutoTuneScopeChart::setAxisRange(QCPAxis* axis, double low, double high, double step)
{
    setFixedAxis(axis, ComputeAxisRange(low, high, step));
}

void AutoTuneScopeChart::setFixedAxis(QCPAxis* axis, const AxisRange& range)
{
    QSharedPointer<QCPAxisTickerFixed> ticker(new QCPAxisTickerFixed);
    ticker->setTickStep(range.step);
    // Zoomed far out, the ticks thin out to multiples of the step.
    ticker->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
    axis->setTicker(ticker);
    setFixedRange(axis, range.lower, range.upper);
}

AxisRange AutoTuneScopeChart::axisRange(QCPAxis* axis) const
{
    AxisRange range{axis->range().lower, axis->range().upper, 0};
    // A logarithmic or automatic ticker is not a QCPAxisTickerFixed, so for such an axis the step
    // stays 0.
    if (auto fixed = axis->ticker().dynamicCast<QCPAxisTickerFixed>())
        range.step = fixed->tickStep();
    return range;
}

QString AutoTuneScopeChart::title() const
{
    return title_ != nullptr ? title_->text() : QString();
}

void BodePlotBase::setupChart(const QString& title, const QString& xName, const QString& yName)
{
    AutoTuneScopeChart::setupChart(title, xName, yName);
    setLogFrequencyAxis(true);
    setFixedRange(plot()->xAxis, kLowestSetupFrequency, kHighestSetupFrequency);
}

void BodePlotBase::createSeries()
{
    AutoTuneScopeChart::createSeries();
    new DataPointsSeries(*this, kMeasuredSeriesName, MeasuredSeriesId, kMeasuredColour, 2.0);
    // The constructor hands back no index, so it is read from the count at once, while the new
    // series is still the last one.
    measuredSeries_ = seriesCount() - 1;
}

void BodePlotBase::setLogFrequencyAxis(bool on)
{
    // Scale type and ticker change together, since the logarithmic ticker places its ticks by
    // decades and a linear axis needs evenly spaced ones.
    QCPAxis* axis = plot()->xAxis;
    if (on) {
        axis->setScaleType(QCPAxis::stLogarithmic);
        axis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTickerLog));
        axis->grid()->setSubGridVisible(true);
        axis->grid()->setSubGridPen(QPen(kGridColour, 0, Qt::DotLine));
    } else {
        axis->setScaleType(QCPAxis::stLinear);
        axis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
        axis->grid()->setSubGridVisible(false);
    }
}

// Also runs when a pane clears its charts without redrawing; the axis then stays linear until the
// next plotData.
void BodePlotBase::clearAllSeries()
{
    // The log axis goes with the points; plotData sets it again for new ones.
    setLogFrequencyAxis(false);
    AutoTuneScopeChart::clearAllSeries();
}

void BodePlotBase::setResponses(const std::vector<autotune::FrequencyPoint>& model,
                                const std::vector<autotune::FrequencyPoint>& measured)
{
    if (&model != &model_)
        model_ = model;
    if (&measured != &measured_)
        measured_ = measured;
}

// The member pointer selects magnitude or phase, so both charts share this code. A first pass over
// both curves finds their common range, and a second adds the points.
void BodePlotBase::plotValues(double autotune::FrequencyPoint::*value, double step)
{
    setLogFrequencyAxis(true);
    Extent values;
    Extent frequencies;
    for (const auto* points : {&model_, &measured_}) {
        for (const autotune::FrequencyPoint& point : *points) {
            if (!Drawable(point, point.*value))
                continue;
            values.Take(point.*value);
            frequencies.Take(point.frequency);
        }
    }
    // Nothing to draw: the chart keeps the axes it has.
    if (!values.Found())
        return;
    setAxisRange(plot()->yAxis, values.low, values.high, step);
    for (const auto& [points, series] : {std::pair{&model_, modelSeries_}, std::pair{&measured_, measuredSeries_}}) {
        for (const autotune::FrequencyPoint& point : *points) {
            if (Drawable(point, point.*value))
                addPoint(series, point.frequency, point.*value);
        }
    }
    // Both extents take the same points, so the frequencies here are finite and above zero.
    // Measurements from 30 to 950 Hz are shown from 10 to 2000.
    const double lower = std::pow(10.0, std::floor(std::log10(frequencies.low)));
    setFixedRange(plot()->xAxis, lower, UpperDecadeBound(frequencies.high));
}

void MagResponseChart::setupChart(const QString& title, const QString& xName, const QString& yName)
{
    BodePlotBase::setupChart(title, xName, yName);
    setUnits(QStringLiteral("Hz"), QStringLiteral("dB"));
    // The range of a chart without data; plotValues replaces it once there is a point to draw.
    setFixedAxis(plot()->yAxis, {-100, 20, 20});
}

void MagResponseChart::plotData()
{
    plotValues(&autotune::FrequencyPoint::magnitude, 20);
}

void PhaseResponseChart::setupChart(const QString& title, const QString& xName, const QString& yName)
{
    BodePlotBase::setupChart(title, xName, yName);
    setUnits(QStringLiteral("Hz"), QStringLiteral("deg"));
    setFixedAxis(plot()->yAxis, {-180, 180, 60});
}

void PhaseResponseChart::plotData()
{
    plotValues(&autotune::FrequencyPoint::phase, 60);
}

void StepResponseChart::setupChart(const QString& title, const QString& xName, const QString& yName)
{
    AutoTuneScopeChart::setupChart(title, xName, yName);
    // The values' units are those of the signals shown (setValueUnits).
    setUnits(QStringLiteral("ms"), QString());
    // Needs the series made by the base set-up. The new chart shows the step alone, with the
    // amplitude stored so far.
    drawStepInput(kSetupStepLength);
    setFixedAxis(plot()->xAxis, {-1, kSetupStepLength, 10});
    setFixedAxis(plot()->yAxis, {-0.25, 1.5, 0.25});
}

void StepResponseChart::setValueUnits(const QString& units)
{
    setUnits(QStringLiteral("ms"), units);
}

void StepResponseChart::createSeries()
{
    AutoTuneScopeChart::createSeries();
    measuredSeries_ = addSignalSeries(kMeasuredSeriesName, MeasuredSeriesId, kMeasuredColour);
    stepSeries_ = addSignalSeries(kStepInputSeriesName, StepInputSeriesId, kStepColour);
    SetWidth(seriesAt(stepSeries_), 1.8);
}

void StepResponseChart::setResponses(const std::vector<autotune::StepPoint>& model,
                                     const std::vector<autotune::StepPoint>& measured, double stepAmplitude)
{
    stepAmplitude_ = stepAmplitude;
    if (&model != &model_)
        model_ = model;
    if (&measured != &measured_)
        measured_ = measured;
}

void StepResponseChart::drawStepInput(double length)
{
    // Two points at time 0 make the edge vertical; the lead-in from -1 ms shows the level before
    // the step.
    addPoint(stepSeries_, -1, 0);
    addPoint(stepSeries_, 0, 0);
    addPoint(stepSeries_, 0, stepAmplitude_);
    addPoint(stepSeries_, length, stepAmplitude_);
}

void StepResponseChart::plotData()
{
    const std::vector<autotune::StepPoint> model = InMilliseconds(model_);
    const std::vector<autotune::StepPoint> measured = InMilliseconds(measured_);
    Extent times;
    Extent values;
    for (const auto* points : {&model, &measured}) {
        for (const autotune::StepPoint& point : *points) {
            if (Drawable(point)) {
                times.Take(point.time);
                values.Take(point.output);
            }
        }
    }
    // Nothing recorded: the chart keeps its axes and its step.
    if (!times.Found()) {
        drawStepInput(kSetupStepLength);
        return;
    }
    // Taken from the converted points, so the rise times are on the same millisecond scale as the
    // axis.
    const double rise = std::max(autotune::StepRiseTime(model), autotune::StepRiseTime(measured));
    // Four times the slower rise, rounded up to 10 ms: a rise of 6 gives 24 and so 30. For a
    // recording of 200 ms the span is then 30, the ticks are 5 apart and the axis runs from -5 to
    // 35. Later points are still added, outside the first view.
    const double horizon = 10.0 * std::ceil(4.0 * rise / 10.0);
    const double last = std::max(times.high, 0.0);
    const double span = std::min(last, horizon);
    const double timeStep = span > 50 ? 10 : span > 20 ? 5 : 1;
    // Zero lies on a multiple, so the axis starts one tick before it; as a tick is at least 1 ms,
    // the step's lead-in is in view.
    setAxisRange(plot()->xAxis, 0, span, timeStep);

    const double largest = std::max(values.high, 0.0);
    const double valueStep = largest > 1000  ? 250
                             : largest > 100 ? 25
                             : largest > 20  ? 5
                             : largest > 10  ? 2.5
                             : largest > 5   ? 1.25
                                             : 0.25;
    // The axis reaches at least 1, so small responses keep the usual scale, except for the tiny
    // ones handled below.
    double top = std::max(1.0, largest);
    double tick = valueStep;
    if (largest > 0 && largest < 0.1) {
        // A step of less than a tenth of a unit (a position step of a small fraction of a
        // revolution) is framed on its own size: on the axis of one unit it would lie flat on the
        // zero line.
        const double decade = std::pow(10.0, std::floor(std::log10(largest)));
        // Between 1 and 10, and picks a tick that suits the leading digit. For 0.034 the decade is
        // 0.01, the ratio 3.4 and the tick 0.01, which gives an axis from -0.01 to 0.04.
        const double ratio = largest / decade;
        tick = decade * (ratio > 5 ? 2.5 : ratio > 2 ? 1.0 : 0.5);
        top = largest;
    }
    setAxisRange(plot()->yAxis, 0, top, tick);

    for (const auto& [points, series] : {std::pair{&model, modelSeries_}, std::pair{&measured, measuredSeries_}}) {
        for (const autotune::StepPoint& point : *points) {
            if (Drawable(point))
                addPoint(series, point.time, point.output);
        }
    }
    // Drawn to the end of the recording rather than of the span, so the step line goes on when the
    // user zooms out.
    drawStepInput(last);
}

LegendChart::LegendChart(QWidget* parent) : QWidget(parent), plot_(new QCustomPlot(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plot_);
    plot_->setBackground(QColor(0xD3, 0xD3, 0xD3));
    plot_->axisRect()->setBackground(QColor(0xD3, 0xD3, 0xD3));
    plot_->xAxis->setVisible(false);
    plot_->yAxis->setVisible(false);
    plot_->xAxis->grid()->setVisible(false);
    plot_->yAxis->grid()->setVisible(false);
    plot_->axisRect()->setAutoMargins(QCP::msNone);
    plot_->axisRect()->setMargins(QMargins(0, 0, 0, 0));
    plot_->legend->setVisible(true);
    plot_->legend->setBrush(QColor(0xD3, 0xD3, 0xD3));
    plot_->legend->setBorderPen(Qt::NoPen);
    // Inset 0 is the legend, which QCustomPlot places in the axis rectangle's inset layout.
    plot_->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignLeft | Qt::AlignTop);
    // Series without points: the legend shows their names and colours.
    QCPGraph* model = plot_->addGraph();
    model->setName(kModelSeriesName);
    model->setPen(QPen(kModelColour, 1.6));
    QCPGraph* measured = plot_->addGraph();
    measured->setName(kMeasuredSeriesName);
    measured->setPen(QPen(kMeasuredColour, 1.6));
}

}  // namespace jov::setup::qor
