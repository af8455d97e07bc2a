#include "config/objects/MappableObject.h"

#include "config/objects/MappingRecord.h"

namespace jov::motion::drive::config::protocol {

namespace {

std::uint64_t Pack(const MappingAddress& address)
{
    return (std::uint64_t{address.index} << 24) | (std::uint64_t{address.subIndex} << 16) | address.bitLength;
}

MappingAddress Unpack(std::uint64_t packed)
{
    return {static_cast<std::uint16_t>(packed >> 24), static_cast<std::uint8_t>(packed >> 16),
            static_cast<std::uint16_t>(packed)};
}

}  // namespace

MappableObject::MappableObject(const MappingRecord& record)
    : Version({record.versionFrom, record.versionTo}), id_(record.id), categoryMask_(record.categoryMask),
      dataTypeName_(record.dataType), packedAddress_(Pack({record.index, record.subIndex, record.bitLength}))
{}

bool MappableObject::IsInCategory(int bit) const noexcept
{
    return bit >= 0 && bit < 16 && (categoryMask_ & (1u << bit)) != 0;
}

MappingAddress MappableObject::GetAddress() const noexcept
{
    return Unpack(packedAddress_.load(std::memory_order_acquire));
}

void MappableObject::SetAddress(const MappingAddress& address) noexcept
{
    packedAddress_.store(Pack(address), std::memory_order_release);
}

}  // namespace jov::motion::drive::config::protocol
