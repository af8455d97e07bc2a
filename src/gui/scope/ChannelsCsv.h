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

// The layout of the capture file the scope writes, so that its Import reads the export back.
enum class CsvLayout {
    ClassicTrace,  // "Time (ms), " then the channels, as the classic trace logger writes
    HiResCapture   // "RECORD_ID, TIME (s), " then the channels, as the high-resolution capture writes
};

// The channels as comma-separated columns in the scope's capture layout: one row per time any
// channel was drawn at (from a drawn X, in ms), in time order, with each channel's value there (a
// channel not drawn at that time leaves its field empty; the high-resolution capture, whose
// records hold every signal, leaves such a time out).
QString ChannelsCsvText(const std::vector<CsvChannel>& channels, const std::function<double(double)>& timeMs,
                        CsvLayout layout);

// "name (unit)", or the name alone for a channel without a unit.
QString CsvHeader(const QString& name, const QString& unit);

}  // namespace jov::setup::qor
