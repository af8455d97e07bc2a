/*
 * Checks second-order filter calculators: the coefficients they derive from frequency and Q, the
 * values they refuse, and the response they compute from the coefficients. Setting a frequency or
 * Q recalculates the coefficients, which must pass the same limits as ones set directly. A refusal
 * arrives as an exception, and the tests compare its exact text and confirm that the earlier state
 * survives. The response runs from zero to half the sample rate on the linear grid and from 1 Hz
 * on the logarithmic one.
 */
#include "analysis/filters/BiQuadCalculator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

using jov::motion::analysis::drive::BiQuadCalculatorBase;
using jov::motion::analysis::drive::LowPassBiQuadCalculator;
using jov::motion::analysis::drive::NotchBiQuadCalculator;

// The message of the std::invalid_argument that f throws, or "" when it throws none.
template <class F>
std::string RefusalOf(F f)
{
    // Only std::invalid_argument is turned into text; an exception of another type escapes and
    // fails the test. Comparing with an empty result therefore means that the call was accepted.
    try {
        f();
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "";
}

TEST(BiQuadCalculatorTest, ANewCalculatorPassesEverythingThroughOnALinearGrid)
{
    // Frequency and Q already read 2000 and 0.7071, yet the coefficients are still those of a
    // filter that returns its input. They do not describe a low pass until a setter has run.
    LowPassBiQuadCalculator filter(8000.0);
    EXPECT_EQ(filter.GetFrequency(), 2000.0);
    EXPECT_EQ(filter.GetQ(), 0.7071067811865475);
    const auto& c = filter.GetCoefficients();
    EXPECT_EQ((std::array{c.K, c.A1, c.A2, c.B0, c.B1, c.B2}), (std::array{1.0, 0.0, 0.0, 1.0, 0.0, 0.0}));

    const auto response = filter.GetResponse();
    for (int i = 0; i < BiQuadCalculatorBase::kResponsePoints; ++i) {
        // 501 points span 0 to 4000 Hz, half the sample rate, so the step is 4000 / 500 = 8 Hz.
        EXPECT_NEAR(response[i].frequency, 8.0 * i, 1e-9);
        EXPECT_EQ(response[i].magnitude, 0.0);
        EXPECT_EQ(response[i].phase, 0.0);
    }
}

TEST(BiQuadCalculatorTest, LowPassAndNotchCoefficientsOfTheWorkedExamples)
{
    LowPassBiQuadCalculator lowPass(8000.0);
    // Setting the frequency it already reports is not redundant: this call replaces the
    // pass-through coefficients with those of a low pass.
    lowPass.SetFrequency(2000.0);
    const auto& l = lowPass.GetCoefficients();
    EXPECT_NEAR(l.B0, 0.2928932188134524, 1e-15);
    EXPECT_NEAR(l.B1, 0.5857864376269049, 1e-15);
    EXPECT_NEAR(l.B2, 0.2928932188134524, 1e-15);
    EXPECT_NEAR(l.A1, 0.0, 1e-15);
    // The A values carry the sign of feedback that is added, so the gain at zero frequency is (B0
    // + B1 + B2) / (1 - A1 - A2). Here both parts are 1.17157, which gives unity.
    EXPECT_NEAR(l.A2, -0.17157287525380988, 1e-15);
    EXPECT_EQ(l.K, 1.0);

    NotchBiQuadCalculator notch(8000.0);
    notch.SetQ(2.0);
    notch.SetFrequency(1000.0);
    const auto& n = notch.GetCoefficients();
    // A notch has equal B0 and B2, and B1 is the negative of A1. At zero frequency both parts of
    // the gain come to about 0.49779, so it is unity again.
    EXPECT_NEAR(n.B0, 0.8497788951776652, 1e-15);
    EXPECT_NEAR(n.B1, -1.2017688385786787, 1e-15);
    EXPECT_NEAR(n.B2, 0.8497788951776652, 1e-15);
    EXPECT_NEAR(n.A1, 1.2017688385786787, 1e-15);
    EXPECT_NEAR(n.A2, -0.6995577903553303, 1e-15);
}

TEST(BiQuadCalculatorTest, FrequencyAndQAreCheckedAndARefusedValueChangesNothing)
{
    LowPassBiQuadCalculator filter(8000.0);
    filter.SetFrequency(1000.0);
    // Plain auto makes a copy here; a reference could follow later changes and make the comparison
    // below meaningless.
    const auto before = filter.GetCoefficients();

    EXPECT_EQ(RefusalOf([&] { filter.SetFrequency(0.0); }), "Frequency must be greater than 0.0");
    EXPECT_EQ(RefusalOf([&] { filter.SetFrequency(-1.0); }), "Frequency must be greater than 0.0");
    // NaN must fall under the lower bound's refusal, although it is neither above nor below zero.
    EXPECT_EQ(RefusalOf([&] { filter.SetFrequency(std::nan("")); }), "Frequency must be greater than 0.0");
    EXPECT_EQ(RefusalOf([&] { filter.SetFrequency(4000.5); }), "Frequency must be less than NyQuist Frequency of 4000");
    EXPECT_EQ(RefusalOf([&] { filter.SetQ(0.0); }), "Q must be greater than 0.0");
    EXPECT_EQ(filter.GetFrequency(), 1000.0);
    EXPECT_EQ(filter.GetQ(), 0.7071067811865475);
    EXPECT_EQ(filter.GetCoefficients().B0, before.B0);

    // The Nyquist frequency itself passes the frequency checks.
    EXPECT_THAT(RefusalOf([&] { filter.SetFrequency(4000.0); }), testing::Not(testing::HasSubstr("NyQuist")));

    // The bound in the message follows the sample rate: 62500 / 2 = 31250.
    LowPassBiQuadCalculator fast(62500.0);
    EXPECT_EQ(RefusalOf([&] { fast.SetFrequency(40000.0); }), "Frequency must be less than NyQuist Frequency of 31250");
}

TEST(BiQuadCalculatorTest, AValueWhoseCoefficientsTheDriveCannotHoldChangesNothing)
{
    // A vanishing Q drives A2 to 1, which the drive cannot hold.
    LowPassBiQuadCalculator filter(8000.0);
    filter.SetFrequency(1000.0);
    const auto before = filter.GetCoefficients();
    // Q itself is positive and passes its own check; the refusal comes only once the coefficients
    // are worked out. Q must then return to its former value, or it would no longer match the
    // coefficients still in force.
    EXPECT_EQ(RefusalOf([&] { filter.SetQ(1e-300); }), "A2 cannot be greater than abs(1.0)");
    EXPECT_EQ(filter.GetQ(), 0.7071067811865475);
    EXPECT_EQ(filter.GetFrequency(), 1000.0);
    EXPECT_EQ(filter.GetCoefficients().A2, before.A2);
    EXPECT_EQ(filter.GetCoefficients().B0, before.B0);
}

TEST(BiQuadCalculatorTest, CoefficientChecksInTheirOrderWithExclusiveBounds)
{
    LowPassBiQuadCalculator filter(8000.0);
    struct Case {
        std::array<double, 6> values;  // K, A1, A2, B0, B1, B2
        const char* message;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The first row breaks every limit at once and so proves that K is checked first. The rows
    // with 2.0 or 1.0 sit exactly on a limit and are refused despite the wording "greater than";
    // the last row stays just inside on all of them. NaN counts as out of range.
    const Case cases[] = {
        {{0.0, 5.0, 5.0, 5.0, 5.0, 5.0}, "K cannot equal 0."},
        {{1.0, 2.0, 0.0, 1.0, 0.0, 0.0}, "A1 cannot be greater than abs(2.0)"},
        {{1.0, 0.0, -1.0, 1.0, 0.0, 0.0}, "A2 cannot be greater than abs(1.0)"},
        {{1.0, 0.0, 0.0, 2.0, 0.0, 0.0}, "B0 cannot be greater than abs(2.0)"},
        {{1.0, 0.0, 0.0, 1.0, -2.0, 0.0}, "B1 cannot be greater than abs(2.0)"},
        {{1.0, 0.0, 0.0, 1.0, 0.0, 2.0}, "B2 cannot be greater than abs(2.0)"},
        {{1.0, nan, 0.0, 1.0, 0.0, 0.0}, "A1 cannot be greater than abs(2.0)"},
        {{1.0, 1.99, -0.99, 1.99, -1.99, 1.99}, ""},
    };
    for (const Case& c : cases) {
        const auto& v = c.values;
        EXPECT_EQ(RefusalOf([&] { filter.SetCoefficients(v[0], v[1], v[2], v[3], v[4], v[5]); }), c.message);
    }
    EXPECT_EQ(filter.GetCoefficients().A1, 1.99);  // only the last case was stored
}

TEST(BiQuadCalculatorTest, ANotchReadsTheFloorAtItsCentreAndUnityAtDirectCurrent)
{
    NotchBiQuadCalculator notch(8000.0);
    notch.SetQ(2.0);
    notch.SetFrequency(1000.0);  // grid step 8 Hz: 1000 Hz is point 125
    const auto response = notch.GetResponse();
    EXPECT_NEAR(response[0].magnitude, 0.0, 1e-12);
    EXPECT_NEAR(response[125].frequency, 1000.0, 1e-9);
    // A perfect notch has zero gain at its centre, which has no finite decibel value, so the test
    // asks only for something very low.
    EXPECT_LT(response[125].magnitude, -150.0);

    LowPassBiQuadCalculator lowPass(8000.0);
    lowPass.SetFrequency(800.0);
    const auto lp = lowPass.GetResponse();
    // Second-order Butterworth: -3 dB at the corner (point 100), falling above it.
    EXPECT_NEAR(lp[100].magnitude, -3.0103, 1e-3);
    // Point 400 is 3200 Hz, four times the corner frequency.
    EXPECT_LT(lp[400].magnitude, -30.0);
}

TEST(BiQuadCalculatorTest, SwitchingTheGridRebuildsIt)
{
    LowPassBiQuadCalculator filter(8000.0);
    filter.SetFrequency(500.0);
    // The result is dropped on purpose: this call builds the linear grid, so the next one must
    // replace an existing grid and not merely create the first.
    filter.GetResponse();

    filter.SetFrequencyScale(1);
    auto response = filter.GetResponse();
    EXPECT_NEAR(response.front().frequency, 1.0, 1e-12);
    EXPECT_NEAR(response.back().frequency, 4000.0, 1e-6);
    // The logarithmic grid has equal ratios between points, so the middle one, 250 of 0 to 500, is
    // the geometric mean of 1 and 4000, about 63.2 Hz.
    EXPECT_NEAR(response[250].frequency, std::sqrt(4000.0), 1e-6);

    filter.SetFrequencyScale(0);
    filter.SetFrequencyScale(0);  // the same scale changes nothing
    EXPECT_EQ(filter.GetFrequencyScale(), 0);
    response = filter.GetResponse();
    // Point 1 back at 8 Hz shows that the linear grid was rebuilt and that the repeated call did
    // not disturb it.
    EXPECT_EQ(response[1].frequency, 8.0);
}

}  // namespace
