/*
 * Brings the drive's inputs up to date around each host access, whatever address it concerns.
 * Update works in three steps: it collects the levels, masks and limit actions, hands them to the
 * simulation and takes back the active inputs and limit events, then writes those to the
 * dictionary for the host. The editor and the simulation are entered one after the other, not one
 * inside the other, and the results cross between them in local variables.
 */
#include "drivesim/motion/DigitalInputObjects.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ObjectIds.h"
#include "drivesim/CatalogueDictionary.h"
#include "drivesim/motion/DigitalInputLevels.h"
#include "drivesim/motion/DriveEventObjects.h"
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
// "User Positive Limit" and "User Negative Limit": their events, their actions' parameters (object
// 40) and their counters (object 56).
constexpr int kPositiveLimitEvent = 3;
constexpr int kNegativeLimitEvent = 4;
constexpr int kPositiveLimitAction = 33;
constexpr int kNegativeLimitAction = 34;
constexpr int kPositiveLimitCounter = 18;
constexpr int kNegativeLimitCounter = 19;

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
    MotionSimulation::InputWiring wiring;
    wiring.levels = levels_ != nullptr ? levels_->Levels() : 0;
    // These defaults stand where the dictionary gives no action, as each is replaced only after
    // its parameter was read.
    int positiveAction = kDisablePositiveDirection;
    int negativeAction = kDisableNegativeDirection;
    dictionary_.WithEditor([&](cfg::CacheEditor& editor) {
        wiring.activeLow = Mask(editor, kActiveLowMask);
        wiring.negativeLimit = Mask(editor, kNegativeLimitMask);
        wiring.positiveLimit = Mask(editor, kPositiveLimitMask);
        wiring.homeSwitch = Mask(editor, kHomeSwitchMask);
        std::uint16_t action = 0;
        if (editor.getValue<std::uint16_t>(cfg::kFaultActionConfig, kPositiveLimitAction, action))
            positiveAction = action;
        if (editor.getValue<std::uint16_t>(cfg::kFaultActionConfig, kNegativeLimitAction, action))
            negativeAction = action;
        return true;
    });
    std::uint16_t active = 0;
    MotionSimulation::LimitSwitchEvents limits;
    // With first runs the cycles already due, so those are judged by the former wiring; the wiring
    // and actions set here count from the next cycle on.
    motion_.With([&](MotionSimulation& drive) {
        drive.SetInputWiring(wiring);
        drive.SetLimitSwitchActions(positiveAction, negativeAction);
        active = drive.ActiveInputs();
        limits = drive.TakeLimitSwitchEvents();
    });
    dictionary_.WithEditor([&](cfg::CacheEditor& editor) {
        editor.setValue<std::uint16_t>(kInputState, 0, active);
        // Became active since the last look (however briefly): latched and counted.
        ReportEvent(editor, kPositiveLimitEvent, limits.positive, limits.positiveRaised > 0, kPositiveLimitCounter);
        // A switch hit and left between two accesses arrives as negative false with negativeRaised
        // 1: its status bit is cleared, while its history bit is set and its counter goes up.
        ReportEvent(editor, kNegativeLimitEvent, limits.negative, limits.negativeRaised > 0, kNegativeLimitCounter);
        return true;
    });
}

StoreResult DigitalInputObjects::Read(ObjectAddress address, std::vector<std::uint8_t>& value)
{
    Update();
    return Next().Read(address, value);
}

StoreResult DigitalInputObjects::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    // Stored first, so that Update already finds a mask or action this write changes and the
    // motion follows it without waiting for another access.
    StoreResult result = Next().Write(address, data);
    Update();
    return result;
}

}  // namespace jov::motion::drivesim
