#include "gui/scope/ChannelsCsv.h"

#include "daq/data/CsvDataWriter.h"
#include "gui/charts/QCustomPlot.h"

#include <QStringList>

#include <algorithm>
#include <cstdint>

namespace jov::setup::qor {

QString CsvHeader(const QString& name, const QString& unit)
{
    return unit.isEmpty() ? name : name + QStringLiteral(" (") + unit + QLatin1Char(')');
}

QString ChannelsCsvText(const std::vector<CsvChannel>& channels, const std::function<double(double)>& timeMs,
                        CsvLayout layout)
{
    using motion::host::DataAcquisition::CsvNumberText;
    const bool capture = layout == CsvLayout::HiResCapture;
    QStringList header{capture ? QStringLiteral("RECORD_ID, TIME (s)") : QStringLiteral("Time (ms)")};
    std::vector<double> keys;
    for (const CsvChannel& channel : channels) {
        header << channel.header;
        for (auto point = channel.graph->data()->constBegin(); point != channel.graph->data()->constEnd(); ++point)
            keys.push_back(point->key);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    // Times to the nanosecond, without the noise of the sums that placed them.
    const auto timeText = [&](double x) {
        const double ms = timeMs(x);
        return QString::fromStdString(capture ? CsvNumberText(ms / 1000.0, 9) : CsvNumberText(ms, 6));
    };
    // Each channel's points in time order, walked beside the rows.
    std::vector<int> next(channels.size(), 0);
    QString text = header.join(QStringLiteral(", ")) + QLatin1Char('\n');
    std::uint32_t recordId = 0;
    for (const double key : keys) {
        QStringList values;
        bool complete = true;
        for (std::size_t c = 0; c < channels.size(); ++c) {
            const auto& data = *channels[c].graph->data();
            int& at = next[c];
            while (at < data.size() && data.at(at)->key < key)
                ++at;
            const bool has = at < data.size() && data.at(at)->key == key;
            complete = complete && has;
            values << (has ? QString::number(channels[c].value(data.at(at)->value), 'g', 10) : QString());
            if (has)
                ++at;
        }
        // A capture record holds every signal (a roll window's first time can have lost a channel
        // as the window scrolled): a time without all of them is left out, as the capture does.
        if (capture && !complete)
            continue;
        QStringList fields;
        if (capture)
            fields << QString::number(recordId++);
        fields << timeText(key) << values;
        text += fields.join(QStringLiteral(", ")) + QLatin1Char('\n');
    }
    return text;
}

}  // namespace jov::setup::qor
