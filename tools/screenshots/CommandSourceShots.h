#pragma once

#include "PdoShots.h"

namespace jov::mfcext::mvc {
class IFormSession;
}

namespace jov::setup::qor {

// The command-source setup panes, the information panes and the hard-stop pane, each in a host
// dialog of the size the command source and home forms give them, on the connected simulated
// drive of the session. The working copy is put back afterwards.
void RenderCommandSourcePanes(QWidget& owner, mfcext::mvc::IFormSession& forms, const ShotSaver& save);

}  // namespace jov::setup::qor
