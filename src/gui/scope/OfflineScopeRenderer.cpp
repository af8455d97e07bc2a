/*
 * Turns pages of an imported capture into graphs on the host's scope chart. The constructor finds
 * or adds a series for each signal and settles whether samples are skipped; render then empties
 * those series, sets the time axis and refills them from one page. Series are looked up by signal
 * id on each page, so no index is kept between calls. Points go in under the chart's data lock,
 * and the display is refreshed after that lock is released.
 */
#include "gui/scope/OfflineScopeRenderer.h"

#include "daq/signals/BitfieldSignals.h"
#include "daq/signals/SignalCatalogue.h"
#include "gui/charts/ChartSeries.h"
#include "gui/scope/ScopeChart.h"
#include "gui/scope/ScopeColours.h"
#include "gui/scope/ScopeRenderers.h"
#include "gui/scope/ScopeSettings.h"

#include <cmath>
#include <mutex>

namespace jov::setup::qor::HiResScope {

namespace daq = motion::host::DataAcquisition;

namespace {

constexpr double kPageDivisions = 24.0;

}  // namespace

// signals_ is declared before valid_, so the emptiness test sees the member that has already taken
// over the list, not the moved-from argument.
OfflineScopeRenderer::OfflineScopeRenderer(IScopeRendererHost* host, std::vector<ImportScopeData::SignalInfo> signals,
                                           double timePerDivision, const MemoryProbe& probe)
    : host_(host), signals_(std::move(signals)), timePerDivision_(timePerDivision),
      valid_(!signals_.empty() && host != nullptr)
{
    ScopeChart* chart = valid_ ? host_->scopeChart() : nullptr;
    if (!chart)
        return;
    // Decided once: a process already this large draws half the points of every page.
    reduced_ = (probe ? probe() : ResidentMemory().value_or(0)) > kReducedBytes;
    for (std::size_t n = 0; n < signals_.size(); ++n) {
        const QColor colour = ChannelColour(static_cast<int>(n) + 1);
        const std::int32_t id = signals_[n].id;
        int index = -1;
        QCPGraph* series = chart->findSeries(id, index);
        // A series already on the chart for this id keeps its name and only takes the new colour.
        if (series) {
            series->setPen(QPen(colour));
        } else {
            index = chart->addSignalSeries(QString::fromStdString(signals_[n].name), id, colour);
            series = chart->seriesAt(index);
        }
        chart->setSeriesUnit(id, QString::fromStdString(signals_[n].unit));
        // A bit is drawn as steps between its two levels.
        if (series && daq::IsBitfieldSignal(id))
            series->setLineStyle(QCPGraph::lsStepLeft);
    }
}

void OfflineScopeRenderer::render(ImportScopeData::IDataFileReader::PagePtr page)
{
    ScopeChart* chart = host_ ? host_->scopeChart() : nullptr;
    if (!page || page->empty() || signals_.empty() || !chart)
        return;
    std::vector<int> series;
    std::vector<bool> drawable;
    for (const ImportScopeData::SignalInfo& signal : signals_) {
        int index = -1;
        if (QCPGraph* graph = chart->findSeries(signal.id, index))
            graph->data()->clear();
        // The two lists run parallel to signals_. A signal without a series stores -1 here, and
        // its drawable flag keeps that index from reaching addPoint.
        series.push_back(index);
        drawable.push_back(index >= 0 && ScopeSettings::hasChannel(daq::ToClassicSignalNumber(signal.id)));
    }
    const double t0 = page->front().time * 1000.0;
    double tEnd = page->back().time * 1000.0;
    double major = ScopeSettings::Instance().divisionMs();
    // Sample times are seconds and the axis is in ms: a page starting at 0.25 s with 5 ms a
    // division shows 250 to 250 + 24 * 5 = 370.
    if (timePerDivision_ != 0.0) {
        tEnd = t0 + kPageDivisions * timePerDivision_;
        major = timePerDivision_;
    }
    chart->setTimeAxis(t0, tEnd, major, static_cast<int>(std::trunc((tEnd + t0) * 0.5 + 0.5)));
    {
        std::lock_guard lock(chart->dataLock());
        // With a step of 2, a page of 1001 samples draws 501 of them, the first and last included.
        const std::size_t step = reduced_ ? 2 : 1;
        for (std::size_t s = 0; s < page->size(); s += step) {
            const ImportScopeData::IDataFileReader::DataSample& sample = (*page)[s];
            // A malformed sample ends the page; what is drawn stays unrefreshed.
            if (sample.values.size() != signals_.size())
                return;
            for (std::size_t i = 0; i < signals_.size(); ++i) {
                if (drawable[i])
                    chart->addPoint(series[i], sample.time * 1000.0, ChartY(signals_[i].id, sample.values[i]));
            }
        }
    }
    host_->refreshDisplay();
}

}  // namespace jov::setup::qor::HiResScope
