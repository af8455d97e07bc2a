#pragma once

#include "PdoShots.h"

namespace jov::setup::qor {

// The auto-tune forms on a simulated drive with a motor in real time: the set-up page, the current
// and velocity loop pages after a one-click auto-tune each (results, gains on the sliders), the two
// position pages, and the current-loop test page; returns how many failed.
int RenderAutoTuneShots(CQORApp& app, CMainFrame& frame, const ShotSaver& save);

}  // namespace jov::setup::qor
