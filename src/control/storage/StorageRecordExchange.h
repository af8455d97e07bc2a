#pragma once

#include "control/resources/HostResources.h"
#include "storage/FileTransferManager.h"

namespace jov::motion::host {

class DriveController;

// Joins the drive-storage records (object 147) to the drive controller: a transfer of that object
// between drive and cache moves the user, private and shared records as files through the drive's
// file-transfer object, on the link the drive is reached through now.
class StorageRecordExchange final : public IStorageRecordTransfer, private FileTransfer::IStorageTransferHost {
public:
    explicit StorageRecordExchange(DriveController& controller);

    bool Read(int firstRecord) override { return manager_.LoadStorage(firstRecord); }
    bool Write() override { return manager_.StoreStorage(); }

private:
    std::unique_ptr<comm::IMessageExecutor> MakeRequester() override;
    drive::config::CacheEditor* GetCacheEditor() override;
    int GetProtocolIndex() const override;
    drive::IDriveReporter* GetReporter() override;
    bool IsRestoreMerging() const override;

    DriveController& controller_;
    FileTransfer::FileTransferManager manager_;
};

}  // namespace jov::motion::host
