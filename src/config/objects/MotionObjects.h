#pragma once

#include "config/cache/ConfigObject.h"

// Position-level motion: homing, jogging, the motion engine's configuration word, the
// jerk-limited velocity profiler, the position limits and windows and the first-form position
// loop.

namespace jov::motion::drive::config::config {

/// Homing speeds, method and acceleration; the backoff distance from protocol index 23 on.
class HomingConfig : public ConfigObject {
public:
    HomingConfig();
};

/// Jog acceleration, deceleration and four jog speeds.
class JoggingConfig : public ConfigObject {
public:
    JoggingConfig();
};

/// The motion engine's configuration word, edited in five fields.
class MotionEngineConfig : public ConfigObject {
public:
    MotionEngineConfig();
};

/// Per configuration a jerk time, the acceleration limits and the velocity limit; from protocol
/// index 22 on.
class JerkLimitVelProfilerConfig : public ConfigObject {
public:
    JerkLimitVelProfilerConfig();
};

/// Preset, measured and target position limits and the position windows. From protocol index 20
/// on the measured limits and the target limits each travel as one group, and the home position
/// value is gone.
class PositionLimitsConfig : public ConfigObject {
public:
    PositionLimitsConfig();
};

/// The position loop's gains in two sets, up to protocol index 23; no gain can be negative.
class PositionLoopConfig : public ConfigObject {
public:
    PositionLoopConfig();
};

}  // namespace jov::motion::drive::config::config
