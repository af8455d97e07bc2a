#pragma once

#include <memory>

namespace jov::motion::drive::config {
class CacheEditor;
}

namespace jov::motion::host {
class DriveController;
namespace comm {
class ObjectRequester;
}
}  // namespace jov::motion::host

namespace jov::motion::drive::transfer {

using host::DriveController;
class IStorageRecordSwitches;
class ITransferStoredData;

// What a transfer needs of a drive's host resources: the cache editor (and with it the
// configuration version), a request handle of the link the drive uses now, and whether the drive
// is connected. The drive-control layer implements it; a transfer never reaches further up.
class ITransferHost {
public:
    virtual ~ITransferHost() = default;

    // The drive's cache editor; null while the drive has no configuration.
    virtual config::CacheEditor* GetCacheEditor(DriveController* drive) = 0;
    // The same, holding the configuration it belongs to for as long as the handle is kept: a
    // transfer works on the configuration it was made on until the drive's transfers are made
    // anew. A host whose editor outlives its transfers needs no hold.
    virtual std::shared_ptr<config::CacheEditor> ShareCacheEditor(DriveController* drive)
    {
        return std::shared_ptr<config::CacheEditor>(std::shared_ptr<void>(), GetCacheEditor(drive));
    }
    // A request handle of the drive's selected link (the preferred link is 0); null when the
    // drive has no open link. The caller owns it.
    virtual std::unique_ptr<host::comm::ObjectRequester> CreateRequester(DriveController* drive) = 0;
    virtual bool IsConnected(DriveController* drive) = 0;
    // The switches kept in the drive's storage records; null when the host offers none.
    virtual IStorageRecordSwitches* GetStorageRecordSwitches() { return nullptr; }
    // The records the groups keep in the drive's storage area; null when the host offers none.
    virtual ITransferStoredData* GetStoredData() { return nullptr; }
};

}  // namespace jov::motion::drive::transfer
