/*
 * Gives a host access to the drive's field commander and to a few commutation and current
 * readings, and passes other addresses on to the next store. Find settles which addresses belong
 * here, with their size and access. Writes are converted from fixed point and handed to the
 * commander, while their raw bytes are kept in values_ for reading back; the read-only values are
 * worked out from the simulation at each read.
 */
#include "drivesim/motion/CommutationCommanderObjects.h"

#include "drivesim/DriveError.h"
#include "drivesim/motion/DriveMotion.h"
#include "drivesim/motion/ObjectValues.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace jov::motion::drivesim {

namespace {

constexpr std::uint16_t kCommander = 0x20F0;
constexpr std::uint16_t kCommutationState = 0x200E;
constexpr std::uint16_t kCurrentState = 0x2010;

}  // namespace

CommutationCommanderObjects::CommutationCommanderObjects(IObjectStore& next, DriveMotion& motion)
    : ObjectStoreDecorator(next), motion_(motion)
{
    // Gives each writable subindex its full size, so that a read before the first write returns
    // zeros of the right length.
    for (std::uint8_t sub = 2; sub <= 6; ++sub)
        values_[sub].assign(static_cast<std::size_t>(Find({kCommander, sub})->size), 0);
    // The ramp times a drive starts with: 10 s for a full-scale change, 4 s an electrical turn.
    values_[5] = {0x10, 0x27, 0xA0, 0x0F};
    // The same times as the bytes above, low byte first: 0x2710 is 10000 and 0x0FA0 is 4000.
    // Change both together, or the object reads back times the commander does not use.
    motion_.With([](MotionSimulation& drive) { drive.Commander().SetRampTimes(10000, 4000); });
}

// Matches index and subindex together, so other subindices of these same objects still reach the
// next store.
std::optional<CommutationCommanderObjects::Entry> CommutationCommanderObjects::Find(ObjectAddress address)
{
    if (address.index == kCommander) {
        switch (address.subIndex) {
            case 1: return Entry{2, ObjectAccess::ReadOnly};
            case 2:
            case 3: return Entry{2, ObjectAccess::ReadWrite};
            case 4:
            case 5:
            case 6: return Entry{4, ObjectAccess::ReadWrite};
            default: return std::nullopt;
        }
    }
    if (address.index == kCommutationState) {
        if (address.subIndex == 2 || address.subIndex == 9)
            return Entry{4, ObjectAccess::ReadOnly};
        if (address.subIndex == 6)
            return Entry{2, ObjectAccess::ReadOnly};
    }
    if (address.index == kCurrentState && address.subIndex == 7)
        return Entry{2, ObjectAccess::ReadOnly};
    return std::nullopt;
}

ObjectLookup CommutationCommanderObjects::Lookup(ObjectAddress address) const
{
    const auto entry = Find(address);
    if (!entry)
        return Next().Lookup(address);
    return {true, ObjectInfo{entry->size, entry->access}};
}

StoreResult CommutationCommanderObjects::Read(ObjectAddress address, std::vector<std::uint8_t>& value)
{
    if (!Find(address))
        return Next().Read(address, value);
    motion_.With([&](MotionSimulation& drive) {
        const DriveSignals& signals = drive.Signals();
        if (address.index == kCommander) {
            value = address.subIndex == 1 ? Bytes(drive.Commander().Status()) : values_[address.subIndex];
        } else if (address.index == kCurrentState) {
            // In the object 16384 stands for the full current scale, so half of it reads 8192. The
            // clamp keeps the result within -32768 to 32767.
            const double fraction = drive.FieldCurrent() / drive.Settings().hardware.currentScale;
            value = Bytes(static_cast<std::int16_t>(std::lround(std::clamp(fraction, -2.0, 1.99993896484375) * 16384)));
        } else if (address.subIndex == 2) {
            value = Bytes(static_cast<std::int32_t>(static_cast<std::uint32_t>(drive.LatchedPosition())));
        } else if (address.subIndex == 9) {
            // The commutation feedback's count, whichever way the position loop reads it.
            value = Bytes(static_cast<std::int32_t>(static_cast<std::uint32_t>(signals.encoderPosition)));
        } else {
            // The angle the drive commutates with: the commander's field while it runs.
            const double turn = 2 * std::numbers::pi;
            // The inner fmod keeps the sign, so a turn is added and the remainder taken again:
            // minus a quarter turn becomes 0.75, which reads as 49152.
            const double fraction = std::fmod(std::fmod(signals.commandedAngle, turn) + turn, turn) / turn;
            value = Bytes(static_cast<std::uint16_t>(static_cast<std::uint32_t>(fraction * 65536) & 0xFFFF));
        }
    });
    return {};
}

StoreResult CommutationCommanderObjects::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    const auto entry = Find(address);
    if (!entry)
        return Next().Write(address, data);
    if (entry->access == ObjectAccess::ReadOnly)
        return {StoreStatus::NotWritable};
    if (static_cast<int>(data.size()) != entry->size)
        return {StoreStatus::WrongSize};
    std::vector<std::uint8_t> value(data.begin(), data.end());
    return motion_.With([&](MotionSimulation& drive) -> StoreResult {
        FieldCommander& commander = drive.Commander();
        // The subindex alone is enough here, because the writable entries all belong to
        // kCommander.
        switch (address.subIndex) {
            case 2:
                // A refused action returns before values_ is updated, so the previous value still
                // reads back.
                if (!drive.CommanderAction(U16(value, 0)))
                    return {StoreStatus::Refused, application_error::ParameterOutOfRange};
                break;
            case 3: commander.SetTargetCurrent(static_cast<std::int16_t>(U16(value, 0)) / 16384.0); break;
            case 4: {
                std::int32_t turns = 0;
                std::memcpy(&turns, value.data(), 4);
                // The target has 16 fraction bits: 98304 is 1.5.
                commander.SetTarget(turns / 65536.0);
                break;
            }
            case 5: commander.SetRampTimes(U16(value, 0), U16(value, 2)); break;
            // The low half is signed, with -8192 meaning -0.5; the high half is passed on
            // unscaled.
            case 6: commander.SetInitial(static_cast<std::int16_t>(U16(value, 0)) / 16384.0, U16(value, 2)); break;
            default: break;
        }
        values_[address.subIndex] = std::move(value);
        return {};
    });
}

}  // namespace jov::motion::drivesim
