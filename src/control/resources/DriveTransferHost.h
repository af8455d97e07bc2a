#pragma once

#include "control/storage/StorageRecordSwitches.h"
#include "control/storage/TransferStoredData.h"
#include "transfer/ITransferHost.h"

namespace jov::motion::host {

// What the parameter-group transfers need of a drive, from its host resources and controller:
// the cache editor, a request handle of the link the drive uses now (link 0 preferred), whether
// it is connected, and the faces of its storage records and storage area. One serves every drive;
// install it with the transfer factory (TransferSet::SetEnvironment).
class DriveTransferHost final : public drive::transfer::ITransferHost {
public:
    drive::config::CacheEditor* GetCacheEditor(DriveController* drive) override;
    std::shared_ptr<drive::config::CacheEditor> ShareCacheEditor(DriveController* drive) override;
    std::unique_ptr<comm::ObjectRequester> CreateRequester(DriveController* drive) override;
    bool IsConnected(DriveController* drive) override;
    drive::transfer::IStorageRecordSwitches* GetStorageRecordSwitches() override { return &switches_; }
    drive::transfer::ITransferStoredData* GetStoredData() override { return &storedData_; }

private:
    StorageRecordSwitches switches_;
    TransferStoredData storedData_;
};

}  // namespace jov::motion::host
