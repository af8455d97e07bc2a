#include "config/PredefinedUnit.h"
#include "config/units/PredefinedUnits.h"
#include "config/units/Quantity.h"
#include "config/units/UnitIds.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::config {
namespace {

using testing_support::Unit;

double Convert(double value, std::int32_t fromUnit, std::int32_t toUnit)
{
    Quantity target(Unit(toUnit));
    target.ConvertFrom(Quantity(value, Unit(fromUnit)));
    return target.GetValue();
}

TEST(QuantityTest, ConvertsBetweenUnitsOfOneQuantity)
{
    struct Case {
        double value;
        std::int32_t from;
        std::int32_t to;
        double expected;
        double tolerance;
    };
    const Case cases[] = {
        {1.0, UnitIds::RevolutionsPerMinute, UnitIds::RadiansPerSecond, 0.10471975511965977, 0.0},
        {1.0, UnitIds::Pound, UnitIds::Newton, 4.4482216, 1e-7},
        {1.0, UnitIds::OunceInch, UnitIds::NewtonMetre, 0.0070616, 1e-7},
        {1.0, UnitIds::PoundFoot, UnitIds::NewtonMetre, 1.3558179, 1e-7},
        {1.0, UnitIds::Ounce, UnitIds::Newton, 0.2780139, 1e-7},
        {60.0, UnitIds::RevolutionsPerMinutePerSecond, UnitIds::RevolutionsPerSecondSquared, 1.0, 1e-15},
        {9.0, UnitIds::DegreeFahrenheit, UnitIds::DegreeCelsius, 5.0, 1e-15},  // a difference: no offset
        {1.0, UnitIds::Foot, UnitIds::Inch, 12.0, 1e-14},
        {2.5, UnitIds::Minute, UnitIds::Millisecond, 150000.0, 1e-9},
        {1.0, UnitIds::Volt, UnitIds::Volt, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        EXPECT_NEAR(Convert(c.value, c.from, c.to), c.expected, c.tolerance);
    }
}

TEST(QuantityTest, IncompatibleConversionGivesZero)
{
    Quantity target(7.0, Unit(UnitIds::RadiansPerSecond));
    target.ConvertFrom(Quantity(100.0, Unit(UnitIds::CountsPerSecond)));
    EXPECT_EQ(target.GetValue(), 0.0);
    EXPECT_EQ(target.GetUnit(), Unit(UnitIds::RadiansPerSecond));

    EXPECT_EQ(Convert(1.0, UnitIds::MetresPerSecond, UnitIds::Metre), 0.0);
}

TEST(QuantityTest, ConvertingIntoItselfKeepsTheValue)
{
    Quantity speed(0.1, Unit(UnitIds::RevolutionsPerMinute));
    speed.ConvertFrom(speed);
    EXPECT_EQ(speed.GetValue(), 0.1);
}

TEST(QuantityTest, BaseValueRoundTrip)
{
    Quantity length(3.0, Unit(UnitIds::Inch));
    EXPECT_DOUBLE_EQ(length.ToBaseValue(), 0.0762);
    length.SetFromBaseValue(0.254);
    EXPECT_DOUBLE_EQ(length.GetValue(), 10.0);
}

TEST(QuantityTest, SumsConvertTheRightOperandAndSkipIncompatibleOnes)
{
    const Quantity metre(1.0, Unit(UnitIds::Metre));
    const Quantity halfMetreInCm(50.0, Unit(UnitIds::Centimetre));

    EXPECT_DOUBLE_EQ((metre + halfMetreInCm).GetValue(), 1.5);
    EXPECT_DOUBLE_EQ((halfMetreInCm - metre).GetValue(), -50.0);
    EXPECT_EQ((metre + Quantity(5.0, Unit(UnitIds::Second))).GetValue(), 1.0);

    Quantity total = metre;
    total -= Quantity(5.0, Unit(UnitIds::Count));
    EXPECT_EQ(total.GetValue(), 1.0);
}

TEST(QuantityTest, ProductsAndQuotientsCombineUnits)
{
    const Quantity distance(10.0, Unit(UnitIds::Metre));
    const Quantity time(4.0, Unit(UnitIds::Second));

    const Quantity speed = distance / time;
    EXPECT_EQ(speed.GetValue(), 2.5);
    EXPECT_EQ(speed.GetUnit(), Unit(UnitIds::MetresPerSecond));

    const Quantity back = speed * time;
    EXPECT_EQ(back.GetValue(), 10.0);
    EXPECT_EQ(back.GetUnit(), Unit(UnitIds::Metre));
}

TEST(QuantityTest, ComparisonsUseTheOtherValueInThisUnit)
{
    const Quantity metre(1.0, Unit(UnitIds::Metre));
    const Quantity hundredCm(100.0, Unit(UnitIds::Centimetre));
    const Quantity foot(1.0, Unit(UnitIds::Foot));

    EXPECT_TRUE(metre == hundredCm);
    EXPECT_TRUE(foot < metre);
    EXPECT_TRUE(foot <= metre);
    EXPECT_TRUE(metre > foot);
    EXPECT_TRUE(metre >= hundredCm);
    EXPECT_TRUE(metre <= hundredCm);
    EXPECT_FALSE(metre < hundredCm);
    EXPECT_FALSE(metre > hundredCm);
}

TEST(QuantityTest, ToleranceWidensEqualityAndNarrowsOrdering)
{
    Quantity nominal(1.0, Unit(UnitIds::Metre));
    nominal.SetTolerance(0.01);
    const Quantity slightlyLonger(100.5, Unit(UnitIds::Centimetre));
    const Quantity clearlyLonger(102.0, Unit(UnitIds::Centimetre));

    EXPECT_TRUE(nominal == slightlyLonger);
    EXPECT_FALSE(nominal < slightlyLonger);
    EXPECT_TRUE(nominal < clearlyLonger);

    // The other side's tolerance counts as well, converted into this unit.
    Quantity wide(100.0, Unit(UnitIds::Centimetre));
    wide.SetTolerance(3.0);
    EXPECT_TRUE(Quantity(1.02, Unit(UnitIds::Metre)) == wide);
}

TEST(QuantityTest, IncompatibleQuantitiesCompareFalseEveryWay)
{
    const Quantity angle(1.0, Unit(UnitIds::Radian));
    const Quantity count(1.0, Unit(UnitIds::Count));
    EXPECT_FALSE(angle == count);
    EXPECT_FALSE(angle < count);
    EXPECT_FALSE(angle <= count);
    EXPECT_FALSE(angle > count);
    EXPECT_FALSE(angle >= count);
}

}  // namespace
}  // namespace jov::motion::drive::config
