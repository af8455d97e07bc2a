#pragma once

#include "config/cache/ConfigObject.h"

// The velocity loop and limits in their first form (up to protocol index 21) and their second
// form (from 22 on; a drive never has both), the second-form current and position loops, the
// active current target limits, the current-loop test set-up and the AC induction motor data.

namespace jov::motion::drive::config::config {

/// The velocity loop's gains in two sets, up to protocol index 21; no gain can be negative.
class VelocityLoopConfig : public ConfigObject {
public:
    VelocityLoopConfig();
};

/// The velocity limits and windows, up to protocol index 21.
class VelocityLimitsConfig : public ConfigObject {
public:
    VelocityLimitsConfig();
};

/// The velocity loop's gains in two sets, from protocol index 22 on. The third value of a set is
/// a derivative gain at indexes 22 and 23 and a derivative cutoff from 24 on.
class VelocityLoopConfig2 : public ConfigObject {
public:
    VelocityLoopConfig2();
};

/// The velocity limits, filter and decay settings, from protocol index 22 on.
class VelocityLimitsConfig2 : public ConfigObject {
public:
    VelocityLimitsConfig2();
};

/// The current loop's gains and cutoffs, from protocol index 22 on.
class CurrentLoopConfig2 : public ConfigObject {
public:
    CurrentLoopConfig2();
};

/// The position loop's gains in two sets, from protocol index 24 on.
class PositionLoopConfig2 : public ConfigObject {
public:
    PositionLoopConfig2();
};

/// Active current target limits, protocol indexes 2 to 4 only.
class ActiveIqTargetLimitsConfig : public ConfigObject {
public:
    ActiveIqTargetLimitsConfig();
};

/// The current-loop test set-up (write-only, not stored).
class CurrentLoopTestConfig : public ConfigObject {
public:
    CurrentLoopTestConfig();
};

/// The AC induction motor's ratings, from protocol index 5 on.
class ACInductionConfig : public ConfigObject {
public:
    ACInductionConfig();
};

}  // namespace jov::motion::drive::config::config
