#pragma once

#include "PdoShots.h"

namespace jov::mfcext::mvc {
class IFormSession;
}

namespace jov::setup::qor {

// Opens "User Units", "Programmable Limit Switch" and "Analog Outputs" on the connected simulated
// drive of the session and saves the main window with each, then the digital I/O conflict and the
// preset dialogs; returns how many failed to open.
int RenderDriveConfigForms(CQORApp& app, CMainFrame& frame, mfcext::mvc::IFormSession& forms, const ShotSaver& save);

}  // namespace jov::setup::qor
