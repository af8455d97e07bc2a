#pragma once

#include <optional>

namespace jov::motion::drive::config {
class CacheEditor;
}

namespace jov::motion::drive::transfer {

// The second-configuration and second-gain-set switches that newer drives keep in a storage
// record of object 147 in the value cache: the user record (protocol indexes 15 to 25) or the
// private record (26 on). The storage layer knows the records' layout; the drive-control layer
// provides this face of it to the transfers.
class IStorageRecordSwitches {
public:
    struct Switches {
        bool secondConfiguration = false;
        bool secondGainSet = false;
    };

    virtual ~IStorageRecordSwitches() = default;

    // The record's switches; false, switches unchanged, when the cache cannot give the record.
    virtual bool Read(const config::CacheEditor& editor, bool privateRecord, Switches& switches) = 0;
    // Writes the switches that have a value into the record; false, cache unchanged, when the
    // record cannot be read or written.
    virtual bool Write(config::CacheEditor& editor, bool privateRecord, std::optional<bool> secondConfiguration,
                       std::optional<bool> secondGainSet) = 0;
};

}  // namespace jov::motion::drive::transfer
