#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The search behind "Check for FW Update": does a firmware folder on this computer hold a package
// newer than the firmware the connected drive runs?
namespace jov::motion::host::FWDownload {

// What the search knows of the connected drive.
struct InstalledFirmware {
    // The name of the package the drive's firmware came from (a download stores it in the drive);
    // only packages of that name are for this drive.
    std::string packageName;
    // The drive's network as packages list it (an E_IFF_COMM_INFO value, see ToCommInfoType).
    int network = -1;
    // The control board's hardware id, as "Main 1" images name the board they are built for;
    // absent when the drive model has no control board.
    std::optional<std::string> boardHardwareId;
    // The version of the firmware the control board runs, most significant part first; absent
    // when the drive did not report it.
    std::optional<std::array<std::int32_t, 4>> boardFirmwareVersion;
};

// The packages of one search: the firmware files of the last folder searched.
class FirmwareUpdateSearch {
public:
    // Searches `programFolder`, then, when that finds nothing and names another folder,
    // `defaultFolder`. True when a package newer than the drive's firmware was found.
    bool FindNewerFirmware(const InstalledFirmware& drive, const std::filesystem::path& programFolder,
                           const std::filesystem::path& defaultFolder);
    // The folder and its subfolders; a folder that does not exist, or cannot be read, holds nothing.
    bool SearchFolder(const InstalledFirmware& drive, const std::filesystem::path& folder);
    // True at the first listed package that is newer for this drive.
    bool CheckCandidates(const InstalledFirmware& drive) const;

    const std::vector<std::filesystem::path>& Candidates() const { return candidates_; }
    // The folder in which FindNewerFirmware found a newer package; empty when it found none.
    const std::filesystem::path& FoundFolder() const { return foundFolder_; }

private:
    std::vector<std::filesystem::path> candidates_;
    std::filesystem::path foundFolder_;
};

}  // namespace jov::motion::host::FWDownload
