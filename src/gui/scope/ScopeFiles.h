#pragma once

#include "gui/scope/DataFileReader.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

namespace jov::setup::qor {

namespace ImportScopeData {
class ScopeOfflineDisplayPane;
}

// Asks for a scope CSV file to record into (save) or to import: "<company> Plots (*.csv)".
// An empty text when the user cancels.
QString ChooseScopeFile(QWidget* parent, bool save);

// What a scope view asks for its files through; tests answer it themselves.
using ScopeFileChooser = std::function<QString(bool save)>;

// A recorded file the offline pane took: its first page and its signals.
struct ImportedScopeFile {
    ImportScopeData::IDataFileReader::PagePtr page;
    bool hasMore = false;
    std::vector<ImportScopeData::SignalInfo> signals;
};

// Opens a recorded file with the reader of `readerKind`, reads its first page and signals and
// hands the file to the offline pane as `paneKind`. An empty text when the pane took it, else
// what to tell the user.
QString ImportScopeFile(const QString& path, std::int32_t readerKind, ImportScopeData::ScopeOfflineDisplayPane& pane,
                        std::int32_t paneKind, ImportedScopeFile& imported);

}  // namespace jov::setup::qor
