/*
 * Exercises one BaseQORChart at a time, calling it directly and reading back its state, its plot
 * or the files it writes. Series reach the chart through addSignalSeries or by being constructed
 * on it; both ways number them in order of creation, and the tests address them by that position.
 * The lookup by signal id, the clearing and the exports then work on the same list of series. The
 * menu test needs the chart shown in a window, because its clicks go through that window.
 */
#include "ChartContextMenu.h"
#include "framework/QtTestEnvironment.h"
#include "gui/charts/BaseQORChart.h"
#include "gui/charts/ChartSeries.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace jov::setup::qor {
namespace {

class ChartBase : public ::testing::Test {
protected:
    // A widget may only be created once the application exists, and members are constructed in
    // order of declaration, so this stays above the chart.
    QApplication& app = qortest::EnsureApplication();
    BaseQORChart chart;
};

TEST_F(ChartBase, NumbersChartsInTurnAndWrapsAfter65536)
{
    chart.initChart();
    // Read rather than assumed: the counter is shared by the charts, so its value depends on the
    // set-ups before.
    const std::uint16_t first = chart.chartNumber();
    BaseQORChart next;
    next.initChart();
    EXPECT_EQ(next.chartNumber(), static_cast<std::uint16_t>(first + 1));
    // A chart set up again takes a new number; 65536 set-ups later the numbers come round.
    for (int i = 0; i < 65535; ++i)
        chart.initChart();
    // The set-up of `next` took one number and the loop 65535, so the last is first + 65536, which
    // is first again in 16 bits.
    EXPECT_EQ(chart.chartNumber(), first);
    EXPECT_FALSE(chart.plot()->legend->visible());
}

TEST_F(ChartBase, FindsSignalSeriesByIdButNeverLongSeries)
{
    int index = -7;
    EXPECT_EQ(chart.findSeries(3, index), nullptr);
    EXPECT_EQ(index, -7);

    // Three series share id 3, at positions 0 (long), 1 (points) and 2 (line). The long one is
    // passed over by the lookup but still takes a position.
    new SignalLongSeries(chart, "long", 3, Qt::black);
    new DataPointsSeries(chart, "points", 3, Qt::cyan, 2);
    const int second = chart.addSignalSeries("line", 3, Qt::red);
    const int other = chart.addSignalSeries("other", 4, Qt::green);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(other, 3);

    // Of the two candidates left, at 1 and 2, the one created first is found.
    SignalSeries* found = chart.findSeries(3, index);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_NE(dynamic_cast<DataPointsSeries*>(found), nullptr);
    EXPECT_EQ(found->lineStyle(), QCPGraph::lsNone);
    ASSERT_NE(chart.findSeries(4, index), nullptr);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(chart.findSeries(5, index), nullptr);
    EXPECT_EQ(index, 3);
}

TEST_F(ChartBase, ClearingRemovesPointsAndKeepsSeries)
{
    const int a = chart.addSignalSeries("a", 1, Qt::red);
    const int b = chart.addSignalSeries("b", 2, Qt::blue);
    // A hidden series has to lose its points as well.
    chart.seriesAt(a)->setVisible(false);
    chart.addPoint(a, 1, 2);
    chart.addPoint(b, 1, 2);
    chart.addPoint(b, 2, 3);
    chart.addPoint(9, 1, 1);  // no such series: ignored
    chart.clearAllSeries();
    ASSERT_EQ(chart.seriesCount(), 2);
    EXPECT_TRUE(chart.seriesAt(a)->data()->isEmpty());
    EXPECT_TRUE(chart.seriesAt(b)->data()->isEmpty());
    int index = 0;
    EXPECT_NE(chart.findSeries(2, index), nullptr);
    EXPECT_EQ(index, b);
}

TEST_F(ChartBase, MouseTrackingTellsAClickFromADrag)
{
    struct Step {
        void (BaseQORChart::*action)();
        int state;
    };
    // The state carries over from row to row, so their order matters: a drag is confirmed only
    // after a press, and a new press leaves Dragging for Pressed.
    const Step steps[] = {
        {&BaseQORChart::confirmMouseDrag, BaseQORChart::Idle},
        {&BaseQORChart::startMouseTracking, BaseQORChart::Pressed},
        {&BaseQORChart::confirmMouseDrag, BaseQORChart::Dragging},
        {&BaseQORChart::confirmMouseDrag, BaseQORChart::Dragging},
        {&BaseQORChart::startMouseTracking, BaseQORChart::Pressed},
        {&BaseQORChart::stopMouseTracking, BaseQORChart::Idle},
    };
    for (const Step& step : steps) {
        (chart.*step.action)();
        EXPECT_EQ(chart.mouseTrackingState(), step.state);
    }
    chart.startMouseTracking();
    chart.initChart();
    EXPECT_EQ(chart.mouseTrackingState(), BaseQORChart::Idle);
}

TEST_F(ChartBase, OffsetFromBaseCountLatchesTheFirstNonZeroCount)
{
    // The chart owns its series.
    auto* series = new SignalSeries(chart, "s", 1, Qt::red);
    EXPECT_EQ(series->offsetFromBaseCount(0), 0);  // a base of 0 counts as unlatched
    EXPECT_EQ(series->offsetFromBaseCount(500), 0);
    // The result is base minus count: 500 - 800 = -300.
    EXPECT_EQ(series->offsetFromBaseCount(800), -300);
    auto* wrapped = new SignalSeries(chart, "w", 2, Qt::red);
    wrapped->offsetFromBaseCount(-2147483647 - 1);
    // The base is -2147483648; less 1 that is -2147483649, and adding 2^32 gives 2147483647.
    EXPECT_EQ(wrapped->offsetFromBaseCount(1), 2147483647);  // modulo 2^32
}

TEST_F(ChartBase, ZoomResetsToTheFixedRange)
{
    chart.setFixedRange(chart.plot()->xAxis, 0, 10);
    chart.setFixedRange(chart.plot()->xAxis, -1, 9);
    // Halves the range about its centre, from -1..9 to 1.5..6.5, so the reset has something to
    // undo.
    chart.plot()->xAxis->scaleRange(0.5);
    chart.resetZoom();
    EXPECT_EQ(chart.plot()->xAxis->range(), QCPRange(-1, 9));
}

TEST_F(ChartBase, ARightClickOnThePlotOpensTheMenuWithZoomAndExports)
{
    chart.resize(400, 300);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    QStringList expected{"Reset &Zoom"};
    expected << guitest::ExportEntries();
    EXPECT_EQ(guitest::RightClickMenuEntries(chart), expected);
    // Fixed axes: nothing to reset.
    chart.plot()->setInteractions(QCP::Interactions());
    EXPECT_EQ(guitest::RightClickMenuEntries(chart), guitest::ExportEntries());
}

TEST_F(ChartBase, ExportsPictureDocumentAndColumns)
{
    const int a = chart.addSignalSeries("Model", 1, Qt::red);
    const int b = chart.addSignalSeries("Measured, raw", 3, Qt::cyan);
    chart.addPoint(a, 1, 0.5);
    chart.addPoint(a, 2, 0.25);
    chart.addPoint(b, 1, 0.75);
    EXPECT_EQ(chart.csvText(), "Model X,Model Y,\"Measured, raw X\",\"Measured, raw Y\"\n"
                               "1,0.5,1,0.75\n"
                               "2,0.25,,\n");
    // With units, each column names its own; zoomed in, only the points shown are exported.
    chart.setUnits("ms", "A");
    // Drops the points at X = 1. The second series has none left, yet keeps its columns, with
    // empty cells.
    chart.plot()->xAxis->setRange(1.5, 3);
    EXPECT_EQ(chart.csvText(), "Model X (ms),Model Y (A),\"Measured, raw X (ms)\",\"Measured, raw Y (A)\"\n"
                               "2,0.25,,\n");
    chart.setWindowTitle("Step-Response");
    QTemporaryDir dir;
    QString error;
    for (const auto writer : {&BaseQORChart::exportPng, &BaseQORChart::exportPdf, &BaseQORChart::exportCsv}) {
        const QString path = dir.filePath("chart");
        ASSERT_TRUE((chart.*writer)(path, error)) << error.toStdString();
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        EXPECT_GT(bytes.size(), 0);
        if (writer == &BaseQORChart::exportPdf) {
            // The document's title is the chart's (PDF text strings in UTF-16, big-endian).
            QByteArray title;
            for (const QChar c : QStringLiteral("Step-Response"))
                title.append('\0').append(static_cast<char>(c.unicode()));
            EXPECT_TRUE(bytes.contains("/Title")) << "no title";
            EXPECT_TRUE(bytes.contains(title)) << "not the chart's title";
        }
        written.close();
        // All three writers use the same path, so the file goes before the next writer could pass
        // on what this one left.
        QFile::remove(path);
        // The folder does not exist, so the write must fail and the error must name the path.
        EXPECT_FALSE((chart.*writer)(dir.filePath("missing/chart"), error));
        EXPECT_TRUE(error.contains("missing/chart")) << error.toStdString();
    }
}

}  // namespace
}  // namespace jov::setup::qor
