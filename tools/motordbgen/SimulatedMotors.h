#pragma once

#include "drivesim/motion/MotorParameters.h"
#include "persist/motordb/xml/MotorRecords.h"

#include <filesystem>
#include <string>
#include <vector>

namespace jov::motion::tools {

// The manufacturer under which the default motor database lists the simulated drive's motors, and
// the name of the motor the simulated drive has without a motor file.
using drivesim::kDefaultSimulatedMotor;
using drivesim::kSimulatedMotorMaker;

// The motor-database entry of a simulated drive's motor, with its encoder as the drive reports it
// (an incremental encoder with its lines, index and Halls, or the serial encoder's bit layout):
// the motor constants of the motor file, the currents the drive's power stage is rated for (its
// full-scale current at peak, half of it continuously) and the speed at which the motor's back
// EMF reaches the bus voltage. A serial encoder of a kind the database has no record for (SSI)
// gives an entry without one.
::jov::persist::motordb::motordbio::MotorEntry SimulatedMotorEntry(const drivesim::SimulationSettings& settings,
                                                                   const std::string& name);

// The simulated drive's motors, as the default motor database ships them: the default motor,
// then the motor of each file under its file name without the extension. Throws
// std::runtime_error for a file that cannot be read (ReadMotorFile's texts).
std::vector<::jov::persist::motordb::motordbio::MotorManufacturer>
SimulatedMotorDatabase(const std::vector<std::filesystem::path>& motorFiles);

}  // namespace jov::motion::tools
