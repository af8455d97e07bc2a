#pragma once

#include "transfer/ClassTransfer.h"

namespace jov::motion::drive::transfer::digital {

// Commands from a host controller: the gearing of a command configuration that follows the
// network (command source kind 14), kept in the configuration's counts of object 61.
class HostControllerTransfer : public ClassTransfer {
public:
    HostControllerTransfer(DriveController* drive, ITransferHost* host);

    // Stores the reduced gearings that changed; false when a write or a send fails.
    bool ToCache(bool writeEachParameter, bool wait) override;
    // True when a configuration's gearing was replaced.
    bool FromCache(int model) override;
    // The following groups read object 61: nothing is read here.
    bool Exchange(bool) override { return false; }
    void Sync() override;
};

}  // namespace jov::motion::drive::transfer::digital
