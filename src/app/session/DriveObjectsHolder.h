#pragma once

#include <utility>
#include <vector>

namespace jov::mfcext::mvc {

class DriveSession;

// Keeps objects of a session's drive (its transfer set, drive models, motion programs, or what is
// made on them, such as commanders) beyond the call that found them. The session tells it before
// it lets them go; it lets go of them then, and a thread of its that uses them ends first.
class IDriveObjectsHolder {
public:
    virtual ~IDriveObjectsHolder() = default;
    virtual void LetGoOfDriveObjects(DriveSession& session) = 0;
};

// Who holds the drive objects of which session. A holder registers with the session whose objects
// it takes and removes itself before it goes; removing names no session, since the one it held may
// have ended first. User-interface thread only.
class DriveObjectsHolders {
public:
    static void Add(DriveSession& session, IDriveObjectsHolder& holder);
    static void Remove(IDriveObjectsHolder& holder);
    // Tells every holder of the session, in the order they registered; each is removed first (it
    // registers again when it takes the session's new objects).
    static void TellRelease(DriveSession& session);
    // The session ends: its holders are forgotten, none is told anything.
    static void Forget(DriveSession& session);

private:
    static std::vector<std::pair<DriveSession*, IDriveObjectsHolder*>>& Entries();
};

}  // namespace jov::mfcext::mvc
