#pragma once

// A catalogue-drive host whose drive also keeps the storage records (object 147): writing the
// object copies the cache's record images to the drive side, reading copies them back, as the
// drive's file storage would. The groups' own records of the storage area are kept in memory.

#include "config/objects/StorageRecordImage.h"
#include "transfer/CatalogueTransferHost.h"
#include "transfer/MemoryStoredData.h"

namespace jov::motion::drive::transfer::testing {

class StorageRecordHost : public CatalogueTransferHost {
public:
    using CatalogueTransferHost::CatalogueTransferHost;

    bool ReadStorageRecords(DriveController*, int) override
    {
        ++recordReads;
        return Copy(driveUser, 0, false) && Copy(drivePrivate, 1, false) && Copy(driveShared, 2, false);
    }
    bool WriteStorageRecords(DriveController*) override
    {
        ++recordWrites;
        return Copy(driveUser, 0, true) && Copy(drivePrivate, 1, true) && Copy(driveShared, 2, true);
    }

    ITransferStoredData* GetStoredData() override { return &stored; }

    MemoryStoredData stored;
    config::data::UserStorageRecordImage driveUser;
    config::data::PrivateStorageRecordImage drivePrivate;
    config::data::SharedStorageRecordImage driveShared;
    int recordReads = 0;
    int recordWrites = 0;

private:
    // A record the protocol version does not have is left out.
    template <class Image>
    bool Copy(Image& driveSide, int parameter, bool toDrive)
    {
        if (version.FindObjectVersion(147) == nullptr ||
            version.FindObjectVersion(147)->FindParameter(parameter) == nullptr)
            return true;
        return toDrive ? editor.getValue(147, parameter, driveSide) : editor.setValue(147, parameter, driveSide);
    }
};

}  // namespace jov::motion::drive::transfer::testing
