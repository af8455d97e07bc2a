#pragma once

#include "transfer/IStorageRecordSwitches.h"

namespace jov::motion::host {

// The transfers' face of the drive-storage records: the second-configuration and second-gain-set
// switches of the user or private record in the value cache.
class StorageRecordSwitches final : public drive::transfer::IStorageRecordSwitches {
public:
    bool Read(const drive::config::CacheEditor& editor, bool privateRecord, Switches& switches) override;
    bool Write(drive::config::CacheEditor& editor, bool privateRecord, std::optional<bool> secondConfiguration,
               std::optional<bool> secondGainSet) override;
};

}  // namespace jov::motion::host
