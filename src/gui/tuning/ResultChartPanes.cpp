/*
 * Builds the panes that show the results of a tuning run: one to three response charts with one or
 * two legend lists below them. The make functions create, set up and register each chart and
 * legend, so the base class can clear, redraw or hide them without knowing the layout.
 * SetChartData clears the charts, hands them the new responses and fills the legends; the curves
 * appear only when Redraw is called. CreateResultsChartsPane picks the pane for a layout number.
 */
#include "gui/tuning/ResultChartPanes.h"

#include "framework/ControlId.h"
#include "gui/charts/QCustomPlot.h"
#include "gui/tuning/ResponseCharts.h"
#include "gui/tuning/TuningTexts.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QPainter>
#include <QTreeWidget>

namespace jov::setup::qor {

using mfcext::mvc::SetControlId;

namespace {

constexpr QSize kLegendImageSize(20, 11);
constexpr int kImageColumnWidth = 25;
constexpr int kSignalColumnWidth = 200;
constexpr int kUnitsColumnWidth = 70;
constexpr int kChartMinimumWidth = 320;
constexpr int kChartMinimumHeight = 200;

// The values for the three named series must equal the curve colours in ResponseCharts.cpp. Id 2
// has no name in ResponseSeriesId; id 0 and unknown ids come out black.
QColor LegendColour(int signalId)
{
    switch (signalId) {
        case ModelSeriesId: return QColor(0xFF, 0x00, 0x00);
        case MeasuredSeriesId: return QColor(0x00, 0xFE, 0xFE);
        case StepInputSeriesId: return QColor(0xAD, 0xFF, 0x2F);
        case 2: return QColor(0x80, 0x80, 0x80);
        default: return QColor(0x00, 0x00, 0x00);
    }
}

void AddRow(QTreeWidget* legend, int signalId, const QString& name, const QString& units)
{
    // Constructing the item with the tree appends it as a row and gives the tree ownership, so
    // clear() deletes it.
    auto* row = new QTreeWidgetItem(legend);
    row->setIcon(AutoTuneResultsChartsPaneBase::ImageColumn, AutoTuneResultsChartsPaneBase::LegendImage(signalId));
    // Keeps the signal id with the row, since it cannot be read back from the icon.
    row->setData(AutoTuneResultsChartsPaneBase::ImageColumn, Qt::UserRole, signalId);
    row->setText(AutoTuneResultsChartsPaneBase::SignalColumn, name);
    // A legend made without units has two columns, so the units passed by fillStepLegend are
    // dropped here.
    if (legend->columnCount() > AutoTuneResultsChartsPaneBase::UnitsColumn)
        row->setText(AutoTuneResultsChartsPaneBase::UnitsColumn, units);
}

}  // namespace

AutoTuneResultsChartsPaneBase::AutoTuneResultsChartsPaneBase(int templateId, QWidget* parent)
    : CJOVEditPane(parent), templateId_(templateId)
{}

AutoTuneResultsChartsPaneBase::~AutoTuneResultsChartsPaneBase() = default;

QIcon AutoTuneResultsChartsPaneBase::LegendImage(int signalId)
{
    QPixmap image(kLegendImageSize);
    // A new pixmap has undefined content, so it is filled before the line is drawn; transparency
    // lets the row's background show through.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QPen(LegendColour(signalId), 3));
    painter.drawLine(2, kLegendImageSize.height() / 2, kLegendImageSize.width() - 2, kLegendImageSize.height() / 2);
    return QIcon(image);
}

void AutoTuneResultsChartsPaneBase::InitControls()
{
    // Empties and hides the legends again until the next SetChartData. The charts keep their
    // points.
    for (QTreeWidget* legend : legends_) {
        legend->clear();
        legend->hide();
    }
}

// Only the drawn points go. The charts keep their stored responses, so a Redraw without new data
// brings the same curves back.
void AutoTuneResultsChartsPaneBase::ClearCharts()
{
    for (AutoTuneScopeChart* chart : charts_)
        chart->clearAllSeries();
}

void AutoTuneResultsChartsPaneBase::Redraw()
{
    for (AutoTuneScopeChart* chart : charts_)
        chart->redraw();
}

StepResponseChart* AutoTuneResultsChartsPaneBase::makeStepChart(int controlId)
{
    auto* chart = new StepResponseChart(this);
    // Called after construction because setupChart is virtual: from a base constructor the step
    // chart's own version would not run.
    chart->setupChart(kStepChartTitle, kTimeAxisName, kAmplitudeAxisName);
    SetControlId(chart, controlId);
    chart->setMinimumSize(kChartMinimumWidth, kChartMinimumHeight);
    // The list does not own the chart; the pane does, as its Qt parent. The order of the make
    // calls is the order in which charts are cleared and redrawn.
    charts_.push_back(chart);
    return chart;
}

MagResponseChart* AutoTuneResultsChartsPaneBase::makeMagnitudeChart(int controlId)
{
    auto* chart = new MagResponseChart(this);
    chart->setupChart(kMagnitudeChartTitle, kFrequencyAxisName, kMagnitudeAxisName);
    SetControlId(chart, controlId);
    chart->setMinimumSize(kChartMinimumWidth, kChartMinimumHeight);
    charts_.push_back(chart);
    return chart;
}

PhaseResponseChart* AutoTuneResultsChartsPaneBase::makePhaseChart(int controlId)
{
    auto* chart = new PhaseResponseChart(this);
    chart->setupChart(kPhaseChartTitle, kFrequencyAxisName, kPhaseAxisName);
    SetControlId(chart, controlId);
    chart->setMinimumSize(kChartMinimumWidth, kChartMinimumHeight);
    charts_.push_back(chart);
    return chart;
}

QTreeWidget* AutoTuneResultsChartsPaneBase::makeLegend(int controlId, bool withUnits)
{
    auto* legend = new QTreeWidget(this);
    SetControlId(legend, controlId);
    legend->setRootIsDecorated(false);
    legend->setSelectionMode(QAbstractItemView::NoSelection);
    legend->setIconSize(kLegendImageSize);
    // The number of labels sets the number of columns, which AddRow later checks before it writes
    // units. The image column has no heading.
    QStringList headers{QString(), tr("Signal")};
    if (withUnits)
        headers << tr("Units");
    legend->setHeaderLabels(headers);
    legend->header()->setDefaultAlignment(Qt::AlignLeft);
    legend->setColumnWidth(ImageColumn, kImageColumnWidth);
    legend->setColumnWidth(SignalColumn, kSignalColumnWidth);
    if (withUnits)
        legend->setColumnWidth(UnitsColumn, kUnitsColumnWidth);
    // Room for the three rows of a step legend.
    legend->setFixedHeight(legend->header()->sizeHint().height() + 3 * (kLegendImageSize.height() + 10) + 6);
    // An explicit hide keeps the legend out of sight when the pane itself is shown; the fill
    // functions show it.
    legend->hide();
    legends_.push_back(legend);
    return legend;
}

void AutoTuneResultsChartsPaneBase::fillStepLegend(QTreeWidget* legend, const AutoTuneChartData& data) const
{
    legend->clear();
    // The three rows appear whether or not there are points for them. With no name for the
    // measured signal, its row carries the output's name and differs from the model's row by its
    // image only.
    AddRow(legend, StepInputSeriesId, data.inputName, data.inputUnits);
    AddRow(legend, ModelSeriesId, data.outputName, data.outputUnits);
    AddRow(legend, MeasuredSeriesId, data.measuredName.isEmpty() ? data.outputName : data.measuredName,
           data.outputUnits);
    legend->show();
}

void AutoTuneResultsChartsPaneBase::fillBodeLegend(QTreeWidget* legend, const AutoTuneChartData& data) const
{
    legend->clear();
    // A row for each response drawn: a run that took no closed-loop sweep has no actual response.
    if (!data.modelResponse.empty())
        AddRow(legend, ModelSeriesId, kModelResponseLegend, QString());
    if (!data.measuredResponse.empty())
        AddRow(legend, MeasuredSeriesId, kActualResponseLegend, QString());
    // Shown even when both responses are empty, as a list without rows.
    legend->show();
}

// --- the layouts ---

AutoTuneResultsChartsPaneAllCharts::AutoTuneResultsChartsPaneAllCharts(QWidget* parent)
    : AutoTuneResultsChartsPaneBase(kTemplateId, parent), step_(makeStepChart(IdStepChart)),
      magnitude_(makeMagnitudeChart(IdMagnitudeChart)), phase_(makePhaseChart(IdPhaseChart)),
      stepLegend_(makeLegend(IdStepLegend, true)), bodeLegend_(makeLegend(IdBodeLegend, false))
{
    // The step chart spans both rows at the left, beside magnitude above phase, and each legend
    // sits under its own charts.
    auto* grid = new QGridLayout(this);
    grid->addWidget(step_, 0, 0, 2, 1);
    grid->addWidget(magnitude_, 0, 1);
    grid->addWidget(phase_, 1, 1);
    grid->addWidget(stepLegend_, 2, 0);
    grid->addWidget(bodeLegend_, 2, 1);
}

// The charts copy what they are given, so the data need not outlive this call, even though drawing
// waits for Redraw.
void AutoTuneResultsChartsPaneAllCharts::SetChartData(const AutoTuneChartData& data)
{
    ClearCharts();
    magnitude_->setResponses(data.modelResponse, data.measuredResponse);
    phase_->setResponses(data.modelResponse, data.measuredResponse);
    step_->setResponses(data.stepModel, data.stepMeasured, data.stepAmplitude);
    // The step chart has one unit for its values, that of the output; the input's unit appears
    // only in the legend.
    step_->setValueUnits(data.outputUnits);
    fillStepLegend(stepLegend_, data);
    fillBodeLegend(bodeLegend_, data);
}

AutoTuneResultsChartsPaneBodeCharts::AutoTuneResultsChartsPaneBodeCharts(QWidget* parent)
    : AutoTuneResultsChartsPaneBase(kTemplateId, parent), magnitude_(makeMagnitudeChart(IdMagnitudeChart)),
      phase_(makePhaseChart(IdPhaseChart)), bodeLegend_(makeLegend(IdBodeLegend, false))
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(magnitude_, 0, 0, 1, 2);
    grid->addWidget(phase_, 1, 0, 1, 2);
    grid->addWidget(bodeLegend_, 2, 0);
    // The charts span both columns and the legend takes only the first, so the spare width goes to
    // the empty column beside the legend.
    grid->setColumnStretch(1, 1);
}

void AutoTuneResultsChartsPaneBodeCharts::SetChartData(const AutoTuneChartData& data)
{
    ClearCharts();
    magnitude_->setResponses(data.modelResponse, data.measuredResponse);
    phase_->setResponses(data.modelResponse, data.measuredResponse);
    fillBodeLegend(bodeLegend_, data);
}

AutoTuneResultsChartsPaneSingleBodeChart::AutoTuneResultsChartsPaneSingleBodeChart(int kind, QWidget* parent)
    : AutoTuneResultsChartsPaneBase(kTemplateId, parent), kind_(kind)
{
    // Any kind other than Phase gives a magnitude chart. The cast gives both branches the common
    // type QWidget*.
    QWidget* chart = kind == Phase ? static_cast<QWidget*>(makePhaseChart(IdChart)) : makeMagnitudeChart(IdChart);
    bodeLegend_ = makeLegend(IdLegend, false);
    auto* grid = new QGridLayout(this);
    grid->addWidget(chart, 0, 0, 1, 2);
    grid->addWidget(bodeLegend_, 1, 0);
    grid->setColumnStretch(1, 1);
}

void AutoTuneResultsChartsPaneSingleBodeChart::SetChartData(const AutoTuneChartData& data)
{
    ClearCharts();
    // The constructor registers exactly one chart, and both kinds derive from BodePlotBase, so the
    // downcast holds. Adding a chart of another type in front would break it.
    static_cast<BodePlotBase*>(charts().front())->setResponses(data.modelResponse, data.measuredResponse);
    fillBodeLegend(bodeLegend_, data);
}

// Has the same template id and control ids as the single Bode pane, so GetTemplateId does not tell
// the two apart.
AutoTuneResultsChartsPaneStepChart::AutoTuneResultsChartsPaneStepChart(QWidget* parent)
    : AutoTuneResultsChartsPaneBase(kTemplateId, parent), step_(makeStepChart(IdChart)),
      stepLegend_(makeLegend(IdLegend, false))
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(step_, 0, 0, 1, 2);
    grid->addWidget(stepLegend_, 1, 0);
    grid->setColumnStretch(1, 1);
}

void AutoTuneResultsChartsPaneStepChart::SetChartData(const AutoTuneChartData& data)
{
    ClearCharts();
    step_->setResponses(data.stepModel, data.stepMeasured, data.stepAmplitude);
    step_->setValueUnits(data.outputUnits);
    fillStepLegend(stepLegend_, data);
}

// The caller owns the pane and must check for null, since the layout is a plain int and may lie
// outside the enum. The new pane has no data yet: its legends are hidden until SetChartData.
std::unique_ptr<AutoTuneResultsChartsPaneBase> CreateResultsChartsPane(int layout, QWidget* parent)
{
    switch (layout) {
        case AutoTuneResultsChartsPaneBase::AllPlots:
            return std::make_unique<AutoTuneResultsChartsPaneAllCharts>(parent);
        case AutoTuneResultsChartsPaneBase::MagnitudeAndPhase:
            return std::make_unique<AutoTuneResultsChartsPaneBodeCharts>(parent);
        case AutoTuneResultsChartsPaneBase::StepResponse:
            return std::make_unique<AutoTuneResultsChartsPaneStepChart>(parent);
        case AutoTuneResultsChartsPaneBase::PhaseResponse:
            return std::make_unique<AutoTuneResultsChartsPaneSingleBodeChart>(
                AutoTuneResultsChartsPaneSingleBodeChart::Phase, parent);
        case AutoTuneResultsChartsPaneBase::MagnitudeResponse:
            return std::make_unique<AutoTuneResultsChartsPaneSingleBodeChart>(
                AutoTuneResultsChartsPaneSingleBodeChart::Magnitude, parent);
        default: return nullptr;
    }
}

}  // namespace jov::setup::qor
