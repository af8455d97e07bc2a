/*
 * Links the CaptureUnits to the object dictionary and to the moving drive. LoadSetup turns the
 * dictionary's configuration words into unit set-ups and installs a sampler, through which the
 * motion hands each cycle's inputs to the units. Report carries what they latched back into the
 * dictionary. A read therefore reports before it is passed on, while a write is passed on first,
 * then reloads the set-up it changed and reports last.
 */
#include "drivesim/motion/CaptureObjects.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ObjectIds.h"
#include "drivesim/CatalogueDictionary.h"
#include "drivesim/motion/DictionaryTargets.h"
#include "drivesim/motion/DriveEventObjects.h"
#include "drivesim/motion/DriveMotion.h"
#include "drivesim/motion/ObjectValues.h"

namespace jov::motion::drivesim {

namespace {

namespace cfg = drive::config;

// Four words a unit in the capture configuration: edge, trigger (1 continuous), the captured
// signal's low and high code.
constexpr int kWordsPerUnit = 4;
constexpr int kTrigger = 1;
constexpr int kSignalLow = 2;
// The control board's functionality groups (object 77): a support word (bit 0: present), the
// consumed hardware inputs, the consumed hardware outputs. The capture unit's group, then each
// capture's.
constexpr int kCaptureUnitGroup = 117;
constexpr int kFirstCaptureGroup = 120;
constexpr int kGroupWords = 3;
constexpr int kConsumedInputs = 1;
constexpr std::uint16_t kSupported = 1u << 0;
// The "Set/Reset Capture" input functions' masks (object 18), unit by unit.
constexpr int kFirstArmMask = 11;
constexpr int kDigitalInputsCount = 6;  // of the control board (object 35)
// "Capture 1" to "Capture 3" complete; they have no counters.
constexpr int kFirstCaptureEvent = 40;

// For example, the low signal code of unit 1 is word 1 * 4 + 2 = 6.
int Parameter(std::size_t unit, int word)
{
    return static_cast<int>(unit) * kWordsPerUnit + word;
}

}  // namespace

CaptureObjects::CaptureObjects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion)
    : ObjectStoreDecorator(next), dictionary_(dictionary), motion_(motion),
      units_(motion.With([](MotionSimulation& drive) { return drive.Settings().hardware.currentScale; }),
             motion.With([](MotionSimulation& drive) {
                 // The signal values are scaled by the velocity loop's rate, which is the current
                 // loop's divided down: 16000 Hz with a divider of 4 would give 4000 Hz.
                 const DriveHardware& hardware = drive.Settings().hardware;
                 return hardware.currentLoopRate / hardware.velocityLoopDivider;
             }))
{
    // Only the success of the lookup counts, the value is dropped: a dictionary without the first
    // configuration word has no capture units, and LoadSetup and Report then do nothing.
    present_ = dictionary_.WithEditor([](cfg::CacheEditor& editor) {
        std::uint16_t edge = 0;
        return editor.getValue<std::uint16_t>(cfg::kCaptureConfig, 0, edge);
    });
    // Must come before LoadSetup, which reads the capture inputs from the words written here.
    if (present_)
        WriteBoardCaptureUnits();
    LoadSetup(true);
}

CaptureObjects::~CaptureObjects()
{
    motion_.With([](MotionSimulation& drive) { drive.SetInputSampler(nullptr); });
}

void CaptureObjects::WriteBoardCaptureUnits()
{
    dictionary_.WithEditor([](cfg::CacheEditor& editor) {
        std::uint16_t inputs = 0;
        // The bounds keep the shift below valid: under 3 inputs it would be negative for the first
        // unit, and above 16 the mask would not fit its word.
        if (!editor.getValue<std::uint16_t>(cfg::kControlBoardConfig, kDigitalInputsCount, inputs) || inputs < 3 ||
            inputs > 16)
            return false;
        editor.setValue<std::uint16_t>(cfg::kSignalConfig, kCaptureUnitGroup, kSupported);
        for (std::size_t unit = 0; unit < CaptureUnits::kUnits; ++unit) {
            const int group = kFirstCaptureGroup + static_cast<int>(unit) * kGroupWords;
            // With 6 inputs the units get bits 3, 4 and 5, that is masks 0x08, 0x10 and 0x20.
            const auto input = static_cast<std::uint16_t>(1u << (inputs - 3 + unit));
            editor.setValue<std::uint16_t>(cfg::kSignalConfig, group, kSupported);
            editor.setValue<std::uint16_t>(cfg::kSignalConfig, group + kConsumedInputs, input);
        }
        return true;
    });
}

// Reads all set-ups into a local array before it hands them to the units. With arm false the units
// keep their armed and complete states.
void CaptureObjects::LoadSetup(bool arm)
{
    if (!present_)
        return;
    std::array<CaptureUnits::Setup, CaptureUnits::kUnits> setups{};
    dictionary_.WithEditor([&setups](cfg::CacheEditor& editor) {
        for (std::size_t unit = 0; unit < setups.size(); ++unit) {
            CaptureUnits::Setup& setup = setups[unit];
            setup.edge = DictionaryValue<std::uint16_t>(editor, cfg::kCaptureConfig, Parameter(unit, 0));
            setup.continuous =
                DictionaryValue<std::uint16_t>(editor, cfg::kCaptureConfig, Parameter(unit, kTrigger)) == 1;
            // The high code is not needed, since the low one already latches the whole value of a
            // 32-bit signal.
            setup.signalCode = DictionaryValue<std::uint16_t>(editor, cfg::kCaptureConfig, Parameter(unit, kSignalLow));
            // Each group takes three words, so the groups of units 0 to 2 start at 120, 123 and
            // 126.
            const int group = kFirstCaptureGroup + static_cast<int>(unit) * kGroupWords;
            // Without the support bit the input mask stays 0, and Cycle never latches a unit that
            // has no input.
            if ((DictionaryValue<std::uint16_t>(editor, cfg::kSignalConfig, group) & kSupported) != 0)
                setup.input = DictionaryValue<std::uint16_t>(editor, cfg::kSignalConfig, group + kConsumedInputs);
            setup.arm = DictionaryValue<std::uint16_t>(editor, cfg::kDigitalInputConfig,
                                                       kFirstArmMask + static_cast<int>(unit));
        }
        return true;
    });
    bool any = false;
    for (std::size_t unit = 0; unit < setups.size(); ++unit) {
        units_.Configure(unit, setups[unit], arm);
        // Goes by the configured edge, not by whether the unit is armed: a single capture that is
        // done must still be watched for the input that arms it again.
        any = any || setups[unit].edge != CaptureUnits::kOff;
    }
    motion_.With([&](MotionSimulation& drive) {
        // The units watch the inputs cycle by cycle only while one is set up.
        if (any)
            drive.SetInputSampler(
                [this](std::uint16_t active, const DriveSignals& signals) { units_.Cycle(active, signals); });
        else
            drive.SetInputSampler(nullptr);
    });
}

// Copies the results out of the units first and writes them to the dictionary in a second step, so
// neither callback runs inside the other.
void CaptureObjects::Report()
{
    if (!present_)
        return;
    struct Latched {
        std::int32_t value;
        bool complete;
        int captures;
    };
    std::array<Latched, CaptureUnits::kUnits> latched{};
    motion_.With([&](MotionSimulation&) {
        // TakeCaptures clears the count, so each latch is reported as new by one call of Report
        // only.
        for (std::size_t unit = 0; unit < latched.size(); ++unit)
            latched[unit] = {units_.Captured(unit), units_.Complete(unit), units_.TakeCaptures(unit)};
    });
    dictionary_.WithEditor([&](cfg::CacheEditor& editor) {
        for (std::size_t unit = 0; unit < latched.size(); ++unit) {
            const int parameter = static_cast<int>(unit);
            editor.setValue<std::int32_t>(cfg::kCaptureState, parameter, latched[unit].value);
            // The two flags can differ: a unit that latched and was armed again since the last
            // report is not complete, yet its capture still has to reach the history. Three
            // latches between two accesses are reported as one.
            ReportEvent(editor, kFirstCaptureEvent + parameter, latched[unit].complete, latched[unit].captures > 0, -1);
        }
        return true;
    });
}

StoreResult CaptureObjects::Read(ObjectAddress address, std::vector<std::uint8_t>& value)
{
    // The captures up to this moment first: a read of the captured values sees them.
    Report();
    return Next().Read(address, value);
}

StoreResult CaptureObjects::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    StoreResult result = Next().Write(address, data);
    // A write that was refused has changed no configuration, so the units keep their set-up.
    if (result.status == StoreStatus::Done && present_) {
        if (const EntryTarget* target = EntryTargetOf(dictionary_, address, true); target != nullptr) {
            // Only the capture configuration arms the units; a change of input functions or groups
            // must not restart a capture that is done.
            if (target->objectId == cfg::kCaptureConfig)
                LoadSetup(true);
            else if (target->objectId == cfg::kDigitalInputConfig || target->objectId == cfg::kSignalConfig)
                LoadSetup(false);
        }
    }
    // Comes after the reload, so a unit just armed again is already reported as not complete.
    Report();
    return result;
}

}  // namespace jov::motion::drivesim
