#pragma once

#include "drivesim/motion/MotionRoutines.h"

namespace jov::motion::drive::config {
class CacheEditor;
}

namespace jov::motion::drivesim {

// Homing as the drive's homing configuration (0x203A: 1 the search speed, 2 the method, 3 the
// acceleration, 4 the back-off distance of hard-stop homing), its home offset and its hard-stop
// detection criteria (the start-up options, object 42 parameter 3, fields 1 to 6) say. Speeds are
// in counts per velocity-loop cycle (16 fraction bits), accelerations in counts per velocity-loop
// cycle squared, the back-off distance in counts (32 fraction bits of 2^32 counts); velocityRate
// is the velocity loop's rate (Hz).
HomingSettings ReadHomingSettings(drive::config::CacheEditor& editor, double velocityRate);

// Where homing puts home (counts): the home offset's object from protocol index 20, the position
// limits' home position before it; 0 when the version has neither.
double HomePosition(const drive::config::CacheEditor& editor);

}  // namespace jov::motion::drivesim
