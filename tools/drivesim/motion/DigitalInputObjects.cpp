#include "drivesim/motion/DigitalInputObjects.h"

#include "config/cache/CacheEditor.h"
#include "drivesim/CatalogueDictionary.h"
#include "drivesim/motion/DigitalInputLevels.h"
#include "drivesim/motion/DriveMotion.h"

namespace jov::motion::drivesim {

namespace {

namespace cfg = drive::config;

constexpr int kInputConfig = 18;
constexpr int kActiveLowMask = 0;
constexpr int kPositiveLimitMask = 2;
constexpr int kNegativeLimitMask = 3;
constexpr int kHomeSwitchMask = 9;
constexpr int kInputState = 22;

std::uint16_t Mask(cfg::CacheEditor& editor, int parameter)
{
    std::uint16_t mask = 0;
    editor.getValue<std::uint16_t>(kInputConfig, parameter, mask);
    return mask;
}

}  // namespace

DigitalInputObjects::DigitalInputObjects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion,
                                         std::shared_ptr<DigitalInputLevels> levels)
    : ObjectStoreDecorator(next), dictionary_(dictionary), motion_(motion), levels_(std::move(levels))
{}

void DigitalInputObjects::Update()
{
    std::uint32_t levels = levels_ != nullptr ? levels_->Levels() : 0;
    const MotionSimulation::Switches axis = motion_.With([](MotionSimulation& drive) { return drive.AxisSwitches(); });
    if (axis.negativeLimit)
        levels |= kNegativeLimitInput;
    if (axis.positiveLimit)
        levels |= kPositiveLimitInput;
    if (axis.homeSwitch)
        levels |= kHomeSwitchInput;
    MotionSimulation::Switches functions;
    dictionary_.WithEditor([&](cfg::CacheEditor& editor) {
        const auto active = static_cast<std::uint16_t>((levels ^ Mask(editor, kActiveLowMask)) & 0xFFFF);
        editor.setValue<std::uint16_t>(kInputState, 0, active);
        functions.negativeLimit = (active & Mask(editor, kNegativeLimitMask)) != 0;
        functions.positiveLimit = (active & Mask(editor, kPositiveLimitMask)) != 0;
        functions.homeSwitch = (active & Mask(editor, kHomeSwitchMask)) != 0;
        return true;
    });
    motion_.With([&functions](MotionSimulation& drive) { drive.SetInputSwitches(functions); });
}

StoreResult DigitalInputObjects::Read(ObjectAddress address, std::vector<std::uint8_t>& value)
{
    Update();
    return Next().Read(address, value);
}

StoreResult DigitalInputObjects::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    StoreResult result = Next().Write(address, data);
    Update();
    return result;
}

}  // namespace jov::motion::drivesim
