/*
 * Pins down the grid builders, element-wise operations, reductions and unit conversions on number
 * sequences. Grids that can be represented exactly are compared with ==, so a change in how points
 * are computed can fail a test even when the error is only rounding.
 */
#include "tunecore/FrequencyGrids.h"
#include "tunecore/Sequence.h"

#include <gtest/gtest.h>

#include <numbers>
#include <stdexcept>

namespace jov::Simulation {
namespace {

TEST(Sequence, GridsHoldTheirEndPoints)
{
    const Sequence integers = arange(1.0, 1000.0, 1.0);
    ASSERT_EQ(integers.size(), 1000u);
    EXPECT_EQ(integers.front(), 1.0);
    EXPECT_EQ(integers.back(), 1000.0);

    // The bounds are the frequencies themselves, not exponents. Neighbours differ by the constant
    // factor 10^(4/9999), so the first and last ratios must agree.
    const Sequence log = logspace(1.0, 10000.0, 10000, Endpoint::Included);
    ASSERT_EQ(log.size(), 10000u);
    EXPECT_EQ(log.front(), 1.0);
    EXPECT_NEAR(log.back(), 10000.0, 1e-9);
    EXPECT_NEAR(log[1] / log[0], log[9999] / log[9998], 1e-12);

    EXPECT_EQ(linspace(1.0, 500.0, 500, Endpoint::Included), arange(1.0, 500.0, 1.0));
    // Leaving out the end point divides the span by 4 instead of 3, which gives steps of 0.25.
    EXPECT_EQ(linspace(0.0, 1.0, 4, Endpoint::Excluded), (Sequence{0.0, 0.25, 0.5, 0.75}));
    EXPECT_TRUE(linspace(0.0, 1.0, 0, Endpoint::Included).empty());
    EXPECT_EQ(indexRange(3), (Sequence{0.0, 1.0, 2.0}));
    // A negative step counts down, and the end value is still part of the result.
    EXPECT_EQ(arange(1.0, 0.0, -0.5), (Sequence{1.0, 0.5, 0.0}));
}

TEST(Sequence, SharedGridsAreTheSpecifiedOnes)
{
    EXPECT_EQ(FrequencyGrids::logarithmic(), logspace(1.0, 10000.0, 10000, Endpoint::Included));
    EXPECT_EQ(FrequencyGrids::integer(), arange(1.0, 1000.0, 1.0));
    EXPECT_EQ(FrequencyGrids::linear500(), arange(1.0, 500.0, 1.0));
}

TEST(Sequence, ElementWiseOperationsNeedEqualLengths)
{
    EXPECT_EQ(product({1, 2, 3}, {2, 2, 2}), (Sequence{2, 4, 6}));
    EXPECT_EQ(difference({1, 2}, {1, 1}), (Sequence{0, 1}));
    EXPECT_EQ(quotient({1, 2}, {2, 4}), (Sequence{0.5, 0.5}));
    EXPECT_EQ(minus({1, 2}, 1.0), (Sequence{0, 1}));
    try {
        // A length mismatch must throw rather than cut the result to the shorter input.
        product({1, 2, 3}, {1, 2, 3, 4});
        FAIL() << "no error for different lengths";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "element-wise operations require arrays of the same size.");
    }
}

TEST(Sequence, ReductionsPickTheFirstLargest)
{
    const Sequence values{1.0, 5.0, 2.0, 5.0};
    EXPECT_EQ(sum(values), 13.0);
    EXPECT_EQ(mean(values), 3.25);
    EXPECT_EQ(largest(values), 5.0);
    // The value 5 occurs at indices 1 and 3, and the first one wins.
    EXPECT_EQ(indexOfLargest(values), 1u);
}

TEST(Sequence, ComplexHelpersConvertUnits)
{
    EXPECT_DOUBLE_EQ(magnitude({3.0, 4.0}), 5.0);
    EXPECT_DOUBLE_EQ(magnitude({10.0, 0.0}, MagnitudeUnit::Decibel), 20.0);
    EXPECT_DOUBLE_EQ(phase({-1.0, 0.0}), std::numbers::pi);
    EXPECT_DOUBLE_EQ(phase({0.0, 1.0}, PhaseUnit::Degrees), 90.0);
    // 20 dB is 10^(20/20) = 10, and a phase of 180 degrees turns it to -10. The imaginary part is
    // only near zero because pi is rounded.
    const Complex fromDb = fromMagnitudePhase(20.0, 180.0, MagnitudeUnit::Decibel, PhaseUnit::Degrees);
    EXPECT_NEAR(fromDb.real(), -10.0, 1e-12);
    EXPECT_NEAR(fromDb.imag(), 0.0, 1e-12);
    const ComplexSequence values = fromMagnitudePhase(Sequence{2.0}, Sequence{std::numbers::pi / 2});
    EXPECT_NEAR(values[0].imag(), 2.0, 1e-15);
}

}  // namespace
}  // namespace jov::Simulation
