// The conversions between the tuning procedures' vectors and the tuning
// library's records, as tables of cases.

#include "procedures/autotune/TuneConversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace jov::motion::host::AutoTune {
namespace {

// Magnitude is 20 log10 of the absolute value, so 10 gives 20 dB and 0.1 gives -20 dB. A phase
// above the fold loses 360 degrees: the point 0 + 2i lies at 90 degrees and is expected at -270.
TEST(TuneConversionsTest, ResponsesBecomeDecibelsAndDegreesWithHighPhasesOneTurnLower)
{
    struct Case {
        double re;
        double im;
        double magnitude;  // dB
        double phase;      // degrees
    };
    const auto polar = [](double magnitude, double degrees) {
        const double radians = degrees * std::numbers::pi / 180.0;
        return std::pair{magnitude * std::cos(radians), magnitude * std::sin(radians)};
    };
    // These two points bracket the fold: 59.999999 degrees must come back unchanged, while 60.5
    // becomes 60.5 - 360 = -299.5. The lagging point at -135 shows that negative phases are left
    // alone.
    const auto [re60, im60] = polar(1.0, 59.999999);
    const auto [reHigh, imHigh] = polar(1.0, 60.5);
    const auto [reLag, imLag] = polar(0.1, -135.0);
    const std::vector<Case> cases{
        {1.0, 0.0, 0.0, 0.0},          {10.0, 0.0, 20.0, 0.0},        {re60, im60, 0.0, 59.999999},
        {reHigh, imHigh, 0.0, -299.5}, {reLag, imLag, -20.0, -135.0}, {0.0, 2.0, 20.0 * std::log10(2.0), -270.0},
    };
    auto response = MakeFrequencyRespData(static_cast<std::uint32_t>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        response->freq[i] = 10.0 * static_cast<double>(i + 1);
        response->resp[i] = {cases[i].re, cases[i].im};
    }
    const std::vector<FrequencyPoint> points = ToFrequencyPoints(*response);
    ASSERT_EQ(points.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(points[i].frequency, response->freq[i]);
        // Magnitude and phase went through cosine and sine, so they are compared with a tolerance.
        // The frequency is only carried over and must match exactly.
        EXPECT_NEAR(points[i].magnitude, cases[i].magnitude, 1e-9);
        EXPECT_NEAR(points[i].phase, cases[i].phase, 1e-6);
    }
}

TEST(TuneConversionsTest, SweepRecordsFollowTheFrequenciesAscending)
{
    SweepRecords sweep;
    // The higher frequency is entered first and the two records differ in length, so the checks
    // below catch both insertion order and a count shared between records.
    sweep[200.0] = {{0.0, 1.0, 2.0}, {0.1, 3.0, 4.0}, {0.2, 5.0, 6.0}};
    sweep[5.0] = {{0.0, -1.0, -2.0}};
    const auto records = ToOpenLoopRecords(sweep);
    ASSERT_EQ(records.size(), 2U);
    EXPECT_EQ(records[0]->frequency, 5.0);
    ASSERT_EQ(records[0]->count, 1U);
    EXPECT_EQ(records[0]->output[0], -2.0);
    EXPECT_EQ(records[1]->frequency, 200.0);
    ASSERT_EQ(records[1]->count, 3U);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(records[1]->time[i], sweep[200.0][i].time);
        EXPECT_EQ(records[1]->input[i], sweep[200.0][i].input);
        EXPECT_EQ(records[1]->output[i], sweep[200.0][i].output);
    }
    EXPECT_TRUE(ToOpenLoopRecords({}).empty());
}

TEST(TuneConversionsTest, ModelPointsArePickedAtTheRoundedMeasuredFrequencies)
{
    struct Case {
        double measured;
        double picked;  // 0: none
    };
    const std::vector<FrequencyPoint> model{{99.0, -1.0, -10.0}, {100.0, -2.0, -20.0}, {101.0, -3.0, -30.0}};
    // Halves round up here: 100.5 picks 101. 150.2 and 98.4 round to 150 and 98, which the model
    // doesn't hold, so they yield no point and the result is shorter than the measurement.
    const std::vector<Case> cases{{99.6, 100.0}, {99.4, 99.0}, {100.5, 101.0}, {150.2, 0.0}, {98.4, 0.0}};
    std::vector<FrequencyPoint> measured;
    std::vector<double> expected;
    for (const Case& c : cases) {
        measured.push_back({c.measured, 0.0, 0.0});
        if (c.picked != 0.0)
            expected.push_back(c.picked);
    }
    const std::vector<FrequencyPoint> picked = PickAtMeasuredFrequencies(measured, model);
    ASSERT_EQ(picked.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(picked[i].frequency, expected[i]);
    // The measured points carry magnitude 0, so -2 proves that the values come from the model's
    // 100 Hz point.
    EXPECT_EQ(picked[0].magnitude, -2.0);
}

TEST(TuneConversionsTest, SimulatedStepsStartAtRestAndArePickedAtTheMeasuredTimes)
{
    auto values = MakeDoubleArray(3);
    values->data[0] = 0.1;
    values->data[1] = 0.2;
    values->data[2] = 0.3;
    // Sample i gets the time i * 0.001 s. The input is 0 at the first sample and the amplitude 2.0
    // from then on, but the first output stays as simulated, 0.1, and isn't forced to 0.
    const std::vector<StepPoint> simulated = ToStepPoints(*values, 0.001, 2.0);
    ASSERT_EQ(simulated.size(), 3U);
    struct Row {
        double time, input, output;
    };
    const Row rows[] = {{0.0, 0.0, 0.1}, {0.001, 2.0, 0.2}, {0.002, 2.0, 0.3}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(simulated[i].time, rows[i].time);
        EXPECT_EQ(simulated[i].input, rows[i].input);
        EXPECT_EQ(simulated[i].output, rows[i].output);
    }
    EXPECT_TRUE(ToStepPoints(*MakeDoubleArray(0), 0.001, 2.0).empty());

    // Matched within 1e-9 s, not rounded.
    const std::vector<StepPoint> measured{
        {0.002 + 5e-10, 2.0, 0.0}, {0.0015, 2.0, 0.0}, {0.0, 0.0, 0.0}, {0.002 + 2e-9, 2.0, 0.0}};
    // An offset of 5e-10 s still matches the sample at 0.002 s, 2e-9 s doesn't, and 0.0015 s lies
    // between two samples. The picks keep the order of the measured times, hence output 0.3 before
    // 0.1.
    const std::vector<StepPoint> picked = PickAtMeasuredTimes(measured, simulated);
    ASSERT_EQ(picked.size(), 2U);
    EXPECT_EQ(picked[0].output, 0.3);
    EXPECT_EQ(picked[1].output, 0.1);
}

TEST(TuneConversionsTest, TransferFunctionsCrossBothWaysWithTheShorterPolynomialPadded)
{
    // The two vectors beside the data are the coefficients expected after the round trip, padding
    // included.
    struct Case {
        TransferFunctionData data;
        std::vector<double> numerator;
        std::vector<double> denominator;
    };
    // Zeros are appended at the end. With coefficients in ascending powers of z these are the
    // highest powers, so {0.2} becomes 0.2 + 0 z + 0 z^2 and keeps its value. Zeros put in front
    // would multiply it by a power of z.
    const std::vector<Case> cases{
        {{{0.5, 0.25}, {-0.9, 1.0}, 5e-5}, {0.5, 0.25}, {-0.9, 1.0}},
        {{{0.2}, {0.1, -1.2, 1.0}, 1e-4}, {0.2, 0.0, 0.0}, {0.1, -1.2, 1.0}},
        {{{1.0, 2.0, 3.0}, {}, 1e-3}, {1.0, 2.0, 3.0}, {0.0, 0.0, 0.0}},
    };
    for (const Case& c : cases) {
        const auto record = ToLibraryTransferFunction(c.data);
        // One count serves both polynomials, so it is the length of the longer one, even when the
        // other is empty.
        ASSERT_EQ(record->count, c.numerator.size());
        EXPECT_EQ(record->sampleTime, c.data.sampleTime);
        const TransferFunctionData back = ToTransferFunctionData(*record);
        EXPECT_EQ(back.numerator, c.numerator);
        EXPECT_EQ(back.denominator, c.denominator);
        EXPECT_EQ(back.sampleTime, c.data.sampleTime);
    }
}

}  // namespace
}  // namespace jov::motion::host::AutoTune
