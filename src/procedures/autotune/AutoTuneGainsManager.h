#pragma once

#include "procedures/autotune/AutoTuneRecords.h"

#include <memory>

namespace jov::motion::drive::model {
class DriveModel;
}
namespace jov::motion::drive::transfer {
class TransferSet;
}
namespace jov::motion::host {
class HostResources;
class ChannelResources;
}  // namespace jov::motion::host

namespace jov::motion::host::AutoTune {

// Moves loop gains between the tuning procedures and the drive through the
// drive's working model and its parameter-group transfers; sends no message
// of its own. The current-loop gains go on to the drive.
class AutoTuneGainsManager {
public:
    // Refreshes the model's copies of the groups it works with from the cache.
    AutoTuneGainsManager(HostResources* drive, ChannelResources* link);
    virtual ~AutoTuneGainsManager();

    // The model's current-loop proportional and integral gain; the rest zero.
    LoopGains GetCurrentGains() const;
    // Writes values[0] and values[1] to the model, the cache and the drive (not
    // waiting); AutoTuneException "Failed to store new gains." (5) on failure.
    void StoreCurrentGains(const LoopGains& gains);
    // Gain set 0's velocity-loop gains (values 0, 1, 2 and the acceleration
    // feed-forward 4) and a low-pass of values[3] Hz on the velocity command
    // (none from 5000 Hz on), into the model and the cache; nothing goes to
    // the drive. A filter frequency the calculator refuses throws its
    // std::invalid_argument before any transfer runs; a failed transfer
    // AutoTuneException "Failed to store new gains." (5) once all have run.
    void StoreVelocityGains(const LoopGains& gains);
    // Gain set 0's position-loop gains (values 0, 1, 2, the velocity
    // feed-forward 5 and the acceleration feed-forward 4) and a low-pass of
    // values[3] Hz at the current-loop rate (none at 0 Hz or below and from
    // 10000 Hz on), as StoreVelocityGains.
    void StorePositionGains(const LoopGains& gains);

private:
    // Stages 0 and 2 of the biquad filters become a low-pass at f for the loop rate.
    void DesignLowPass(double loopRate, double frequency);
    // Command configuration 0's gain setting 0 and configuration 1's gain setting 2.
    void SetFilterSettings(std::int32_t filter, std::int32_t flag);
    // The gain set, drive configuration, velocity loop and biquad groups into the cache.
    void StoreLoopGroups();

    std::shared_ptr<drive::model::DriveModel> model_;
    drive::transfer::TransferSet* transfers_;
};

}  // namespace jov::motion::host::AutoTune
