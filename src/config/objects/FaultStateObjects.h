#pragma once

#include "config/cache/ConfigObject.h"

// The drive's fault bookkeeping (active faults, fault counters, the fault page) and its firmware
// state.

namespace jov::motion::drive::config::state {

/// Sixteen words of active faults, then a block of 96 words.
class FaultActivityState : public ConfigObject {
public:
    FaultActivityState();
};

/// A 48-bit counter (parameter 0, three words, read as a 64-bit integer), then one 16-bit counter
/// per fault (1 to 51, and 52 from protocol index 23 on).
class FaultCounterState : public ConfigObject {
public:
    FaultCounterState();
};

class FaultPageState : public ConfigObject {
public:
    FaultPageState();
};

/// Three words written while the drive runs its boot-loader; only there.
class FWState : public ConfigObject {
public:
    FWState();
};

}  // namespace jov::motion::drive::config::state
