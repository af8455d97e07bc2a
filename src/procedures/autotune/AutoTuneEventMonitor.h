#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace jov::motion::drive::model {
class DriveModel;
}
namespace jov::motion::drive::transfer {
class TransferSet;
}
namespace jov::motion::host {
class HostResources;
}

namespace jov::motion::host::AutoTune {

// What the tuning commanders watch of the drive's events while they excite
// it: the bridge-disabling faults, the current loop's saturation and the
// velocity and position limits, as the events group read into the working
// model says.
class AutoTuneEventMonitor {
public:
    explicit AutoTuneEventMonitor(HostResources* drive);

    // Reads the events group from the drive into the cache and the model.
    void Refresh();
    bool HasBridgeDisablingEvent() const;
    bool IsCurrentLoopSaturated() const;
    bool IsPositionLimitActive() const;
    bool IsVelocityLimitActive() const;
    // "Continuous Current Foldback" active: the drive's I2t budget is used up and its current limit
    // stands below the peak current.
    bool IsCurrentFoldedBack() const;
    // How often the drive's current has folded back, as its event counter says (0 for a drive
    // without the counter). Reads the counters from the drive.
    std::int32_t CountCurrentFoldbacks();
    // The drive's events that are active and have an action (the host's own disable left out).
    std::vector<std::int32_t> ActiveEventsWithAction() const;
    bool IsBridgeOn() const;
    // Clears the saturation (up to four attempts, 500 ms apart); true once the
    // drive shows it clear and the last clearing write succeeded.
    bool ClearCurrentLoopSaturated();

private:
    bool IsSet(std::size_t event) const;

    std::shared_ptr<drive::model::DriveModel> model_;
    drive::transfer::TransferSet* transfers_;
};

}  // namespace jov::motion::host::AutoTune
