#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace jov::setup::qor {

class CMainFrame;
class CQORApp;

using ShotSaver = std::function<void(QWidget&, const QString&)>;

// Opens the process-data forms on simulated drives through the System Browser's commands and saves
// the main window with each; returns how many failed to open.
int RenderPdoForms(CQORApp& app, CMainFrame& frame, const ShotSaver& save);

}  // namespace jov::setup::qor
