#pragma once

#include "drivesim/CatalogueDrive.h"
#include "drivesim/motion/MovingDrive.h"

#include <optional>

namespace jov::motion::testing {

// A catalogue drive whose loops are tuned for the simulated motor, of the given protocol version
// or the catalogue's default.
inline drivesim::CatalogueDriveSettings TunedFor(const drivesim::SimulationSettings& motion,
                                                 std::optional<int> protocol = std::nullopt)
{
    drivesim::CatalogueDriveSettings settings;
    if (protocol)
        settings.protocolIndex = *protocol;
    drivesim::MovingDrive::Prepare(settings, motion);
    return settings;
}

}  // namespace jov::motion::testing
