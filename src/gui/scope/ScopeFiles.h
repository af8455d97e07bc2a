#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace jov::setup::qor {

// Asks for a scope CSV file to record into (save) or to import: "<company> Plots (*.csv)".
// An empty text when the user cancels.
QString ChooseScopeFile(QWidget* parent, bool save);

// What a scope view asks for its files through; tests answer it themselves.
using ScopeFileChooser = std::function<QString(bool save)>;

}  // namespace jov::setup::qor
