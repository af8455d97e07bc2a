#include "drivesim/motion/LegacyTraceRecorder.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace jov::motion::drivesim {
namespace {

DriveSignals At(std::int64_t position)
{
    DriveSignals signals;
    signals.position = position;
    return signals;
}

// A capture of the position's two words every other cycle: 3 rows, then complete.
TEST(LegacyTraceRecorderTest, CaptureFillsWholeRowsEveryDividerCycles)
{
    LegacyTraceRecorder recorder(20.0);
    LegacyTraceRecorder::Setup setup;
    setup.mode = 1;
    setup.divider = 1;
    setup.captureWords = 7;  // 3 whole rows of 2 words
    setup.codes = {LegacyTraceRecorder::kPositionLowCode, LegacyTraceRecorder::kPositionHighCode, 0, 0, 0, 0, 0, 0};
    recorder.Arm(setup);
    EXPECT_EQ(recorder.RowWords(), 2u);
    EXPECT_EQ(recorder.StatusWord(), LegacyTraceRecorder::kInProgress);
    for (std::int64_t cycle = 0; cycle < 6; ++cycle)
        recorder.Cycle(At(0x10000 + cycle));
    EXPECT_EQ(recorder.StatusWord(), LegacyTraceRecorder::kComplete);
    EXPECT_FALSE(recorder.Sampling());
    EXPECT_EQ(recorder.Take(3), (std::vector<std::uint16_t>{0, 1}));  // whole rows only
    EXPECT_EQ(recorder.Take(100), (std::vector<std::uint16_t>{2, 1, 4, 1}));
    EXPECT_TRUE(recorder.Take(100).empty());
}

// A rising trigger keeps the trigger position's rows from before it. A crossing that comes
// before those rows are in is no trigger: the next one is, at the position.
TEST(LegacyTraceRecorderTest, TriggerKeepsRowsFromBefore)
{
    const struct {
        std::vector<std::int64_t> positions;
        std::vector<std::uint16_t> captured;
    } cases[] = {
        {{0, 1, 2, 3, 6, 7, 8}, {2, 3, 6, 7}},
        {{4, 6, 3, 4, 6, 7, 8}, {3, 4, 6, 7}},  // 4 to 6 crosses with one row from before
    };
    for (const auto& c : cases) {
        LegacyTraceRecorder recorder(20.0);
        LegacyTraceRecorder::Setup setup;
        setup.mode = 4 + 2;  // rising, signed
        setup.triggerCode = LegacyTraceRecorder::kPositionLowCode;
        setup.triggerLevel = 5;
        setup.triggerPosition = 2;
        setup.captureWords = 4;
        setup.codes = {LegacyTraceRecorder::kPositionLowCode, 0, 0, 0, 0, 0, 0, 0};
        recorder.Arm(setup);
        for (std::int64_t position : c.positions)
            recorder.Cycle(At(position));
        EXPECT_EQ(recorder.StatusWord(), LegacyTraceRecorder::kComplete) << c.positions[1];
        EXPECT_EQ(recorder.Take(100), c.captured) << c.positions[1];
    }
}

// Streaming reports the words ready in the high half of the status.
TEST(LegacyTraceRecorderTest, StreamingReportsWordsReady)
{
    LegacyTraceRecorder recorder(20.0);
    LegacyTraceRecorder::Setup setup;
    setup.mode = 2;
    setup.codes = {1, 2, 3, 0, 0, 0, 0, 0};
    recorder.Arm(setup);
    for (int cycle = 0; cycle < 4; ++cycle)
        recorder.Cycle(At(cycle));
    EXPECT_EQ(recorder.StatusWord(), LegacyTraceRecorder::kStreaming | 12u << 16);
    EXPECT_EQ(recorder.Take(7).size(), 6u);
    EXPECT_EQ(recorder.StatusWord() >> 16, 6u);
    setup.mode = 0;
    recorder.Arm(setup);
    EXPECT_FALSE(recorder.Sampling());
}

// The commutation signals: the commanded angle as a turn in 16 bits, the Hall state, and the
// feedback and index-capture positions as two words each.
TEST(LegacyTraceRecorderTest, RecordsTheCommutationSignals)
{
    using R = LegacyTraceRecorder;
    LegacyTraceRecorder recorder(20.0);
    LegacyTraceRecorder::Setup setup;
    setup.mode = 1;
    setup.captureWords = 7;
    setup.codes = {R::kCommutationAngleCode,
                   R::kHallStateCode,
                   R::kFeedbackLowCode,
                   R::kFeedbackHighCode,
                   R::kIndexCaptureLowCode,
                   R::kIndexCaptureHighCode,
                   0,
                   0};
    recorder.Arm(setup);
    DriveSignals signals;
    signals.commandedAngle = -std::numbers::pi / 2;  // three quarters of a turn on
    signals.hall = 5;
    signals.encoderPosition = -2;  // the commutation feedback's count
    signals.position = 7;          // the position loop's, which the commutation forms do not use
    signals.capturedPosition = 0x12345;
    recorder.Cycle(signals);
    EXPECT_EQ(recorder.Take(100), (std::vector<std::uint16_t>{0xC000, 5, 0xFFFE, 0xFFFF, 0x2345, 0x1}));
}

// The classic scope's 32-bit signals: low word, then high word; the velocities in counts per
// velocity-loop cycle with 16 fraction bits, as the drive's velocity-loop state holds them.
TEST(LegacyTraceRecorderTest, RecordsTheClassicScopeSignalsInTwoWords)
{
    using R = LegacyTraceRecorder;
    LegacyTraceRecorder recorder(20.0, 10000.0);
    LegacyTraceRecorder::Setup setup;
    setup.mode = 1;
    setup.captureWords = 9;
    setup.codes = {R::kVelocityLowCode, R::kVelocityHighCode, R::kVelocityTargetLowCode, R::kVelocityTargetHighCode,
                   R::kPositionLowCode, R::kPositionHighCode, R::kPositionTargetLowCode, R::kPositionTargetHighCode};
    recorder.Arm(setup);
    DriveSignals signals;
    signals.velocity = 70000.0;  // 7 counts a cycle
    signals.velocityTarget = -15000.0;
    signals.position = 0x123456;
    signals.positionTarget = -65536.0;
    recorder.Cycle(signals);
    EXPECT_EQ(recorder.Take(100), (std::vector<std::uint16_t>{0x0, 0x7, 0x8000, 0xFFFE, 0x3456, 0x12, 0x0, 0xFFFF}));
}

// A 32-bit trigger signal (mode bit 3) is compared whole: a measured velocity of 2 counts a cycle
// (low word 0) crosses a level of 1.5 counts a cycle, which its low word alone never reaches.
TEST(LegacyTraceRecorderTest, AThirtyTwoBitTriggerComparesTheWholeValue)
{
    using R = LegacyTraceRecorder;
    for (const std::uint16_t mode :
         {std::uint16_t{4 + R::kTriggerSigned + R::kTrigger32Bit}, std::uint16_t{4 + R::kTriggerSigned}}) {
        LegacyTraceRecorder recorder(20.0, 10000.0);
        LegacyTraceRecorder::Setup setup;
        setup.mode = mode;
        setup.triggerCode = R::kVelocityLowCode;
        setup.triggerLevel = 3 * 65536 / 2;
        setup.captureWords = 2;
        setup.codes = {R::kVelocityLowCode, R::kVelocityHighCode, 0, 0, 0, 0, 0, 0};
        recorder.Arm(setup);
        DriveSignals signals;
        for (const double countsPerSecond : {-20000.0, 0.0, 20000.0, 20000.0}) {
            signals.velocity = countsPerSecond;
            recorder.Cycle(signals);
        }
        const bool whole = (mode & R::kTrigger32Bit) != 0;
        EXPECT_EQ(recorder.StatusWord(), whole ? R::kComplete : R::kInProgress) << mode;
        if (whole) {
            EXPECT_EQ(recorder.Take(100), (std::vector<std::uint16_t>{0x0, 0x2}));
        }
    }
}

// The current signals as the current-loop state holds them: the q-axis target in two words with
// 16 fraction bits of the current scale, the demand, the measured q-axis and the phase currents
// in one word with 14.
TEST(LegacyTraceRecorderTest, RecordsTheCurrentsAsFractionsOfTheCurrentScale)
{
    using R = LegacyTraceRecorder;
    LegacyTraceRecorder recorder(20.0);
    LegacyTraceRecorder::Setup setup;
    setup.mode = 1;
    setup.captureWords = 6;
    setup.codes = {R::kCurrentTargetLowCode,
                   R::kCurrentTargetHighCode,
                   R::kCurrentDemandCode,
                   R::kCurrentMeasuredCode,
                   R::kPhaseACurrentCode,
                   R::kPhaseBCurrentCode,
                   0,
                   0};
    recorder.Arm(setup);
    DriveSignals signals;
    signals.iqTarget = -5.0;  // a quarter of the scale the other way
    signals.iq = 10.0;
    signals.phases.a = 2.5;
    signals.phases.b = -40.0;  // beyond the scale: saturated
    recorder.Cycle(signals);
    EXPECT_EQ(recorder.Take(100), (std::vector<std::uint16_t>{0xC000, 0xFFFF, 0xF000, 0x2000, 0x0800, 0x8000}));
}

}  // namespace
}  // namespace jov::motion::drivesim
