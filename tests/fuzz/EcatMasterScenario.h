#pragma once

#include "plugins/ecatlink/master/IFrameLink.h"

#include <memory>

namespace jov::motion::fieldbus::ecatlink::fuzz {

// One run of the EtherCAT master as the plug-in uses it, on whatever network
// link answers: set-up, mapping, distributed clocks, state changes, SDO
// uploads and downloads and one process-data exchange. Nothing waits (every
// time-out is zero), so a scripted network plays it without delay. Aborts
// when the master breaks one of its promises (a refused set-up says why, an
// upload fits its buffer, the image holds what was mapped).
void RunMasterScenario(std::unique_ptr<IFrameLink> link);

}  // namespace jov::motion::fieldbus::ecatlink::fuzz
