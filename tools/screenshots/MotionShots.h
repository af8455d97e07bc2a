#pragma once

#include "PdoShots.h"

namespace jov::setup::qor {

// Opens the motion forms on a simulated drive whose index table holds an absolute and a
// registration index: "Indexing" with each previewed, then "Jog" and "Motion Engine Settings";
// returns how many failed.
int RenderMotionShots(CQORApp& app, CMainFrame& frame, const ShotSaver& save);

}  // namespace jov::setup::qor
