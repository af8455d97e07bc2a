#include "drivesim/ObjectOverlay.h"

namespace jov::motion::drivesim {

ObjectLookup ObjectOverlay::Lookup(ObjectAddress address) const
{
    const ObjectLookup own = objects_.Lookup(address);
    if (own.info)
        return own;
    ObjectLookup behind = Next().Lookup(address);
    behind.indexKnown = behind.indexKnown || own.indexKnown;
    return behind;
}

// The overlay's store answers an address it does not hold with UnknownSubIndex and leaves the
// value alone: one look in it decides, and the access goes on behind it then.
StoreResult ObjectOverlay::Read(ObjectAddress address, std::vector<std::uint8_t>& value)
{
    if (const StoreResult own = objects_.Read(address, value); own.status != StoreStatus::UnknownSubIndex)
        return own;
    return Next().Read(address, value);
}

StoreResult ObjectOverlay::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    if (const StoreResult own = objects_.Write(address, data); own.status != StoreStatus::UnknownSubIndex)
        return own;
    return Next().Write(address, data);
}

}  // namespace jov::motion::drivesim
