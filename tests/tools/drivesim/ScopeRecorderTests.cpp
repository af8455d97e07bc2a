#include "drivesim/motion/MotionSimulation.h"
#include "drivesim/motion/ScopeRecorder.h"

#include <gtest/gtest.h>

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
