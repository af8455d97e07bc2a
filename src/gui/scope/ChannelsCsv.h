#pragma once

#include <QString>

#include <functional>
#include <vector>

class QCPGraph;

namespace jov::setup::qor {

// A channel a scope drew, as an export writes it: its column's name ("name (unit)") and the value
// in its own units that a drawn Y stands for.
struct CsvChannel {
    const QCPGraph* graph = nullptr;
    QString header;
    std::function<double(double)> value;
};

// The channels as comma-separated columns: the time in ms (from a drawn X), then each channel's
// values. Channels drawn at other times than the first each have a time column of their own.
QString ChannelsCsvText(const std::vector<CsvChannel>& channels, const std::function<double(double)>& timeMs);

// "name (unit)", or the name alone for a channel without a unit.
QString CsvHeader(const QString& name, const QString& unit);

}  // namespace jov::setup::qor
