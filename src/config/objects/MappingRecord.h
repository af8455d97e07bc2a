#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace jov::motion::drive::config::protocol {

/// Lists a mappable object is offered on, one bit each in a record's category mask.
enum MappingCategory : int {
    kReceiveMappable = 0,   ///< may be mapped into a receive PDO (master to drive)
    kTransmitMappable = 1,  ///< may be mapped into a transmit PDO (drive to master)
    kBitChangeTrigger = 2,  ///< offered to the bit-change condition of a transmit trigger
    kValueChangeTrigger = 3,
    kValueReachedTrigger = 4,
};

/// The native object id of records whose value the parameter cache does not hold.
constexpr int kNoNativeObject = 193;

/// One drive object the drive can exchange cyclically in a PDO: its CANopen address and size,
/// where its value lives in the parameter cache, and the protocol versions that have it.
struct MappingRecord {
    std::int32_t id;  ///< the mappable-object id that mappings, views and transfers use
    std::uint16_t categoryMask;
    std::uint16_t index;
    std::uint8_t subIndex;
    std::uint16_t bitLength;  ///< 16 or 32; 0 for the placeholders
    std::int32_t nativeObjectId;
    std::int32_t nativeParameterId;
    std::string_view dataType;  ///< as written into device descriptions; empty for the placeholders
    std::int32_t versionFrom;
    std::int32_t versionTo;
};

/// The 108 records in their fixed order. Ids are unique but are not positions: id 26 does not
/// exist, and the user-definable entries 101 to 108 stand before ids 96 to 100. Id 0 ("no
/// object") and ids 101 to 108 are placeholders. Constant data: usable at any time.
std::span<const MappingRecord> GetMappingRecords() noexcept;

}  // namespace jov::motion::drive::config::protocol
