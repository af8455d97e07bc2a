/*
 * Checks the panes that put the tuning charts and their legends together, one pane class per
 * template or layout, made through a factory by layout number. A test makes a pane, passes it one
 * set of chart data and redraws it. SetChartData fills the legends and hands the data to the
 * charts, and Redraw brings the drawing up to date. The checks read the charts in the order the
 * pane lists them, and the legends row by row.
 */
#include "framework/ControlId.h"
#include "framework/QtTestEnvironment.h"
#include "gui/charts/QCustomPlot.h"
#include "gui/tuning/ResponseCharts.h"
#include "gui/tuning/ResultChartPanes.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

namespace jov::setup::qor {
namespace {

using Pane = AutoTuneResultsChartsPaneBase;

class ResultChartPanes : public ::testing::Test {
protected:
    // A layout the factory does not know gives null, which is passed on so that the caller can
    // check for it. The pane has no parent widget, so the returned pointer alone owns it. The size
    // is fixed because a later test measures the chart against the pane.
    std::unique_ptr<Pane> Make(int layout)
    {
        std::unique_ptr<Pane> pane = CreateResultsChartsPane(layout, nullptr);
        if (pane != nullptr) {
            pane->InitializePane();
            pane->resize(1200, 800);
            pane->show();
        }
        return pane;
    }
    static AutoTuneChartData Data()
    {
        AutoTuneChartData data;
        data.inputName = "Current Command";
        data.inputUnits = "A";
        data.outputName = "Current Measured (CL Model)";
        data.measuredName = "Current Measured (Actual)";
        data.outputUnits = "A";
        data.stepAmplitude = 0.5;
        // 21 samples over 10 ms. The measured step is a copy of the model's, but the measured
        // sweep has two points against the model's three, so the counts can tell them apart.
        for (int i = 0; i <= 20; ++i)
            data.stepModel.push_back({i * 0.0005, 0.5, i == 0 ? 0.0 : 0.5});
        data.stepMeasured = data.stepModel;
        data.modelResponse = {{10, -1, -10}, {100, -3, -60}, {1000, -20, -150}};
        data.measuredResponse = {{10, -1.2, -12}, {1000, -21, -155}};
        return data;
    }
    // Each row's image (its series' signal id), name and units.
    static std::vector<std::tuple<int, QString, QString>> Rows(const QTreeWidget* legend)
    {
        // Collects the rows as plain tuples so that a whole legend, including its order, can be
        // compared at once.
        std::vector<std::tuple<int, QString, QString>> rows;
        for (int i = 0; i < legend->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = legend->topLevelItem(i);
            rows.emplace_back(row->data(Pane::ImageColumn, Qt::UserRole).toInt(), row->text(Pane::SignalColumn),
                              row->text(Pane::UnitsColumn));
        }
        return rows;
    }

    QApplication& app = qortest::EnsureApplication();
};

TEST_F(ResultChartPanes, FiveLayoutsAndNoOther)
{
    struct Case {
        int layout;
        int templateId;
        std::vector<QString> titles;
        int legends;
    };
    // The three layouts with a single chart share one template, so the chart's title is what tells
    // them apart. With all plots there are two legends, one for the step and one shared by
    // magnitude and phase.
    const Case cases[] = {
        {Pane::AllPlots, 4455, {"Step-Response", "Magnitude Response", "Phase Response"}, 2},
        {Pane::MagnitudeAndPhase, 4456, {"Magnitude Response", "Phase Response"}, 1},
        {Pane::StepResponse, 4457, {"Step-Response"}, 1},
        {Pane::PhaseResponse, 4457, {"Phase Response"}, 1},
        {Pane::MagnitudeResponse, 4457, {"Magnitude Response"}, 1},
    };
    for (const Case& c : cases) {
        const auto pane = Make(c.layout);
        ASSERT_NE(pane, nullptr) << c.layout;
        EXPECT_EQ(pane->GetTemplateId(), c.templateId);
        std::vector<QString> titles;
        // The order of the charts matters beyond this test: others take index 1 for the magnitude
        // and index 2 for the phase.
        for (const AutoTuneScopeChart* chart : pane->charts())
            titles.push_back(chart->title());
        EXPECT_EQ(titles, c.titles) << c.layout;
        EXPECT_EQ(static_cast<int>(pane->legends().size()), c.legends);
    }
    // Unknown layout numbers give no pane at all; there is no fallback to a default layout.
    EXPECT_EQ(CreateResultsChartsPane(5, nullptr), nullptr);
    EXPECT_EQ(CreateResultsChartsPane(-1, nullptr), nullptr);
}

TEST_F(ResultChartPanes, WithoutDataTheChartsShowTheirAxesAndNoLegend)
{
    const auto pane = Make(Pane::AllPlots);
    // The pane itself is on screen here, so a legend reported as not visible has been hidden on
    // purpose.
    for (const QTreeWidget* legend : pane->legends())
        EXPECT_FALSE(legend->isVisible());
    for (const AutoTuneScopeChart* chart : pane->charts())
        EXPECT_TRUE(chart->plot()->xAxis->visible() && chart->plot()->yAxis->visible());
    pane->Redraw();
    // Redrawing without data must leave the magnitude chart's default frequency axis alone.
    EXPECT_EQ(pane->charts()[1]->plot()->xAxis->range(), QCPRange(1, 4000));
}

// The model's and the measured step each under its own name; the Bode legend lists only the
// responses drawn (a run without a closed-loop sweep has no actual one).
TEST_F(ResultChartPanes, AllPlotsLegendsNameTheSignalsByTheirSeries)
{
    const auto pane = Make(Pane::AllPlots);
    AutoTuneChartData data = Data();
    pane->SetChartData(data);
    pane->Redraw();
    const QTreeWidget* step =
        mfcext::mvc::FindControl<QTreeWidget>(pane.get(), AutoTuneResultsChartsPaneAllCharts::IdStepLegend);
    const QTreeWidget* bode =
        mfcext::mvc::FindControl<QTreeWidget>(pane.get(), AutoTuneResultsChartsPaneAllCharts::IdBodeLegend);
    ASSERT_NE(step, nullptr);
    ASSERT_NE(bode, nullptr);
    EXPECT_TRUE(step->isVisible());
    using Row = std::tuple<int, QString, QString>;
    // The first number links a row to its series: 1 is the model, 3 the measurement and 4 the
    // command. The Bode legend below uses the same 1 and 3.
    EXPECT_EQ(Rows(step), (std::vector<Row>{{4, "Current Command", "A"},
                                            {1, "Current Measured (CL Model)", "A"},
                                            {3, "Current Measured (Actual)", "A"}}));
    EXPECT_EQ(Rows(bode), (std::vector<Row>{{1, "Model Response", ""}, {3, "Actual Response", ""}}));
    data.measuredResponse.clear();
    pane->SetChartData(data);
    // Read without a redraw, so SetChartData itself has to rebuild the legend. The old rows must
    // go, and the widget found earlier must still be the one in use.
    EXPECT_EQ(Rows(bode), (std::vector<Row>{{1, "Model Response", ""}}));
    pane->SetChartData(Data());
    pane->Redraw();
    // The data has been set three times by now; 21 points show that it replaces the earlier data
    // and is not added to it.
    EXPECT_EQ(pane->charts()[0]->seriesAt(pane->charts()[0]->modelSeriesIndex())->data()->size(), 21);
    EXPECT_EQ(pane->charts()[2]->seriesAt(pane->charts()[2]->modelSeriesIndex())->data()->size(), 3);
}

TEST_F(ResultChartPanes, StepLayoutNamesWithoutUnits)
{
    const auto pane = Make(Pane::StepResponse);
    pane->SetChartData(Data());
    const QTreeWidget* legend = pane->legends().front();
    // Two columns, the image and the name: the units in the data are not shown in this layout.
    EXPECT_EQ(legend->columnCount(), 2);
    ASSERT_EQ(legend->topLevelItemCount(), 3);
    EXPECT_EQ(legend->topLevelItem(0)->text(Pane::SignalColumn), "Current Command");
}

TEST_F(ResultChartPanes, SwitchingToPhaseResponseShowsOneFullWidthChart)
{
    auto pane = Make(Pane::AllPlots);
    pane->SetChartData(Data());
    pane->ClearCharts();
    // The new pane is complete before the assignment destroys the old one, so for a moment both
    // exist.
    pane = Make(Pane::PhaseResponse);
    pane->SetChartData(Data());
    pane->Redraw();
    ASSERT_EQ(pane->charts().size(), 1u);
    const AutoTuneScopeChart* chart = pane->charts().front();
    EXPECT_NE(dynamic_cast<const PhaseResponseChart*>(chart), nullptr);
    // The pane is 1200 wide, so if it keeps that width the chart must be wider than 1080.
    EXPECT_GT(chart->width(), pane->width() * 9 / 10);
    // One row for the model and one for the actual response, as both are in the data.
    EXPECT_EQ(pane->legends().front()->topLevelItemCount(), 2);
}

}  // namespace
}  // namespace jov::setup::qor
