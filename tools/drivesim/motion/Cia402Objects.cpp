/*
 * Serves the drive profile's objects from a simulated drive and hands each address it has no entry
 * for to the next store. Lookup, Read and Write all start from Find; Read and Write then use
 * Lookup to turn down subindices that do not exist. The targets, the mode and the homing settings
 * are kept here as last written, the power state and the signals come from the simulation through
 * motion_.With, and the following-error window lives in the dictionary. A host must write the
 * homing settings before the controlword that starts homing, because they are picked up at that
 * moment.
 */
#include "drivesim/motion/Cia402Objects.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ObjectIds.h"
#include "drivesim/CatalogueDictionary.h"
#include "drivesim/DriveError.h"
#include "drivesim/motion/DriveMotion.h"
#include "drivesim/motion/ObjectValues.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace jov::motion::drivesim {

namespace {

namespace cfg = drive::config;

constexpr std::uint16_t kErrorCode = 0x603F;
constexpr std::uint16_t kControlword = 0x6040;
constexpr std::uint16_t kStatusword = 0x6041;
constexpr std::uint16_t kModes = 0x6060;
constexpr std::uint16_t kModesDisplay = 0x6061;
constexpr std::uint16_t kPositionActual = 0x6064;
constexpr std::uint16_t kFollowingErrorWindow = 0x6065;
constexpr int kNativeWindowParameter = 6;  // of the position limits
constexpr std::uint16_t kVelocityActual = 0x606C;
constexpr std::uint16_t kTargetCurrent = 0x6071;
constexpr std::uint16_t kRatedCurrent = 0x6075;
constexpr std::uint16_t kCurrentActual = 0x6077;
constexpr std::uint16_t kTargetPosition = 0x607A;
constexpr std::uint16_t kFollowingErrorActual = 0x60F4;
constexpr std::uint16_t kTargetVelocity = 0x60FF;
constexpr std::uint16_t kHomeOffsetIndex = 0x607C;
constexpr std::uint16_t kHomingMethod = 0x6098;
constexpr std::uint16_t kHomingSpeeds = 0x6099;  // 1 searching for a switch, 2 searching for zero (the index)
constexpr std::uint16_t kHomingAcceleration = 0x609A;

constexpr std::int8_t kHomingMode = 6;
// Controlword bit 4 in homing mode: its rising edge starts homing, clearing it interrupts.
constexpr std::uint16_t kHomingOperationStart = 0x10;
// Controlword bit 8: halt. Homing slows down to rest at the homing acceleration and the axis is
// held there; in profile velocity mode the motor is brought to zero speed while it is set.
constexpr std::uint16_t kHalt = 0x100;
constexpr std::int8_t kProfileVelocityMode = 3;
// Statusword bits in homing mode.
constexpr std::uint16_t kHomingAttained = 0x1000;
// The same bit as Cia402StateMachine::kFollowingError, so what it means depends on the mode; here
// it is set in homing mode only.
constexpr std::uint16_t kHomingError = 0x2000;
// How near its target an axis counts as there (the drive's velocity, position
// and torque windows): a velocity reading is whole counts per velocity-loop
// cycle, so its window spans two of them at 10 kHz.
constexpr double kVelocityWindow = 20000;  // counts/s
constexpr double kPositionWindow = 10;     // counts
// Two per cent of the rated current to either side of the target, limits included.
constexpr double kCurrentWindow = 20;      // thousandths of the rated current

// Takes the first sizeof(T) bytes in the host's byte order without checking the length. Callers
// must have checked it: Write compares the size with the entry first, and the home offset is used
// only when it has four bytes.
template <typename T>
T FromBytes(std::span<const std::uint8_t> data)
{
    T value{};
    std::memcpy(&value, data.data(), sizeof(T));
    return value;
}

// Rounds to the nearest whole number, halves away from zero, and clamps to T's range instead of
// overflowing. For int16, 40000 gives 32767 and -2.5 gives -3; for uint32 a negative value gives
// 0.
template <typename T>
T Saturated(double value)
{
    constexpr double low = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double high = static_cast<double>(std::numeric_limits<T>::max());
    // Written as a negation so that a NaN, which fails every comparison, ends here and never
    // reaches lround.
    if (!(value >= low))
        return std::numeric_limits<T>::min();
    if (value > high)
        return std::numeric_limits<T>::max();
    return static_cast<T>(std::lround(value));
}

// Reduces the host's mode number to the loop the simulation runs. An empty result makes Write
// refuse the mode, and it also marks the starting mode 0, in which ModeStatus reports nothing.
std::optional<CommandMode> ModeOf(std::int8_t mode)
{
    switch (mode) {
        case 4:
        case 10: return CommandMode::Current;
        case 3:
        case 9: return CommandMode::Velocity;
        case 8:
        case kHomingMode: return CommandMode::Position;  // holding still while not homing
        default: return std::nullopt;
    }
}

}  // namespace

// Keeps references to the dictionary and the motion, so both must outlive this object. Nothing is
// sent to the simulation yet: its mode and targets stay as they are until a host writes them.
Cia402Objects::Cia402Objects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion)
    : ObjectStoreDecorator(next), dictionary_(dictionary), motion_(motion)
{}

// The drive's own following-error window (of its position limits, signed counts), which the drive
// profile's window names: one value, whichever a host writes.
std::optional<std::int32_t> Cia402Objects::NativeFollowingErrorWindow()
{
    // An empty result means the dictionary gave no value; Read reports that as an unknown
    // subindex.
    std::int32_t window = 0;
    if (!dictionary_.WithEditor([&](cfg::CacheEditor& editor) {
            return editor.getValue<std::int32_t>(cfg::kPositionLimitsConfig, kNativeWindowParameter, window);
        }))
        return std::nullopt;
    return window;
}

// The value reads back from the dictionary, so 0xFFFFFFFF written comes back as 0x7FFFFFFF.
StoreResult Cia402Objects::WriteFollowingErrorWindow(std::uint32_t counts)
{
    // Beyond the drive's own window's range (0xFFFFFFFF among them) it is as wide as it can be.
    const auto window = static_cast<std::int32_t>(
        std::min<std::uint32_t>(counts, static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())));
    // The dictionary goes first: if it refuses, the simulation keeps its old window and the two
    // still agree.
    if (!dictionary_.WithEditor([&](cfg::CacheEditor& editor) {
            return editor.setValue<std::int32_t>(cfg::kPositionLimitsConfig, kNativeWindowParameter, window);
        }))
        return {StoreStatus::Refused, application_error::ParameterOutOfRange};
    motion_.With([&](MotionSimulation& drive) { drive.SetFollowingErrorWindow(window); });
    return {};
}

// The homing bits of the statusword in homing mode: attained (12) and error
// (13), with target reached (10) once homing is no longer under way.
std::uint16_t Cia402Objects::HomingStatus(const MotionSimulation& drive) const
{
    if (mode_ != kHomingMode)
        return 0;
    // With kTargetReached at 0x0400, the results are 0 while running, 0x1400 when attained, 0x2400
    // after an error and 0x0400 when there is no homing result.
    switch (drive.Routines().Homing()) {
        case MotionRoutines::HomingResult::Running: return 0;
        case MotionRoutines::HomingResult::Attained: return kHomingAttained | Cia402StateMachine::kTargetReached;
        case MotionRoutines::HomingResult::Error: return kHomingError | Cia402StateMachine::kTargetReached;
        case MotionRoutines::HomingResult::None: break;
    }
    return Cia402StateMachine::kTargetReached;
}

// Target reached (10) as the mode of operation defines it, while the
// operation is enabled; homing has bits of its own.
std::uint16_t Cia402Objects::ModeStatus(const MotionSimulation& drive) const
{
    // Must come before ModeOf, which maps homing to Position: the test below would otherwise
    // compare the position with targetPosition_, which homing does not use. It also leaves the
    // homing bits independent of the power state.
    if (mode_ == kHomingMode)
        return HomingStatus(drive);
    const auto mode = ModeOf(mode_);
    if (!mode || drive.PowerState().Current() != Cia402StateMachine::State::OperationEnabled)
        return 0;
    const DriveSignals& signals = drive.Signals();
    bool reached = false;
    switch (*mode) {
        // Both limits count: with a target of 100000 counts/s, 80000 to 120000 is reached.
        case CommandMode::Velocity: reached = std::abs(signals.velocity - targetVelocity_) <= kVelocityWindow; break;
        case CommandMode::Position:
            reached = std::abs(static_cast<double>(signals.position) - targetPosition_) <= kPositionWindow;
            break;
        case CommandMode::Current:
            // The measured current is brought to the host's unit first. With a scale of 10, an iq
            // of 2.5 is 250 thousandths, which is within 20 of a target of 240.
            reached =
                std::abs(signals.iq / drive.Settings().hardware.currentScale * 1000 - targetCurrent_) <= kCurrentWindow;
            break;
        default: break;
    }
    return reached ? Cia402StateMachine::kTargetReached : 0;
}

// Matches the index alone, except for the homing speeds, whose size depends on the subindex. An
// entry therefore does not prove that the subindex exists; Lookup decides that.
std::optional<Cia402Objects::Entry> Cia402Objects::Find(ObjectAddress address)
{
    if (address.index == kHomingSpeeds) {
        // A record: the number of speeds, then the two speeds.
        if (address.subIndex == 0)
            return Entry{kHomingSpeeds, 1, ObjectAccess::ReadOnly};
        // Size 0 marks a subindex the record does not have. Subindex 3 gets it, and Lookup then
        // leaves the info empty.
        return Entry{kHomingSpeeds, address.subIndex <= 2 ? 4 : 0, ObjectAccess::ReadWrite};
    }
    // The array length must equal the number of rows: a spare one would be zero-filled and claim
    // index 0. The home offset 0x607C has no row, so its reads and writes go to the next store.
    static constexpr std::array<Entry, 16> kEntries{{
        {kErrorCode, 2, ObjectAccess::ReadOnly},
        {kControlword, 2, ObjectAccess::ReadWrite},
        {kStatusword, 2, ObjectAccess::ReadOnly},
        {kModes, 1, ObjectAccess::ReadWrite},
        {kModesDisplay, 1, ObjectAccess::ReadOnly},
        {kPositionActual, 4, ObjectAccess::ReadOnly},
        {kFollowingErrorWindow, 4, ObjectAccess::ReadWrite},
        {kVelocityActual, 4, ObjectAccess::ReadOnly},
        {kTargetCurrent, 2, ObjectAccess::ReadWrite},
        {kRatedCurrent, 4, ObjectAccess::ReadOnly},
        {kCurrentActual, 2, ObjectAccess::ReadOnly},
        {kTargetPosition, 4, ObjectAccess::ReadWrite},
        {kFollowingErrorActual, 4, ObjectAccess::ReadOnly},
        {kTargetVelocity, 4, ObjectAccess::ReadWrite},
        {kHomingMethod, 1, ObjectAccess::ReadWrite},
        {kHomingAcceleration, 4, ObjectAccess::ReadWrite},
    }};
    for (const Entry& entry : kEntries)
        if (entry.index == address.index)
            return entry;
    return std::nullopt;
}

// A known index with an empty info means that the object exists but this subindex does not, as for
// 0x6040 subindex 1. The next store is not asked in that case.
ObjectLookup Cia402Objects::Lookup(ObjectAddress address) const
{
    const auto entry = Find(address);
    if (!entry)
        return Next().Lookup(address);
    ObjectLookup lookup;
    lookup.indexKnown = true;
    // The homing speeds are judged by their size; the other objects here are single values, found
    // at subindex 0 only.
    if (entry->index == kHomingSpeeds ? entry->size > 0 : address.subIndex == 0)
        lookup.info = ObjectInfo{entry->size, entry->access};
    return lookup;
}

StoreResult Cia402Objects::Read(ObjectAddress address, std::vector<std::uint8_t>& value)
{
    const auto entry = Find(address);
    if (!entry)
        return Next().Read(address, value);
    // Also keeps the homing speeds' subindex at 0 to 2, which the array access below relies on.
    if (!Lookup(address).info)
        return {StoreStatus::UnknownSubIndex};
    if (entry->index == kFollowingErrorWindow) {
        const auto window = NativeFollowingErrorWindow();
        if (!window)
            return {StoreStatus::UnknownSubIndex};
        // The native window is signed, the profile's is not: -5 reads as 0 instead of 4294967291.
        value = Bytes(static_cast<std::uint32_t>(std::max(0, *window)));
        return {};
    }
    // One access covers the whole answer, so the state and the signals combined in a value belong
    // to the same moment.
    motion_.With([&](MotionSimulation& drive) {
        const DriveSignals& signals = drive.Signals();
        const double scale = drive.Settings().hardware.currentScale;
        switch (entry->index) {
            case kErrorCode: value = Bytes(drive.PowerState().ErrorCode()); break;
            case kControlword: value = Bytes(drive.PowerState().Controlword()); break;
            case kStatusword:
                // The state machine knows nothing of modes, so the mode's bits are added here:
                // operation enabled, 0x0237, becomes 0x0637 once the target is reached.
                value = Bytes(static_cast<std::uint16_t>(drive.PowerState().Statusword() | ModeStatus(drive)));
                break;
            case kModes: value = Bytes(mode_); break;
            case kModesDisplay: value = Bytes(ModeOf(mode_) ? mode_ : std::int8_t{0}); break;
            case kPositionActual:
                // Keeps the low 32 bits, so a long travel wraps round instead of sticking at the
                // limit: 2147483648 reads as -2147483648.
                value = Bytes(static_cast<std::int32_t>(static_cast<std::uint32_t>(signals.position)));
                break;
            case kVelocityActual: value = Bytes(Saturated<std::int32_t>(signals.velocity)); break;
            case kTargetCurrent: value = Bytes(targetCurrent_); break;
            case kRatedCurrent: value = Bytes(Saturated<std::uint32_t>(scale * 1000)); break;
            // Half the current scale reads as 500. Readings beyond 32767 thousandths stay at that
            // limit.
            case kCurrentActual: value = Bytes(Saturated<std::int16_t>(signals.iq / scale * 1000)); break;
            case kTargetPosition: value = Bytes(targetPosition_); break;
            case kFollowingErrorActual:
                // Positive while the axis is short of a higher target: target 1000 and position
                // 990 give 10. Outside position control there is no position target to follow, so
                // it reads 0.
                value =
                    Bytes(Saturated<std::int32_t>(drive.Mode() == CommandMode::Position
                                                      ? signals.positionTarget - static_cast<double>(signals.position)
                                                      : 0.0));
                break;
            case kTargetVelocity: value = Bytes(targetVelocity_); break;
            case kHomingMethod: value = Bytes(homingMethod_); break;
            case kHomingSpeeds:
                // Subindex 0 tells the number of speeds; subindices 1 and 2 are elements 0 and 1.
                value = address.subIndex == 0 ? Bytes(std::uint8_t{2}) : Bytes(homingSpeeds_[address.subIndex - 1]);
                break;
            case kHomingAcceleration: value = Bytes(homingAcceleration_); break;
            default: break;
        }
    });
    return {};
}

StoreResult Cia402Objects::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    const auto entry = Find(address);
    if (!entry)
        return Next().Write(address, data);
    if (!Lookup(address).info)
        return {StoreStatus::UnknownSubIndex};
    if (entry->access == ObjectAccess::ReadOnly)
        return {StoreStatus::NotWritable};
    // FromBytes depends on this check, as it copies without looking at the length.
    if (static_cast<int>(data.size()) != entry->size)
        return {StoreStatus::WrongSize};
    if (entry->index == kFollowingErrorWindow)
        return WriteFollowingErrorWindow(FromBytes<std::uint32_t>(data));
    // Where homing puts home, when the dictionary has it.
    std::vector<std::uint8_t> offsetBytes;
    // Fetched before the motion is entered, and for controlword writes only. A missing offset, or
    // one that is not four bytes long, counts as 0.
    const bool hasOffset = entry->index == kControlword &&
                           Next().Read({kHomeOffsetIndex, 0}, offsetBytes).status == StoreStatus::Done &&
                           offsetBytes.size() == 4;
    return motion_.With([&](MotionSimulation& drive) -> StoreResult {
        const double scale = drive.Settings().hardware.currentScale;
        switch (entry->index) {
            case kControlword: {
                // Taken before the new word replaces it, since the edges of the homing bit are
                // found by comparing the two.
                const std::uint16_t before = drive.PowerState().Controlword();
                const auto controlword = FromBytes<std::uint16_t>(data);
                drive.WriteControlword(controlword);
                const bool halt = (controlword & kHalt) != 0;
                // Sent with each controlword in this mode: 0x010F commands zero speed, and a
                // following 0x000F brings back the last target written.
                if (mode_ == kProfileVelocityMode)
                    drive.SetVelocityTarget(halt ? 0 : targetVelocity_);
                if (mode_ == kHomingMode) {
                    const bool start = (controlword & kHomingOperationStart) != 0;
                    const bool started = (before & kHomingOperationStart) != 0;
                    MotionRoutines& routines = drive.Routines();
                    // Halt wins over the start bit. Homing does not resume when halt clears with
                    // bit 4 still high: after 0x011F, the host must send 0x000F and then 0x001F.
                    if (halt && routines.Active() == MotionRoutines::Routine::Homing) {
                        routines.Stop();
                    } else if (start && !started && !halt && drive.PowerState().BridgeOn()) {
                        // Takes the settings as they stand now, so writing them later affects the
                        // next homing, not this one. Element 1 is the speed at subindex 2.
                        const HomingSettings homing{homingMethod_, static_cast<double>(homingSpeeds_[1]),
                                                    static_cast<double>(homingAcceleration_),
                                                    hasOffset ? FromBytes<std::int32_t>(offsetBytes) : 0.0};
                        routines.StartHoming(homing, static_cast<double>(drive.Signals().position));
                    } else if (!start && started && routines.Active() == MotionRoutines::Routine::Homing) {
                        routines.Stop();
                    }
                }
                break;
            }
            case kModes: {
                const auto mode = FromBytes<std::int8_t>(data);
                const auto commanded = ModeOf(mode);
                // Refused before anything changes, so the old mode stays in force.
                if (!commanded)
                    return {StoreStatus::Refused, application_error::ParameterOutOfRange};
                // Leaving homing mode ends a homing under way; writing mode 6 again lets it go on.
                if (mode_ == kHomingMode && mode != kHomingMode &&
                    drive.Routines().Active() == MotionRoutines::Routine::Homing)
                    drive.Routines().Stop();
                mode_ = mode;
                // Modes 6 and 8 look the same to the simulation; only mode_ tells them apart.
                drive.SetMode(*commanded);
                break;
            }
            case kTargetCurrent:
                targetCurrent_ = FromBytes<std::int16_t>(data);
                // Dividing by 1000.0 keeps the fraction, which whole-number division would drop. A
                // target of 500 with a scale of 10 commands 5.
                drive.SetCurrentTargets(targetCurrent_ / 1000.0 * scale);
                break;
            case kTargetPosition:
                targetPosition_ = FromBytes<std::int32_t>(data);
                drive.SetPositionTarget(targetPosition_);
                break;
            case kTargetVelocity:
                targetVelocity_ = FromBytes<std::int32_t>(data);
                // While halted in profile velocity mode the target is only remembered, or writing
                // it would set the motor moving. The controlword that clears halt passes it on.
                if (mode_ != kProfileVelocityMode || (drive.PowerState().Controlword() & kHalt) == 0)
                    drive.SetVelocityTarget(targetVelocity_);
                break;
            case kHomingMethod: homingMethod_ = FromBytes<std::int8_t>(data); break;
            case kHomingSpeeds: homingSpeeds_[address.subIndex - 1] = FromBytes<std::uint32_t>(data); break;
            case kHomingAcceleration: homingAcceleration_ = FromBytes<std::uint32_t>(data); break;
            default: break;
        }
        return {};
    });
}

}  // namespace jov::motion::drivesim
