#include "config/objects/MotionObjects.h"

#include "config/values/FixedPointFormat.h"
#include "config/objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::config::test {
namespace {

TEST(HomingConfig, MethodCodesAndBackoffFromIndex23)
{
    const config::HomingConfig object;
    for (unsigned short method : {254, 255, 1, 14, 17, 30, 33, 35}) {
        EXPECT_TRUE(Accepts(object, 2, method)) << method;
    }
    for (unsigned short method : {0, 15, 16, 31, 32, 36, 253}) {
        EXPECT_FALSE(Accepts(object, 2, method)) << method;
    }
    EXPECT_EQ(OfferedParameterIds(object, 22), IdRange(0, 3));
    EXPECT_EQ(OfferedParameterIds(object, 23), IdRange(0, 4));
    EXPECT_FALSE(Accepts(object, 3, -1.0));  // unsigned acceleration
}

TEST(PositionLimitsConfig, GroupsMeasuredAndTargetLimitsFromIndex20)
{
    const config::PositionLimitsConfig object;
    const ObjectVersion before(object, 19, kApplication);
    const ObjectVersion after(object, 20, kApplication);
    EXPECT_EQ(OfferedParameterIds(object, 19), IdRange(0, 10));
    EXPECT_EQ(OfferedParameterIds(object, 20), IdRanges({{0, 0}, {2, 10}}));
    for (int id = 0; id <= 10; ++id) {
        EXPECT_EQ(GroupOf(before, id), id);
    }
    // From 20 on: 0, (2, 3), 4, 5, 6, (7, 8), 9, 10.
    const std::vector<std::pair<int, int>> groups{{0, 0}, {2, 1}, {3, 1}, {4, 2}, {6, 4},
                                                  {7, 5}, {8, 5}, {9, 6}, {10, 7}};
    for (const auto& [id, group] : groups) {
        EXPECT_EQ(GroupOf(after, id), group) << id;
    }
    EXPECT_FALSE(Accepts<std::int32_t>(object, 5, -1));
    EXPECT_TRUE(Accepts<std::int32_t>(object, 6, 2147483647));
    EXPECT_TRUE(Accepts<std::int32_t>(object, 7, -1, 20));
}

TEST(PositionLoopConfig, GainsCannotBeNegative)
{
    const config::PositionLoopConfig object;
    EXPECT_FALSE(Accepts(object, 0, -0.001));
    EXPECT_TRUE(Accepts(object, 0, 0.0));
    EXPECT_TRUE(Accepts(object, 0, FixedPointFormat::Get(true, 32, 32).GetMaximum()));
    EXPECT_FALSE(Accepts(object, 8, -FixedPointFormat::Get(true, 32, 41).GetResolution()));
    EXPECT_TRUE(OfferedParameterIds(object, 24).empty());
    EXPECT_EQ(OfferedParameterIds(object, 23), IdRange(0, 11));

    const auto* direction = FieldEditorOn<unsigned short>(object, 5);
    ASSERT_NE(direction, nullptr);
    unsigned short word = 0;
    EXPECT_TRUE(direction->SetField(1, word, 1));
    EXPECT_EQ(word, 2);
    EXPECT_FALSE(direction->SetField(2, word, 1));
    EXPECT_EQ(word, 2);
}

TEST(MotionObjects, ProfilerAndEngineFields)
{
    const config::JerkLimitVelProfilerConfig profiler;
    EXPECT_TRUE(OfferedParameterIds(profiler, 21).empty());
    EXPECT_EQ(OfferedParameterIds(profiler, 22), IdRange(0, 7));
    EXPECT_TRUE(Accepts<std::uint16_t>(profiler, 4, 20000, 22));
    EXPECT_FALSE(Accepts<std::uint16_t>(profiler, 0, 20001, 22));
    EXPECT_FALSE(Accepts<std::uint32_t>(profiler, 7, 268435457u, 22));

    // The configuration word's fields: bits 0-2, 3-4, 5-8, 9 and 10-15.
    const config::MotionEngineConfig engine;
    const auto* word = FieldEditorOn<unsigned short>(engine, 0);
    ASSERT_NE(word, nullptr);
    unsigned short value = 0;
    ASSERT_TRUE(word->GetField(2, 0x01E0, value));
    EXPECT_EQ(value, 15);
    ASSERT_TRUE(word->GetField(4, 0xFC00, value));
    EXPECT_EQ(value, 63);
    EXPECT_FALSE(word->GetField(5, 0, value));
}

}  // namespace
}  // namespace jov::motion::drive::config::test
