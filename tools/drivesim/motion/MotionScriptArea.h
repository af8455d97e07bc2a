#pragma once

#include "drivesim/ObjectStoreDecorator.h"

#include <cstdint>
#include <vector>

namespace jov::motion::drivesim {

class CatalogueDictionary;

// The drive's motion-script storage area, where a host stores its motion
// program: a block window of 128 words (0x20DE) onto the area at the byte
// offset last written to 0x20DD. A write of the window stores the block there,
// a read gives the block there. The area is as large as the control board's
// configuration says (0x208C parameter 19) and holds zeros until written; it
// is kept while the drive runs.
class MotionScriptArea : public ObjectStoreDecorator {
public:
    MotionScriptArea(IObjectStore& next, CatalogueDictionary& dictionary);

    StoreResult Read(ObjectAddress address, std::vector<std::uint8_t>& value) override;
    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

    // The area as the host stored it.
    std::vector<std::uint8_t> Image();

private:
    int ObjectOf(ObjectAddress address, bool reading) const;
    // The area's bytes, sized as the configuration says now.
    std::vector<std::uint8_t>& Area();

    CatalogueDictionary& dictionary_;
    std::vector<std::uint8_t> area_;
};

}  // namespace jov::motion::drivesim
