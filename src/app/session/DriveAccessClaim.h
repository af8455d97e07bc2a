#pragma once

#include <memory>
#include <string>

namespace jov::mfcext::mvc {

// Read/write access to one drive, held by one program on this computer at a time: an exclusive
// lock on a file named after the drive's link, which the system lets go when the holder closes
// it or ends, however it ends. A drive that two programs both edit holds whichever wrote last,
// and each shows values the other has changed.
class DriveAccessClaim {
public:
    // The claim on the drive that `driveKey` names (its link and address); null when another
    // program holds it, with that program's process id in `holder` (0 when unknown).
    static std::unique_ptr<DriveAccessClaim> Take(const std::string& driveKey, long& holder);
    ~DriveAccessClaim();

    DriveAccessClaim(const DriveAccessClaim&) = delete;
    DriveAccessClaim& operator=(const DriveAccessClaim&) = delete;

private:
    explicit DriveAccessClaim(int descriptor) : descriptor_(descriptor) {}
    int descriptor_;
};

}  // namespace jov::mfcext::mvc
