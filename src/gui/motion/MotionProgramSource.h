#pragma once

#include "gui/motion/MoveSource.h"

#include <string>

namespace jov::motion::host {
class DriveController;
}

namespace jov::setup::qor::drive {

// The source of one drive's motion programs (its index table and sequences, in the drive's motion
// cache): it reads them from the drive's storage area 2, reads them again and stores them, and
// remembers which window owns their editing. Broadcasting it tells every global move listener
// that the programs were read (its move is always null). Made and kept by the registry below;
// callers never delete it.
class MotionProgramSource : public indexing::MoveSource {
public:
    explicit MotionProgramSource(motion::host::DriveController* drive) : drive_(drive) {}
    ~MotionProgramSource() override;

    // Reads the programs into the drive's motion cache (through the drive's packer) and lets the
    // drive's storage area 0 keep the cache's texts; false when the programs could not be read.
    bool Initialize();
    // Reads the programs again, keeping each breakpoint of the sequence program on the item now at
    // its place; drops the owner and tells the listeners. False when the read failed.
    bool Reload();
    // Packs the motion cache into the drive's storage area 2, then writes the program's texts
    // with the drive's user data (storage area 0); false, with the reason in `error`, when the
    // program is refused or either write fails. `programsStored`, when given, tells whether the
    // drive took the programs (and so runs them) even though the user data failed. While the
    // drive is not connected both stay with the project, for its next download.
    bool Store(std::string& error, bool* programsStored = nullptr);

    void* GetOwner() const { return owner_; }
    void SetOwner(void* owner) { owner_ = owner; }
    motion::host::DriveController* Drive() const { return drive_; }

private:
    motion::host::DriveController* drive_;
    void* owner_ = nullptr;
};

// The process's registry of sources, one per drive. Creating it creates the program packers'
// registry first; destroying it deletes every source, then the packers.
void CreateMotionProgramSourceRegistry();
void DestroyMotionProgramSourceRegistry();
// The drive's source, made and initialised on first use; null without a registry and when the
// drive's programs could not be read (then no entry is kept and the next call tries again).
MotionProgramSource* GetMotionProgramSource(motion::host::DriveController* drive);
// Deletes the drive's source; nothing when it has none.
void ReleaseMotionProgramSource(motion::host::DriveController* drive);

}  // namespace jov::setup::qor::drive
