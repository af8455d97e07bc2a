#pragma once

#include "PdoShots.h"

namespace jov::setup::qor {

// Opens the loop-tuning forms (Current Loop for a permanent-magnet and an induction motor, both gain
// sets) on a simulated drive with a motor and saves the main window with each, then the Bode and
// the transfer-function dialogs; returns how many failed.
int RenderTuningShots(CQORApp& app, CMainFrame& frame, const ShotSaver& save);

}  // namespace jov::setup::qor
