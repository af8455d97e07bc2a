#include "drivesim/motion/MotionSimulation.h"
#include "drivesim/motion/ScopeRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace jov::motion::drivesim {
namespace {

using Runtime = ScopeRecorder::RuntimeMode;

constexpr std::uint8_t kCurrentMeasured = 38;
constexpr std::uint8_t kCurrentTarget = 36;
constexpr std::uint8_t kPositionMeasured = 58;

SimulationSettings BlockedRotor()
{
    SimulationSettings settings;
    settings.motor.rotorLocked = true;
    return settings;
}

// A recorder on a drive with a blocked rotor in current mode, fed every cycle.
struct Bench {
    Bench()
    {
        drive.SetMode(CommandMode::Current);
        for (const std::uint16_t word : {0x06, 0x0F})
            drive.WriteControlword(word);
        drive.SetSampler([this](const DriveSignals& s) { recorder.Cycle(s); });
        std::array<std::uint8_t, 16> table{kCurrentMeasured, kCurrentTarget, kPositionMeasured};
        EXPECT_TRUE(recorder.SetTraceTable(table));
    }

    std::int32_t Sample(const std::vector<std::uint8_t>& block, int record, int offset) const
    {
        const std::size_t at = ScopeRecorder::kRecordsStart + static_cast<std::size_t>(record) * (12 + 10) + 12 +
                               static_cast<std::size_t>(offset);
        if (offset == 0) {
            std::int16_t value = 0;
            std::memcpy(&value, block.data() + at, 2);
            return value;
        }
        std::int32_t value = 0;
        std::memcpy(&value, block.data() + at, 4);
        return value;
    }

    SimulationSettings settings = BlockedRotor();
    MotionSimulation drive{settings};
    ScopeSignals signals{settings};
    ScopeRecorder recorder{signals};
};

TEST(ScopeRecorder, ImmediateCaptureFillsBothBuffersThenStopsUnread)
{
    Bench bench;
    ScopeRecorder& recorder = bench.recorder;
    EXPECT_EQ(recorder.RecordsPerBuffer(), 200);  // 4400 / (10 + 12)
    ASSERT_TRUE(recorder.SetMode(2, 0));
    EXPECT_EQ(recorder.StatusWord(), 0x0104);  // capturing, buffer 1 being filled
    bench.drive.Run(200);
    EXPECT_EQ(recorder.StatusWord(), 0x1204);  // buffer 1 full, buffer 2 being filled
    bench.drive.Run(200);
    // Both full and nobody read them: the module stops rather than overwrite.
    EXPECT_EQ(recorder.Runtime(), Runtime::Idle);
    EXPECT_EQ(recorder.StatusWord(), 0x2201);
    const auto first = recorder.TakeFullBuffer();
    const auto second = recorder.TakeFullBuffer();
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(recorder.TakeFullBuffer());
    EXPECT_EQ((*first)[4], 0);  // frame numbers 0 and 1
    EXPECT_EQ((*second)[4], 1);
    EXPECT_EQ((*first)[6], 200);
    // Descriptors: id in bits 6 to 13, the sample's words in bits 2 to 5.
    EXPECT_EQ((*first)[12] | (*first)[13] << 8, kCurrentMeasured << 6 | 1 << 2);
    EXPECT_EQ((*first)[14] | (*first)[15] << 8, kCurrentTarget << 6 | 2 << 2);
    EXPECT_EQ((*first)[18], 0);
    EXPECT_EQ(recorder.StatusWord(), 0x0001);
    // Record headers: 16-bit record number, then the interrupt in 50 us ticks.
    auto word = [](const std::vector<std::uint8_t>& block, int record, int index) {
        const std::size_t at = ScopeRecorder::kRecordsStart + static_cast<std::size_t>(record) * (12 + 10) +
                               2 * static_cast<std::size_t>(index);
        return block[at] | block[at + 1] << 8;
    };
    EXPECT_EQ(word(*first, 1, 0), 1);
    EXPECT_EQ(word(*first, 1, 1) - word(*first, 0, 1), 1);
    EXPECT_EQ(word(*second, 0, 0), 200);
    EXPECT_EQ(word(*second, 0, 1) - word(*first, 0, 1), 200);
    EXPECT_EQ(word(*first, 1, 2), 0);
}

TEST(ScopeRecorder, TriggerPutsItsPositionIntoTheBuffer)
{
    Bench bench;
    ScopeRecorder& recorder = bench.recorder;
    // Trigger 1 when the current target rises through 2.5 A (1/8 of the 20 A scale, 16.16).
    ASSERT_TRUE(recorder.SetTrigger(0, {1, kCurrentTarget, 8192}));
    // Trigger 1 only, a quarter of the buffer before the trigger.
    ASSERT_TRUE(recorder.SetEventTrigger(static_cast<std::uint16_t>(64 << 7 | 1 << 2)));
    ASSERT_TRUE(recorder.SetMode(3, 1));  // normal trigger, every second cycle
    bench.drive.Run(40);
    EXPECT_EQ(recorder.Runtime(), Runtime::Armed);
    bench.drive.Run(200);
    EXPECT_EQ(recorder.Runtime(), Runtime::WaitingForTrigger);
    bench.drive.SetCurrentTargets(5);
    bench.drive.Run(600);
    const auto block = recorder.TakeFullBuffer();
    ASSERT_TRUE(block);
    // 50 records before the trigger, the trigger record holding the new target.
    EXPECT_EQ(bench.Sample(*block, 49, 2), 0);
    EXPECT_EQ(bench.Sample(*block, 50, 2), 16384);
    // The measured current has risen to 5 A (4096 of 16384) well before the end.
    EXPECT_NEAR(bench.Sample(*block, 199, 0), 4096, 4);
    // Normal trigger: the next buffer waits for a trigger of its own.
    EXPECT_EQ(recorder.Runtime(), Runtime::WaitingForTrigger);
}

// A bit trigger as a host writes it (type 18, data match all): the bits' pattern in the first word
// of the threshold, their mask in the second, a time qualifier and the marker 2 above them.
ScopeRecorder::Trigger BitTrigger(std::uint8_t word, std::uint16_t mask, bool set)
{
    const std::uint64_t pattern = set ? mask : 0;
    const std::uint64_t threshold = pattern | std::uint64_t{mask} << 16 | std::uint64_t{2} << 40;
    return {18, word, static_cast<std::int64_t>(threshold)};
}

// The 16-bit samples of a block with two 2-byte signals: the first signal's, record by record.
std::vector<std::uint16_t> FirstSamples(const std::vector<std::uint8_t>& block, int records)
{
    std::vector<std::uint16_t> samples;
    for (int record = 0; record < records; ++record) {
        const std::size_t at = ScopeRecorder::kRecordsStart + static_cast<std::size_t>(record) * (12 + 4) + 12;
        samples.push_back(static_cast<std::uint16_t>(block[at] | block[at + 1] << 8));
    }
    return samples;
}

// A bit trigger on "Software Disable" (bit 1 of status word 193, the drive's event word 0) fires
// where the bit takes the level asked for, at the trigger position, and not while it holds it
// from the start: the word as the drive's status object reports it is recorded with the
// current.
TEST(ScopeRecorder, ABitTriggerFiresWhereItsStatusBitChangesToTheLevel)
{
    constexpr std::uint8_t kSystemStatus1 = 193;
    constexpr std::uint16_t kSoftwareDisable = 1u << 1;
    struct Case {
        bool level;
        std::uint16_t armed;  // the word when the capture starts, then the edge's other side
    };
    for (const Case& c : {Case{true, kSoftwareDisable}, Case{false, 0}}) {
        Bench bench;
        ScopeRecorder& recorder = bench.recorder;
        ASSERT_TRUE(recorder.SetTraceTable({kSystemStatus1, kCurrentMeasured}));
        EXPECT_EQ(recorder.RecordsPerBuffer(), 275);  // 4400 / (2 + 2 + 12)
        ASSERT_TRUE(recorder.SetTrigger(0, BitTrigger(kSystemStatus1, kSoftwareDisable, c.level)));
        ASSERT_TRUE(recorder.SetEventTrigger(static_cast<std::uint16_t>(64 << 7 | 1 << 2)));
        ScopeSignals::StatusWords words;
        const auto report = [&](std::uint16_t word) {
            words.events[0] = word;
            bench.signals.SetStatusWords(words);
        };
        report(c.armed);
        ASSERT_TRUE(recorder.SetMode(3, 0));  // normal trigger, every cycle
        bench.drive.Run(600);
        EXPECT_EQ(recorder.Runtime(), Runtime::WaitingForTrigger) << "at the level from the start: no edge";
        report(c.armed ^ kSoftwareDisable);
        bench.drive.Run(100);
        EXPECT_EQ(recorder.Runtime(), Runtime::WaitingForTrigger) << "away from the level";
        report(c.armed);
        bench.drive.Run(300);
        const auto block = recorder.TakeFullBuffer();
        ASSERT_TRUE(block) << "level " << c.level;
        const std::vector<std::uint16_t> samples = FirstSamples(*block, 275);
        const std::size_t edge = 275 * 64 / 256;
        EXPECT_EQ(samples[edge - 1], c.armed ^ kSoftwareDisable) << "level " << c.level;
        EXPECT_EQ(samples[edge], c.armed) << "level " << c.level;
        EXPECT_EQ(samples.back(), c.armed);
    }
}

// A fault's event is in its status word from the cycle the drive raises it: a trigger on "Over
// Current" (bit 3 of word 191) catches the phase current that tripped it.
TEST(ScopeRecorder, AFaultsEventBitFollowsTheDriveCycleByCycle)
{
    constexpr std::uint8_t kEventActiveDrive = 191;
    constexpr std::uint16_t kOverCurrent = 1u << 3;
    Bench bench;
    ScopeRecorder& recorder = bench.recorder;
    constexpr std::uint8_t kPhaseACurrent = 12;
    ASSERT_TRUE(recorder.SetTraceTable({kEventActiveDrive, kPhaseACurrent}));
    ASSERT_TRUE(recorder.SetTrigger(0, BitTrigger(kEventActiveDrive, kOverCurrent, true)));
    ASSERT_TRUE(recorder.SetEventTrigger(static_cast<std::uint16_t>(128 << 7 | 1 << 2)));
    ASSERT_TRUE(recorder.SetMode(4, 0));  // single trigger
    bench.drive.Run(400);
    ASSERT_EQ(recorder.Runtime(), Runtime::WaitingForTrigger);
    // 27.7 V on the 1 ohm winding along phase A: more than 1.25 times the 20 A scale.
    bench.drive.SetMode(CommandMode::Voltage);
    bench.drive.SetVoltageVector(bench.settings.hardware.busVoltage / std::sqrt(3.0), 0);
    bench.drive.Run(400);
    ASSERT_EQ(bench.drive.PowerState().ErrorCode(), MotionSimulation::kOverCurrent);
    const auto block = recorder.TakeFullBuffer();
    ASSERT_TRUE(block);
    const std::vector<std::uint16_t> samples = FirstSamples(*block, 275);
    const std::size_t edge = 275 / 2;
    EXPECT_EQ(samples[edge - 1], 0);
    EXPECT_EQ(samples[edge], kOverCurrent);
    EXPECT_EQ(samples.back(), kOverCurrent) << "held until a fault reset";
    // The current was rising past the over-current level (25 A) when it tripped.
    std::int16_t tripped = 0;
    std::memcpy(&tripped, block->data() + ScopeRecorder::kRecordsStart + (edge - 1) * 16 + 14, 2);
    EXPECT_GT(tripped, 16384);
}

// The PVT status word (200) carries the generator's "Generator Executing" (bit 6) cycle by cycle:
// set while a point of the stream executes, clear once the buffer has run dry and the drive holds
// the last point.
TEST(ScopeRecorder, ThePvtStatusWordShowsTheGeneratorExecutingAPoint)
{
    constexpr std::uint8_t kPvtStatus = 200;
    constexpr std::uint16_t kGeneratorExecuting = 1u << 6;
    Bench bench;
    ScopeRecorder& recorder = bench.recorder;
    ASSERT_TRUE(recorder.SetTraceTable({kPvtStatus, kCurrentMeasured}));
    ASSERT_TRUE(recorder.SetMode(2, 0));  // immediate capture, every cycle
    bench.drive.Run(50);
    // One point 5 ms (100 cycles at 20 kHz) away, where the rotor stands.
    ASSERT_TRUE(bench.drive.Routines().AddPvtPoint({0, 0, 0.005}, 0));
    bench.drive.Run(250);
    const auto block = recorder.TakeFullBuffer();
    ASSERT_TRUE(block);
    const std::vector<std::uint16_t> samples = FirstSamples(*block, 275);
    int executing = 0;
    for (const std::uint16_t sample : samples) {
        EXPECT_EQ(sample & ~kGeneratorExecuting, 0) << "nothing else from the motion";
        executing += (sample & kGeneratorExecuting) != 0 ? 1 : 0;
    }
    EXPECT_EQ(samples[40] & kGeneratorExecuting, 0) << "before the point";
    EXPECT_NE(samples[60] & kGeneratorExecuting, 0) << "while it executes";
    EXPECT_EQ(samples[200] & kGeneratorExecuting, 0) << "holding the last point";
    EXPECT_NEAR(executing, 100, 2);
}

TEST(ScopeRecorder, RefusesWhatTheDriveCannotRecord)
{
    Bench bench;
    ScopeRecorder& recorder = bench.recorder;
    std::array<std::uint8_t, 16> unknown{kCurrentMeasured, 79};
    EXPECT_FALSE(recorder.SetTraceTable(unknown));
    std::array<std::uint8_t, 16> tooLarge{58, 58, 58, 58, 58, 58, 58, 58, 58};  // 36 bytes
    EXPECT_FALSE(recorder.SetTraceTable(tooLarge));
    EXPECT_EQ(recorder.TraceTable()[0], kCurrentMeasured);  // kept
    EXPECT_FALSE(recorder.SetMode(5, 0));
    EXPECT_FALSE(recorder.SetMode(1, 15));
    EXPECT_FALSE(recorder.SetTrigger(0, {12, kCurrentTarget, 0}));
    EXPECT_FALSE(recorder.SetTrigger(0, {1, 79, 0}));
    EXPECT_FALSE(recorder.SetEventTrigger(6 << 2));
    ASSERT_TRUE(recorder.SetTraceTable({}));
    EXPECT_FALSE(recorder.SetMode(2, 0));  // nothing to record
    EXPECT_EQ(recorder.Runtime(), Runtime::NotRunning);
}

}  // namespace
}  // namespace jov::motion::drivesim
