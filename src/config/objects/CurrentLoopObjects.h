#pragma once

#include "config/cache/ConfigObject.h"

// The current (torque) loop: its gains and, in the oldest protocol versions, its limits, the
// induction-motor data and the commutation set-up; from protocol index 17 on the limits have an
// object of their own.

namespace jov::motion::drive::config::config {

/// The current loop's gains, up to protocol index 21. Its content changes with the version: the
/// commutation set-up (17 to 40) at index 0 only, the induction-motor data (12 to 16) up to 4,
/// the limits (3 to 7, 41 to 43) up to 16, the bus voltage and flux-axis gains (0, 8, 9) from 17.
class CurrentLoopConfig : public ConfigObject {
public:
    CurrentLoopConfig();
};

/// The current limits, from protocol index 17 on.
class CurrentLoopLimitsConfig : public ConfigObject {
public:
    CurrentLoopLimitsConfig();
};

}  // namespace jov::motion::drive::config::config
