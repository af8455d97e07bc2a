#pragma once

#include "procedures/autotune/AutoTuneRecords.h"

#include <QDialog>

#include <vector>

namespace jov::setup::qor {

class LegendChart;
class MagResponseChart;
class PhaseResponseChart;

// The large Bode plot: magnitude and phase of a model and a measured frequency response, with
// their legend. It draws copies of the responses; the caller's stay as they were.
class AutoTuneChartsDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 1406;
    enum ControlIds : int { IdMagnitudeChart = 2995, IdPhaseChart = 2996, IdLegend = 4176 };

    AutoTuneChartsDlg(std::vector<motion::host::AutoTune::FrequencyPoint> model,
                      std::vector<motion::host::AutoTune::FrequencyPoint> measured, QWidget* parent = nullptr);

    MagResponseChart* magnitudeChart() const { return magnitude_; }
    PhaseResponseChart* phaseChart() const { return phase_; }
    LegendChart* legend() const { return legend_; }

private:
    std::vector<motion::host::AutoTune::FrequencyPoint> model_;
    std::vector<motion::host::AutoTune::FrequencyPoint> measured_;
    MagResponseChart* magnitude_;
    PhaseResponseChart* phase_;
    LegendChart* legend_;
};

}  // namespace jov::setup::qor
