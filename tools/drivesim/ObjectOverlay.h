#pragma once

#include "drivesim/MemoryObjectStore.h"
#include "drivesim/ObjectStoreDecorator.h"

namespace jov::motion::drivesim {

// Objects kept in memory in front of another store: an object of the overlay
// hides one at the same address behind it, and an index either store knows
// is known. Serves the drive's records that are no configuration objects (the
// probe words, the boot loader's version records) and objects a user lists.
class ObjectOverlay : public ObjectStoreDecorator {
public:
    using ObjectStoreDecorator::ObjectStoreDecorator;

    MemoryObjectStore& Objects() { return objects_; }

    ObjectLookup Lookup(ObjectAddress address) const override;
    StoreResult Read(ObjectAddress address, std::vector<std::uint8_t>& value) override;
    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

private:
    MemoryObjectStore objects_;
};

}  // namespace jov::motion::drivesim
