// What the "AutoComm" form concludes from a run's measurements: the Hall phasing, the Hall
// sensors' faults, the resolution, the index count check, the travel and the trace file.

#include "gui/commutation/AutoCommConfirmation.h"
#include "gui/commutation/AutoCommEdgeAnalysis.h"

#include "config/ConfigTestSupport.h"
#include "config/cache/ObjectIds.h"
#include "config/objects/ObjectTestSupport.h"
#include "storage/StorageCacheForms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>

namespace jov::setup::qor {
namespace {

namespace c = confirmation;

std::array<double, 8> Centres(std::initializer_list<std::pair<int, double>> centres)
{
    std::array<double, 8> all{};
    for (const auto& [state, centre] : centres)
        all[static_cast<std::size_t>(state)] = centre;
    return all;
}

TEST(AutoCommConfirmationHalls, PhasingFollowsTheOrderAndTheCentres)
{
    const auto even = Centres({{1, 0}, {5, 60}, {4, 120}, {6, 180}, {2, 240}, {3, 300}});
    struct Case {
        const char* name;
        std::array<int, 6> sequence;
        std::array<double, 8> centres;
        const char* phasing;
    };
    const Case cases[] = {
        {"120 from state 1", {1, 5, 4, 6, 2, 3}, even, "120"},
        {"120 read cyclically", {6, 2, 3, 1, 5, 4}, even, "120"},
        {"120 backwards", {1, 3, 2, 6, 4, 5}, even, "120"},
        {"within the tolerance",
         {1, 5, 4, 6, 2, 3},
         Centres({{1, 4}, {5, 56}, {4, 120}, {6, 185}, {2, 240}, {3, 300}}),
         "120"},
        {"one centre 10 degrees off",
         {1, 5, 4, 6, 2, 3},
         Centres({{1, 0}, {5, 60}, {4, 130}, {6, 180}, {2, 240}, {3, 300}}),
         "Other"},
        {"355 counts as -5",
         {1, 5, 4, 6, 2, 3},
         Centres({{1, 355}, {5, 60}, {4, 120}, {6, 180}, {2, 240}, {3, 300}}),
         "120"},
        {"345 does not",
         {1, 5, 4, 6, 2, 3},
         Centres({{1, 345}, {5, 60}, {4, 120}, {6, 180}, {2, 240}, {3, 300}}),
         "Other"},
        {"60", {1, 3, 7, 6, 4, 0}, Centres({{1, 0}, {3, 60}, {7, 120}, {6, 180}, {4, 240}, {0, 300}}), "60"},
        {"another order", {1, 4, 5, 6, 2, 3}, even, "Other"},
        {"no state 1", {2, 3, 4, 5, 6, 7}, even, "Other"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(c::HallPhasing(test.sequence, test.centres, c::kDefaultHallTolerance), test.phasing);
    }
}

// The tolerance the phasing is judged with is the drive's custom Hall deviation: in the setup data
// up to protocol index 14, in the user record its storage keeps from 15 on (as the file transfer
// puts it into the cache on connecting). None set (0), or a value that is no tolerance, gives 5.
TEST(AutoCommConfirmationHalls, TheToleranceIsTheDrivesCustomHallDeviation)
{
    using motion::drive::config::testing_support::TestDrive;
    namespace storage = motion::host::FileTransfer;
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        int protocolIndex;
        float deviation;
        double tolerance;
    };
    const Case cases[] = {
        {"setup data, 2.5", 13, 2.5F, 2.5},     {"setup data, none set", 13, 0.0F, 5},
        {"setup data, negative", 13, -1.0F, 5}, {"setup data, not a number", 13, kNaN, 5},
        {"user record, 1.5", 16, 1.5F, 1.5},    {"user record, none set", 16, 0.0F, 5},
        {"user record, 8", 18, 8.0F, 8},        {"user record, not a number", 16, kNaN, 5},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TestDrive drive(motion::drive::config::test::CataloguePrototypes(), test.protocolIndex);
        if (test.protocolIndex <= 14) {
            ASSERT_TRUE(drive.editor.setValue<float>(motion::drive::config::kSetupData, 12, test.deviation));
        } else {
            storage::QORDataStorage_User_DataStruct record;
            record.HallsDeviation = test.deviation;
            ASSERT_TRUE(storage::SetUserStorage(drive.editor, record));
        }
        const std::optional<double> tolerance = c::DriveHallTolerance(drive.editor, test.protocolIndex);
        ASSERT_TRUE(tolerance.has_value());
        EXPECT_DOUBLE_EQ(*tolerance, test.tolerance);
    }
    // A tolerance of 1.5 degrees takes a centre 2 degrees off for no multiple of 60.
    const auto offByTwo = Centres({{1, 2}, {5, 60}, {4, 120}, {6, 180}, {2, 240}, {3, 300}});
    EXPECT_EQ(c::HallPhasing({1, 5, 4, 6, 2, 3}, offByTwo, 1.5), "Other");
    EXPECT_EQ(c::HallPhasing({1, 5, 4, 6, 2, 3}, offByTwo, c::kDefaultHallTolerance), "120");
}

TEST(AutoCommConfirmationHalls, MessageNamesTheSensorsThatNeverChange)
{
    // States 1 and 3: sensor 1 is on in both, sensor 2 in one, sensor 3 in neither.
    EXPECT_EQ(c::HallMessage((1 << 1) | (1 << 3), {1, 3, 0, 0, 0, 0}),
              "Invalid Hall Sensor(s):\n-  Hall Sensor 1 is always on.\n-  Hall Sensor 3 is always off.");
    // Every sensor toggles, yet the transitions did not add up.
    EXPECT_EQ(c::HallMessage((1 << 1) | (1 << 2) | (1 << 4) | (1 << 6), {1, 6, 2, 4, 0, 0}),
              "AutoCommutation has detected inconsistent Hall transitions.");
    // One state seen: two entries of the sequence are looked at all the same.
    EXPECT_EQ(c::HallMessage(1 << 7, {7, 7, 0, 0, 0, 0}),
              "Invalid Hall Sensor(s):\n-  Hall Sensor 1 is always on.\n-  Hall Sensor 2 is always on.\n-  Hall "
              "Sensor 3 is always on.");
}

TEST(AutoCommConfirmationRun, TravelsThePolesEachWayAndRefusesASingleStepperPolePair)
{
    struct Case {
        const char* name;
        bool linear;
        bool stepper;
        double polePairs;
        std::optional<int> travel;
    };
    const Case cases[] = {
        {"4 pole pairs", false, false, 4, 3240},
        {"linear, whatever its pitch", true, false, 17, 1080},
        {"stepper, 2 pole pairs", false, true, 2, 1800},
        {"stepper, 50 pole pairs", false, true, 50, 36360 / 10},
        {"stepper, 1 pole pair", false, true, 1, std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(c::TravelDegrees(test.linear, test.stepper, test.polePairs), test.travel);
    }
}

TEST(AutoCommConfirmationRun, EdgesTurnIntoAnglesAQuarterTurnOn)
{
    constexpr double kDegree = std::numbers::pi / 180;
    EXPECT_NEAR(c::CountsToCommutationAngle(0, 4000), 270 * kDegree, 1e-9);
    EXPECT_NEAR(c::CountsToCommutationAngle(1000, 4000), 0, 1e-9);
    EXPECT_NEAR(c::CountsToCommutationAngle(2000.9, 4000), 90 * kDegree, 1e-9) << "a whole count";
    EXPECT_EQ(c::CountsToCommutationAngle(1234, 0), 0);
}

TEST(AutoCommConfirmationRun, TraceFileHoldsOneRowOfEveryChannelALine)
{
    std::ostringstream out;
    c::WriteTraceFile(out, {42, 63, 64}, {1.5, 5, 1000, 2.25, 4, 1001});
    EXPECT_EQ(out.str(), "Number of Channels: 3\nSignal Item 1: 42\nSignal Item 2: 63\nSignal Item 3: 64\n\n"
                         "Number of datapoints: 6\n1.5 5 1000 \n2.25 4 1001 \n");
}

TEST(AutoCommConfirmationEncoder, ResolutionKeepsWhatIsWithinOnePointFivePercent)
{
    struct Case {
        const char* name;
        c::ResolutionInput input;
        int found;
    };
    // 4000 counts a revolution, 4 pole pairs: 1000 counts an electrical cycle.
    const Case cases[] = {
        {"1000 lines kept", {1000, true, false, false, false, 4, 1000, 0}, 1000},
        {"1010 lines kept", {1010, true, false, false, false, 4, 1000, 0}, 1010},
        {"1100 lines become 1000", {1100, true, false, false, false, 4, 1000, 0}, 1000},
        {"the index counts when they agree", {1100, true, true, false, false, 4, 1000, 4040}, 1010},
        {"the slope when the index does not", {1100, true, true, false, false, 4, 1000, 5000}, 1000},
        {"no encoder found leaves it", {1100, false, false, false, false, 4, 0, 0}, 1100},
        {"nothing present", {0, true, false, false, false, 4, 1000, 0}, 1000},
        {"absolute 17 bits kept", {17, true, false, false, true, 4, 131072.0 / 4, 0}, 17},
        {"absolute 16 bits become 17", {16, true, false, false, true, 4, 131072.0 / 4, 0}, 17},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(c::FoundResolution(test.input), test.found);
    }
}

TEST(AutoCommConfirmationEncoder, IndexCountsMatchThePoles)
{
    CommutationCheckData data;
    data.encoderFlags = c::kEncoderSeen | c::kIndexSeen | c::kIndexBothWays;
    data.countsPerCycle = 1000;
    data.indexCounts = 4020;  // 4 pole pairs: 4000, 5 degrees of a turn is about 56 counts
    std::string report;
    EXPECT_TRUE(c::IndexCountCheck(data, 4, false, report));
    EXPECT_TRUE(report.empty());
    data.indexCounts = 4100;
    EXPECT_FALSE(c::IndexCountCheck(data, 4, false, report));
    EXPECT_EQ(report, "-  The Number of Poles and/or Line Count per Revolution are/is incorrect.");
    report.clear();
    data.encoderFlags &= ~c::kIndexBothWays;
    data.indexCounts = 4000;
    EXPECT_FALSE(c::IndexCountCheck(data, 4, true, report)) << "the index must be seen both ways";
    EXPECT_EQ(report, "-  The Pole Pitch and/or Line Count per Revolution are/is incorrect.");
}

// A run on a motor of 4 pole pairs and 1000 lines, one row a degree of the field: forwards over
// the travel and back, the rotor lagging the field by `lag` degrees, Hall A high from the torque
// axis at `hallAngle` for half a turn (B 120 and C 240 degrees later), the index at count 300 of
// each turn.
struct SyntheticRun {
    double lag = 3;
    double hallAngle = 30;
    int stuckSensor = -1;  // a Hall sensor that never changes
    bool countsDown = false;

    std::vector<AutoCommTraceRow> Rows(std::size_t& reversedAt) const
    {
        constexpr int kTravel = 3240;
        constexpr double kCountsPerDegree = 4000.0 / 4 / 360;
        std::vector<AutoCommTraceRow> rows;
        double capture = 0;
        double lastPosition = 0;
        for (int step = 0; step <= 2 * kTravel; ++step) {
            const bool forward = step <= kTravel;
            const double field = forward ? step : 2 * kTravel - step;
            const double rotor = field + (forward ? -lag : lag);
            const double position = (countsDown ? -1 : 1) * rotor * kCountsPerDegree;
            // The index at count 300 of every 4000.
            const double turn = std::floor((std::max(position, lastPosition) - 300) / 4000);
            const double index = 300 + 4000 * turn;
            if (step > 0 && (lastPosition - index) * (position - index) <= 0 && lastPosition != position)
                capture = index;
            lastPosition = position;
            const double torque = rotor + 90;
            const auto high = [&](double from) {
                return std::fmod(std::fmod(torque - hallAngle - from, 360) + 720, 360) < 180;
            };
            int hall = (high(0) ? 1 : 0) | (high(120) ? 2 : 0) | (high(240) ? 4 : 0);
            if (stuckSensor >= 0)
                hall |= 1 << stuckSensor;
            rows.push_back({std::fmod(field, 360), hall, position, capture});
        }
        reversedAt = kTravel + 1;
        return rows;
    }
};

TEST(AutoCommConfirmationAnalysis, FindsTheEncoderHallsAndIndexOfARun)
{
    std::size_t reversedAt = 0;
    std::vector<AutoCommTraceRow> rows = SyntheticRun{}.Rows(reversedAt);
    const AutoCommEdgeAnalysis analysis(std::move(rows), reversedAt);
    ASSERT_TRUE(analysis.IsUsable());
    CommutationCheckData data;
    analysis.SlopePass(data, nullptr);
    analysis.HallPass(data, nullptr);
    analysis.IndexPass(data, nullptr);
    EXPECT_EQ(data.countsPerCycle, 1000u);
    EXPECT_NEAR(analysis.CountsPerRevolution(4), 4000, 1);
    EXPECT_TRUE(data.encoderDirection);
    EXPECT_EQ(data.encoderFlags & (c::kEncoderSeen | c::kEncoderConsistent), c::kEncoderSeen | c::kEncoderConsistent);
    EXPECT_EQ(data.encoderFlags & c::kIndexBothWays, c::kIndexBothWays) << "an index passed twice each way";
    EXPECT_EQ(data.encoderFlags & c::kIndexConsistent, c::kIndexConsistent);
    EXPECT_NEAR(data.indexCounts, 4000, 2);
    std::string report;
    EXPECT_TRUE(c::IndexCountCheck(data, 4, false, report)) << report;
    // The lag cancels out between the two directions: the centres lie on multiples of 60.
    EXPECT_EQ(data.hallFlags & c::kHallConsistent, c::kHallConsistent);
    EXPECT_EQ(data.hallMask, 0x7E);
    EXPECT_EQ(c::HallPhasing(data.hallSequence, data.hallCentres, c::kDefaultHallTolerance), "120");
    analysis.HallEdgePass(data, nullptr);
    ASSERT_GE(data.hallEdge0, 0);
    EXPECT_NEAR(data.hallEdge0, data.hallEdge1, 4) << "one edge met both ways";
    // Hall A rises with the torque axis at 30 degrees, which the edge's angle names.
    EXPECT_NEAR(c::CountsToCommutationAngle(data.hallEdge0, data.countsPerCycle) * 180 / std::numbers::pi, 30, 1.5);
}

TEST(AutoCommConfirmationAnalysis, AStuckSensorOrAReversedEncoderShows)
{
    std::size_t reversedAt = 0;
    SyntheticRun stuck;
    stuck.stuckSensor = 1;
    std::vector<AutoCommTraceRow> rows = stuck.Rows(reversedAt);
    AutoCommEdgeAnalysis analysis(std::move(rows), reversedAt);
    CommutationCheckData data;
    analysis.HallPass(data, nullptr);
    EXPECT_NE(data.hallFlags & c::kHallConsistent, c::kHallConsistent);
    EXPECT_EQ(c::HallMessage(data.hallMask, data.hallSequence),
              "Invalid Hall Sensor(s):\n-  Hall Sensor 2 is always on.");

    SyntheticRun reversed;
    reversed.countsDown = true;
    rows = reversed.Rows(reversedAt);
    AutoCommEdgeAnalysis down(std::move(rows), reversedAt);
    down.SlopePass(data, nullptr);
    EXPECT_TRUE(down.IsReversed());
    EXPECT_FALSE(data.encoderDirection);
    EXPECT_EQ(data.countsPerCycle, 1000u);
}

}  // namespace
}  // namespace jov::setup::qor
