#include "analysis/drive/CommutationChecks.h"
#include "analysis/drive/HallEdgeAnalysis.h"
#include "model/status/ScopeSignalTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <vector>

namespace jov::motion::analysis::drive {
namespace {

using ::jov::motion::drive::model::ScopeSignalTable;
using Result = CommutationCheckResult;

// A motor as an automatic commutation records it: the electrical angle (degrees) runs forward
// through several cycles and back, the hall sensors step through their sequence every 60 degrees,
// and the encoder index latches the position once per mechanical turn.
struct Motor {
    double countsPerCycle = 4000.0;  // negative for an encoder that counts backward
    double positionOffset = 1234.0;
    double hallOffset = 0.0;  // degrees the hall sectors lie behind the electrical angle
    std::array<int, 6> hallSequence = {1, 3, 2, 6, 4, 5};
    double cyclesPerTurn = 2.0;  // pole pairs
    double indexAngle = 100.0;   // electrical angle of the index pulse's rising edge within its turn
    double indexWidth = 1.0;     // degrees: moving back, the pulse is met at its other edge
    double step = 2.0;           // degrees per sample
    double cycles = 7.0;         // electrical cycles each way

    // Rows of (angle, hall, position, capture), forward then back.
    Trace Record() const
    {
        ScopeSignalTable table;
        Trace trace;
        for (const std::uint32_t number : {commutation_signal::kAngle, commutation_signal::kHallState,
                                           commutation_signal::kPosition, commutation_signal::kIndexCapture}) {
            table[number].SetSizeCode(1);
            trace.AddSignal(table[number]);
        }
        std::vector<double> angles;
        const int half = static_cast<int>(cycles * 360.0 / step);
        for (int i = 0; i < half; ++i)
            angles.push_back(i * step);
        for (int i = half; i > 0; --i)
            angles.push_back(i * step);

        std::vector<double> values;
        double capture = 0.0;
        double previous = angles.front();
        const double turn = 360.0 * cyclesPerTurn;
        for (const double angle : angles) {
            const double position = std::round(positionOffset + countsPerCycle / 360.0 * angle);
            // The index latches when the angle passes the index angle of a turn, either way.
            const double lo = std::min(previous, angle);
            const double hi = std::max(previous, angle);
            const double edge = angle >= previous ? indexAngle : indexAngle + indexWidth;
            for (double pulse = edge; pulse <= hi; pulse += turn) {
                if (pulse > lo && pulse <= hi)
                    capture = std::round(positionOffset + countsPerCycle / 360.0 * pulse);
            }
            previous = angle;
            const int sector = static_cast<int>(std::floor(std::fmod(angle + 360.0 - hallOffset, 360.0) / 60.0)) % 6;
            values.insert(values.end(),
                          {std::fmod(angle, 360.0), static_cast<double>(hallSequence[sector]), position, capture});
        }
        trace.AppendSamples(values.data(), static_cast<std::uint32_t>(values.size()));
        return trace;
    }
};

// Everything the confirmation view runs, in its order.
struct Checks {
    explicit Checks(const Trace& trace) : sources(SplitTraceByDirection(trace)) {}

    void RunAll()
    {
        result.indexTolerance = 5.0;
        result.edgeTolerance = 5.0;
        result.spacingTolerance = 10.0;
        EncoderSlopeCheck slopeCheck(sources);
        ASSERT_TRUE(slopeCheck.Analyze());
        countsPerCycle = slopeCheck.GetCountsPerCycle();
        reversed = slopeCheck.IsReversed();
        IndexCheck indexCheck(sources);
        ASSERT_TRUE(indexCheck.Analyze());
        halls = std::make_unique<HallEdgeAnalysis>(sources);
        ASSERT_TRUE(halls->AnalyzeSlopes(result, &report));
        ASSERT_TRUE(halls->AnalyzeHallAngles(result, &report));
        capturesJudged =
            indexCheck.ReportCapturedCounts(result, halls->GetTotalSlope(), halls->GetTotalOffset(), &report);
        // The edge sync runs only when the hall transitions were complete.
        if ((result.resultFlags & Result::kTwelveHallTransitions) != 0) {
            ASSERT_TRUE(halls->AnalyzeEdgeSync(result, &report));
        }
    }

    SplitSources sources;
    Result result;
    std::ostringstream report;
    std::unique_ptr<HallEdgeAnalysis> halls;
    double countsPerCycle = 0.0;
    bool reversed = false;
    bool capturesJudged = false;
};

TEST(CommutationChecksTest, TheSplitLeavesTheTurningPointsOut)
{
    // 1000 rows whose angle reaches first + 60 at row 40: forward rows 41-439, backward 560-939.
    ScopeSignalTable table;
    Trace trace;
    table[commutation_signal::kAngle].SetSizeCode(1);
    trace.AddSignal(table[commutation_signal::kAngle]);
    std::vector<double> angles(1000);
    for (int i = 0; i < 1000; ++i)
        angles[i] = i * 1.5;
    trace.AppendSamples(angles.data(), 1000);
    const SplitSources split = SplitTraceByDirection(trace);
    ASSERT_TRUE(split[0] && split[1]);
    const std::uint32_t angle[] = {commutation_signal::kAngle};
    ASSERT_TRUE(split[0]->SelectSignals(angle) && split[1]->SelectSignals(angle));
    EXPECT_EQ(split[0]->GetRowCount(), 399u);
    EXPECT_EQ(split[0]->GetValue(0, commutation_signal::kAngle), 41 * 1.5);
    EXPECT_EQ(split[1]->GetRowCount(), 380u);
    EXPECT_EQ(split[1]->GetValue(0, commutation_signal::kAngle), 560 * 1.5);

    // 240 rows: the backward segment is empty.
    Trace shortTrace(trace);
    shortTrace.AppendSamples(angles.data(), 240);
    const SplitSources shortSplit = SplitTraceByDirection(shortTrace);
    EXPECT_TRUE(shortSplit[0]);
    EXPECT_FALSE(shortSplit[1]);

    // Without the angle there is nothing to split.
    Trace noAngle;
    table[commutation_signal::kPosition].SetSizeCode(1);
    noAngle.AddSignal(table[commutation_signal::kPosition]);
    noAngle.AppendSamples(angles.data(), 1000);
    const SplitSources none = SplitTraceByDirection(noAngle);
    EXPECT_FALSE(none[0] || none[1]);
}

TEST(CommutationChecksTest, AHealthyMotorPassesEveryCheck)
{
    for (const double hallOffset : {0.0, 25.0}) {
        SCOPED_TRACE("hall offset " + std::to_string(hallOffset));
        Motor motor;
        motor.hallOffset = hallOffset;
        Checks checks(motor.Record());
        checks.RunAll();
        const Result& r = checks.result;

        EXPECT_NEAR(checks.countsPerCycle, 4000.0, 1.0);
        EXPECT_FALSE(checks.reversed);
        EXPECT_NEAR(checks.halls->GetTotalSlope() * 360.0, 4000.0, 1.0);
        EXPECT_NEAR(r.countsPerCycle, 4000, 1);
        EXPECT_TRUE(r.directionPositive);
        EXPECT_EQ(r.motionFlags, 0xFFFFu);
        EXPECT_EQ(r.resultFlags, 0xFFFFu) << checks.report.str();
        EXPECT_EQ(r.hallSequence, (std::array<std::int32_t, 6>{1, 3, 2, 6, 4, 5}));
        EXPECT_EQ(r.hallMask, (1 << 1) | (1 << 3) | (1 << 2) | (1 << 6) | (1 << 4) | (1 << 5));
        // Each state's angle: the middle of its sector plus 90 degrees.
        for (int sector = 0; sector < 6; ++sector) {
            const double expected = std::fmod(sector * 60.0 + 30.0 + hallOffset + 90.0, 360.0);
            const int state = motor.hallSequence[sector];
            EXPECT_NEAR(std::remainder(r.hallAngles[state] - expected, 360.0), 0.0, 1.5) << "state " << state;
        }
        // The edges 4 -> 5 (met moving forward, at 300 degrees plus the offset) and 2 -> 3 (met
        // moving back, at 120 degrees plus the offset), 90 degrees on, in counts; within the two
        // samples' worth that the edge's timing leaves open.
        const double negativeEdge = std::fmod(300.0 + hallOffset + 90.0, 360.0) * 4000.0 / 360.0;
        EXPECT_NEAR(r.negativeEdgeSync, negativeEdge, 45.0);
        const double positiveEdge = std::fmod(120.0 + hallOffset + 90.0, 360.0) * 4000.0 / 360.0;
        EXPECT_NEAR(r.positiveEdgeSync, positiveEdge, 45.0);
        EXPECT_GT(r.negativeEdgeCount, 0);
        EXPECT_GT(r.positiveEdgeCount, 0);

        // The index: one capture per turn of 8000 counts, at the same place in the cycle.
        EXPECT_TRUE(checks.capturesJudged);
        EXPECT_GE(r.forwardCaptureCount, 2);
        EXPECT_GE(r.backwardCaptureCount, 2);
        EXPECT_NEAR(r.indexSpacing, 8000.0, 30.0);
        EXPECT_LT(r.capturedCountsSpread, 50.0);
        EXPECT_NEAR(r.forwardCapturedCounts, r.backwardCapturedCounts, 40);
    }
}

TEST(CommutationChecksTest, AReversedEncoderIsReportedAsNegativeDirection)
{
    Motor motor;
    motor.countsPerCycle = -4000.0;
    Checks checks(motor.Record());
    checks.RunAll();
    EXPECT_TRUE(checks.reversed);
    EXPECT_NEAR(checks.countsPerCycle, 4000.0, 1.0);
    EXPECT_FALSE(checks.result.directionPositive);
    EXPECT_NEAR(checks.result.countsPerCycle, 4000, 1);
}

TEST(CommutationChecksTest, HallFaultsClearTheirFlags)
{
    {
        // A hall state that changes two bits (1 -> 7 and back) is never a valid transition.
        Motor motor;
        motor.hallSequence = {1, 7, 2, 6, 4, 5};
        Checks checks(motor.Record());
        checks.RunAll();
        EXPECT_EQ(checks.result.resultFlags & Result::kSingleBitHallTransitions, 0u);
        EXPECT_EQ(checks.result.resultFlags & Result::kTwelveHallTransitions, 0u);
        EXPECT_EQ(checks.result.positiveEdgeSync, -1);
        EXPECT_EQ(checks.result.negativeEdgeSync, -1);
    }
    {
        // A motor that does not turn: no slope, no halls, no index.
        Motor motor;
        motor.countsPerCycle = 0.0;
        motor.hallSequence = {1, 1, 1, 1, 1, 1};
        Checks checks(motor.Record());
        checks.RunAll();
        const Result& r = checks.result;
        EXPECT_EQ(r.motionFlags & Result::kMotionSeen, 0u);
        EXPECT_EQ(r.countsPerCycle, 0);
        EXPECT_EQ(r.resultFlags & Result::kHallSequenceFound, 0u);
        EXPECT_EQ(r.hallMask, 255);
        EXPECT_EQ(r.hallAngles, (std::array<double, 8>{}));
        EXPECT_FALSE(checks.capturesJudged);
        EXPECT_EQ(r.forwardCapturedCounts, 0);
        EXPECT_EQ(r.negativeEdgeSync, -1);
    }
}

TEST(CommutationChecksTest, EdgeSyncObservations)
{
    EdgeSyncCheck check;
    check.SetPeriod(360.0);
    check.SetFirstAngle(350.0);
    check.SetSecondAngle(10.0);
    EXPECT_TRUE(check.IsPositive());
    check.SetFirstAngle(10.0);
    check.SetSecondAngle(350.0);
    EXPECT_FALSE(check.IsPositive());

    check.SetFirstPosition(0.0);
    check.SetSecondPosition(-100.0);
    EXPECT_TRUE(check.IsSameDirection());   // angle -20, position -100
    check.SetSecondPosition(2147483000.0);  // wraps in 31 bits to a small negative change
    EXPECT_TRUE(check.IsSameDirection());

    EdgeSyncCheck at;
    at.SetPeriod(4000.0);
    at.SetAngleOffset(30.0);
    at.SetFirstPosition(1000.0);
    at.SetSecondPosition(1500.0);
    EXPECT_DOUBLE_EQ(at.AngleAtPosition(), 300.0);
}

TEST(CommutationChecksTest, NumbersThatAreNotFiniteBecomeZero)
{
    EXPECT_EQ(commutation_detail::ToInt(std::nan("")), 0);
    EXPECT_EQ(commutation_detail::ToInt(INFINITY), 0);
    EXPECT_EQ(commutation_detail::ToInt(-3.9), -3);
    EXPECT_EQ(commutation_detail::ToInt(1e12), 2147483647);
}

}  // namespace
}  // namespace jov::motion::analysis::drive
