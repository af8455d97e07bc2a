#pragma once

#include <array>
#include <memory>

namespace jov::motion::drive::config {
class CommandSet;
class ConfigVersion;
class ValueCache;
}  // namespace jov::motion::drive::config

namespace jov::motion::fieldbus {
class RequestWorker;
}

namespace jov::motion::host {

class DriveController;

namespace comm {

// What a request handle needs of the drives' host resources, which own the
// configurations, caches and links it works with. The host layer implements
// it; a request handle looks its drive's link up afresh before every
// operation, so it keeps working across reconnections.
class IRequesterResources {
public:
    // A link of a drive as it stands now. Any member may be missing: the drive
    // has no resources, no configuration yet, or the link's channel is not open.
    struct LinkBindings {
        drive::config::CommandSet* commandSet = nullptr;
        drive::config::ValueCache* valueCache = nullptr;
        const drive::config::ConfigVersion* configVersion = nullptr;
        // Shared so that a worker the link replaces stays valid for an
        // operation already holding it; a stopped worker fails requests at once.
        std::shared_ptr<fieldbus::RequestWorker> worker;
        // What the pointers above point into, held as long as the bindings are kept: the drive's
        // configuration may be replaced meanwhile (a reconnection installs another), and an
        // operation bound to one ends on it.
        std::array<std::shared_ptr<const void>, 2> holds;
    };

    virtual ~IRequesterResources() = default;

    // The link (0 or 1) of the drive, with its command set bound to the
    // drive's current configuration and its worker started when its channel
    // is open.
    virtual LinkBindings BindLink(DriveController* driveKey, int linkIndex) = 0;

    // The drive-storage records (object 147) travel through the storage-record
    // exchange, not through single object accesses.
    virtual bool ReadStorageRecords(DriveController* driveKey, int firstRecord) = 0;
    virtual bool WriteStorageRecords(DriveController* driveKey) = 0;
};

}  // namespace comm
}  // namespace jov::motion::host
