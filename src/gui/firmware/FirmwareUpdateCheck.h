#pragma once

#include "firmware/FirmwareUpdateSearch.h"

#include <filesystem>

namespace jov::mfcext::mvc {
class IFormSession;
}

namespace jov::setup::qor {

// What the firmware update search needs to know of a session's drive: the package name its
// firmware came from, its network, its control board and the version the board runs. The control
// board's groups are read from the cache into the reference model first.
motion::host::FWDownload::InstalledFirmware ReadInstalledFirmware(mfcext::mvc::IFormSession& session);

// The check after a connect for which the user asked "Check for FW Update": whether the program's
// firmware folder, or failing that the default one, holds a newer package for the drive.
class CheckForFWUpdate {
public:
    CheckForFWUpdate(std::filesystem::path programFolder, std::filesystem::path defaultFolder);

    // True when a newer package was found; nothing is reported otherwise.
    bool Check(mfcext::mvc::IFormSession& session);
    // The firmware files of the folder searched last.
    const std::vector<std::filesystem::path>& Files() const { return search_.Candidates(); }
    // The folder that held the newer package; empty when none was found.
    const std::filesystem::path& FoundFolder() const { return search_.FoundFolder(); }

private:
    std::filesystem::path programFolder_;
    std::filesystem::path defaultFolder_;
    motion::host::FWDownload::FirmwareUpdateSearch search_;
};

}  // namespace jov::setup::qor
