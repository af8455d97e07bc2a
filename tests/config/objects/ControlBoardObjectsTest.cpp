#include "config/objects/ControlBoardObjects.h"

#include "config/objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::config::test {
namespace {

const config::ConfigObject_Control::ModeEditor& ModeEditorOf(const config::ConfigObject_Control& object, std::size_t i)
{
    return dynamic_cast<const config::ConfigObject_Control::ModeEditor&>(*object.GetFieldEditors().at(i));
}

TEST(ConfigObject_Control, ModeEditorOnBothModeWords)
{
    const config::ConfigObject_Control object;
    ASSERT_EQ(object.GetFieldEditors().size(), 2u);
    EXPECT_EQ(ModeEditorOf(object, 0).GetParameterId(), 1);
    EXPECT_EQ(ModeEditorOf(object, 1).GetParameterId(), 2);

    const auto& editor = ModeEditorOf(object, 0);
    unsigned short value = 9;
    EXPECT_TRUE(editor.GetField(3, 0x0300, value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(editor.GetField(4, 0x0300, value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(editor.GetField(5, 0x0300, value));
    EXPECT_EQ(value, 0);
    unsigned short word = 0x0300;
    EXPECT_TRUE(editor.SetField(3, word, 1));
    EXPECT_EQ(word, 0x0400);
    EXPECT_FALSE(editor.GetField(3, 0x0000, value));
    word = 0x1234;
    EXPECT_FALSE(editor.SetField(0, word, 5));
    EXPECT_EQ(word, 0x1234);
    word = 0;
    EXPECT_TRUE(editor.SetField(8, word, 1));
    EXPECT_EQ(word, 0x8000);
}

TEST(ConfigObject_Control, ListOrderAndChecks)
{
    const config::ConfigObject_Control object;
    EXPECT_EQ(OfferedParameterIds(object, 0),
              (std::vector<int>{0,  31, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}));
    EXPECT_EQ(OfferedParameterIds(object, 1).at(6), 32);
    EXPECT_TRUE(Accepts<std::uint16_t>(object, 3, 18));
    EXPECT_FALSE(Accepts<std::uint16_t>(object, 3, 19));
    EXPECT_TRUE(Accepts<std::uint16_t>(object, 22, 63));
    EXPECT_FALSE(Accepts<std::uint16_t>(object, 11, 64));
    EXPECT_TRUE(Accepts<std::uint16_t>(object, 32, 32, 1));
    EXPECT_FALSE(Accepts<std::uint16_t>(object, 32, 12, 1));
}

TEST(CounterCommandInputModule, StartsAtIndex1)
{
    const config::CounterCommandInputModule object;
    EXPECT_TRUE(OfferedParameterIds(object, 0).empty());
    EXPECT_EQ(OfferedParameterIds(object, 1).size(), 19u);
    EXPECT_EQ(FindParameter(object, 18, 1)->GetForm(), ParameterForm::FixedPoint);
    EXPECT_TRUE(FindParameter(object, 18, 1)->GetFormat()->Matches(true, 32, 16));
    EXPECT_EQ(WordCount(object, 1), 1 + 6 * (1 + 1 + 2));
}

TEST(ControlBoardConfig, OfferedInBootloaderModeWithEveryParameter)
{
    const config::ControlBoardConfig object;
    const std::vector<int> all{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                               14, 15, 16, 17, 18, 19, 20, 21, 22, 25, 26, 27, 23, 24};
    EXPECT_EQ(OfferedParameterIds(object, 1, kBootloader), all);
    EXPECT_EQ(OfferedParameterIds(object, 1, kApplication), all);
    EXPECT_EQ(OfferedParameterIds(object, 0, kBootloader).size(), 25u);
}

TEST(DeadbandConfig, TypeWordAndVersions)
{
    const config::DeadbandConfig object;
    EXPECT_TRUE(Accepts<std::int16_t>(object, 0, 0));
    EXPECT_TRUE(Accepts<std::int16_t>(object, 0, 1));
    EXPECT_FALSE(Accepts<std::int16_t>(object, 0, 2));
    EXPECT_FALSE(Accepts<std::int16_t>(object, 3, -1));
    EXPECT_FALSE(OfferedParameterIds(object, 9).empty());
    EXPECT_TRUE(OfferedParameterIds(object, 10).empty());
    EXPECT_TRUE(OfferedParameterIds(config::ParamSigConfig(), 16).empty());
    EXPECT_EQ(WordCount(config::ParamSigConfig(), 15), 8);
    EXPECT_EQ(OfferedParameterIds(config::DynOpCodeConfig(), 0).size(), 27u);
}

}  // namespace
}  // namespace jov::motion::drive::config::test
