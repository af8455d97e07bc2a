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

StoreResult ObjectOverlay::Read(ObjectAddress address, std::vector<std::uint8_t>& value)
{
    if (objects_.Lookup(address).info)
        return objects_.Read(address, value);
    return Next().Read(address, value);
}

StoreResult ObjectOverlay::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    if (objects_.Lookup(address).info)
        return objects_.Write(address, data);
    return Next().Write(address, data);
}

}  // namespace jov::motion::drivesim
