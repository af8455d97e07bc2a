#pragma once

#include "config/cache/ConfigObject.h"

namespace jov::motion::drive::config::config {

// How the drive reacts to its events and faults. Each object numbers the events its own way; the
// project file's keys link the same event across the five objects.

/// The action taken per event, each limited to the action codes the event allows.
class FaultActionConfig : public ConfigObject {
public:
    FaultActionConfig();
};

/// The time-out window over which an event must persist.
class FaultDebounceConfig : public ConfigObject {
public:
    FaultDebounceConfig();
};

/// The response time per event.
class FaultDelayConfig : public ConfigObject {
public:
    FaultDelayConfig();
};

/// The recovery time per event.
class FaultRecoveryConfig : public ConfigObject {
public:
    FaultRecoveryConfig();
};

/// The maximum number of recoveries per event.
class FaultRetriesConfig : public ConfigObject {
public:
    FaultRetriesConfig();
};

}  // namespace jov::motion::drive::config::config
