/*
 * Runs the rotor alignment as a small state machine driven by host traffic. A successful write of
 * the amplifier control is compared with the last request, and a change of the request bit starts
 * or ends a run. No timer is involved here: each later read or write calls Update, which finishes
 * the run once the settling time has passed. The outcome goes into the status and history words of
 * the dictionary, where the host finds it.
 */
#include "drivesim/motion/PhaseDetectionObjects.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ObjectIds.h"
#include "drivesim/FactoryValues.h"
#include "drivesim/motion/DictionaryTargets.h"
#include "drivesim/motion/DriveMotion.h"
#include "drivesim/motion/ObjectValues.h"

#include <cmath>

namespace jov::motion::drivesim {

namespace {

using jov::motion::drive::config::kAmplifierControl;
constexpr std::uint16_t kRequestBit = 1u << 2;
using jov::motion::drive::config::kStatusState;
constexpr int kEventHistoryReset = 28;

// Where an event is: the status and history words share the parameter.
struct EventBit {
    int parameter;
    std::uint16_t bit;
};
constexpr EventBit kActiveBit{3, 1u << 11};  // event 11
constexpr EventBit kDoneBit{3, 1u << 15};    // event 15
constexpr EventBit kErrorBit{2, 1u << 5};    // event 53

// Changes one bit and keeps the word's other bits; a dictionary without the parameter is left as
// it is.
void SetBit(drive::config::CacheEditor& editor, int object, EventBit where, bool on)
{
    std::uint16_t word = 0;
    if (editor.getValue<std::uint16_t>(object, where.parameter, word))
        editor.setValue<std::uint16_t>(object, where.parameter,
                                       static_cast<std::uint16_t>(on ? word | where.bit : word & ~where.bit));
}

}  // namespace

PhaseDetectionObjects::PhaseDetectionObjects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion)
    : ObjectStoreDecorator(next), dictionary_(dictionary), motion_(motion)
{}

StoreResult PhaseDetectionObjects::Read(ObjectAddress address, std::vector<std::uint8_t>& value)
{
    // Updating comes before the read, so a host that polls the status gets the outcome in the same
    // answer.
    Update();
    return Next().Read(address, value);
}

StoreResult PhaseDetectionObjects::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    // The next store goes first: a refused write must not start or stop anything, and the control
    // word is read back from the dictionary afterwards.
    StoreResult result = Next().Write(address, data);
    if (result.status != StoreStatus::Done)
        return result;
    if (EntryCarries(dictionary_, address, true, kAmplifierControl, 0)) {
        std::uint16_t control = 0;
        dictionary_.WithEditor([&](drive::config::CacheEditor& editor) {
            return editor.getValue<std::uint16_t>(kAmplifierControl, 0, control);
        });
        // Only a change of the bit counts. Writing the word again with the bit still set neither
        // restarts a run nor retries a failed one; the host has to clear the bit first.
        const bool on = (control & kRequestBit) != 0;
        if (on != requested_)
            Request(on);
    } else if (EntryCarries(dictionary_, address, true, kEventHistoryReset)) {
        ResetHistory(*EntryTargetOf(dictionary_, address, true));
    }
    Update();
    return result;
}

void PhaseDetectionObjects::SetEvent(Event event, bool active)
{
    const EventBit where = event == Event::Active ? kActiveBit : event == Event::Done ? kDoneBit : kErrorBit;
    dictionary_.WithEditor([&](drive::config::CacheEditor& editor) {
        SetBit(editor, kStatusState, where, active);
        // Clearing an event leaves its history bit set, so a short event can still be seen later.
        if (active)
            SetBit(editor, kEventHistory, where, true);
        return true;
    });
}

void PhaseDetectionObjects::Request(bool on)
{
    requested_ = on;
    if (!on) {
        // The commander is stopped only when this run started it.
        if (running_)
            motion_.With([](MotionSimulation& drive) { drive.Commander().Stop(); });
        running_ = false;
        SetEvent(Event::Active, false);
        SetEvent(Event::Done, false);
        SetEvent(Event::Error, false);
        return;
    }
    // An absolute encoder tells the rotor's angle from power-up: the routine is done at once,
    // with or without the bridge, and moves nothing.
    if (motion_.With([](MotionSimulation& drive) { return drive.Settings().hardware.serialEncoder != 0; })) {
        SetEvent(Event::Done, true);
        return;
    }
    unsigned short settling = kFactoryPhaseDetectSettlingMs;
    dictionary_.WithEditor([&](drive::config::CacheEditor& editor) {
        return editor.getValue<unsigned short>(kIncrementalEncoderObjects[0], kPhaseDetectSettlingParameter, settling);
    });
    // Milliseconds to seconds: 1500 gives 1.5 s. The time is taken once per run, so a later change
    // of the parameter counts from the next request.
    settleSeconds_ = settling / 1000.0;
    const bool started = motion_.With([&](MotionSimulation& drive) {
        if (!drive.PowerState().BridgeOn())
            return false;
        // The current and angle 0 are set before the start, so the commander begins with them.
        drive.Commander().SetInitial(kAlignCurrent, 0);
        if (!drive.CommanderAction(FieldCommander::Start))
            return false;
        startTime_ = drive.Time();
        return true;
    });
    running_ = started;
    SetEvent(started ? Event::Active : Event::Error, true);
}

// Does nothing unless a run is under way. With a settling time of 0 the write that starts a run
// can also finish it, since Write ends with this call.
void PhaseDetectionObjects::Update()
{
    if (!running_)
        return;
    enum class Outcome { Running, Done, Failed };
    const Outcome outcome = motion_.With([&](MotionSimulation& drive) {
        // A commander that is no longer active also fails the run: the rotor is then not held at
        // angle 0, and its position would give a wrong offset.
        if (!drive.PowerState().BridgeOn() || !drive.Commander().Active()) {
            drive.Commander().Stop();
            return Outcome::Failed;
        }
        if (drive.Time() - startTime_ < settleSeconds_)
            return Outcome::Running;
        // The rotor's d axis lies at electrical angle 0: the offset is what
        // makes the encoder's electrical angle read 0 here.
        const double turns = static_cast<double>(drive.Encoder().Count(drive.Motor().State().motorAngle)) /
                             static_cast<double>(drive.Encoder().CountsPerTurn());
        // Mechanical turns become electrical degrees, negated and folded into 0 to 360. With 2
        // pole pairs and 0.1 turn this is -72, and floor(-0.2) is -1, so the offset is 288.
        const double degrees = -360.0 * drive.Settings().motor.polePairs * turns;
        drive.SetCommutationOffset(degrees - 360.0 * std::floor(degrees / 360.0));
        drive.Commander().Stop();
        return Outcome::Done;
    });
    if (outcome == Outcome::Running)
        return;
    running_ = false;
    SetEvent(Event::Active, false);
    SetEvent(outcome == Outcome::Done ? Event::Done : Event::Error, true);
}

// Clears the history bits set in the reset words just written, parameter by parameter: history
// 0x0801 with reset 0x0800 leaves 0x0001. Parameters the write did not carry are skipped, and the
// status word keeps its events.
void PhaseDetectionObjects::ResetHistory(const EntryTarget& written)
{
    dictionary_.WithEditor([&](drive::config::CacheEditor& editor) {
        for (const EntryParameter& carried : written.parameters) {
            const int parameter = carried.parameter->GetParameterId();
            std::uint16_t reset = 0;
            std::uint16_t history = 0;
            if (editor.getValue<std::uint16_t>(kEventHistoryReset, parameter, reset) &&
                editor.getValue<std::uint16_t>(kEventHistory, parameter, history))
                editor.setValue<std::uint16_t>(kEventHistory, parameter, static_cast<std::uint16_t>(history & ~reset));
        }
        return true;
    });
}

}  // namespace jov::motion::drivesim
