/*
 * Answers the stream's status word and point blocks itself and hands other objects on to the next
 * store, watching that traffic for two side effects. A read of a mapped status word first
 * refreshes the buffer-empty bit, and a forwarded write may end a running stream. Whether PVT is
 * selected comes from the configuration cache, while buffer level and execution come from the
 * simulated drive. The two are entered one after the other and never nested, so a result from the
 * first is carried into the second as a plain value.
 */
#include "drivesim/motion/PvtStreamObjects.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigParameter.h"
#include "config/cache/ObjectIds.h"
#include "drivesim/CatalogueDictionary.h"
#include "drivesim/DriveError.h"
#include "drivesim/motion/DriveMotion.h"

#include <cstring>

namespace jov::motion::drivesim {

namespace cfg = drive::config;

namespace {

using jov::motion::drive::config::kActiveModeState;
constexpr std::uint16_t kPvtModeCode = 3;
constexpr int kPvtConfig = 64;
// "PVT Buffer Empty": status word 5, bit 1.
using jov::motion::drive::config::kStatusState;
constexpr int kBufferEmptyWord = 5;
constexpr std::uint16_t kBufferEmptyBit = 1u << 1;

// Puts the low byte first: 78 56 34 12 gives 0x12345678, and four bytes of FF give -1. Gathering
// in an unsigned value keeps the shifts free of signed overflow. Four bytes must be readable at
// the pointer.
std::int32_t Int32At(const std::uint8_t* at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | at[i];
    return static_cast<std::int32_t>(value);
}

}  // namespace

PvtStreamObjects::PvtStreamObjects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion)
    : ObjectStoreDecorator(next), dictionary_(dictionary), motion_(motion)
{}

ObjectLookup PvtStreamObjects::Lookup(ObjectAddress address) const
{
    if (address.index == kStatusIndex && address.subIndex == kStatusSubIndex)
        return {true, ObjectInfo{2, ObjectAccess::ReadOnly}};
    if (address.index == kPointIndex && address.subIndex == kCommandSubIndex)
        return {true, ObjectInfo{2, ObjectAccess::ReadWrite}};
    if (address.index == kPointIndex && address.subIndex == kPointSubIndex)
        return {true, ObjectInfo{kPointBytes, ObjectAccess::WriteOnly}};
    // Announced as writable whatever the dictionary says, because Write below takes this object
    // itself when the dictionary has no write mapping for it.
    if (const DictionaryEntry* entry = dictionary_.Layout().Find(address);
        entry != nullptr && entry->read && entry->read->objectId == kPvtConfig)
        return {true, ObjectInfo{entry->size, ObjectAccess::ReadWrite}};
    return Next().Lookup(address);
}

// A mode that cannot be read from the cache counts as not selected, so points are then refused.
bool PvtStreamObjects::PvtSelected()
{
    return dictionary_.WithEditor([](cfg::CacheEditor& editor) {
        std::uint16_t code = 0;
        return editor.getValue<std::uint16_t>(kActiveModeState, 1, code) && code == kPvtModeCode;
    });
}

void PvtStreamObjects::EndStreamWhenLeft()
{
    // A write that took the drive out of the PVT supervisor (a mode change) ends the stream at
    // once, not only when the buffer's status is read next: no other routine may start before.
    if (!motion_.With(
            [](MotionSimulation& drive) { return drive.Routines().Active() == MotionRoutines::Routine::Pvt; }))
        return;
    if (!PvtSelected())
        motion_.With([](MotionSimulation& drive) {
            // Tested again because the selection was looked up between the two calls: Stop must
            // reach a PVT routine only, not one that has taken its place.
            if (drive.Routines().Active() == MotionRoutines::Routine::Pvt)
                drive.Routines().Stop();
        });
}

void PvtStreamObjects::ReportBufferEmpty()
{
    // A drive in another supervisor has no stream to run dry: the event would only be noise there.
    const bool selected = PvtSelected();
    const bool empty =
        selected && motion_.With([](MotionSimulation& drive) { return !drive.Routines().PvtExecuting(); });
    // Changes the one bit and keeps the rest of the word: 0x0005 becomes 0x0007 when empty, and
    // 0x0007 becomes 0x0005 when a point executes. If the word cannot be read, nothing is written.
    dictionary_.WithEditor([empty](cfg::CacheEditor& editor) {
        std::uint16_t word = 0;
        return editor.getValue<std::uint16_t>(kStatusState, kBufferEmptyWord, word) &&
               editor.setValue<std::uint16_t>(
                   kStatusState, kBufferEmptyWord,
                   static_cast<std::uint16_t>(empty ? word | kBufferEmptyBit : word & ~kBufferEmptyBit));
    });
}

StoreResult PvtStreamObjects::Read(ObjectAddress address, std::vector<std::uint8_t>& value)
{
    if (address.index != kStatusIndex || address.subIndex != kStatusSubIndex) {
        // The bit is brought up to date before the read is forwarded, so that the value returned
        // already carries it.
        if (const DictionaryEntry* entry = dictionary_.Layout().Find(address);
            entry != nullptr && entry->read && entry->read->objectId == kStatusState)
            ReportBufferEmpty();
        return Next().Read(address, value);
    }
    const bool selected = PvtSelected();
    const auto word = motion_.With([&](MotionSimulation& drive) {
        MotionRoutines& routines = drive.Routines();
        if (routines.Active() != MotionRoutines::Routine::Pvt)
            return std::uint16_t{0};
        if (!selected) {
            routines.Stop();  // the host left the PVT supervisor
            return std::uint16_t{0};
        }
        const auto level = static_cast<std::uint16_t>(routines.PvtLevel());
        // Three points held while one executes read as 0x8003; without execution the word is
        // 0x0003.
        return static_cast<std::uint16_t>(level | (routines.PvtExecuting() ? kActiveBit : 0));
    });
    // An empty buffer reported: the next stream counts from 0 again.
    if ((word & 0xFF) == 0)
        expectedCounter_ = 0;
    // Low byte first, so 0x8003 goes out as 03 80.
    value = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)};
    return {};
}

StoreResult PvtStreamObjects::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    // The host selects the execution mode in the PVT configuration, which the
    // dictionary otherwise keeps read-only.
    if (const DictionaryEntry* entry = dictionary_.Layout().Find(address);
        entry != nullptr && entry->read && entry->read->objectId == kPvtConfig && !entry->write) {
        // Checked before the cache is touched, so a block of the wrong length changes nothing.
        if (static_cast<int>(data.size()) != entry->size)
            return {StoreStatus::WrongSize};
        dictionary_.WithEditor([&](cfg::CacheEditor& editor) {
            for (const EntryParameter& parameter : entry->read->parameters) {
                // Offsets count 16-bit words: word 3 is bytes 6 and 7 of the data. Parameters that
                // are not exactly one word wide are passed over.
                const auto at = static_cast<std::size_t>(parameter.wordOffset) * 2;
                if (parameter.wordCount == 1 && at + 2 <= data.size())
                    editor.setValue<std::uint16_t>(kPvtConfig, parameter.parameter->GetParameterId(),
                                                   static_cast<std::uint16_t>(data[at] | data[at + 1] << 8));
            }
            return true;
        });
        return {};
    }
    if (address.index != kPointIndex) {
        // Forwarded first, because a mode change shows in the cache only after the write has gone
        // through. The store's own result is returned whether or not a stream ended.
        const StoreResult result = Next().Write(address, data);
        EndStreamWhenLeft();
        return result;
    }
    if (address.subIndex == kCommandSubIndex)
        return data.size() == 2 ? StoreResult{} : StoreResult{StoreStatus::WrongSize};
    if (address.subIndex != kPointSubIndex)
        return Next().Write(address, data);
    if (static_cast<int>(data.size()) != kPointBytes)
        return {StoreStatus::WrongSize};
    return AddPoint(data);
}

// Checks run from the selected mode through the counter to the bridge and the buffer. The expected
// counter moves only when a point is taken, so a host can repeat a block refused for a full buffer
// with the same counter. Only a counter mismatch adds to the error count.
StoreResult PvtStreamObjects::AddPoint(std::span<const std::uint8_t> block)
{
    const StoreResult refused{StoreStatus::Refused, application_error::InvalidParameter};
    if (!PvtSelected())
        return refused;
    // Write has already checked for exactly 10 bytes, so the fixed offsets up to 9 are in range.
    const std::uint8_t counter = block[9];
    if (counter != expectedCounter_) {
        ++counterErrors_;
        return refused;
    }
    const bool taken = motion_.With([&](MotionSimulation& drive) {
        if (!drive.PowerState().BridgeOn())
            return false;
        const DriveHardware& hardware = drive.Settings().hardware;
        // Velocity-loop cycles per second, which turns counts per cycle into counts per second.
        // With a loop rate of 20000 and a divider of 5 it is 4000, so a raw velocity of 32768
        // (half a count per cycle) becomes 2000.
        const double velocityRate = hardware.currentLoopRate / hardware.velocityLoopDivider;
        PvtSegment point;
        point.position = Int32At(&block[0]);
        point.velocity = Int32At(&block[4]) / 65536.0 * velocityRate;
        // One byte of milliseconds, converted to seconds: 250 gives 0.25, and 255 ms is the
        // longest segment.
        point.time = block[8] / 1000.0;
        return drive.Routines().AddPvtPoint(point, static_cast<double>(drive.Signals().position));
    });
    if (!taken)
        return refused;
    // The cast wraps the sequence, so the block after counter 255 must carry 0.
    expectedCounter_ = static_cast<std::uint8_t>(counter + 1);
    ++pointsTaken_;
    if (counter == 0xFF)
        ++counterWraps_;
    return {};
}

}  // namespace jov::motion::drivesim
