#pragma once

#include "config/cache/ConfigObject.h"

namespace jov::motion::drive::config::protocol {

// Process-data objects: the native id of the mapping object of PDO n (1 to 32) in direction d
// (0 receive, 1 transmit) is 999 + 32 × d + n, so receive PDOs are 1000 to 1031 and transmit PDOs
// 1032 to 1063. The CANopen command set turns these ids into PDO mapping indexes.

constexpr int kReceiveDirection = 0;
constexpr int kTransmitDirection = 1;

/// 999 + 32 × direction + number; no range check.
int ProcessDataObjectId(int direction, int number) noexcept;
bool IsProcessDataObjectId(int objectId) noexcept;
bool IsReceiveProcessDataObjectId(int objectId) noexcept;
bool IsTransmitProcessDataObjectId(int objectId) noexcept;

/// The mapping of one PDO: an entry count and packed mapping entries (index × 65536 +
/// sub-index × 256 + bit length, see MappableObjectList). With the native flag the object serves
/// drives of interface variant 0: eight entries, read-only except in object 1057, which also has
/// its number of mapped objects in parameter 9. Without it the object serves interface variants 1
/// and 3: sixteen entries. Only the entries up to the count are exchanged, the count first.
class ProcessDataConfig : public ConfigObject {
public:
    ProcessDataConfig(int objectId, bool native, VersionRange versions);

    bool HasVariableParameterSet() const override { return true; }
    /// 0, except that object 1057 is written from parameter 1 on.
    int FirstExchangeParameter(bool read) const override;
    /// The entry count, parameter 0.
    void GetLeadingParameters(std::vector<int>& ids) const override;
    /// Parameter 0 always; entry n while n is at most the count in parameter 0 of the drive's
    /// cache. When the count cannot be read only the count itself is exchanged.
    bool IsParameterActive(int parameterId, const CacheEditor& editor) const override;
};

}  // namespace jov::motion::drive::config::protocol
