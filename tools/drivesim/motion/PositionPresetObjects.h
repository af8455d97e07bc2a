#pragma once

#include "drivesim/ObjectStoreDecorator.h"

namespace jov::motion::drivesim {

class CatalogueDictionary;
class DriveMotion;

// The position preset: on the rising edge of the preset bit of the amplifier
// control (bit 3 of parameter 0) the drive's position reads the preset value
// of the position indication (parameter 0 of object 60, counts) from then on.
class PositionPresetObjects : public ObjectStoreDecorator {
public:
    PositionPresetObjects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion);

    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

private:
    CatalogueDictionary& dictionary_;
    DriveMotion& motion_;
    bool presetBit_ = false;
};

}  // namespace jov::motion::drivesim
