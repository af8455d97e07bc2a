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

// The simulated motor with a serial absolute encoder of `bits` a turn in place of the incremental
// one: the drive's position, velocity and commutation feedback, calibrated by the drive.
inline drivesim::SimulationSettings WithSerialEncoder(int bits)
{
    drivesim::SimulationSettings settings;
    settings.hardware.serialEncoder = 1;
    settings.hardware.serialBits = bits;
    return settings;
}

// A light rotor that turns freely, with a little viscous friction and no Coulomb friction, on a
// 48 V drive: the tuning tests' motor file.
inline constexpr const char* kLightRotorMotor = "type = brushless\n"
                                                "resistance = 0.9\n"
                                                "inductance_d = 1.1e-3\n"
                                                "inductance_q = 1.3e-3\n"
                                                "torque_constant = 0.12\n"
                                                "inertia = 4e-5\n"
                                                "viscous_friction = 2e-3\n"
                                                "bus_voltage = 48\n";

}  // namespace jov::motion::testing
