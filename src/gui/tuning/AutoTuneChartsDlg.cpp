/*
 * Builds the whole Bode plot window in its constructor: it takes over the two responses, lays out
 * the legend and both charts, then gives each chart its titles and the same pair of curves and has
 * it drawn. The charts are children of the dialog and are deleted with it.
 */
#include "gui/tuning/AutoTuneChartsDlg.h"

#include "framework/CJOVApp.h"
#include "framework/ControlId.h"
#include "framework/AppConfig.h"
#include "gui/tuning/ResponseCharts.h"
#include "gui/tuning/TuningTexts.h"

#include <QApplication>
#include <QGridLayout>

namespace jov::setup::qor {

AutoTuneChartsDlg::AutoTuneChartsDlg(std::vector<motion::host::AutoTune::FrequencyPoint> model,
                                     std::vector<motion::host::AutoTune::FrequencyPoint> measured, QWidget* parent)
    : QDialog(parent), model_(std::move(model)), measured_(std::move(measured)), magnitude_(new MagResponseChart(this)),
      phase_(new PhaseResponseChart(this)), legend_(new LegendChart(this))
{
    const auto* app = mfcext::mvc::CJOVApp::Instance();
    const auto* config = app != nullptr ? app->FindAppConfig() : nullptr;
    // Without an application object or its configuration the title falls back to Qt's application
    // name.
    setWindowTitle(config != nullptr ? config->Product() : QApplication::applicationName());
    mfcext::mvc::SetControlId(magnitude_, IdMagnitudeChart);
    mfcext::mvc::SetControlId(phase_, IdPhaseChart);
    mfcext::mvc::SetControlId(legend_, IdLegend);

    // The legend sits top right, above the two charts of the full width.
    auto* layout = new QGridLayout(this);
    // The minimum width is measured from this text in the legend's own font, plus 80 pixels of
    // room.
    legend_->setMinimumSize(legend_->fontMetrics().horizontalAdvance(QStringLiteral("Measured Response")) + 80, 60);
    legend_->setMaximumHeight(80);
    layout->addWidget(legend_, 0, 1);
    layout->setColumnStretch(0, 1);
    layout->addWidget(magnitude_, 1, 0, 1, 2);
    layout->addWidget(phase_, 2, 0, 1, 2);
    layout->setRowStretch(1, 1);
    layout->setRowStretch(2, 1);
    magnitude_->setMinimumSize(640, 300);
    phase_->setMinimumSize(640, 300);

    phase_->setupChart(kPhaseChartTitle, kFrequencyAxisName, kPhaseAxisName);
    magnitude_->setupChart(kMagnitudeChartTitle, kFrequencyAxisName, kMagnitudeAxisName);
    // The members are passed, not the parameters, which were moved from in the initializer list
    // and no longer hold the points.
    magnitude_->setResponses(model_, measured_);
    phase_->setResponses(model_, measured_);
    magnitude_->redraw();
    phase_->redraw();
}

}  // namespace jov::setup::qor
