#pragma once

#include "config/cache/ConfigObject.h"

// The command profiler's limits and jerk smoothing, the PVT point buffer, stopping and braking,
// the home offset, the commutation commander and the PWM-and-direction command input.

namespace jov::motion::drive::config::config {

/// Per configuration: the change limits of the trapezoidal profile, the S-curve limits and the
/// jerk smoothing; no limit can be negative.
class ProfilerConfig : public ConfigObject {
public:
    ProfilerConfig();
};

/// The PVT point buffer's low-water mark and input mode.
class PVTConfig : public ConfigObject {
public:
    PVTConfig();
};

/// Brake delays and the quick-stop limits; a deceleration or jerk limit must be above zero.
class StopConfig : public ConfigObject {
public:
    StopConfig();
};

/// The standard CANopen home offset, from protocol index 20 on.
class HomeOffsetConfig : public ConfigObject {
public:
    HomeOffsetConfig();
};

/// The commutation commander (not stored).
class CommutationCommanderConfig : public ConfigObject {
public:
    CommutationCommanderConfig();
};

/// The PWM-and-direction command input, up to protocol index 16.
class PWMAndDirConfig : public ConfigObject {
public:
    PWMAndDirConfig();
};

}  // namespace jov::motion::drive::config::config
