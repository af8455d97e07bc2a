#include "config/objects/LoopObjects.h"

#include "config/objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::config::test {
namespace {

bool Offered(int objectId, int versionIndex)
{
    return Prototype(objectId).isSupported(versionIndex, kApplication);
}

TEST(LoopObjects, FirstAndSecondFormsNeverApplyTogether)
{
    for (int id : {31, 51}) {
        EXPECT_TRUE(Offered(id, 0)) << id;
        EXPECT_TRUE(Offered(id, 21)) << id;
        EXPECT_FALSE(Offered(id, 22)) << id;
    }
    for (int id : {178, 179, 180}) {
        EXPECT_FALSE(Offered(id, 21)) << id;
        EXPECT_TRUE(Offered(id, 22)) << id;
        EXPECT_TRUE(Offered(id, 42)) << id;
    }
    EXPECT_FALSE(Offered(187, 23));
    EXPECT_TRUE(Offered(187, 24));
}

TEST(VelocityLoopConfig2, ThirdValueOfEachSetChangesAtIndex24)
{
    const config::VelocityLoopConfig2 object;
    EXPECT_EQ(OfferedParameterIds(object, 22), (std::vector<int>{0, 1, 2, 4, 5, 6, 7, 9}));
    EXPECT_EQ(OfferedParameterIds(object, 23), (std::vector<int>{0, 1, 2, 4, 5, 6, 7, 9}));
    EXPECT_EQ(OfferedParameterIds(object, 24), (std::vector<int>{0, 1, 3, 4, 5, 6, 8, 9}));
    // Every value is two words, so the second set starts after four values either way.
    EXPECT_EQ(WordOffset(object, 2, 23), 4);
    EXPECT_EQ(WordOffset(object, 3, 24), 4);
    EXPECT_EQ(WordOffset(object, 5, 23), 8);
    EXPECT_EQ(WordOffset(object, 8, 24), 12);
    EXPECT_EQ(WordCount(object, 24), 16);
}

TEST(LoopObjects, GainChecks)
{
    const config::VelocityLoopConfig first;
    const config::VelocityLoopConfig2 second;
    EXPECT_FALSE(Accepts(first, 2, -0.5));
    EXPECT_TRUE(Accepts(first, 2, 0.0));
    EXPECT_TRUE(Accepts(second, 0, -0.5, 22));  // no check of its own, only the format's range
    EXPECT_FALSE(Accepts(first, 8, -0.001));
    EXPECT_FALSE(Accepts<std::uint16_t>(first, 0, 4));

    const config::VelocityLimitsConfig limits;
    EXPECT_TRUE(Accepts(limits, 5, -100.0));
    EXPECT_FALSE(Accepts(limits, 5, 0.5));  // the negative limit is at most 0
    EXPECT_FALSE(Accepts(limits, 4, -0.5));
    EXPECT_EQ(OfferedParameterIds(limits, 16), IdRange(0, 6));
    EXPECT_EQ(OfferedParameterIds(limits, 17), (std::vector<int>{0, 3, 4, 5, 6}));

    const config::VelocityLimitsConfig2 limits2;
    EXPECT_TRUE(Accepts<std::uint32_t>(limits2, 3, 268435456u, 22));
    EXPECT_FALSE(Accepts<std::uint32_t>(limits2, 3, 268435457u, 22));
    EXPECT_FALSE(Accepts<std::uint32_t>(limits2, 6, 268435457u, 22));
    EXPECT_TRUE(Accepts<std::uint32_t>(limits2, 7, 268435457u, 22));
}

TEST(LoopObjects, RunModeRulesOnParametersOnly)
{
    const config::ActiveIqTargetLimitsConfig active;
    EXPECT_TRUE(OfferedParameterIds(active, 1).empty());
    EXPECT_EQ(OfferedParameterIds(active, 2), IdRange(0, 2));
    EXPECT_EQ(OfferedParameterIds(active, 4), IdRange(0, 2));
    EXPECT_TRUE(OfferedParameterIds(active, 5).empty());
    // The object carries no run-mode rule, so a drive in its boot-loader lacks it.
    EXPECT_TRUE(OfferedParameterIds(active, 3, kBootloader).empty());

    const config::ACInductionConfig induction;
    EXPECT_TRUE(OfferedParameterIds(induction, 4).empty());
    EXPECT_EQ(OfferedParameterIds(induction, 5), IdRange(0, 4));
    EXPECT_TRUE(OfferedParameterIds(induction, 5, kBootloader).empty());
}

TEST(LoopObjects, Groups)
{
    const config::ACInductionConfig inductionObject;
    const config::CurrentLoopTestConfig testObject;
    const ObjectVersion induction(inductionObject, 5, kApplication);
    const ObjectVersion test(testObject, 8, kApplication);
    // Rated line and no-load current; then frequency and the two speeds.
    EXPECT_EQ(GroupOf(induction, 1), 0);
    EXPECT_EQ(GroupOf(induction, 2), 1);
    EXPECT_EQ(GroupOf(induction, 4), 1);
    // Test set-up: 0, 1, then (2, 3, 4), (5, 6), 7, 8.
    EXPECT_EQ(GroupOf(test, 2), 2);
    EXPECT_EQ(GroupOf(test, 4), 2);
    EXPECT_EQ(GroupOf(test, 5), 3);
    EXPECT_EQ(GroupOf(test, 6), 3);
    EXPECT_EQ(GroupOf(test, 8), 5);
    EXPECT_EQ(OfferedParameterIds(testObject, 8), IdRange(0, 8));
    EXPECT_TRUE(OfferedParameterIds(testObject, 7).empty());
}

TEST(PositionLoopConfig2, FeedbackDirectionFields)
{
    const config::PositionLoopConfig2 object;
    EXPECT_EQ(OfferedParameterIds(object, 24), IdRange(0, 11));
    const auto* direction = FieldEditorOn<unsigned short>(object, 5);
    ASSERT_NE(direction, nullptr);
    unsigned short word = 0;
    ASSERT_TRUE(direction->SetField(1, word, 0x7FFF));
    EXPECT_EQ(word, 0xFFFE);
}

}  // namespace
}  // namespace jov::motion::drive::config::test
