#pragma once

#include "config/cache/IDriveReporter.h"
#include "drivesim/CatalogueDrive.h"
#include "drivesim/motion/MotorParameters.h"

#include <filesystem>
#include <string>

namespace jov::motion::tools {

// Prints what the drive controller reports above the information level on standard error.
class PrintingReporter : public drive::IDriveReporter {
public:
    void Report(const std::string& source, const std::string& text, int level) override;
};

// Serves the simulated drive of `settings` with the motor of `motor` on UDP in this process, as
// `drivesim` serves it (the drive tuned and wired for its motor from the factory), has a drive
// controller connect to it, upload everything and save a project at `path`. False when any step
// fails (reported).
bool SaveSimulatedDriveProject(const drivesim::CatalogueDriveSettings& settings,
                               const drivesim::SimulationSettings& motor, const std::filesystem::path& path);

}  // namespace jov::motion::tools
