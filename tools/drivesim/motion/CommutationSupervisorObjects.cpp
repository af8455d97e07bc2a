#include "drivesim/motion/CommutationSupervisorObjects.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ObjectIds.h"
#include "drivesim/motion/DictionaryTargets.h"
#include "drivesim/motion/DriveMotion.h"
#include "drivesim/motion/ObjectValues.h"

namespace jov::motion::drivesim {

namespace {

using jov::motion::drive::config::kActiveModeControl;
using jov::motion::drive::config::kActiveModeState;

}  // namespace

CommutationSupervisorObjects::CommutationSupervisorObjects(IObjectStore& next, CatalogueDictionary& dictionary,
                                                           DriveMotion& motion)
    : ObjectStoreDecorator(next), dictionary_(dictionary), motion_(motion)
{}

StoreResult CommutationSupervisorObjects::Read(ObjectAddress address, std::vector<std::uint8_t>& value)
{
    Follow();
    return Next().Read(address, value);
}

StoreResult CommutationSupervisorObjects::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    StoreResult result = Next().Write(address, data);
    if (result.status == StoreStatus::Done && EntryCarries(dictionary_, address, true, kActiveModeControl)) {
        // The supervisors behind have taken the configuration: the mode state tells what runs now.
        std::uint16_t code = 0;
        dictionary_.WithEditor([&](drive::config::CacheEditor& editor) {
            return editor.getValue<std::uint16_t>(kActiveModeState, kModeCode, code);
        });
        const bool commutating = code == kCommutationMode;
        if (!commutating && commutating_)
            motion_.With([](MotionSimulation& drive) { drive.Commander().Stop(); });
        commutating_ = commutating;
        bridgeWasOn_ = false;  // a new session: the commander starts once the bridge is on
    }
    Follow();
    return result;
}

void CommutationSupervisorObjects::Follow()
{
    motion_.With([&](MotionSimulation& drive) {
        // The commander needs the bridge and stops without it; in the
        // supervisor it starts again whenever the bridge comes on.
        const bool bridgeOn = drive.PowerState().BridgeOn();
        if (commutating_ && bridgeOn && !bridgeWasOn_)
            drive.CommanderAction(FieldCommander::Start);
        bridgeWasOn_ = bridgeOn;
    });
}

}  // namespace jov::motion::drivesim
