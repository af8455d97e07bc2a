#include "config/values/FixedPointFormat.h"
#include "config/values/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace jov::motion::drive::config {
namespace {

struct FormatCase {
    bool isSigned;
    int totalBits;
    int fractionBits;
    double resolution;
    double maximum;
    double minimum;
};

TEST(FixedPointFormat, ResolutionAndRangeFollowFromTheBits)
{
    const double r16 = std::ldexp(1.0, -16);
    const double r30 = std::ldexp(1.0, -30);
    const double r32 = std::ldexp(1.0, -32);
    const double r41 = std::ldexp(1.0, -41);
    const FormatCase cases[] = {
        {false, 16, 0, 1, 65535, 0},
        {true, 16, 0, 1, 32767, -32768},
        {true, 16, 14, 0.00006103515625, 1.99993896484375, -2},
        {true, 32, 16, r16, 32768 - r16, -32768},
        {true, 32, 30, r30, 2 - r30, -2},
        {false, 32, 32, r32, 1 - r32, 0},
        {true, 32, 41, r41, std::ldexp(1.0, -10) - r41, -std::ldexp(1.0, -10)},
        {true, 64, 32, r32, std::ldexp(1.0, 31), -std::ldexp(1.0, 31)},
        // Too wide for a 64-bit scale: whole data blocks and 64 integer bits.
        {false, 19392, 0, 0, 0, 0},
        {true, 64, 0, 0, 0, 0},
        {false, 64, 0, 0, 0, 0},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.isSigned << "," << c.totalBits << "," << c.fractionBits);
        const FixedPointFormat& f = FixedPointFormat::Get(c.isSigned, c.totalBits, c.fractionBits);
        EXPECT_EQ(f.GetResolution(), c.resolution);
        EXPECT_EQ(f.GetMaximum(), c.maximum);
        EXPECT_EQ(f.GetMinimum(), c.minimum);
        EXPECT_TRUE(f.Matches(c.isSigned, c.totalBits, c.fractionBits));
        EXPECT_EQ(f.IsInteger(), c.fractionBits == 0);
    }
}

TEST(FixedPointFormat, OneSharedInstancePerTriple)
{
    const FixedPointFormat& a = FixedPointFormat::Get(true, 16, 14);
    EXPECT_EQ(&a, &FixedPointFormat::Get(true, 16, 14));
    const FixedPointFormat& u = FixedPointFormat::Get(false, 16, 14);
    EXPECT_NE(&a, &u);
    EXPECT_FALSE(u.IsSigned());
}

TEST(FixedPointFormat, RangeTestRefusesNaNAndBlockFormatsAcceptOnlyZero)
{
    const FixedPointFormat& f = FixedPointFormat::Get(true, 16, 0);
    EXPECT_TRUE(f.IsInRange(-32768));
    EXPECT_FALSE(f.IsInRange(32767.5));
    EXPECT_FALSE(f.IsInRange(std::numeric_limits<double>::quiet_NaN()));
    const FixedPointFormat& block = FixedPointFormat::Get(false, 5152, 0);
    EXPECT_TRUE(block.IsInRange(0));
    EXPECT_FALSE(block.IsInRange(1));
}

TEST(FixedPointFormat, QuantizeSnapsToStepsAndEnds)
{
    const FixedPointFormat& u16 = FixedPointFormat::Get(false, 16, 0);
    EXPECT_EQ(u16.Quantize(65534.6), 65535);
    EXPECT_EQ(u16.Quantize(-3), 0);
    EXPECT_EQ(u16.Quantize(2.5), 3);
    const FixedPointFormat& q14 = FixedPointFormat::Get(true, 16, 14);
    EXPECT_EQ(q14.Quantize(1.99995), 1.99993896484375);
    EXPECT_EQ(q14.Quantize(0.1), 0.0999755859375);
    EXPECT_EQ(q14.Quantize(-1.99999), -2);
    EXPECT_EQ(q14.Quantize(0.00003051757812), 0);
    EXPECT_EQ(q14.Quantize(-0.00003051757812), 0);
    EXPECT_EQ(q14.Quantize(-0.0000305175781250001), -0.00006103515625);  // just past half a step
    EXPECT_EQ(FixedPointFormat::Get(false, 21312, 0).Quantize(17.0), 0);
}

TEST(FixedPointFormat, RoundForDisplayWorkedResults)
{
    EXPECT_EQ(FixedPointFormat::Get(true, 32, 16).RoundForDisplay(1.23456789, 1, 1), 1.23457);
    EXPECT_EQ(FixedPointFormat::Get(true, 32, 0).RoundForDisplay(123456.4, 1, 0.001), 123.456);
    EXPECT_EQ(FixedPointFormat::Get(true, 16, 0).RoundForDisplay(3, 1, 250), 800);
    EXPECT_EQ(FixedPointFormat::Get(true, 16, 14).RoundForDisplay(-0.3, 1, 1), -0.3);
}

TEST(FixedPointFormat, RoundForDisplayEdgeCases)
{
    const FixedPointFormat& s16 = FixedPointFormat::Get(true, 16, 0);
    // The step interval around 0 touches zero.
    EXPECT_EQ(s16.RoundForDisplay(0, 1, 1), 0);
    // The shown value is value x factor; its step is one format step times scale times factor, so a
    // step of 2 around 200 rounds to hundreds while one around 201 keeps the units.
    EXPECT_EQ(s16.RoundForDisplay(200, 2, 1), 200);
    EXPECT_EQ(s16.RoundForDisplay(201, 2, 1), 201);
    EXPECT_EQ(s16.RoundForDisplay(200, 2, -1), -200);
    // value / scale is limited to the format's range.
    EXPECT_EQ(s16.RoundForDisplay(1e9, 1, 1), 32767);
    // A zero-width step (block format) returns its lower edge, 0.
    EXPECT_EQ(FixedPointFormat::Get(false, 19392, 0).RoundForDisplay(5, 1, 1), 0);
    // A step too fine for any power of ten that fits 64 bits gives 0 instead of looping or overflowing.
    EXPECT_EQ(FixedPointFormat::Get(true, 32, 30).RoundForDisplay(1.5, 1, 1e-25), 0);
    // A step too coarse for 64-bit powers of ten gives 0 as well.
    EXPECT_EQ(s16.RoundForDisplay(3, 1, 1e30), 0);
}

TEST(Rounding, RoundToStepKeepsStepMultiplesOfTheLimits)
{
    EXPECT_EQ(RoundToStep(7.5, 5, 2, 12), 10);
    EXPECT_EQ(RoundToStep(1, 5, 7, 12), 5);
    EXPECT_EQ(RoundToStep(14, 5, 2, 12), 10);
    EXPECT_EQ(RoundToStep(-7.5, 5, -12, 12), -10);
}

TEST(Rounding, RoundToSignificantDigits)
{
    EXPECT_DOUBLE_EQ(RoundToSignificantDigits(0.012345, 3), 0.0123);
    EXPECT_DOUBLE_EQ(RoundToSignificantDigits(98765, 2), 99000);
    EXPECT_DOUBLE_EQ(RoundToSignificantDigits(-2.5, 1), -3);
    EXPECT_EQ(RoundToSignificantDigits(0, 3), 0);
}

TEST(Rounding, Power)
{
    EXPECT_EQ(Power(10, 3u), 1000);
    EXPECT_EQ(Power(2, -2.0), 0.25);
    EXPECT_EQ(Power(7, 0u), 1);
}

}  // namespace
}  // namespace jov::motion::drive::config
