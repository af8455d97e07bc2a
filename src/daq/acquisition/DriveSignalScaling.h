#pragma once

#include "daq/signals/SignalScaling.h"

namespace jov::motion::host {
class HostResources;
}

namespace jov::motion::host::DataAcquisition {

// Fills `scaling` from the drive's working model and parameter cache: the
// power board's full scales, the loop rate, the bridge voltage (read from the
// drive first), the current monitor's gain, the loop the command feeds, the
// biquad stages' input kinds of the running configuration and the working
// units. Fields are set one after the other, so a failure (code 5) leaves the
// earlier ones refreshed and the rest as they were.
void ReadDriveScaling(HostResources& resources, SignalScaling& scaling);

}  // namespace jov::motion::host::DataAcquisition
