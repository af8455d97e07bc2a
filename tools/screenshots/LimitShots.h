#pragma once

#include "PdoShots.h"

namespace jov::mfcext::mvc {
class IFormSession;
}

namespace jov::setup::qor {

// Opens "Power-up", "Voltage", "Current" (with the current monitor's levels shown), "Velocity",
// "Position" and "Stop" on the connected simulated drive and saves the main window with each;
// returns how many failed to open.
int RenderLimitForms(CQORApp& app, CMainFrame& frame, mfcext::mvc::IFormSession& forms, const ShotSaver& save);

}  // namespace jov::setup::qor
