#pragma once

#include "drivesim/ObjectStoreDecorator.h"

#include <cstdint>
#include <vector>

namespace jov::motion::drivesim {

class CatalogueDictionary;
class StorageFlash;

// The drive's motion-script storage area, where a host stores its motion
// program: a block window of 128 words (0x20DE) onto the area at the byte
// offset last written to 0x20DD. A write of the window stores the block there,
// a read gives the block there. The area is as large as the control board's
// configuration says (0x208C parameter 19) and holds zeros until written; it
// is kept in the drive's flash (StorageFlash), so that a drive started again
// from it finds the program it stored.
class MotionScriptArea : public ObjectStoreDecorator {
public:
    // flash: where the area is kept (none: while the object lives).
    MotionScriptArea(IObjectStore& next, CatalogueDictionary& dictionary, StorageFlash* flash = nullptr);

    StoreResult Read(ObjectAddress address, std::vector<std::uint8_t>& value) override;
    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

    // The area as the host stored it.
    std::vector<std::uint8_t> Image();

private:
    int ObjectOf(ObjectAddress address, bool reading) const;
    // The area's bytes, sized as the configuration says now.
    std::vector<std::uint8_t>& Area();

    CatalogueDictionary& dictionary_;
    StorageFlash* flash_;
    std::vector<std::uint8_t> area_;
};

}  // namespace jov::motion::drivesim
