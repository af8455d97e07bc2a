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

private:
    std::shared_ptr<drive::model::DriveModel> model_;
    drive::transfer::TransferSet* transfers_;
};

}  // namespace jov::motion::host::AutoTune
