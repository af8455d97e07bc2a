/*
 * Checks the algebra of unit expressions: a scale to base units plus terms per dimension, each
 * holding base units with exponents. Multiply and Divide add or subtract exponents, and equal base
 * units cancel. Two comparisons are kept apart throughout: equality needs the same base units,
 * exponents and exact scale, while IsCompatible asks only whether values can be converted.
 */
#include "config/PredefinedUnit.h"
#include "config/units/PredefinedUnits.h"
#include "config/units/UnitExpression.h"
#include "config/units/UnitIds.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::config {
namespace {

using testing_support::Unit;

// Searches the factors of all terms and answers 0 when the base unit is absent, so a factor that
// has cancelled out and one that was never there look the same to a test.
float ExponentOf(const UnitExpression& expression, std::int32_t dimension, std::int32_t baseUnitId)
{
    for (const auto& term : expression.GetTerms()) {
        for (const auto& factor : term.factors) {
            if (term.dimension == dimension && factor.baseUnitId == baseUnitId) {
                return factor.exponent;
            }
        }
    }
    return 0.0f;
}

TEST(UnitExpressionTest, DividingTwiceEqualsDividingByTheSquare)
{
    const UnitExpression& second = Unit(UnitIds::Second);
    // Exponents add up however the division is split: time goes from 0 to -1 to -2, the same as
    // metres per second divided once more.
    const UnitExpression stepwise = Unit(UnitIds::Metre).Divide(second).Divide(second);
    const UnitExpression byVelocity = Unit(UnitIds::MetresPerSecond).Divide(second);

    EXPECT_EQ(stepwise, byVelocity);
    EXPECT_EQ(byVelocity, Unit(UnitIds::MetresPerSecondSquared));
    EXPECT_EQ(byVelocity.GetScale(), 1.0);
    ASSERT_EQ(byVelocity.GetTerms().size(), 2u);
    EXPECT_EQ(ExponentOf(byVelocity, Dimensions::Length, UnitIds::Metre), 1.0f);
    EXPECT_EQ(ExponentOf(byVelocity, Dimensions::Time, UnitIds::Second), -2.0f);
}

TEST(UnitExpressionTest, PoundInchKeepsFootAndInchApartAndConvertsToNewtonMetre)
{
    const UnitExpression& poundInch = Unit(UnitIds::PoundInch);

    // Inch and foot stay two factors of exponent 1 within length and are not merged into one of
    // exponent 2. The scale alone carries the sizes: 4.4482216 N times 0.0254 m is about
    // 0.1129848.
    EXPECT_EQ(ExponentOf(poundInch, Dimensions::Length, UnitIds::Inch), 1.0f);
    EXPECT_EQ(ExponentOf(poundInch, Dimensions::Length, UnitIds::Foot), 1.0f);
    EXPECT_NEAR(poundInch.GetScale(), 0.112984829026019, 1e-15);
    // Length counts as 1 + 1 = 2 here, as in the newton metre, so the two convert, yet their
    // different base units keep them unequal.
    EXPECT_TRUE(poundInch.IsCompatible(Unit(UnitIds::NewtonMetre)));
    EXPECT_FALSE(poundInch == Unit(UnitIds::NewtonMetre));
}

TEST(UnitExpressionTest, FactorsStaySortedWhicheverOrderTheyAreMultiplied)
{
    const UnitExpression footInch = Unit(UnitIds::Foot).Multiply(Unit(UnitIds::Inch));
    const UnitExpression inchFoot = Unit(UnitIds::Inch).Multiply(Unit(UnitIds::Foot));
    EXPECT_EQ(footInch, inchFoot);
    ASSERT_EQ(footInch.GetTerms().size(), 1u);
    // The inch comes first in both products. This fixed order lets equality ignore the order of
    // multiplication.
    EXPECT_EQ(footInch.GetTerms()[0].factors[0].baseUnitId, UnitIds::Inch);
}

TEST(UnitExpressionTest, CancellingLengthsLeavesADimensionlessRatioButNotACount)
{
    const UnitExpression metrePerMetre = Unit(UnitIds::Metre).Divide(Unit(UnitIds::Metre));
    // Inch and foot are different base units, so they do not cancel as factors; their length
    // exponents sum to 1 - 1 = 0, which makes the result compatible with a plain ratio.
    const UnitExpression inchPerFoot = Unit(UnitIds::Inch).Divide(Unit(UnitIds::Foot));

    EXPECT_TRUE(metrePerMetre.GetTerms().empty());
    EXPECT_TRUE(metrePerMetre.IsCompatible(UnitExpression()));
    EXPECT_TRUE(metrePerMetre.IsCompatible(inchPerFoot));
    EXPECT_TRUE(inchPerFoot.IsCompatible(metrePerMetre));
    // Checked in both directions, since a comparison that walks the terms of one side only would
    // miss a kind that exists on the other.
    EXPECT_FALSE(metrePerMetre.IsCompatible(Unit(UnitIds::Count)));
    EXPECT_FALSE(Unit(UnitIds::Count).IsCompatible(metrePerMetre));
}

TEST(UnitExpressionTest, KindUnitsOnlyConvertIntoThemselves)
{
    const UnitExpression& count = Unit(UnitIds::Count);
    EXPECT_TRUE(count.IsCompatible(count));
    EXPECT_FALSE(count.IsCompatible(Unit(UnitIds::Ratio)));
    EXPECT_FALSE(count.IsCompatible(Unit(UnitIds::Value)));
    EXPECT_FALSE(count.IsCompatible(Unit(UnitIds::Radian)));
    // Both have time exponent -1, but counts never become angles.
    EXPECT_FALSE(Unit(UnitIds::CountsPerSecond).IsCompatible(Unit(UnitIds::RadiansPerSecond)));
    EXPECT_FALSE(Unit(UnitIds::RadiansPerSecond).IsCompatible(Unit(UnitIds::CountsPerSecond)));
    // Same kind, and time exponent -2 on both sides. That one side divides by milliseconds changes
    // the scale, which compatibility ignores.
    EXPECT_TRUE(Unit(UnitIds::CountsPerSecondSquared)
                    .IsCompatible(Unit(UnitIds::CountsPerSecond).Divide(Unit(UnitIds::Millisecond))));
}

TEST(UnitExpressionTest, CompatibilityComparesEveryDimension)
{
    EXPECT_TRUE(Unit(UnitIds::RevolutionsPerMinutePerSecond).IsCompatible(Unit(UnitIds::RadiansPerSecondSquared)));
    EXPECT_FALSE(Unit(UnitIds::RadiansPerSecond).IsCompatible(Unit(UnitIds::RadiansPerSecondSquared)));
    EXPECT_FALSE(Unit(UnitIds::MetresPerSecond).IsCompatible(Unit(UnitIds::RadiansPerSecond)));
    // The newton metre has one length more than the newton, so matching the remaining dimensions
    // is not enough.
    EXPECT_FALSE(Unit(UnitIds::NewtonMetre).IsCompatible(Unit(UnitIds::Newton)));
    EXPECT_FALSE(Unit(UnitIds::Metre).IsCompatible(UnitExpression()));
    EXPECT_TRUE(Unit(UnitIds::Ohm).IsCompatible(Unit(UnitIds::Volt).Divide(Unit(UnitIds::Ampere))));
}

TEST(UnitExpressionTest, IdentityNeedsTheExactScale)
{
    EXPECT_EQ(UnitExpression::FromBaseUnit(Dimensions::Length, UnitIds::Metre), Unit(UnitIds::Metre));
    // Equality has no tolerance: a relative difference of one in ten million already makes another
    // unit.
    EXPECT_FALSE(UnitExpression::FromBaseUnit(Dimensions::Length, UnitIds::Metre, 1.0000001) == Unit(UnitIds::Metre));
    // Same size in metres, different base units.
    EXPECT_FALSE(UnitExpression::FromBaseUnit(Dimensions::Length, UnitIds::Millimetre, 0.001) ==
                 UnitExpression::FromBaseUnit(Dimensions::Length, UnitIds::Centimetre, 0.001));
}

TEST(UnitExpressionTest, InPlaceFormsMatchTheCopyingForms)
{
    UnitExpression velocity = Unit(UnitIds::Foot);
    velocity.DivideBy(Unit(UnitIds::Second));
    EXPECT_EQ(velocity, Unit(UnitIds::FeetPerSecond));
    // Multiplying back must remove the time factor completely; a leftover with exponent 0 would
    // make the result differ from the plain foot.
    velocity.MultiplyBy(Unit(UnitIds::Second));
    EXPECT_EQ(velocity, Unit(UnitIds::Foot));
    // Ten feet are 10 × 0.3048 = 3.048 metres, and FromBase reverses that.
    EXPECT_DOUBLE_EQ(velocity.ToBase(10.0), 3.048);
    EXPECT_DOUBLE_EQ(velocity.FromBase(3.048), 10.0);
}

}  // namespace
}  // namespace jov::motion::drive::config
