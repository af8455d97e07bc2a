#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace jov::setup::qor {

// The name of the program's folder in the user's data folder ("JOV" until the main frame sets the
// company abbreviation).
void SetLocalAppDataFolderName(const QString& name);
QString LocalAppDataFolderName();

// The program's folder in the user's data folder, with a trailing "/", where the per-drive
// communication logs and the commutation traces are written; created when missing. False (path
// unchanged) when there is no data folder or the folder cannot be made.
bool GetLocalAppDataPath(QString& path);

// Appends the serial ports that exist on this machine (in use or not), in ascending order of
// their names; the list is not cleared first.
void EnumerateComPorts(QStringList& ports);
// The same over a given set of device paths (a port is kept when it opens, or when it is busy or
// refuses access: it exists but another program holds it).
void EnumerateComPorts(const QStringList& candidates, QStringList& ports);

// A recorded drive trace: the identifiers of its signals and the samples interleaved (one value of
// each signal per sample).
struct TraceData {
    std::vector<std::string> signalNames;
    std::vector<double> values;
};

// Writes the trace as text: the signal list, then "Number of datapoints: " and the values, one
// sample per line, each value followed by a blank. False when the file cannot be created.
bool WriteTraceDataFile(const QString& path, const TraceData& trace);

}  // namespace jov::setup::qor
