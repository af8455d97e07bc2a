/*
 * Puts the legacy trace in front of the next object store: a write of the set-up object arms the
 * recorder, a read of the trace object takes words out of it, and other addresses pass through.
 * The drive's signals reach the recorder through a sampler hung on the motion. Write and Read
 * touch the recorder inside motion_.With and then call FollowRecording, so that the sampler
 * matches the recorder's new state.
 */
#include "drivesim/motion/LegacyTraceObjects.h"

#include "config/cache/CacheEditor.h"
#include "drivesim/CatalogueDictionary.h"
#include "drivesim/motion/DriveMotion.h"

namespace jov::motion::drivesim {

namespace {

constexpr std::uint16_t kTraceObject = 0x20B0;
constexpr std::uint16_t kSetupObject = 0x20B1;
constexpr int kSetupObjectId = 6;
constexpr int kStatusBytes = 4;
constexpr int kBlockHeaderBytes = 6;

double CurrentScaleOf(DriveMotion& motion)
{
    return motion.With([](MotionSimulation& drive) { return drive.Settings().hardware.currentScale; });
}

double VelocityRateOf(DriveMotion& motion)
{
    return motion.With([](MotionSimulation& drive) {
        const DriveHardware& hardware = drive.Settings().hardware;
        return hardware.currentLoopRate / hardware.velocityLoopDivider;
    });
}

// Low byte first: 0x1234 is stored as 34 12. Both bytes must lie within the vector.
void PutU16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

// The scale and rate are taken from the settings once, here; nothing later in this class updates
// them.
LegacyTraceObjects::LegacyTraceObjects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion)
    : ObjectStoreDecorator(next), dictionary_(dictionary), motion_(motion),
      recorder_(CurrentScaleOf(motion), VelocityRateOf(motion))
{}

LegacyTraceObjects::~LegacyTraceObjects()
{
    // The motion outlives the trace and keeps running (other modules catch it up as they go):
    // nothing may record into this recorder any more.
    motion_.With([](MotionSimulation& drive) { drive.SetTraceSampler({}); });
}

LegacyTraceRecorder::Setup LegacyTraceObjects::ReadSetup()
{
    LegacyTraceRecorder::Setup setup;
    dictionary_.WithEditor([&](drive::config::CacheEditor& editor) {
        // A parameter that can't be read leaves 0, which for a code means an unused slot.
        const auto word = [&](int parameter) {
            unsigned short value = 0;
            editor.getValue<unsigned short>(kSetupObjectId, parameter, value);
            return static_cast<std::uint16_t>(value);
        };
        setup.mode = word(0);
        setup.triggerCode = word(1);
        int level = 0;
        editor.getValue<int>(kSetupObjectId, 2, level);
        setup.triggerLevel = level;
        setup.triggerPosition = word(4);
        setup.divider = word(6);
        setup.captureWords = word(7);
        for (std::size_t slot = 0; slot < setup.codes.size(); ++slot)
            setup.codes[slot] = word(8 + static_cast<int>(slot));
        return true;
    });
    return setup;
}

void LegacyTraceObjects::FollowRecording()
{
    motion_.With([this](MotionSimulation& drive) {
        if (recorder_.Sampling())
            drive.SetTraceSampler([this](const DriveSignals& signals) { recorder_.Cycle(signals); });
        else
            drive.SetTraceSampler({});
    });
}

StoreResult LegacyTraceObjects::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    // Stored first, so that ReadSetup sees the new value; a write that fails leaves a running
    // trace alone.
    const StoreResult result = Next().Write(address, data);
    if (address.index != kSetupObject || result.status != StoreStatus::Done)
        return result;
    const LegacyTraceRecorder::Setup setup = ReadSetup();
    // Arming discards the rows not yet read, even when only one sub-index was written.
    motion_.With([&](MotionSimulation&) { recorder_.Arm(setup); });
    FollowRecording();
    return result;
}

StoreResult LegacyTraceObjects::Read(ObjectAddress address, std::vector<std::uint8_t>& value)
{
    if (address.index != kTraceObject)
        return Next().Read(address, value);
    const ObjectLookup lookup = Next().Lookup(address);
    if (!lookup.indexKnown)
        return {StoreStatus::UnknownIndex};
    if (!lookup.info)
        return {StoreStatus::UnknownSubIndex};
    const int size = lookup.info->size;
    value.assign(static_cast<std::size_t>(size), 0);
    motion_.With([&](MotionSimulation&) {
        // The status is made before Take, so while streaming its count still includes the words
        // this block removes.
        const std::uint32_t status = recorder_.StatusWord();
        PutU16(value, 0, status & 0xFFFFu);
        if (size >= kStatusBytes)
            PutU16(value, 2, status >> 16);
        if (size < kBlockHeaderBytes)
            return;
        // With 26 bytes at most 10 words fit; in rows of 4, Take returns 8 and the last 4 bytes
        // stay zero.
        const std::vector<std::uint16_t> words = recorder_.Take(static_cast<unsigned>((size - kBlockHeaderBytes) / 2));
        PutU16(value, 4, static_cast<std::uint32_t>(words.size()));
        for (std::size_t i = 0; i < words.size(); ++i)
            PutU16(value, kBlockHeaderBytes + 2 * i, words[i]);
    });
    // A capture may have completed since the last access, and its sampler can then go.
    FollowRecording();
    return {};
}

}  // namespace jov::motion::drivesim
