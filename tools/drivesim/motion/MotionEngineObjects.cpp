/*
 * Turns a host's object accesses into the work of a motion engine. A completed write to the engine
 * control object becomes a command to the program runner or the drive's motion routines, and a
 * read of a state object first refreshes the cached state before the next store answers. Both
 * paths also look for the first time the bridge is on. Parameters are reached through the
 * dictionary's editor and the simulation through motion_.With, one after the other and not nested,
 * so values cross between them in local variables.
 */
#include "drivesim/motion/MotionEngineObjects.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ObjectIds.h"
#include "config/cache/ConfigParameter.h"
#include "drivesim/CatalogueDictionary.h"
#include "drivesim/DriveError.h"
#include "drivesim/motion/DriveMotion.h"
#include "drivesim/motion/EngineRecords.h"
#include "drivesim/motion/HomingConfiguration.h"
#include "drivesim/motion/MotionScriptArea.h"
#include "drivesim/motion/ObjectValues.h"

#include <array>
#include <utility>
#include <cmath>
#include <cstring>

namespace jov::motion::drivesim {

namespace cfg = drive::config;

namespace {

using jov::motion::drive::config::kAmplifierControl;
using jov::motion::drive::config::kStatusState;
constexpr int kEngineControl = 109;
constexpr int kEngineState = 110;
constexpr int kImmediateRecord = 114;
using jov::motion::drive::config::kActiveModeState;

constexpr int kStateParameter = 3;
// "Motion Engine Executing": status word 3, bit 12, and the same bit of the event history, which
// keeps it once it was set until a host resets it.
constexpr int kExecutingWord = 3;
constexpr std::uint16_t kExecutingBit = 1u << 12;

// Command codes.
constexpr std::uint16_t kRun = 1;
constexpr std::uint16_t kAbort = 2;
// Handled exactly like kAbort.
constexpr std::uint16_t kAbortHard = 3;
constexpr std::uint16_t kExecuteImmediate = 4;
constexpr std::uint16_t kGroup = 5;
constexpr std::uint16_t kLoad = 6;
constexpr std::uint16_t kStep = 7;
constexpr std::uint16_t kSetBreakpoint = 8;
constexpr std::uint16_t kArmBreakpoint = 9;
// This state and the next are reported while a sequence is paused, in addition to the program
// states the class declares.
constexpr std::uint16_t kSingleStepState = 12;
constexpr std::uint16_t kBreakPointState = 13;
// The running program's word (parameter 0: high byte active, low byte the sequence) and step
// word (parameter 1: byte 0 set while a step runs, byte 1 the step).
constexpr int kProgramParameter = 0;
constexpr int kStepParameter = 1;

// Sixteen 16-bit parameters, two bytes each.
constexpr std::size_t kRecordBytes = 32;
// The engine's start-up settings: parameter 0's fields 0 the default mode (1 the sequencer),
// 2 the sequence to execute, 3 whether it executes on the first enable.
constexpr int kStartupObject = 108;
constexpr unsigned kSequencerMode = 1;

std::uint16_t Value16(cfg::CacheEditor& editor, int object, int parameter)
{
    // Starts at 0, so a lookup that leaves it untouched yields 0.
    std::uint16_t value = 0;
    editor.getValue<std::uint16_t>(object, parameter, value);
    return value;
}

}  // namespace

// The dictionary, the motion and the script area are held by reference and must outlive this
// object.
MotionEngineObjects::MotionEngineObjects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion,
                                         MotionScriptArea& script)
    : ObjectStoreDecorator(next), dictionary_(dictionary), motion_(motion), script_(script)
{}

StoreResult MotionEngineObjects::Read(ObjectAddress address, std::vector<std::uint8_t>& value)
{
    // The bridge is looked at on host accesses, not in the drive's cycles, so an automatic start
    // happens at the first read or write that finds the bridge on.
    StartOnFirstEnable();
    const DictionaryEntry* entry = dictionary_.Layout().Find(address);
    // A host that reads the engine's state a parameter at a time sees one moment: the program
    // goes on only when its first parameter is read.
    const bool laterStateParameter = entry != nullptr && entry->read && entry->read->objectId == kEngineState &&
                                     !entry->read->parameters.empty() &&
                                     entry->read->parameters.front().parameter != nullptr &&
                                     entry->read->parameters.front().parameter->GetParameterId() != kProgramParameter;
    // The refresh has to come before the delegated read, or the host would get the state left by
    // an earlier poll. Later parameters of the engine's state skip it and belong to the moment at
    // which parameter 0 was read.
    if (entry != nullptr && entry->read && !laterStateParameter &&
        (entry->read->objectId == kEngineState || entry->read->objectId == kStatusState ||
         entry->read->objectId == kActiveModeState))
        ReportState();
    return Next().Read(address, value);
}

StoreResult MotionEngineObjects::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    // Stored first, because the command below is taken from the dictionary and not from data. A
    // failed write returns its own result and starts no command.
    StoreResult result = Next().Write(address, data);
    StartOnFirstEnable();
    const DictionaryEntry* entry = dictionary_.Layout().Find(address);
    if (result.status != StoreStatus::Done || entry == nullptr || !entry->write ||
        entry->write->objectId != kEngineControl)
        return result;
    std::uint16_t code = 0;
    std::uint16_t argument = 0;
    // Both words are fetched whichever entry of the control object was written, so each completed
    // write there issues the stored code with the stored argument. They are copied out before
    // Command, which enters the editor itself.
    dictionary_.WithEditor([&](cfg::CacheEditor& editor) {
        code = Value16(editor, kEngineControl, 0);
        argument = Value16(editor, kEngineControl, 1);
        return true;
    });
    return Command(code, argument);
}

void MotionEngineObjects::StartOnFirstEnable()
{
    if (firstEnableSeen_ || !motion_.With([](MotionSimulation& drive) { return drive.PowerState().BridgeOn(); }))
        return;
    // Set before the start-up settings are looked at, so the first enable decides for good:
    // settings changed afterwards do not start a sequence on a later enable.
    firstEnableSeen_ = true;
    unsigned short mode = 0;
    unsigned short sequence = 0;
    unsigned short execute = 0;
    // The fields are read in a chain, and one that cannot be read means no automatic start.
    const bool configured = dictionary_.WithEditor([&](cfg::CacheEditor& editor) {
        return editor.getField<unsigned short>(kStartupObject, 0, 0, mode) &&
               editor.getField<unsigned short>(kStartupObject, 0, 2, sequence) &&
               editor.getField<unsigned short>(kStartupObject, 0, 3, execute);
    });
    if (!configured || mode != kSequencerMode || execute == 0)
        return;
    // The enable bit is added and the other bits are kept. Without it the next state report would
    // abort the program just started.
    dictionary_.WithEditor([](cfg::CacheEditor& editor) {
        return editor.setValue<std::uint16_t>(
            kAmplifierControl, 0, static_cast<std::uint16_t>(Value16(editor, kAmplifierControl, 0) | kEngineEnableBit));
    });
    // Calls Run directly and leaves loadingUntil_ alone, so this load adds no waiting time of its
    // own before the sequence starts.
    const std::vector<std::uint8_t> image = script_.Image();
    if (program_.Load(EngineProgramRunner::kSequencePage, image))
        Latched(Run(sequence));
}

bool MotionEngineObjects::Enabled()
{
    // Read afresh on each call, so a host that clears the bit affects the next command or state
    // report.
    return dictionary_.WithEditor(
        [](cfg::CacheEditor& editor) { return (Value16(editor, kAmplifierControl, 0) & kEngineEnableBit) != 0; });
}

// Load, immediate move, run and step need the enable bit. Aborts, the breakpoint commands and the
// group command, which does nothing here, are accepted without it; unknown codes are refused.
StoreResult MotionEngineObjects::Command(std::uint16_t code, std::uint16_t argument)
{
    const StoreResult refused{StoreStatus::Refused, application_error::InvalidParameter};
    switch (code) {
        case kGroup: return {};
        case kAbort:
        case kAbortHard:
            // Besides the program, this stops a homing or move that the engine started. A routine
            // started by other means keeps running, since ByEngine() is false for it.
            motion_.With([this](MotionSimulation& drive) {
                program_.Abort(drive);
                if (drive.Routines().ByEngine())
                    drive.Routines().Stop();
            });
            return {};
        case kLoad: {
            if (!Enabled())
                return refused;
            // A page the area does not hold leaves nothing to run.
            const std::vector<std::uint8_t> image = script_.Image();
            program_.Load(argument, image);
            // Counted in simulated time: after a load at 2.0 s, starting a run or a step is
            // refused until 2.1 s.
            motion_.With([this](MotionSimulation& drive) { loadingUntil_ = drive.Time() + kLoadSeconds; });
            return {};
        }
        case kExecuteImmediate: return Latched(Enabled() ? ExecuteImmediate() : refused);
        case kRun: return Latched(Enabled() ? Run(argument) : refused);
        case kStep:
            if (!Enabled())
                return refused;
            return Latched(motion_.With([&](MotionSimulation& drive) -> StoreResult {
                SequenceRunner& sequences = program_.Sequences();
                // A paused sequence goes on by one step and the argument is ignored. Otherwise the
                // argument says where to start in single-step mode, which is refused while a load
                // is still counting.
                if (sequences.Paused()) {
                    sequences.Step(drive);
                    return {};
                }
                if (drive.Time() < loadingUntil_ || !program_.StartSingleStep(argument, drive))
                    return {StoreStatus::Refused, application_error::InvalidParameter};
                return {};
            }));
        case kSetBreakpoint:
            // Unpacks three values from the argument: bits 0 and 1, bits 2 to 5, and the rest. For
            // example, 0x1C6 gives 2, 1 and 7.
            program_.Sequences().SetBreakpoint(argument & 0x3u, (argument >> 2) & 0xFu, argument >> 6);
            return {};
        // The low two bits pick the breakpoint and bit 2 is the arm flag: argument 6 passes 2 with
        // true, argument 2 passes 2 with false.
        case kArmBreakpoint: program_.Sequences().ArmBreakpoint(argument & 0x3u, (argument & 0x4u) != 0); return {};
        default: return refused;
    }
}

StoreResult MotionEngineObjects::Latched(StoreResult started)
{
    // A program too short for any poll to see it executing has executed all the same.
    if (started.status == StoreStatus::Done)
        dictionary_.WithEditor([](cfg::CacheEditor& editor) {
            // Only this bit is added, so other events already latched in the word stay. A refused
            // command skips this and its result is passed on unchanged.
            return editor.setValue<std::uint16_t>(
                kEventHistory, kExecutingWord,
                static_cast<std::uint16_t>(Value16(editor, kEventHistory, kExecutingWord) | kExecutingBit));
        });
    return started;
}

// Works in three stages: the loop rate from the simulation, then the record and homing settings
// from the dictionary, then the start itself back in the simulation. The rate comes first because
// reading the homing settings needs it.
StoreResult MotionEngineObjects::ExecuteImmediate()
{
    std::array<std::uint8_t, kRecordBytes> record{};
    HomingSettings homing;
    double velocityRate = 0;
    motion_.With([&](MotionSimulation& drive) {
        const DriveHardware& hardware = drive.Settings().hardware;
        // A current loop at 20000 Hz with a divider of 2 gives 10000 Hz.
        velocityRate = hardware.currentLoopRate / hardware.velocityLoopDivider;
    });
    dictionary_.WithEditor([&](cfg::CacheEditor& editor) {
        for (std::size_t word = 0; word < kRecordBytes / 2; ++word) {
            const std::uint16_t value = Value16(editor, kImmediateRecord, static_cast<int>(word));
            // Low byte first: 0x1234 becomes 0x34, 0x12. Byte 0, which tells homing from an index
            // below, is therefore the low byte of parameter 0.
            record[2 * word] = static_cast<std::uint8_t>(value);
            record[2 * word + 1] = static_cast<std::uint8_t>(value >> 8);
        }
        homing = ReadHomingSettings(editor, velocityRate);
        return true;
    });
    return motion_.With([&](MotionSimulation& drive) -> StoreResult {
        const StoreResult refused{StoreStatus::Refused, application_error::InvalidParameter};
        MotionRoutines& routines = drive.Routines();
        // A new immediate move may replace one the engine started, but not a routine that was
        // started by other means. The bridge must be on.
        if (!drive.PowerState().BridgeOn() ||
            (routines.Active() != MotionRoutines::Routine::None && !routines.ByEngine()))
            return refused;
        // Taken in the same callback that starts the routine, so no cycle can pass between reading
        // the position and using it.
        const auto position = static_cast<double>(drive.Signals().position);
        if (record[0] == engine_record::kHome) {
            if (!routines.StartHoming(homing, position))
                return refused;
        } else if (const auto index = engine_record::DecodeIndex(record, position, velocityRate)) {
            // The present velocity goes along because an earlier engine move may still have the
            // axis in motion.
            routines.StartMove(index->move, position, drive.Signals().velocity);
        } else {
            return refused;
        }
        // Set only after a successful start. Abort and the state report use this mark to decide
        // whether they may stop the routine.
        routines.SetByEngine(true);
        return {};
    });
}

StoreResult MotionEngineObjects::Run(std::uint16_t step)
{
    return motion_.With([&](MotionSimulation& drive) -> StoreResult {
        // Run 0 continues a paused sequence.
        if (program_.Sequences().Paused() && step == 0) {
            // Continuing is not held back by the load time. With a step other than 0, a paused
            // sequence falls through to a new run.
            program_.Sequences().Continue(drive);
            return {};
        }
        if (drive.Time() < loadingUntil_ || !program_.Run(step, drive))
            return {StoreStatus::Refused, application_error::InvalidParameter};
        return {};
    });
}

// Also does upkeep, not just reporting: it aborts the program when the enable bit is clear and
// ends a homing that the engine started and that has finished. These take effect when a host polls
// the state.
void MotionEngineObjects::ReportState()
{
    const bool enabled = Enabled();
    bool indexRunning = false;
    // Named copies, not structured bindings: a lambda may not capture a binding in C++20.
    const auto activity = motion_.With([this, enabled, &indexRunning](MotionSimulation& drive) {
        MotionRoutines& routines = drive.Routines();
        if (!enabled)
            program_.Abort(drive);
        // Homing the engine started ends the engine's move once home is attained (or missed).
        if (routines.ByEngine() && routines.Active() == MotionRoutines::Routine::Homing &&
            routines.Homing() != MotionRoutines::HomingResult::Running)
            routines.Stop();
        // Asked after the abort and the homing stop above, so the answer takes both into account.
        const bool running = program_.Executing(drive);
        indexRunning = running && program_.LoadedPage() == EngineProgramRunner::kIndexTable;
        // An immediate move has no program behind it, so ByEngine() is what makes it count as
        // activity.
        return std::pair{running || routines.ByEngine(), drive.Time() < loadingUntil_};
    });
    // Read after the callback, since the abort and the Executing call in it may change what the
    // runner reports.
    const SequenceRunner& sequences = program_.Sequences();
    const bool paused = sequences.Paused();
    const bool executing = activity.first && !paused;
    const bool loading = activity.second;
    // The order sets the precedence: disabled hides a pause, a pause hides execution, and
    // execution hides a load that is still counting.
    const std::uint16_t state = !enabled    ? kDisabled
                                : paused    ? (sequences.AtBreakpoint() ? kBreakPointState : kSingleStepState)
                                : executing ? kExecuting
                                : loading   ? kLoading
                                            : kReady;
    // Decides the form of the program word: sequence 3 gives 0x103, while index 3 of the table
    // gives 0x003. With neither running it is 0.
    const bool active = sequences.Active();
    // The program word names the sequence (high byte 1) or the index of the table (high byte 0).
    const auto program = static_cast<std::uint16_t>(active         ? 0x100u | (sequences.Sequence() & 0xFFu)
                                                    : indexRunning ? program_.Step() & 0xFFu
                                                                   : 0u);
    // Step 5 of an active sequence gives 0x501: the step in byte 1 and the running mark in byte 0.
    const auto step = static_cast<std::uint32_t>(active ? (sequences.StepNumber() & 0xFFu) << 8 | 1u : 0u);
    dictionary_.WithEditor([&](cfg::CacheEditor& editor) {
        editor.setValue<std::uint16_t>(kEngineState, kStateParameter, state);
        editor.setValue<std::uint16_t>(kEngineState, kProgramParameter, program);
        editor.setValue<std::uint32_t>(kEngineState, kStepParameter, step);
        const std::uint16_t word = Value16(editor, kStatusState, kExecutingWord);
        // Unlike the event history, this bit follows the present state and is cleared again when
        // execution ends or pauses. The other bits of the status word are kept.
        editor.setValue<std::uint16_t>(
            kStatusState, kExecutingWord,
            static_cast<std::uint16_t>(executing ? word | kExecutingBit : word & ~kExecutingBit));
        return true;
    });
}

}  // namespace jov::motion::drivesim
