#pragma once

#include "config/version/Version.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace jov::motion::drive::config::protocol {

struct MappingRecord;

/// Where a mappable object sits in the drive's object dictionary, as a PDO mapping names it.
struct MappingAddress {
    std::uint16_t index = 0;
    std::uint8_t subIndex = 0;
    std::uint16_t bitLength = 0;

    /// The packed CANopen mapping entry: index, sub-index and bit length in one 32-bit word.
    std::uint32_t GetMappingEntry() const noexcept
    {
        return (std::uint32_t{index} << 16) | (std::uint32_t{subIndex} << 8) | bitLength;
    }
    /// Index and sub-index, as the transmit triggers store a watched object.
    std::uint32_t GetIndexAndSubIndex() const noexcept { return (std::uint32_t{index} << 8) | subIndex; }
};

/// One entry of the process-wide list of PDO-mappable objects, built from its mapping record: the
/// protocol versions and target variants that have it, its lists and its address.
///
/// Everything but the address is fixed once built. The address of a user-definable entry is set
/// at run time (`MappableObjectList::SetUserEntry`) while other threads may read it, so it is kept
/// as one atomic word: a reader sees the old or the new address, never a mix.
class MappableObject : public Version {
public:
    explicit MappableObject(const MappingRecord& record);

    std::int32_t GetId() const noexcept { return id_; }
    std::uint16_t GetCategoryMask() const noexcept { return categoryMask_; }
    bool IsInCategory(int bit) const noexcept;
    const std::string& GetDataTypeName() const noexcept { return dataTypeName_; }

    MappingAddress GetAddress() const noexcept;
    void SetAddress(const MappingAddress& address) noexcept;

private:
    std::int32_t id_;
    std::uint16_t categoryMask_;
    std::string dataTypeName_;
    std::atomic<std::uint64_t> packedAddress_;
};

}  // namespace jov::motion::drive::config::protocol
