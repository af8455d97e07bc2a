/*
 * Checks the tuning result charts from the axis arithmetic up to what a user does with the mouse.
 * The first tests call the range functions alone; the others follow the path of a chart:
 * setupChart sets titles and default axes, setResponses hands over the data, and redraw fills the
 * series and fits the axes. Results are read back from the plot itself as axis ranges and series
 * points. Step times go in as seconds and are drawn in milliseconds, so expected keys are a
 * thousand times the input. The cursor test needs a chart that is really on screen, because it
 * works in pixels.
 */
#include "gui/charts/ChartContextMenu.h"
#include "gui/charts/ChartCursors.h"
#include "framework/QtTestEnvironment.h"
#include "gui/charts/ChartSeries.h"
#include "gui/tuning/AutoTuneChartsDlg.h"
#include "gui/tuning/ResponseCharts.h"
#include "gui/tuning/TuningTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace jov::setup::qor {
namespace {

using autotune::FrequencyPoint;
using autotune::StepPoint;

// The first row is the input, the second the bounds expected from it. The cases are filled by
// position, so the order of the fields matters.
struct RangeCase {
    double low, high, step;
    double lower, upper;
};

TEST(ResponseChartAxes, RangeCoversTheValuesOnMultiplesOfTheStep)
{
    // In the last row neither end is near a multiple of 20, so the bounds are just the next ones
    // outward: -30 goes down to -40 and -10.5 up to 0. In the third row -19.5 is so close to -20
    // that the bound moves on to -40.
    const RangeCase cases[] = {
        {-179.9, 179.9, 60, -240, 180},  // within a tenth above -180: a margin; 179.9 rounds up to 180
        {0, 1, 0.25, -0.25, 1.25},       // both on multiples: a step of margin each
        {-19.5, -0.5, 20, -40, 20},     {0, 8, 1, -1, 9}, {-30, -10.5, 20, -40, 0},
    };
    for (const RangeCase& c : cases) {
        const AxisRange range = ComputeAxisRange(c.low, c.high, c.step);
        EXPECT_DOUBLE_EQ(range.lower, c.lower) << c.low << ".." << c.high;
        EXPECT_DOUBLE_EQ(range.upper, c.upper) << c.low << ".." << c.high;
        EXPECT_DOUBLE_EQ(range.step, c.step);
    }
}

TEST(ResponseChartAxes, FrequencyAxisEndsOnTheNextDecadeLine)
{
    const std::pair<double, double> cases[] = {{4000, 5000}, {950, 2000}, {1000, 2000},
                                               {3000, 4000}, {12, 30},    {0.5, 0.6}};
    // The tolerance is relative, as the bounds run from 0.6 to 5000.
    for (const auto& [frequency, bound] : cases)
        EXPECT_NEAR(UpperDecadeBound(frequency), bound, bound * 1e-12) << frequency;
}

class ResponseCharts : public ::testing::Test {
protected:
    // Gives the x coordinates in drawing order. Equal keys are all kept, which the input step
    // depends on for its vertical edge.
    static std::vector<double> Keys(const QCPGraph* series)
    {
        std::vector<double> keys;
        for (const QCPGraphData& point : *series->data())
            keys.push_back(point.key);
        return keys;
    }
    static QCPRange Range(const QCPAxis* axis) { return axis->range(); }

    // Qt needs an application object before the first widget is made. As a fixture member this is
    // set up before the test body runs; the axis tests above create no widgets and do without it.
    QApplication& app = qortest::EnsureApplication();
};

// An 8 ms step that rises in 1 ms, sampled every ms.
std::vector<StepPoint> EightMillisecondStep()
{
    std::vector<StepPoint> points;
    // Nine points with times in seconds. The output, the last value, is 0 at first, 0.5 after 1 ms
    // and 0.96 from 2 ms on.
    for (int i = 0; i <= 8; ++i)
        points.push_back({i * 0.001, 1.0, i == 0 ? 0.0 : i == 1 ? 0.5 : 0.96});
    return points;
}

TEST_F(ResponseCharts, StepChartRangesTimeByRiseAndValuesFromOne)
{
    StepResponseChart chart;
    chart.setupChart(kStepChartTitle, kTimeAxisName, kAmplitudeAxisName);
    EXPECT_EQ(chart.title(), "Step-Response");
    EXPECT_EQ(chart.plot()->xAxis->label(), "Time (msec)");
    EXPECT_EQ(Range(chart.plot()->xAxis), QCPRange(-1, 100));
    EXPECT_EQ(Range(chart.plot()->yAxis), QCPRange(-0.25, 1.5));
    // Two points share time 0, one at the foot and one at the top of the step, so the edge is
    // drawn upright. The line then runs on to the end of the default axis.
    EXPECT_EQ(Keys(chart.seriesAt(chart.stepSeriesIndex())), (std::vector<double>{-1, 0, 0, 100}));

    const std::vector<StepPoint> step = EightMillisecondStep();
    chart.setResponses(step, step, 0.8);
    chart.redraw();
    // The last sample, 0.008 s, is drawn at 8 ms. That is on a multiple of the step of 1, so a
    // margin is added at both ends, as in the 0 to 8 case of the range test.
    EXPECT_EQ(Range(chart.plot()->xAxis), QCPRange(-1, 9));
    EXPECT_DOUBLE_EQ(chart.axisRange(chart.plot()->xAxis).step, 1);
    EXPECT_EQ(Range(chart.plot()->yAxis), QCPRange(-0.25, 1.25));
    const std::vector<double> drawn = Keys(chart.seriesAt(chart.modelSeriesIndex()));
    EXPECT_EQ(drawn.size(), 9u);
    EXPECT_DOUBLE_EQ(drawn.back(), 8.0);
    const QCPGraph* input = chart.seriesAt(chart.stepSeriesIndex());
    EXPECT_EQ(Keys(input), (std::vector<double>{-1, 0, 0, 8}));
    // The input line ends at the amplitude passed to setResponses, 0.8, and not at the 1.0 held in
    // the points.
    EXPECT_DOUBLE_EQ((input->data()->constEnd() - 1)->value, 0.8);

    // The same data again draws the same chart: the chart converts copies only.
    chart.setResponses(step, step, 0.8);
    chart.redraw();
    EXPECT_EQ(Keys(chart.seriesAt(chart.modelSeriesIndex())), drawn);
    EXPECT_EQ(Range(chart.plot()->xAxis), QCPRange(-1, 9));
}

TEST_F(ResponseCharts, StepChartValueStepFollowsTheLargestValue)
{
    const std::pair<double, double> cases[] = {{1200, 250}, {150, 25}, {30, 5}, {15, 2.5}, {6, 1.25}, {3, 0.25}};
    // One chart serves all cases, so the step has to be worked out again on each redraw; one kept
    // from a larger case would show up here.
    StepResponseChart chart;
    chart.setupChart(kStepChartTitle, kTimeAxisName, kAmplitudeAxisName);
    for (const auto& [largest, step] : cases) {
        std::vector<StepPoint> points = EightMillisecondStep();
        // The outputs end at 0.96, so this factor makes the largest exactly the case's value. The
        // amplitude of 1 passed below stays smaller than each of them.
        for (StepPoint& point : points)
            point.output *= largest / 0.96;
        chart.setResponses(points, {}, 1);
        chart.redraw();
        EXPECT_DOUBLE_EQ(chart.axisRange(chart.plot()->yAxis).step, step) << largest;
    }
}

TEST_F(ResponseCharts, BodeChartsDrawMagnitudeAndPhaseOnADecadeAxis)
{
    const std::vector<FrequencyPoint> model{{10, -3, -20}, {100, -12, -95}, {950, -35.5, -170}};
    const std::vector<FrequencyPoint> measured{{20, -4, -30}, {400, -25, -150}};
    MagResponseChart magnitude;
    magnitude.setupChart(kMagnitudeChartTitle, kFrequencyAxisName, kMagnitudeAxisName);
    PhaseResponseChart phase;
    phase.setupChart(kPhaseChartTitle, kFrequencyAxisName, kPhaseAxisName);
    // The list's type is written out because the two addresses have different types and nothing
    // common would be deduced.
    for (BodePlotBase* chart : std::initializer_list<BodePlotBase*>{&magnitude, &phase}) {
        chart->setResponses(model, measured);
        chart->redraw();
        EXPECT_EQ(chart->plot()->xAxis->scaleType(), QCPAxis::stLogarithmic);
        // The model reaches further than the measurement, 950 against 400, so it sets the upper
        // end: 950 leads to 2000.
        EXPECT_EQ(Range(chart->plot()->xAxis), QCPRange(10, 2000));
        EXPECT_EQ(Keys(chart->seriesAt(chart->modelSeriesIndex())), (std::vector<double>{10, 100, 950}));
        EXPECT_EQ(Keys(chart->seriesAt(chart->measuredSeriesIndex())), (std::vector<double>{20, 400}));
        // The measured response must be a series of dots, which the cast can tell from a plain
        // line.
        EXPECT_NE(dynamic_cast<DataPointsSeries*>(chart->seriesAt(chart->measuredSeriesIndex())), nullptr);
    }
    // Values from -35.5 to -3 are framed by the multiples of 20 around them. The phase, from -170
    // to -20, is framed in the same way by multiples of 60.
    EXPECT_EQ(Range(magnitude.plot()->yAxis), QCPRange(-40, 0));
    EXPECT_EQ(Range(phase.plot()->yAxis), QCPRange(-180, 0));
    EXPECT_DOUBLE_EQ((magnitude.seriesAt(magnitude.modelSeriesIndex())->data()->constEnd() - 1)->value, -35.5);
}

TEST_F(ResponseCharts, EmptyOrUndrawableResponsesKeepTheAxes)
{
    const double inf = std::numeric_limits<double>::infinity();
    // No point here can be drawn: 0 and -5 have no place on a logarithmic axis, one magnitude is
    // infinite, and one frequency is not a number.
    const std::vector<FrequencyPoint> undrawable{{0, -3, -20}, {100, -inf, -95}, {-5, 1, 1}, {std::nan(""), 1, 1}};
    MagResponseChart magnitude;
    magnitude.setupChart(kMagnitudeChartTitle, kFrequencyAxisName, kMagnitudeAxisName);
    for (const auto& data : {std::vector<FrequencyPoint>{}, undrawable}) {
        magnitude.setResponses(data, data);
        magnitude.redraw();
        EXPECT_EQ(Range(magnitude.plot()->xAxis), QCPRange(1, 4000));
        EXPECT_EQ(Range(magnitude.plot()->yAxis), QCPRange(-100, 20));
        EXPECT_TRUE(magnitude.seriesAt(magnitude.modelSeriesIndex())->data()->isEmpty());
        EXPECT_TRUE(magnitude.seriesAt(magnitude.measuredSeriesIndex())->data()->isEmpty());
    }
    // One undrawable point among good ones is left out.
    magnitude.setResponses(undrawable, {{50, -6, 0}});
    magnitude.redraw();
    EXPECT_EQ(Keys(magnitude.seriesAt(magnitude.modelSeriesIndex())).size(), 0u);
    // The 50 Hz point alone counts: the axis starts at the decade below it and ends at 60. Had the
    // point at 100 with its infinite magnitude been counted, the axis would reach further.
    EXPECT_EQ(Range(magnitude.plot()->xAxis), QCPRange(10, 60));

    StepResponseChart step;
    step.setupChart(kStepChartTitle, kTimeAxisName, kAmplitudeAxisName);
    // The amplitude of 1 does not count as data; without any points the axes from setupChart stay.
    step.setResponses({}, {}, 1);
    step.redraw();
    EXPECT_EQ(Range(step.plot()->xAxis), QCPRange(-1, 100));
    EXPECT_EQ(Range(step.plot()->yAxis), QCPRange(-0.25, 1.5));
}

// A step of a small fraction of a unit (a position step of 0.0007 rev) is framed on its own size,
// not drawn flat on the zero line of a one-unit axis.
TEST_F(ResponseCharts, AStepSmallerThanOneUnitIsFramedOnItsOwnSize)
{
    StepResponseChart step;
    step.setupChart(kStepChartTitle, kTimeAxisName, kAmplitudeAxisName);
    std::vector<StepPoint> ramp;
    // Rises by 0.00007 every half millisecond, reaches 0.0007 after 5 ms and stays there until 20
    // ms.
    for (int i = 0; i <= 40; ++i)
        ramp.push_back({i * 0.0005, 0.0007, std::min(0.0007, i * 0.00007)});
    step.setResponses(ramp, ramp, 0.0007);
    step.redraw();
    const QCPRange shown = Range(step.plot()->yAxis);
    // Two limits instead of an exact range: the top must hold the whole step and yet stay below
    // about three times its size.
    EXPECT_GE(shown.upper, 0.0007);
    EXPECT_LT(shown.upper, 0.002);
}

// Drags a cursor of the chart by its line to the pixel column of x, as a user does with the mouse.
void DragCursor(AutoTuneScopeChart& chart, int cursor, double x)
{
    QCustomPlot* plot = chart.plot();
    // The cursor line is upright, so any height within the plot area would hit it; the middle is
    // well clear of the edges.
    const int y = static_cast<int>(plot->yAxis->coordToPixel(plot->yAxis->range().center()));
    // Starts from where the cursor stands now. coordToPixel takes the axis scale into account, so
    // this works on linear and logarithmic axes alike.
    const QPoint from(static_cast<int>(std::lround(plot->xAxis->coordToPixel(chart.cursors()->position(cursor)))), y);
    const QPoint to(static_cast<int>(std::lround(plot->xAxis->coordToPixel(x))), y);
    QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(plot, (from + to) / 2);
    QTest::mouseMove(plot, to);
    QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, to);
}

// The cursors of a Bode chart (logarithmic frequency axis) and of a step chart: shown from the
// menu, dragged by their lines without moving the view, read where they stand.
TEST_F(ResponseCharts, CursorsReadTheSeriesWhereTheUserDragsThem)
{
    MagResponseChart magnitude;
    magnitude.setupChart(kMagnitudeChartTitle, kFrequencyAxisName, kMagnitudeAxisName);
    magnitude.setResponses({{10, 0, 0}, {100, -20, 0}, {1000, -40, 0}}, {{10, 1, 0}, {1000, -39, 0}});
    magnitude.redraw();
    StepResponseChart step;
    step.setupChart(kStepChartTitle, kTimeAxisName, kAmplitudeAxisName);
    // A ramp to 1 over 10 ms, then flat: the model reads 0.5 at 5 ms.
    std::vector<StepPoint> ramp;
    for (int i = 0; i <= 40; ++i)
        ramp.push_back({i * 0.0005, 1.0, std::min(1.0, i * 0.05)});
    step.setResponses(ramp, {}, 1.0);
    step.setValueUnits(QStringLiteral("A"));
    step.redraw();

    struct Case {
        AutoTuneScopeChart* chart;
        double to;          // where cursor 1 is dragged
        double modelValue;  // the model's value there
        QString xUnits;
        QString yUnits;
    };
    // The square root of 10 times 100 is about 31.6 Hz, halfway between the two points on a
    // logarithmic axis. The drawn line reads -10 there; interpolating over the plain frequency
    // would give about -4.8.
    for (const Case& c : {Case{&magnitude, std::sqrt(10.0 * 100.0), -10, "Hz", "dB"}, Case{&step, 5, 0.5, "ms", "A"}}) {
        AutoTuneScopeChart& chart = *c.chart;
        chart.resize(800, 500);
        chart.show();
        // Mouse positions have meaning only once the window is on screen and laid out; the replot
        // brings the pixel positions up to date.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
        chart.plot()->replot();
        ASSERT_NE(chart.cursors(), nullptr);
        EXPECT_FALSE(chart.cursors()->isShown());
        ASSERT_TRUE(guitest::RightClickAndChoose(chart, QStringLiteral("Show C&ursors")))
            << chart.title().toStdString();
        ASSERT_TRUE(chart.cursors()->isShown());
        const QCPRange view = Range(chart.plot()->xAxis);
        DragCursor(chart, 0, c.to);
        EXPECT_EQ(Range(chart.plot()->xAxis), view) << "the drag moved the view";
        const double at = chart.cursors()->position(0);
        // Within the pixel the mouse was let go on.
        const double pixel =
            std::abs(chart.plot()->xAxis->pixelToCoord(chart.plot()->xAxis->coordToPixel(c.to) + 1) - c.to);
        // Positions are rounded to whole pixels, hence a tolerance in pixels. The width of one is
        // measured at the target, because on a logarithmic axis it changes along the scale.
        EXPECT_NEAR(at, c.to, 1.5 * pixel) << chart.title().toStdString();
        double model = 0;
        ASSERT_TRUE(chart.cursors()->valueAt(chart.modelSeriesIndex(), at, model));
        // Allows five percent of the value but at least 0.05: 0.5 dB at -10, and 0.05 A at 0.5.
        EXPECT_NEAR(model, c.modelValue, 0.05 * std::max(1.0, std::abs(c.modelValue)));
        const QStringList readout = chart.cursors()->readout().split(QLatin1Char('\n'));
        const double other = chart.cursors()->position(1);
        // The first two lines are indexed below, so there must be at least that many.
        ASSERT_GE(readout.size(), 2) << readout.join(QLatin1Char('|')).toStdString();
        const auto x = [&](double value) { return QString::number(value, 'g', 5) + ' ' + c.xUnits; };
        const auto y = [&](double value) { return QString::number(value, 'g', 5) + ' ' + c.yUnits; };
        // The difference is cursor 2 minus cursor 1, for the positions here and for the values in
        // the next line.
        EXPECT_EQ(readout[0],
                  QStringLiteral("Cursor 1: %1   Cursor 2: %2   Difference: %3").arg(x(at), x(other), x(other - at)));
        double modelThere = 0;
        ASSERT_TRUE(chart.cursors()->valueAt(chart.modelSeriesIndex(), other, modelThere));
        EXPECT_EQ(readout[1],
                  QStringLiteral("Model: %1   %2   %3").arg(y(model), y(modelThere), y(modelThere - model)));
        // On a chart as narrow as the results page's, the read-out is drawn small enough to stay
        // within the plot area.
        chart.resize(330, 300);
        // The resize has to reach the plot and the plot has to be laid out again before the font
        // and the width of the plot area match the narrow size.
        QApplication::processEvents();
        chart.plot()->replot();
        const int width = QFontMetrics(chart.cursors()->readoutFont())
                              .boundingRect(QRect(), Qt::AlignLeft, chart.cursors()->readout())
                              .width();
        EXPECT_LE(width, chart.plot()->axisRect()->width()) << chart.title().toStdString();
        chart.resize(800, 500);
        QApplication::processEvents();
        chart.plot()->replot();
        // A press away from both lines pans the view as before.
        const QRect plotArea = chart.plot()->axisRect()->rect();
        const QPoint away(plotArea.left() + 10, plotArea.center().y());
        // The press has to miss both cursor lines, otherwise it would take hold of a cursor and
        // the view would stay still.
        QTest::mousePress(chart.plot(), Qt::LeftButton, Qt::NoModifier, away);
        QTest::mouseMove(chart.plot(), away + QPoint(30, 0));
        QTest::mouseMove(chart.plot(), away + QPoint(60, 0));
        QTest::mouseRelease(chart.plot(), Qt::LeftButton, Qt::NoModifier, away + QPoint(60, 0));
        EXPECT_NE(Range(chart.plot()->xAxis), view);
        // Panning moves the view, while the cursor keeps its place in axis units.
        EXPECT_EQ(chart.cursors()->position(0), at);
        ASSERT_TRUE(guitest::RightClickAndChoose(chart, QStringLiteral("Show C&ursors")));
        EXPECT_FALSE(chart.cursors()->isShown());
        // Hiding the cursors takes their items out of the plot instead of leaving them there
        // unseen.
        EXPECT_EQ(chart.plot()->itemCount(), 0);
        chart.hide();
    }
    // The measured dots of the Bode chart are read between them as the line would be.
    double measured = 0;
    // 100 Hz is halfway between 10 and 1000 on the logarithmic axis, so the value is the mean of 1
    // and -39, which is -19. The search does not extend past the ends, so 5 Hz gives no value.
    ASSERT_TRUE(magnitude.cursors()->valueAt(magnitude.measuredSeriesIndex(), 100, measured));
    EXPECT_NEAR(measured, -19, 1e-9);
    EXPECT_FALSE(magnitude.cursors()->valueAt(magnitude.measuredSeriesIndex(), 5, measured)) << "before the first dot";
}

TEST_F(ResponseCharts, ChartsDialogDrawsCopies)
{
    const std::vector<FrequencyPoint> model{{10, -3, -20}, {100, -12, -95}};
    const std::vector<FrequencyPoint> measured{{20, -4, -30}};
    AutoTuneChartsDlg dialog(model, measured);
    dialog.show();
    EXPECT_EQ(dialog.magnitudeChart()->title(), "Magnitude Response");
    EXPECT_EQ(dialog.phaseChart()->title(), "Phase Response");
    EXPECT_EQ(dialog.phaseChart()->plot()->yAxis->label(), "Phase (60 deg/Div)");
    // Series 0 is the model with two points and series 1 the measurement with one, so swapped data
    // would be noticed by the counts.
    EXPECT_EQ(dialog.magnitudeChart()->seriesAt(0)->data()->size(), 2);
    EXPECT_EQ(dialog.phaseChart()->seriesAt(1)->data()->size(), 1);
    // Stops the test if an entry is missing, since graph 1 is used right after.
    ASSERT_EQ(dialog.legend()->plot()->legend->itemCount(), 2);
    EXPECT_EQ(dialog.legend()->plot()->graph(1)->name(), "Measured Response");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (AutoTuneScopeChart* chart :
         std::initializer_list<AutoTuneScopeChart*>{dialog.magnitudeChart(), dialog.phaseChart()}) {
        const QStringList entries = guitest::RightClickMenuEntries(*chart);
        for (const QString& entry : guitest::ExportEntries())
            EXPECT_TRUE(entries.contains(entry)) << chart->title().toStdString() << " " << entry.toStdString();
    }
    dialog.close();
    EXPECT_DOUBLE_EQ(model[1].magnitude, -12);
}

}  // namespace
}  // namespace jov::setup::qor
