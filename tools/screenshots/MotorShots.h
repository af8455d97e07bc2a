#pragma once

#include "PdoShots.h"

namespace jov::setup::qor {

// The motor panes, the motor database selection and management dialogs (on a small database
// written for the shot) and the analog-input dialogs, on a simulated drive with two analog inputs;
// returns how many failed.
int RenderMotorShots(CQORApp& app, QWidget& parent, const ShotSaver& save);

}  // namespace jov::setup::qor
