#pragma once

#include "PdoShots.h"

namespace jov::setup::qor {

// Opens the high-resolution scope on a simulated drive with a motor, lets it record, and saves the
// main window in each mode with the cursors shown, then the two signal menus; returns how many
// failed.
int RenderScopeShots(CQORApp& app, CMainFrame& frame, const ShotSaver& save);
// The classic scope on a drive of protocol index 17: live, with its waveform generator, showing a
// recorded file and off line.
int RenderClassicScopeShots(CQORApp& app, CMainFrame& frame, const ShotSaver& save);

}  // namespace jov::setup::qor
