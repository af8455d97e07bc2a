#pragma once

#include "gui/charts/BaseQORChart.h"
#include "procedures/autotune/AutoTuneRecords.h"

#include <vector>

class QCPTextElement;

namespace jov::setup::qor {

namespace autotune = motion::host::AutoTune;

// The curve roles of the auto-tune charts, which are also the images of their legend rows.
enum ResponseSeriesId : int { ModelSeriesId = 1, MeasuredSeriesId = 3, StepInputSeriesId = 4 };

// A displayed range of an axis: from `lower` to `upper` with major ticks `step` apart.
struct AxisRange {
    double lower = 0;
    double upper = 0;
    double step = 0;
};

// The range that covers low to high on multiples of the step. A bound on a multiple gets one step
// of margin, and so does a negative bound within a tenth of a step inside a grid line.
AxisRange ComputeAxisRange(double low, double high, double step);
// The decade grid line above a frequency: the first multiple of its decade not below it, plus one
// more (4000 gives 5000, 950 and 1000 give 2000).
double UpperDecadeBound(double frequency);

// The common set-up of the auto-tune charts: title, axis names, colours and the "Model" series.
class AutoTuneScopeChart : public BaseQORChart {
    Q_OBJECT
public:
    using BaseQORChart::BaseQORChart;

    virtual void setupChart(const QString& title, const QString& xName, const QString& yName);
    // Draws the stored data.
    virtual void plotData() = 0;
    // Clears the previous points, draws the stored data and repaints.
    void redraw();
    void setAxisRange(QCPAxis* axis, double low, double high, double step);
    // Shows exactly this range with ticks `range.step` apart.
    void setFixedAxis(QCPAxis* axis, const AxisRange& range);
    AxisRange axisRange(QCPAxis* axis) const;
    QString title() const;
    QString exportTitle() const override { return title(); }
    int modelSeriesIndex() const { return modelSeries_; }

protected:
    virtual void createSeries();

    int modelSeries_ = 0;

private:
    QCPTextElement* title_ = nullptr;
};

// A Bode chart: a logarithmic frequency axis, the model as a line and the measured response as
// dots. The points come as the tuning procedures keep them (magnitude in dB, phase in degrees);
// points that cannot be drawn (no frequency above 0, a value that is not finite) are left out.
class BodePlotBase : public AutoTuneScopeChart {
    Q_OBJECT
public:
    using AutoTuneScopeChart::AutoTuneScopeChart;

    void setupChart(const QString& title, const QString& xName, const QString& yName) override;
    void clearAllSeries() override;
    void setResponses(const std::vector<autotune::FrequencyPoint>& model,
                      const std::vector<autotune::FrequencyPoint>& measured);
    int measuredSeriesIndex() const { return measuredSeries_; }

protected:
    void createSeries() override;
    // Draws one value of the points (magnitude or phase) with y ticks `step` apart.
    void plotValues(double autotune::FrequencyPoint::*value, double step);
    void setLogFrequencyAxis(bool on);

private:
    int measuredSeries_ = 0;
    std::vector<autotune::FrequencyPoint> model_;
    std::vector<autotune::FrequencyPoint> measured_;
};

class MagResponseChart : public BodePlotBase {
    Q_OBJECT
public:
    using BodePlotBase::BodePlotBase;
    void setupChart(const QString& title, const QString& xName, const QString& yName) override;
    void plotData() override;
};

class PhaseResponseChart : public BodePlotBase {
    Q_OBJECT
public:
    using BodePlotBase::BodePlotBase;
    void setupChart(const QString& title, const QString& xName, const QString& yName) override;
    void plotData() override;
};

// A step response over time (ms) with the step that caused it.
class StepResponseChart : public AutoTuneScopeChart {
    Q_OBJECT
public:
    static constexpr double kSetupStepLength = 100.0;  // ms

    using AutoTuneScopeChart::AutoTuneScopeChart;

    void setupChart(const QString& title, const QString& xName, const QString& yName) override;
    void plotData() override;
    // Times in seconds, as recorded; the chart draws them in milliseconds.
    void setResponses(const std::vector<autotune::StepPoint>& model, const std::vector<autotune::StepPoint>& measured,
                      double stepAmplitude);
    // The units of the step and its responses, for the cursors' read-out.
    void setValueUnits(const QString& units);
    int measuredSeriesIndex() const { return measuredSeries_; }
    int stepSeriesIndex() const { return stepSeries_; }

protected:
    void createSeries() override;

private:
    void drawStepInput(double length);

    int measuredSeries_ = 0;
    int stepSeries_ = 0;
    double stepAmplitude_ = 1.0;
    std::vector<autotune::StepPoint> model_;
    std::vector<autotune::StepPoint> measured_;
};

// A chart that shows only the legend of the Bode charts: model and measured response.
class LegendChart : public QWidget {
    Q_OBJECT
public:
    explicit LegendChart(QWidget* parent = nullptr);
    QCustomPlot* plot() const { return plot_; }

private:
    QCustomPlot* plot_;
};

}  // namespace jov::setup::qor
