#include "gui/scope/ChannelsCsv.h"

#include "daq/data/CsvDataWriter.h"
#include "gui/charts/QCustomPlot.h"

#include <QStringList>

#include <algorithm>

namespace jov::setup::qor {

namespace {

bool SameTimes(const QCPGraph& a, const QCPGraph& b)
{
    if (a.data()->size() != b.data()->size())
        return false;
    for (auto p = a.data()->constBegin(), q = b.data()->constBegin(); p != a.data()->constEnd(); ++p, ++q)
        if (p->key != q->key)
            return false;
    return true;
}

}  // namespace

QString CsvHeader(const QString& name, const QString& unit)
{
    return unit.isEmpty() ? name : name + QStringLiteral(" (") + unit + QLatin1Char(')');
}

QString ChannelsCsvText(const std::vector<CsvChannel>& channels, const std::function<double(double)>& timeMs)
{
    const bool oneTime = std::all_of(channels.begin(), channels.end(), [&](const CsvChannel& channel) {
        return SameTimes(*channels.front().graph, *channel.graph);
    });
    const QString timeName = QStringLiteral("Time (ms)");
    QStringList header;
    int rows = 0;
    if (oneTime && !channels.empty())
        header << timeName;
    for (const CsvChannel& channel : channels) {
        if (!oneTime)
            header << channel.header + QLatin1Char(' ') + timeName;
        header << channel.header;
        rows = std::max(rows, channel.graph->data()->size());
    }
    // Times to the nanosecond, without the noise of the sums that placed them.
    const auto timeText = [&timeMs](double x) {
        return QString::fromStdString(motion::host::DataAcquisition::CsvNumberText(timeMs(x), 6));
    };
    QString text = header.join(QStringLiteral(", ")) + QLatin1Char('\n');
    for (int row = 0; row < rows; ++row) {
        QStringList fields;
        for (std::size_t c = 0; c < channels.size(); ++c) {
            const auto& data = *channels[c].graph->data();
            const bool has = row < data.size();
            if (c == 0 || !oneTime)
                fields << (has ? timeText(data.at(row)->key) : QString());
            fields << (has ? QString::number(channels[c].value(data.at(row)->value), 'g', 10) : QString());
        }
        text += fields.join(QStringLiteral(", ")) + QLatin1Char('\n');
    }
    return text;
}

}  // namespace jov::setup::qor
