#pragma once

#include "config/cache/IDriveReporter.h"
#include "drivesim/CatalogueDrive.h"

#include <filesystem>
#include <string>

namespace jov::motion::tools {

// Prints what the drive controller reports above the information level on standard error.
class PrintingReporter : public drive::IDriveReporter {
public:
    void Report(const std::string& source, const std::string& text, int level) override;
};

// Serves a simulated drive of `settings` on UDP in this process, has a drive controller connect
// to it, upload everything and save a project at `path`. False when any step fails (reported).
bool SaveSimulatedDriveProject(const drivesim::CatalogueDriveSettings& settings, const std::filesystem::path& path);

}  // namespace jov::motion::tools
