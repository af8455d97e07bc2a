#include "framework/FormTestSupport.h"
#include "gui/charts/QCustomPlot.h"
#include "gui/driveconfig/thermal/ThermalPlot.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace jov::setup::qor {
namespace {

class ThermalChart : public ::testing::Test {
protected:
    void SetUp() override
    {
        chart.resize(640, 400);
        chart.show();
    }
    // Draws and lays the chart out, so that temperatures have their pixels.
    void Draw(double limiting, double cutoff, double reEnable)
    {
        chart.Draw(limiting, cutoff, reEnable);
        chart.plot()->replot();
    }
    QPoint At(double temperature) const
    {
        QCustomPlot* plot = chart.plot();
        return QPoint(static_cast<int>(std::lround(plot->xAxis->coordToPixel(temperature))),
                      static_cast<int>(std::lround(plot->yAxis->coordToPixel(50.0))));
    }
    // A left-button drag on the chart from one temperature through the others, as a user's mouse.
    void Drag(double from, std::initializer_list<double> through)
    {
        QWidget* plot = chart.plot();
        QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, At(from));
        for (double x : through) {
            QMouseEvent move(QEvent::MouseMove, At(x), plot->mapToGlobal(At(x)), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(plot, &move);
        }
        QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, At(*std::prev(through.end())));
    }
    static std::string Texts(const ThermalPlot& plot)
    {
        std::string texts;
        for (const ThermalPlot::Label& label : plot.labels())
            texts += label.text.toStdString() + "@" + std::to_string(static_cast<int>(label.x * 10)) + " ";
        return texts;
    }

    QApplication& qtApp = qortest::EnsureApplication();
    ThermalPlot chart;
};

TEST_F(ThermalChart, CloseLimitingAndReEnableShareOneLabel)
{
    struct Case {
        double limiting, cutoff, reEnable;
        const char* labels;  // text@tenths of a degree
    };
    for (const Case& c : {Case{60, 100, 60.5, "Tl Tr@600 Tc@1000 "}, Case{60.5, 100, 60, "Tr Tl@600 Tc@1000 "},
                          Case{50, 100, 70, "Tl@500 Tr@700 Tc@1000 "}, Case{60, 100, 60.9, "Tl Tr@600 Tc@1000 "}}) {
        Draw(c.limiting, c.cutoff, c.reEnable);
        EXPECT_EQ(Texts(chart), c.labels) << c.limiting << " " << c.reEnable;
    }
}

// A marker at an end of the temperature axis (a re-enable temperature of 0) keeps its whole
// label inside the chart.
TEST_F(ThermalChart, ALabelAtTheAxisEndStaysInside)
{
    Draw(70, 90, 0);
    QCustomPlot* plot = chart.plot();
    const QRect inside = plot->axisRect()->rect();
    int labels = 0;
    for (int i = 0; i < plot->itemCount(); ++i) {
        auto* label = qobject_cast<QCPItemText*>(plot->item(i));
        if (label == nullptr)
            continue;
        ++labels;
        const double at = label->position->pixelPosition().x();
        const int width = QFontMetrics(label->font()).horizontalAdvance(label->text()) + label->padding().left() +
                          label->padding().right();
        const Qt::Alignment align = label->positionAlignment();
        const double left = align & Qt::AlignLeft ? at : align & Qt::AlignRight ? at - width : at - width / 2.0;
        EXPECT_GE(left, inside.left()) << label->text().toStdString();
        EXPECT_LE(left + width, inside.right() + 1) << label->text().toStdString();
    }
    EXPECT_EQ(labels, 3);
}

TEST_F(ThermalChart, CurveRunsFromFullCurrentToCutoff)
{
    Draw(50, 100, 70);
    const QCPGraph* increasing = chart.seriesAt(0);
    const QCPGraph* decreasing = chart.seriesAt(1);
    ASSERT_EQ(increasing->data()->size(), 3);
    ASSERT_EQ(decreasing->data()->size(), 3);
    // The x axis starts 20 degrees below the lower of Tl and Tr.
    EXPECT_DOUBLE_EQ(chart.plot()->xAxis->range().lower, 30.0);
    EXPECT_DOUBLE_EQ(chart.plot()->xAxis->range().upper, 107.0);
    // Re-enabled at 70 the current comes back at the share the limiting line gives there.
    double top = 0.0;
    for (auto it = decreasing->data()->constBegin(); it != decreasing->data()->constEnd(); ++it)
        top = std::max(top, it->value);
    EXPECT_DOUBLE_EQ(top, 60.0);
}

TEST_F(ThermalChart, ReEnableDragStopsAtNineTenthsOfTheCutoff)
{
    chart.SetBounds({.active = 100.0, .inactive = 70.0});
    Draw(50, 100, 70);
    QSignalSpy moved(&chart, &ThermalPlot::markerMoved);
    Drag(70, {80, 95, 85});
    EXPECT_DOUBLE_EQ(chart.reEnable(), 90.0);
    ASSERT_GE(moved.size(), 2);
    EXPECT_EQ(moved.back().at(0).toInt(), ThermalPlot::ReEnable);
    EXPECT_DOUBLE_EQ(moved.back().at(1).toDouble(), 90.0);
}

TEST_F(ThermalChart, LimitingAndCutoffKeepTheirOrder)
{
    chart.SetBounds({.active = 100.0, .inactive = 72.0});
    Draw(50, 100, 70);
    EXPECT_FALSE(chart.DragMarker(ThermalPlot::Limiting, 120.0));
    EXPECT_DOUBLE_EQ(chart.limiting(), 99.9);
    Draw(50, 100, 70);
    // The cutoff stays above the re-enable temperature over 0.9 and above the limiting one.
    EXPECT_FALSE(chart.DragMarker(ThermalPlot::Cutoff, 60.0));
    EXPECT_DOUBLE_EQ(chart.cutoff(), 80.0);
}

TEST_F(ThermalChart, DrawnLimitsBeyondTheBoardAreRefused)
{
    chart.SetBounds({.active = 100.0,
                     .inactive = 70.0,
                     .boardLimits = true,
                     .boardStartLimiting = 45.0,
                     .boardReEnable = 80.0,
                     .boardCutoff = 110.0});
    Draw(50, 100, 70);
    QSignalSpy exceeded(&chart, &ThermalPlot::boardLimitsExceeded);
    EXPECT_FALSE(chart.DragMarker(ThermalPlot::Limiting, 40.0));
    EXPECT_EQ(exceeded.size(), 1);
    EXPECT_DOUBLE_EQ(chart.limiting(), 50.0);
    // Within the board the cutoff moves, above it it is held at the board's.
    EXPECT_TRUE(chart.DragMarker(ThermalPlot::Cutoff, 105.0));
    EXPECT_DOUBLE_EQ(chart.cutoff(), 105.0);
    chart.DragMarker(ThermalPlot::Cutoff, 130.0);
    EXPECT_DOUBLE_EQ(chart.cutoff(), 110.0);
}

}  // namespace
}  // namespace jov::setup::qor
