/*
 * Gives the motor a new position when the host raises the preset bit of the amplifier control. The
 * write passes to the next store first, then the control word and the preset value are read from
 * the dictionary, so the value has to be there before the bit is raised.
 */
#include "drivesim/motion/PositionPresetObjects.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ObjectIds.h"
#include "drivesim/motion/DictionaryTargets.h"
#include "drivesim/motion/DriveMotion.h"

namespace jov::motion::drivesim {

namespace {

using jov::motion::drive::config::kAmplifierControl;
constexpr std::uint16_t kPresetBit = 1u << 3;
constexpr int kPositionIndication = 60;

}  // namespace

PositionPresetObjects::PositionPresetObjects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion)
    : ObjectStoreDecorator(next), dictionary_(dictionary), motion_(motion)
{}

StoreResult PositionPresetObjects::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    StoreResult result = Next().Write(address, data);
    if (result.status != StoreStatus::Done || !EntryCarries(dictionary_, address, true, kAmplifierControl, 0))
        return result;
    std::uint16_t control = 0;
    std::int32_t preset = 0;
    dictionary_.WithEditor([&](drive::config::CacheEditor& editor) {
        editor.getValue<std::uint16_t>(kAmplifierControl, 0, control);
        editor.getValue<std::int32_t>(kPositionIndication, 0, preset);
        return true;
    });
    const bool bit = (control & kPresetBit) != 0;
    // Acts on the rising edge only: control words 0x0008, 0x0008, 0x0000, 0x0008 preset twice, at
    // the first and the last.
    if (bit && !presetBit_)
        motion_.With([&](MotionSimulation& drive) { drive.PresetPosition(preset); });
    presetBit_ = bit;
    return result;
}

}  // namespace jov::motion::drivesim
