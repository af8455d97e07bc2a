#pragma once

#include <memory>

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
    // Clears the saturation (up to four attempts, 500 ms apart); true once the
    // drive shows it clear and the last clearing write succeeded.
    bool ClearCurrentLoopSaturated();

private:
    bool IsSet(std::size_t event) const;

    std::shared_ptr<drive::model::DriveModel> model_;
    drive::transfer::TransferSet* transfers_;
};

}  // namespace jov::motion::host::AutoTune
