#pragma once

#include "PdoShots.h"

namespace jov::setup::qor {

// Opens "Basic Event Configuration" and "Event Configuration" on the connected simulated drive and
// saves the main window with each (the advanced one with a category open and an input refused);
// returns how many failed to open.
int RenderEventForms(CQORApp& app, CMainFrame& frame, const ShotSaver& save);

}  // namespace jov::setup::qor
