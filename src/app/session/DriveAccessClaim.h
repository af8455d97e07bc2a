#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace jov::mfcext::mvc {

// Read/write access to one drive, held by one program on this computer at a time: an exclusive
// lock on a file named after the drive's link, which the system lets go when the holder closes
// it or ends, however it ends. A drive that two programs both edit holds whichever wrote last,
// and each shows values the other has changed. The sessions of one program (a connect's
// temporary session, a backup's) share the program's claim.
class DriveAccessClaim {
public:
    // The claim on the drive that `driveKey` names (its link and address); null when another
    // program holds it, with that program's process id in `holder` (0 when unknown).
    static std::shared_ptr<DriveAccessClaim> Take(const std::string& driveKey, long& holder);
    // The file whose lock is the claim.
    static std::filesystem::path FileFor(const std::string& driveKey);
    ~DriveAccessClaim();

    DriveAccessClaim(const DriveAccessClaim&) = delete;
    DriveAccessClaim& operator=(const DriveAccessClaim&) = delete;

private:
    DriveAccessClaim(std::filesystem::path path, std::string key, int descriptor)
        : path_(std::move(path)), key_(std::move(key)), descriptor_(descriptor)
    {}
    std::filesystem::path path_;
    std::string key_;
    int descriptor_;
};

}  // namespace jov::mfcext::mvc
