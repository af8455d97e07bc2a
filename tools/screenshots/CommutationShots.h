#pragma once

#include "PdoShots.h"

namespace jov::setup::qor {

// Opens the commutation forms (AutoComm 2.0 with the results of a run, Phase Detect, the
// commander test page, the older AutoComm form with its progress and wiring-check windows) on a simulated
// drive with a motor and saves the main window with each; returns how many failed.
int RenderCommutationShots(CQORApp& app, CMainFrame& frame, const ShotSaver& save);

}  // namespace jov::setup::qor
