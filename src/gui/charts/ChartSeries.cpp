#include "gui/charts/ChartSeries.h"

#include "gui/charts/BaseQORChart.h"

namespace jov::setup::qor {

SignalSeries::SignalSeries(BaseQORChart& chart, const QString& name, int signalId, const QColor& colour)
    : QCPGraph(chart.plot()->xAxis, chart.plot()->yAxis), signalId_(signalId)
{
    setName(name);
    setPen(QPen(colour));
    setLineStyle(lsLine);
}

std::int32_t SignalSeries::offsetFromBaseCount(std::int32_t count)
{
    if (baseCount_ == 0)
        baseCount_ = count;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(baseCount_) - static_cast<std::uint32_t>(count));
}

DataPointsSeries::DataPointsSeries(BaseQORChart& chart, const QString& name, int signalId, const QColor& colour,
                                   double markerSize)
    : SignalSeries(chart, name, signalId, colour)
{
    setLineStyle(lsNone);
    // A marker of size 2 in the original's units is a dot a few pixels wide.
    setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, colour, colour, 2.0 * markerSize + 1.0));
}

SignalLongSeries::SignalLongSeries(BaseQORChart& chart, const QString& name, int signalId, const QColor& colour)
    : QCPGraph(chart.plot()->xAxis, chart.plot()->yAxis), signalId_(signalId)
{
    setName(name);
    setPen(QPen(colour));
    // A long recording grows and is cleared again and again: keep the memory it had.
    data()->setAutoSqueeze(false);
}

}  // namespace jov::setup::qor
