/*
 * Passes each object access on to the next store, then brings the motion's event reaction up to
 * date with what the dictionary now holds. The active events' actions are summed into one
 * reaction, while the over-speed action is handed over as a bare code, whether or not that event
 * is active. Nothing is remembered between accesses, so each one replaces the reaction before it.
 */
#include "drivesim/motion/EventActionObjects.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ObjectIds.h"
#include "drivesim/CatalogueDictionary.h"
#include "drivesim/motion/DriveEvents.h"
#include "drivesim/motion/DriveMotion.h"
#include "drivesim/motion/EventReaction.h"

namespace jov::motion::drivesim {

namespace {

namespace cfg = drive::config;

// The events this drive raises that carry an action, and their action's parameter in object 40.
struct ActedEvent {
    int event;
    int actionParameter;
};
constexpr ActedEvent kActedEvents[] = {{6, 8}, {14, 12}, {52, 4}};
// "Motor Over Speed" is judged by the motion every cycle; its action goes there.
constexpr int kOverSpeedActionParameter = 14;

// Each status word holds 16 events: event 52 is bit 4 of the word at index 3 (52 / 16 = 3, 52 % 16
// = 4). A word that cannot be read counts as the event being inactive.
bool EventActive(cfg::CacheEditor& editor, int event)
{
    std::uint16_t word = 0;
    return editor.getValue<std::uint16_t>(cfg::kStatusState, kEventWordParameters[static_cast<std::size_t>(event / 16)],
                                          word) &&
           (word >> (event % 16) & 1u) != 0;
}

}  // namespace

EventActionObjects::EventActionObjects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion)
    : ObjectStoreDecorator(next), dictionary_(dictionary), motion_(motion)
{}

StoreResult EventActionObjects::Read(ObjectAddress address, std::vector<std::uint8_t>& value)
{
    const StoreResult result = Next().Read(address, value);
    // Runs even when the access failed, and leaves the caller's result as the next store gave it.
    React();
    return result;
}

StoreResult EventActionObjects::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    const StoreResult result = Next().Write(address, data);
    // Has to follow the write, so that an action just configured for an active event takes hold
    // with this same access.
    React();
    return result;
}

void EventActionObjects::React()
{
    // Starts empty on each call: an event that has ended, or whose action was set to none, drops
    // out of the sum without being cleared explicitly.
    EventReaction reaction;
    std::uint16_t overSpeedAction = kNoAction;
    dictionary_.WithEditor([&reaction, &overSpeedAction](cfg::CacheEditor& editor) {
        editor.getValue<std::uint16_t>(cfg::kFaultActionConfig, kOverSpeedActionParameter, overSpeedAction);
        for (const ActedEvent& acted : kActedEvents) {
            std::uint16_t action = kNoAction;
            if (EventActive(editor, acted.event) &&
                editor.getValue<std::uint16_t>(cfg::kFaultActionConfig, acted.actionParameter, action))
                reaction.Add(action);
        }
        return true;
    });
    // The values are gathered in locals first, so the motion is entered only after the
    // dictionary's editor has been left.
    motion_.With([&](MotionSimulation& drive) {
        drive.SetEventReaction(reaction);
        drive.SetOverSpeedAction(overSpeedAction);
    });
}

}  // namespace jov::motion::drivesim
