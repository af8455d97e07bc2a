#include "config/values/ParamValidator.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::config {
namespace {

TEST(ParamValidator, IntegerRangesAreInclusive)
{
    const ParamValidator_NumericRange<unsigned short> u16(0, 3);
    EXPECT_TRUE(u16.IsValid(0));
    EXPECT_TRUE(u16.IsValid(3));
    EXPECT_FALSE(u16.IsValid(4));
    const ParamValidator_NumericRange<int> i32(-5, 5);
    EXPECT_FALSE(i32.IsValid(-6));
    EXPECT_TRUE(i32.IsValid(-5));
}

TEST(ParamValidator, RealRangesTolerateATinyShortfallBelowTheMinimumOnly)
{
    const ParamValidator_NumericRange<double> d(1, 5);
    EXPECT_TRUE(d.IsValid(0.99995));
    EXPECT_TRUE(d.IsValid(0.9999));  // the difference comes out just below 0.0001
    EXPECT_FALSE(d.IsValid(0.9998));
    EXPECT_TRUE(d.IsValid(5));
    EXPECT_FALSE(d.IsValid(5.00001));
    const ParamValidator_NumericRange<float> f(1.0f, 5.0f);
    EXPECT_TRUE(f.IsValid(0.99995f));
    EXPECT_FALSE(f.IsValid(0.9998f));
    EXPECT_FALSE(f.IsValid(5.0001f));
}

TEST(ParamValidator, FixedPointRangeIsTheIntersectionWithTheFormat)
{
    const FixedPointFormat& q30 = FixedPointFormat::Get(true, 32, 30);
    const ParamValidator_FxPtRange<double> v(-2, 2, q30);
    EXPECT_FALSE(v.IsValid(2));  // above the format's maximum 2 - 2^-30
    EXPECT_TRUE(v.IsValid(-2));
    EXPECT_TRUE(v.IsValid(q30.GetMaximum()));
    EXPECT_FALSE(v.IsValid(-2.00001));  // no tolerance below the minimum
    const ParamValidator_FxPtRange<double> narrow(0, 1, q30);
    EXPECT_FALSE(narrow.IsValid(1.5));
}

TEST(ParamValidator, MaskedRangeIgnoresBitsOutsideTheMask)
{
    const ParamValidator_MaskedRange<unsigned int> v(0x3FFFFFFF, 0x181, 0x57F);
    EXPECT_TRUE(v.IsValid(0x181 | 0x80000000u));
    EXPECT_FALSE(v.IsValid(0x580));
    EXPECT_FALSE(v.IsValid(0x180));
}

TEST(ParamValidator, EnumAcceptsOnlyListedValues)
{
    const ParamValidator_Enum<unsigned short> v({1, 4, 9});
    EXPECT_TRUE(v.IsValid(4));
    EXPECT_FALSE(v.IsValid(5));
    const ParamValidator_Enum<unsigned short> empty({});
    EXPECT_FALSE(empty.IsValid(0));
}

TEST(ParamValidator, CloneIsAnIndependentCopyOfTheSameKind)
{
    const auto original = MakeFxPtRange(-5, 5, FixedPointFormat::Get(true, 16, 14));
    const auto copy = original->Clone();
    EXPECT_NE(copy.get(), original.get());
    EXPECT_NE(dynamic_cast<const ParamValidator_FxPtRange<double>*>(copy.get()), nullptr);
    EXPECT_FALSE(copy->IsValid(2));  // the format's maximum still applies in the copy
    EXPECT_TRUE(copy->IsValid(-2));
    EXPECT_TRUE(MakeEnum({7})->Clone()->IsValid(7));
    EXPECT_FALSE(MakeMaskedRange(0xFF, 1, 2)->Clone()->IsValid(3));
}

}  // namespace
}  // namespace jov::motion::drive::config
