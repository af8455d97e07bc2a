#pragma once

#include "PdoShots.h"

namespace jov::mfcext::mvc {
class DriveSession;
}

namespace jov::setup::qor {

// Opens "Basic Event Configuration" and "Event Configuration" on the connected simulated drive of
// the session and saves the main window with each (the advanced one with a category open), then a
// multimeter watching the drive's bus voltage; returns how many failed to open.
int RenderEventForms(CQORApp& app, CMainFrame& frame, mfcext::mvc::DriveSession& session, const ShotSaver& save);

}  // namespace jov::setup::qor
