#pragma once

#include "transfer/ITransferStoredData.h"

namespace jov::motion::host {

// The transfers' face of the drive's storage area 0: its records of class 3, kept in the storage
// area registry and read from the drive on first need. Storing the area on the drive is left to
// whoever stores the drive's configuration.
class TransferStoredData final : public drive::transfer::ITransferStoredData {
public:
    bool Find(DriveController* drive, Key& key, drive::transfer::StoredBlocks& blocks) override;
    void Replace(DriveController* drive, const Key& key, drive::transfer::StoredBlocks&& blocks) override;
};

}  // namespace jov::motion::host
