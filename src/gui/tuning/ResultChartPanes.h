#pragma once

#include "framework/views/CJOVEditPane.h"
#include "procedures/autotune/AutoTuneRecords.h"

#include <QString>

#include <memory>
#include <vector>

class QTreeWidget;

namespace jov::setup::qor {

class AutoTuneScopeChart;
class MagResponseChart;
class PhaseResponseChart;
class StepResponseChart;

// What one display of a tuning run shows: the signals' names and units, the step and its
// responses, the model and measured frequency responses.
struct AutoTuneChartData {
    QString inputName;
    QString inputUnits;
    QString outputName;
    QString outputUnits;
    // The measured response's own name in the step legend; the output's name when empty.
    QString measuredName;
    double stepAmplitude = 1.0;
    std::vector<motion::host::AutoTune::StepPoint> stepModel;
    std::vector<motion::host::AutoTune::StepPoint> stepMeasured;
    std::vector<motion::host::AutoTune::FrequencyPoint> modelResponse;
    std::vector<motion::host::AutoTune::FrequencyPoint> measuredResponse;
};

// The chart area of an auto-tune results pane: response charts in one of five layouts, each with
// a legend list under it that stays hidden until the first data arrive.
class AutoTuneResultsChartsPaneBase : public mfcext::mvc::CJOVEditPane {
    Q_OBJECT
public:
    enum Layout : int {
        AllPlots = 0,
        MagnitudeAndPhase = 1,
        StepResponse = 2,
        PhaseResponse = 3,
        MagnitudeResponse = 4
    };
    // Legend columns and rows' images: the image of a row is its series' signal id.
    enum LegendColumn : int { ImageColumn = 0, SignalColumn = 1, UnitsColumn = 2 };

    ~AutoTuneResultsChartsPaneBase() override;

    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    int GetTemplateId() const override { return templateId_; }
    void InitControls() override;
    void UpdateControls() override {}

    // Removes the points of every chart.
    virtual void ClearCharts();
    // Hands the data to the charts (drawn on the next Redraw) and fills the legends.
    virtual void SetChartData(const AutoTuneChartData& data) = 0;
    // Draws each chart's data afresh.
    virtual void Redraw();

    // The pane's charts, in drawing order.
    const std::vector<AutoTuneScopeChart*>& charts() const { return charts_; }
    // The pane's legend lists.
    const std::vector<QTreeWidget*>& legends() const { return legends_; }
    // The legend images, one per signal id (0 to 4).
    static QIcon LegendImage(int signalId);

protected:
    AutoTuneResultsChartsPaneBase(int templateId, QWidget* parent);
    // The charts are made here, set up and laid out by the derived pane.
    StepResponseChart* makeStepChart(int controlId);
    MagResponseChart* makeMagnitudeChart(int controlId);
    PhaseResponseChart* makePhaseChart(int controlId);
    QTreeWidget* makeLegend(int controlId, bool withUnits);
    void fillStepLegend(QTreeWidget* legend, const AutoTuneChartData& data) const;
    void fillBodeLegend(QTreeWidget* legend, const AutoTuneChartData& data) const;

private:
    int templateId_;
    std::vector<AutoTuneScopeChart*> charts_;
    std::vector<QTreeWidget*> legends_;
};

// "All Plots": the step response at the left, magnitude and phase at the right.
class AutoTuneResultsChartsPaneAllCharts : public AutoTuneResultsChartsPaneBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 4455;
    enum ControlIds : int {
        IdStepChart = 2994,
        IdMagnitudeChart = 4541,
        IdPhaseChart = 4542,
        IdStepLegend = 4543,
        IdBodeLegend = 2495
    };

    explicit AutoTuneResultsChartsPaneAllCharts(QWidget* parent = nullptr);
    void SetChartData(const AutoTuneChartData& data) override;

private:
    StepResponseChart* step_;
    MagResponseChart* magnitude_;
    PhaseResponseChart* phase_;
    QTreeWidget* stepLegend_;
    QTreeWidget* bodeLegend_;
};

// "Magnitude And Phase".
class AutoTuneResultsChartsPaneBodeCharts : public AutoTuneResultsChartsPaneBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 4456;
    enum ControlIds : int { IdMagnitudeChart = 4541, IdPhaseChart = 4542, IdBodeLegend = 2495 };

    explicit AutoTuneResultsChartsPaneBodeCharts(QWidget* parent = nullptr);
    void SetChartData(const AutoTuneChartData& data) override;

private:
    MagResponseChart* magnitude_;
    PhaseResponseChart* phase_;
    QTreeWidget* bodeLegend_;
};

// "Magnitude Response" (kind 0) or "Phase Response" (kind 1) alone.
class AutoTuneResultsChartsPaneSingleBodeChart : public AutoTuneResultsChartsPaneBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 4457;
    enum Kind : int { Magnitude = 0, Phase = 1 };
    enum ControlIds : int { IdChart = 4545, IdLegend = 4546 };

    AutoTuneResultsChartsPaneSingleBodeChart(int kind, QWidget* parent = nullptr);
    void SetChartData(const AutoTuneChartData& data) override;
    int kind() const { return kind_; }

private:
    int kind_;
    QTreeWidget* bodeLegend_;
};

// "Step Response" alone; its legend names the signals without their units.
class AutoTuneResultsChartsPaneStepChart : public AutoTuneResultsChartsPaneBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 4457;
    enum ControlIds : int { IdChart = 4545, IdLegend = 4546 };

    explicit AutoTuneResultsChartsPaneStepChart(QWidget* parent = nullptr);
    void SetChartData(const AutoTuneChartData& data) override;

private:
    StepResponseChart* step_;
    QTreeWidget* stepLegend_;
};

// The chart pane of a layout (AllPlots to MagnitudeResponse); null for another index.
std::unique_ptr<AutoTuneResultsChartsPaneBase> CreateResultsChartsPane(int layout, QWidget* parent);

}  // namespace jov::setup::qor
