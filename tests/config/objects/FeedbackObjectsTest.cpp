#include "config/objects/FeedbackObjects.h"

#include "config/values/ArrayParameter.h"
#include "config/ConfigTestSupport.h"
#include "config/objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::config::test {
namespace {

TEST(IncrEncoderMotorFdbkConfig, IndexFollowsTheObjectId)
{
    const config::IncrEncoderMotorFdbkConfig first(124);
    const config::IncrEncoderMotorFdbkConfig second(125);
    const config::IncrEncoderMotorFdbkConfig other(126);
    EXPECT_EQ(first.GetIndex(), 0x2070);
    EXPECT_EQ(second.GetIndex(), 0x2072);
    EXPECT_EQ(other.GetIndex(), -1);
    EXPECT_EQ(second.GetObjectId(), 125);
    EXPECT_TRUE(OfferedParameterIds(first, 0).empty());
    EXPECT_TRUE(OfferedParameterIds(second, 0).empty());
}

TEST(IncrEncoderMotorFdbkConfig, Parameters16And17ComeAndGo)
{
    const config::IncrEncoderMotorFdbkConfig object(124);
    EXPECT_EQ(OfferedParameterIds(object, 1), IdRange(0, 15));
    EXPECT_EQ(OfferedParameterIds(object, 3), IdRange(0, 17));
    EXPECT_EQ(OfferedParameterIds(object, 5), IdRange(0, 15));
    EXPECT_EQ(OfferedParameterIds(object, 10), IdRange(0, 15));
    EXPECT_EQ(OfferedParameterIds(object, 22), IdRange(0, 18));
    // Both rows of 17 keep their own checks.
    EXPECT_TRUE(Accepts(object, 17, 0.5, 3));
    EXPECT_FALSE(Accepts(object, 16, 1.5, 22));
}

TEST(IncrEncoderMotorFdbkConfig, Checks)
{
    const config::IncrEncoderMotorFdbkConfig object(124);
    EXPECT_FALSE(Accepts<std::uint32_t>(object, 1, 0, 1));
    EXPECT_TRUE(Accepts<std::uint32_t>(object, 1, 1, 1));
    EXPECT_TRUE(Accepts<std::uint32_t>(object, 1, 1073741824u, 1));
    EXPECT_FALSE(Accepts<std::uint32_t>(object, 1, 1073741825u, 1));
    EXPECT_FALSE(Accepts(object, 2, 0.5, 1));
    EXPECT_TRUE(Accepts(object, 2, 64.0, 1));
    EXPECT_FALSE(Accepts<std::uint16_t>(object, 11, 3, 1));
    // Single-precision values.
    EXPECT_TRUE(Accepts(object, 3, 1.5f, 1));
    EXPECT_FALSE(Accepts(object, 13, -0.5f, 1));
    EXPECT_FALSE(Accepts(object, 3, 1.5, 1));  // not a double parameter
}

TEST(IncrEncoderMotorFdbkConfig, ArrayOfEightWords)
{
    const config::IncrEncoderMotorFdbkConfig object(124);
    const auto* array = dynamic_cast<const ArrayParameter<unsigned short, 8>*>(FindParameter(object, 9, 1));
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->GetWordCount(), 8);
    const std::array<unsigned short, 8> values{1, 2, 3, 4, 5, 6, 7, 65535};
    std::vector<std::uint16_t> words(8);
    ASSERT_TRUE(array->storeValue(values, words));
    EXPECT_EQ(words, (std::vector<std::uint16_t>{1, 2, 3, 4, 5, 6, 7, 65535}));
}

TEST(FeedbackConfig, EndsAtIndex15)
{
    const config::FeedbackConfig object;
    EXPECT_EQ(OfferedParameterIds(object, 14), (std::vector<int>{5, 7, 8, 9, 11, 12, 13, 14, 15}));
    EXPECT_TRUE(OfferedParameterIds(object, 15).empty());
    EXPECT_FALSE(Accepts<std::uint16_t>(object, 7, 13));
    EXPECT_FALSE(Accepts(object, 12, 1.01));

    // Parameter 16 is not an id of the object: the cache editor cannot reach it.
    testing_support::TestDrive drive({&object}, 14, kApplication);
    std::uint16_t value = 0;
    EXPECT_TRUE(drive.editor.getValue<std::uint16_t>(66, 5, value));
    EXPECT_FALSE(drive.editor.getValue<std::uint16_t>(66, 16, value));
}

TEST(EncoderMemoryConfig, OneGroupOfThreeWordsFromIndex37)
{
    const config::EncoderMemoryConfig object;
    EXPECT_EQ(object.GetAccess(), ObjectAccess::WriteOnly);
    EXPECT_TRUE(OfferedParameterIds(object, 36).empty());
    EXPECT_EQ(OfferedParameterIds(object, 37), IdRange(0, 2));
    for (int id = 0; id <= 2; ++id) {
        EXPECT_EQ(FindParameter(object, id, 37)->GetGroupKey(), 1);
    }
    EXPECT_FALSE(Accepts<std::uint16_t>(object, 0, 5, 37));
}

}  // namespace
}  // namespace jov::motion::drive::config::test
