#include "config/objects/PowerBoardObjects.h"

#include "config/objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::config::test {
namespace {

TEST(PowerBoardConfig, SecondLayoutFromIndex7)
{
    const config::PowerBoardConfig object;
    EXPECT_EQ(OfferedParameterIds(object, 0), IdRange(0, 44));
    EXPECT_EQ(OfferedParameterIds(object, 6), IdRange(0, 45));
    EXPECT_EQ(OfferedParameterIds(object, 7), IdRanges({{46, 85}, {87, 87}}));
    EXPECT_EQ(OfferedParameterIds(object, 23), IdRange(46, 87));
    EXPECT_EQ(OfferedParameterIds(object, 28), IdRange(46, 88));
    EXPECT_TRUE(Accepts<std::uint16_t>(object, 86, 36000, 23));
    EXPECT_FALSE(Accepts<std::uint16_t>(object, 86, 36001, 23));
    // Build data texts of 25, 4, 8, 4 and 4 words, one group.
    EXPECT_EQ(WordOffset(object, 52, 7), 1 + 25 + 4 + 8 + 4 + 4);
    EXPECT_EQ(FindParameter(object, 51, 7)->GetGroupKey(), 1);
    EXPECT_EQ(FindParameter(object, 86, 23)->GetGroupKey(), 8);
}

TEST(PowerUpConfig, ChecksAndFields)
{
    const config::PowerUpConfig object;
    EXPECT_EQ(OfferedParameterIds(object, 16), IdRange(0, 1));
    EXPECT_EQ(OfferedParameterIds(object, 17), IdRange(0, 2));
    EXPECT_EQ(OfferedParameterIds(object, 23), IdRange(0, 3));
    EXPECT_TRUE(Accepts<std::uint16_t>(object, 3, 127, 23));
    EXPECT_FALSE(Accepts<std::uint16_t>(object, 3, 128, 23));
    EXPECT_FALSE(Accepts<std::uint16_t>(object, 0, 32));

    // Crash-stop detection: fields 0 to 6 single bits, field 7 bits 7 to 15.
    const auto* crashStop = FieldEditorOn<unsigned short>(object, 3);
    ASSERT_NE(crashStop, nullptr);
    unsigned short word = 0;
    ASSERT_TRUE(crashStop->SetField(7, word, 0x1FF));
    EXPECT_EQ(word, 0xFF80);
    EXPECT_FALSE(crashStop->SetField(8, word, 1));

    // Start-up sequence: fields 0 to 4 single bits, field 5 bits 5 to 15.
    const auto* sequence = FieldEditorOn<unsigned short>(object, 0);
    ASSERT_NE(sequence, nullptr);
    unsigned short value = 0;
    ASSERT_TRUE(sequence->GetField(5, 0xFFE0, value));
    EXPECT_EQ(value, 0x7FF);
    ASSERT_TRUE(sequence->GetField(4, 0x0010, value));
    EXPECT_EQ(value, 1);

    EXPECT_NE(dynamic_cast<const config::PowerUpConfig::RTTEditor*>(object.GetFieldEditors().at(1).get()), nullptr);
}

TEST(ServoTiming, ObjectsAndTheirEditor)
{
    const config::ServoTimingConfig timing;
    EXPECT_TRUE(OfferedParameterIds(timing, 14).empty());
    EXPECT_EQ(OfferedParameterIds(timing, 15), IdRange(0, 2));
    EXPECT_EQ(FindParameter(timing, 1, 15)->GetGroupKey(), 1);
    EXPECT_EQ(FindParameter(timing, 2, 15)->GetGroupKey(), 1);
    EXPECT_NE(dynamic_cast<const config::ServoTimingConfig::PWMEditor*>(FieldEditorOn<unsigned int>(timing, 0)),
              nullptr);

    const config::ServoTimingState state;
    EXPECT_EQ(state.GetAccess(), ObjectAccess::ReadOnly);
    EXPECT_TRUE(OfferedParameterIds(state, 7).empty());
    EXPECT_EQ(WordCount(state, 8), 3 + 2 + 2);
}

TEST(NewControlBoardConfig, InApplicationAndBootloaderAlike)
{
    const config::NewControlBoardConfig board;
    EXPECT_TRUE(OfferedParameterIds(board, 0).empty());
    EXPECT_EQ(OfferedParameterIds(board, 1, kBootloader), IdRange(0, 41));
    EXPECT_EQ(OfferedParameterIds(board, 1, kApplication), IdRange(0, 41));
    EXPECT_EQ(WordCount(board, 1), 5 + 25 + 4 * 5 + 2 + 3 + 25 + 4 * 5 + 18 + 4 + 133 + 1);

    const config::PowerBoardConfig power;
    EXPECT_TRUE(OfferedParameterIds(power, 7, kBootloader).empty());
    const config::HardwareDefaultValuesConfig defaults;
    EXPECT_TRUE(OfferedParameterIds(defaults, 7, kBootloader).empty());
    EXPECT_EQ(OfferedParameterIds(defaults, 0), IdRange(0, 2));
}

}  // namespace
}  // namespace jov::motion::drive::config::test
