#pragma once

#include "transfer/ITransferHost.h"

#include <cstdint>
#include <vector>

namespace jov::motion::drive::transfer {

// One block of a stored record: up to 65535 bytes.
using StoredBlock = std::vector<std::uint8_t>;
using StoredBlocks = std::vector<StoredBlock>;

// The records the groups keep in the drive's storage area 0, for values that have no place in
// the drive's configuration objects. A record is named by its id and index; it carries the
// version of its layout and a list of byte blocks. The storage layer knows the area; the
// drive-control layer provides this face of it.
class ITransferStoredData {
public:
    struct Key {
        std::uint16_t id = 0;
        std::uint8_t version = 0;
        std::uint32_t index = 0;
    };

    virtual ~ITransferStoredData() = default;

    // The record's blocks, with its stored version in key.version; the area is read from the
    // drive first when it has not been read yet. False when there is no such record.
    virtual bool Find(DriveController* drive, Key& key, StoredBlocks& blocks) = 0;
    // Replaces the record's blocks and version, creating it; no blocks leave it empty.
    virtual void Replace(DriveController* drive, const Key& key, StoredBlocks&& blocks) = 0;
};

}  // namespace jov::motion::drive::transfer
