#include "config/objects/CurrentLoopObjects.h"

#include "config/objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::config::test {
namespace {

TEST(CurrentLoopConfig, ContentChangesWithTheProtocolVersion)
{
    const config::CurrentLoopConfig object;
    EXPECT_EQ(OfferedParameterIds(object, 0), IdRanges({{1, 7}, {10, 43}}));
    EXPECT_EQ(OfferedParameterIds(object, 1), IdRanges({{1, 7}, {10, 16}, {41, 43}}));
    EXPECT_EQ(OfferedParameterIds(object, 5), IdRanges({{1, 7}, {10, 11}, {41, 43}}));
    EXPECT_EQ(OfferedParameterIds(object, 17), (std::vector<int>{0, 1, 2, 8, 9, 10, 11}));
    EXPECT_EQ(OfferedParameterIds(object, 21), (std::vector<int>{0, 1, 2, 8, 9, 10, 11}));
    EXPECT_TRUE(OfferedParameterIds(object, 22).empty());
}

TEST(CurrentLoopConfig, CommutationSetUpChecks)
{
    const config::CurrentLoopConfig object;
    EXPECT_TRUE(Accepts<std::uint16_t>(object, 17, 14));
    EXPECT_FALSE(Accepts<std::uint16_t>(object, 17, 7));  // no motor type 7
    EXPECT_TRUE(Accepts<std::uint16_t>(object, 20, 65));
    EXPECT_FALSE(Accepts<std::uint16_t>(object, 20, 9));  // sensor modes jump from 8 to 16
    EXPECT_TRUE(Accepts<std::uint16_t>(object, 31, 63));
    EXPECT_FALSE(Accepts<std::uint16_t>(object, 31, 127));  // not a valid Hall mask
    EXPECT_FALSE(Accepts<std::uint16_t>(object, 40, 4));

    // Motor type: bits 0-1, 2, 3, 4 and 5-15.
    const auto* motorType = FieldEditorOn<unsigned short>(object, 17);
    ASSERT_NE(motorType, nullptr);
    unsigned short value = 0;
    ASSERT_TRUE(motorType->GetField(4, 0xFFE0, value));
    EXPECT_EQ(value, 0x7FF);
    ASSERT_TRUE(motorType->GetField(0, 0x0003, value));
    EXPECT_EQ(value, 3);
    EXPECT_FALSE(motorType->GetField(5, 0, value));
}

TEST(CurrentLoopLimits, CurrentLimitingControlAcceptsExactly0To7InBothObjects)
{
    const config::CurrentLoopConfig loop;
    const config::CurrentLoopLimitsConfig limits;
    for (unsigned short code = 0; code <= 9; ++code) {
        EXPECT_EQ(Accepts(loop, 42, code, 0), code <= 7) << code;
        EXPECT_EQ(Accepts(limits, 0, code, 17), code <= 7) << code;
    }
}

TEST(CurrentLoopLimitsConfig, TorqueProducingLimitsFromIndex28)
{
    const config::CurrentLoopLimitsConfig object;
    EXPECT_TRUE(OfferedParameterIds(object, 16).empty());
    EXPECT_EQ(OfferedParameterIds(object, 27), IdRange(0, 8));
    EXPECT_EQ(OfferedParameterIds(object, 28), IdRange(0, 11));
    EXPECT_FALSE(Accepts(object, 9, 1.0, 27));

    EXPECT_TRUE(Accepts(object, 9, 1.0, 28));
    EXPECT_FALSE(Accepts(object, 9, 1.01, 28));
    EXPECT_TRUE(Accepts(object, 10, 0.0, 28));
    EXPECT_TRUE(Accepts(object, 11, 2.0, 28));
    EXPECT_FALSE(Accepts(object, 11, 2.01, 28));

    // Peak and continuous current limit travel as one group.
    EXPECT_EQ(FindParameter(object, 1, 17)->GetGroupKey(), 1);
    EXPECT_EQ(FindParameter(object, 2, 17)->GetGroupKey(), 1);
    EXPECT_EQ(FindParameter(object, 3, 17)->GetGroupKey(), 0);
}

}  // namespace
}  // namespace jov::motion::drive::config::test
