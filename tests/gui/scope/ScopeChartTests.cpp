/*
 * Checks the scope's chart widget and the CSV text made from plotted channels. The fixture shows a
 * real chart at a fixed size, so that tests can turn axis coordinates into pixels and press where
 * a cursor or marker stands. A press picks a line and reports its kind, and a drag call then moves
 * the grabbed line. Much of the rest is about state the chart keeps between calls: the last time
 * axis set, cursor positions stored apart from their scaled ones, and which lines are shown.
 */
#include "gui/scope/ScopeChart.h"

#include "framework/QtTestEnvironment.h"
#include "gui/charts/QCustomPlot.h"
#include "gui/scope/ChannelsCsv.h"
#include "gui/scope/ScopeSettings.h"

#include <QTest>

#include <gtest/gtest.h>

namespace jov::setup::qor {
namespace {

// The time axis runs from 0 to 100 and the Y axis from -10 to 10; the positions pressed in the
// tests rely on these ranges.
class ScopeChartTest : public ::testing::Test {
protected:
    ScopeChartTest()
    {
        ScopeSettings::Instance().reset();
        // Size, show and replot come before a test asks for pixels, since QCustomPlot maps
        // coordinates through the axis rectangle, which its layout sets.
        chart.resize(600, 400);
        chart.setupChart(true, true, 0.0, 100.0);
        chart.show();
        chart.plot()->replot();
    }
    ~ScopeChartTest() override { ScopeSettings::Instance().reset(); }

    // Cuts to whole pixels. With 100 time units over less than 600 pixels, one pixel is more than
    // 0.16 units, so a position read back from a pixel needs a tolerance.
    QPoint PixelAt(double x, double y) const
    {
        return QPoint(static_cast<int>(chart.plot()->xAxis->coordToPixel(x)),
                      static_cast<int>(chart.plot()->yAxis->coordToPixel(y)));
    }

    // Stands before the chart because members are built in order and a widget needs the
    // application.
    QApplication& app = qortest::EnsureApplication();
    ScopeChart chart;
};

// Channels drawn at partly other times: one row per time in both layouts; the high-resolution
// capture's records hold every channel, so a time one channel lacks is left out there.
TEST(ChannelsCsv, OneRowPerTimeInTheScopesCaptureLayout)
{
    qortest::EnsureApplication();
    QCustomPlot plot;
    QCPGraph* first = plot.addGraph();
    QCPGraph* second = plot.addGraph();
    // Keys first, then values. This channel has no point at key 0, which is where the two layouts
    // differ.
    first->setData({1.0, 2.0, 3.0}, {10.0, 20.0, 30.0});
    second->setData({0.0, 1.0, 2.0, 3.0}, {5.0, 6.0, 7.0, 8.0});
    const std::vector<CsvChannel> channels{{first, "A (V)", [](double y) { return y; }},
                                           {second, "B (V)", [](double y) { return y / 10.0; }}};
    // Turns a key into milliseconds: key 1 is 2 ms, written as 0.002 in the layout that counts in
    // seconds and as 2 in the other.
    const auto ms = [](double x) { return x * 2.0; };
    // Key 0 is dropped and the record numbers start at 0 with the first row kept. B's 6 at key 1
    // passes through its conversion and comes out as 0.6.
    EXPECT_EQ(ChannelsCsvText(channels, ms, CsvLayout::HiResCapture).toStdString(),
              "RECORD_ID, TIME (s), A (V), B (V)\n0, 0.002, 10, 0.6\n1, 0.004, 20, 0.7\n2, 0.006, 30, 0.8\n");
    // Key 0 stays here, with the field of A left empty.
    EXPECT_EQ(ChannelsCsvText(channels, ms, CsvLayout::ClassicTrace).toStdString(),
              "Time (ms), A (V), B (V)\n0, , 0.5\n2, 10, 0.6\n4, 20, 0.7\n6, 30, 0.8\n");
}

TEST_F(ScopeChartTest, KeepsFixedAxesOfTenDivisions)
{
    EXPECT_EQ(chart.plot()->yAxis->range().lower, -10.0);
    EXPECT_EQ(chart.plot()->yAxis->range().upper, 10.0);
    EXPECT_EQ(chart.plot()->xAxis->range().upper, 100.0);
    EXPECT_EQ(chart.division(), 1.0);
    // With no interactions set the plot neither drags nor zooms, so the click below must leave the
    // time axis as it was.
    EXPECT_EQ(chart.plot()->interactions(), QCP::Interactions());
    const QCPRange before = chart.plot()->xAxis->range();
    QTest::mouseClick(chart.plot(), Qt::LeftButton, Qt::NoModifier, PixelAt(50.0, 3.0));
    EXPECT_EQ(chart.plot()->xAxis->range(), before);
    // A press on nothing starts no tracking.
    EXPECT_FALSE(chart.isMousePressed());
}

TEST_F(ScopeChartTest, TimeAxisIsLeftAloneWhenNothingChanged)
{
    chart.setTimeAxis(0.0, 50.0, 5.0, 0);
    EXPECT_EQ(chart.plot()->xAxis->range().upper, 50.0);
    // Moved behind the chart's back as a probe: if the repeated call did set the axis, the end
    // would return to 50.
    chart.plot()->xAxis->setRange(0.0, 70.0);
    chart.setTimeAxis(0.0, 50.0, 5.0, 0);
    EXPECT_EQ(chart.plot()->xAxis->range().upper, 70.0);
}

TEST_F(ScopeChartTest, OfflineChartShowsAZeroLineOverTwentyFourDivisions)
{
    ScopeChart offline;
    // The 1000 passed in does not set the end of the axis here: it is 24 divisions of 10, or 240.
    offline.setupChart(false, false, 0.0, 1000.0);
    EXPECT_EQ(offline.plot()->xAxis->range().lower, 0.0);
    EXPECT_EQ(offline.plot()->xAxis->range().upper, 240.0);
    EXPECT_EQ(offline.division(), 10.0);
    ASSERT_EQ(offline.plot()->itemCount(), 1);
    auto* zero = qobject_cast<QCPItemLine*>(offline.plot()->item(0));
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->end->coords(), QPointF(240.0, 0.0));
    EXPECT_EQ(zero->pen().color(), QColor(0, 128, 0));
}

TEST_F(ScopeChartTest, HitPrecisionIsNeverBelowFive)
{
    struct Case {
        double timePerDiv;
        double precision;
    };
    // The precision is the larger of the time per division and 5, so 8 stays 8 and 0.5 becomes 5.
    for (const Case& c : {Case{3.0, 5.0}, Case{5.0, 5.0}, Case{8.0, 8.0}, Case{0.5, 5.0}}) {
        chart.setHitPrecision(c.timePerDiv);
        EXPECT_EQ(chart.hitPrecision(), QSizeF(c.precision, c.precision)) << c.timePerDiv;
    }
}

TEST_F(ScopeChartTest, TimeCursorsHideFromHalfASecondPerDivision)
{
    struct Case {
        double timePerDiv;
        bool shown;
    };
    for (const Case& c : {Case{499.9, true}, Case{500.0, false}, Case{1000.0, false}}) {
        // Shown again in each round, as the round before may have hidden them. The limit itself
        // hides: 499.9 keeps the cursors, 500 does not.
        chart.showTimeCursors(true);
        chart.setTimeCursorScale(c.timePerDiv);
        EXPECT_EQ(chart.timeCursorsShown(), c.shown) << c.timePerDiv;
    }
}

TEST_F(ScopeChartTest, ScalingMovesTheTimeCursorsButKeepsTheirStoredPositions)
{
    TimeMeasureCursors& cursors = chart.timeCursors();
    const double first = cursors.storedPosition(0);
    chart.setTimeCursorScale(2.0);
    EXPECT_EQ(cursors.storedPosition(0), first);
    // The stored position is free of the scale, and the drawn one is the product: 100 at scale 2
    // stands at 200.
    EXPECT_EQ(cursors.position(0), 2.0 * first);
    EXPECT_EQ(cursors.line(0)->point1->coords().x(), 2.0 * first);
}

TEST_F(ScopeChartTest, CursorsBeyondTwentyFourDivisionsComeBack)
{
    TimeMeasureCursors& cursors = chart.timeCursors();
    const double width = cursors.width;
    chart.setHitPrecision(1.0);  // limit 24: the cursors at 100 are beyond it
    EXPECT_EQ(cursors.storedPosition(0), 100.0);
    EXPECT_EQ(cursors.storedPosition(1), 100.0 + width);
    // Both 10 and 20 lie inside the limit of 24, so the next call leaves them where they are.
    cursors.setPosition(0, 10.0);
    cursors.setPosition(1, 20.0);
    chart.setHitPrecision(1.0);
    EXPECT_EQ(cursors.storedPosition(0), 10.0);
}

TEST_F(ScopeChartTest, CreatingCursorsAgainKeepsThem)
{
    chart.channelCursors(0).setPosition(0, 4.0);
    // The cursors exist since setupChart, so the new arguments change nothing: the moved line
    // stays at 4 and the others keep their first positions.
    chart.createCursors(10.0, 5.0);
    EXPECT_EQ(chart.channelCursors(0).storedPosition(0), 4.0);
    EXPECT_EQ(chart.channelCursors(0).storedPosition(1), 2.0);
    EXPECT_EQ(chart.timeCursors().storedPosition(0), 100.0);
}

TEST_F(ScopeChartTest, PressGrabsChannelLinesBeforeTheTriggerLevel)
{
    chart.showChannelCursors1(true);
    int kind = 0;
    // Channel line 0 stands at Y 0, where the first trigger marker stands too.
    ASSERT_TRUE(chart.onChartMouseDown(PixelAt(50.0, 0.1), kind));
    EXPECT_EQ(kind, ScopeChart::ChannelCursor1);
    EXPECT_EQ(chart.channelCursors(0).grabbed(), 0);
    EXPECT_TRUE(chart.isMousePressed());
    // The last argument ends the drag, so nothing is grabbed afterwards. The pair's other line
    // stands at 2, which makes the span 3 - 2 = 1.
    ASSERT_TRUE(chart.dragChannelCursor(kind, 3.0, true));
    EXPECT_EQ(chart.channelCursors(0).storedPosition(0), 3.0);
    EXPECT_EQ(chart.channelCursors(0).grabbed(), -1);
    EXPECT_NEAR(chart.channelCursors1Span(), 1.0, 1e-9);

    // With the channel lines hidden, the same press falls through to the trigger marker at Y 0.
    chart.showChannelCursors1(false);
    kind = 0;
    ASSERT_TRUE(chart.onChartMouseDown(PixelAt(50.0, 0.1), kind));
    EXPECT_EQ(kind, ScopeChart::TriggerLevel1);
}

TEST_F(ScopeChartTest, LinesCloseTogetherGrabTheFirst)
{
    ChannelCursors& pair = chart.channelCursors(1);
    pair.setPosition(0, 1.0);
    pair.setPosition(1, 1.3);
    // 1.2 is nearer to the line at 1.3, but the first line within reach wins. The call also grabs,
    // so it is more than a query.
    EXPECT_TRUE(pair.hitTest(1.2));
    EXPECT_EQ(pair.grabbed(), 0);
    // A grabbed line follows while the value stays within reach, and lets go beyond it.
    EXPECT_TRUE(pair.hitTest(1.5));
    EXPECT_EQ(pair.storedPosition(0), 1.5);
    // The line now stands at 1.5, and 5.0 is 3.5 away from it.
    EXPECT_FALSE(pair.hitTest(5.0));
    EXPECT_EQ(pair.grabbed(), -1);
}

TEST_F(ScopeChartTest, HiddenTimeCursorsAndTheHiddenSecondMarkerGrabNothing)
{
    int kind = 0;
    // Y 6 is clear of the channel lines and trigger markers, so a press there can meet nothing but
    // a time cursor.
    const double x = chart.timeCursors().position(0);
    EXPECT_FALSE(chart.onChartMouseDown(PixelAt(x, 6.0), kind));
    chart.showTimeCursors(true);
    ASSERT_TRUE(chart.onChartMouseDown(PixelAt(x, 6.0), kind));
    EXPECT_EQ(kind, ScopeChart::TimeCursor);
    ASSERT_TRUE(chart.dragTimeCursorAt(PixelAt(x - 20.0, 6.0), true));
    EXPECT_NEAR(chart.timeCursors().storedPosition(0), x - 20.0, 0.5);

    // The press at X 10 is far from the time cursors, which are still shown, with the dragged one
    // near 80; the marker at Y -4 is all it can hit.
    chart.setTriggerLevelMarker(1, -4.0);
    chart.showSecondTriggerMarker(false);
    EXPECT_FALSE(chart.onChartMouseDown(PixelAt(10.0, -4.0), kind));
    chart.showSecondTriggerMarker(true);
    ASSERT_TRUE(chart.onChartMouseDown(PixelAt(10.0, -4.0), kind));
    EXPECT_EQ(kind, ScopeChart::TriggerLevel2);
}

}  // namespace
}  // namespace jov::setup::qor
