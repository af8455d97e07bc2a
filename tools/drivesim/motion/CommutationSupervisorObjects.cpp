#include "drivesim/motion/CommutationSupervisorObjects.h"

#include "config/cache/CacheEditor.h"
#include "drivesim/motion/DictionaryTargets.h"
#include "drivesim/motion/DriveMotion.h"

namespace jov::motion::drivesim {

namespace {

constexpr int kModeControl = 111;
constexpr int kModeState = 112;
constexpr int kModeCode = 1;

}  // namespace

CommutationSupervisorObjects::CommutationSupervisorObjects(IObjectStore& next, CatalogueDictionary& dictionary,
                                                           DriveMotion& motion)
    : ObjectStoreDecorator(next), dictionary_(dictionary), motion_(motion)
{}

StoreResult CommutationSupervisorObjects::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    StoreResult result = Next().Write(address, data);
    if (result.status != StoreStatus::Done || !EntryCarries(dictionary_, address, true, kModeControl))
        return result;
    // The supervisors behind have taken the configuration: the mode state tells what runs now.
    std::uint16_t code = 0;
    dictionary_.WithEditor([&](drive::config::CacheEditor& editor) {
        return editor.getValue<std::uint16_t>(kModeState, kModeCode, code);
    });
    const bool commutating = code == kCommutationMode;
    if (commutating != commutating_) {
        motion_.With([&](MotionSimulation& drive) {
            if (commutating)
                drive.CommanderAction(FieldCommander::Start);
            else
                drive.Commander().Stop();
        });
    }
    commutating_ = commutating;
    return result;
}

}  // namespace jov::motion::drivesim
