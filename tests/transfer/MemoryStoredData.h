#pragma once

#include "transfer/ITransferStoredData.h"

#include <cstdint>
#include <map>
#include <utility>

namespace jov::motion::drive::transfer::testing {

// The records the groups keep in the drive's storage area, in memory.
class MemoryStoredData : public ITransferStoredData {
public:
    bool Find(DriveController*, Key& key, StoredBlocks& blocks) override
    {
        const auto found = records.find({key.id, key.index});
        if (found == records.end())
            return false;
        key.version = found->second.first;
        blocks = found->second.second;
        return true;
    }
    void Replace(DriveController*, const Key& key, StoredBlocks&& blocks) override
    {
        records[{key.id, key.index}] = {key.version, std::move(blocks)};
    }

    std::map<std::pair<std::uint16_t, std::uint32_t>, std::pair<std::uint8_t, StoredBlocks>> records;
};

}  // namespace jov::motion::drive::transfer::testing
