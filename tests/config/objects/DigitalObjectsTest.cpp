#include "config/objects/DigitalObjects.h"

#include "config/fields/FieldEditor_BitField.h"
#include "config/objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace jov::motion::drive::config::test {
namespace {

bool Contains(const std::vector<int>& ids, int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

TEST(DigitalInputConfig, HasNoWords28And29)
{
    const auto ids = OfferedParameterIds(config::DigitalInputConfig(), 0);
    EXPECT_EQ(ids.size(), 33u);
    EXPECT_FALSE(Contains(ids, 28));
    EXPECT_FALSE(Contains(ids, 29));
    EXPECT_TRUE(Contains(ids, 34));
}

TEST(DigitalOutputConfig, ThermalRegulatorReplacesCaptureThreeAtIndex23)
{
    const config::DigitalOutputConfig object;
    const auto at22 = OfferedParameterIds(object, 22);
    const auto at23 = OfferedParameterIds(object, 23);
    EXPECT_TRUE(Contains(at22, 81));
    EXPECT_FALSE(Contains(at22, 82));
    EXPECT_FALSE(Contains(at23, 81));
    EXPECT_TRUE(Contains(at23, 82));
    for (int id = 100; id <= 105; ++id) {
        EXPECT_FALSE(Contains(at22, id));
        EXPECT_TRUE(Contains(at23, id));
    }
    EXPECT_FALSE(Contains(at23, 85));
    EXPECT_EQ(at22.size(), 98u);   // 0-81, 83-84, 86-99
    EXPECT_EQ(at23.size(), 104u);  // 0-80, 82-84, 86-105
}

TEST(CaptureConfig, SourcesComeFromTheirLists)
{
    const config::CaptureConfig object;
    EXPECT_FALSE(Accepts<std::uint16_t>(object, 1, 2));
    EXPECT_TRUE(Accepts<std::uint16_t>(object, 1, 1));
    EXPECT_TRUE(Accepts<std::uint16_t>(object, 2, 96));
    EXPECT_FALSE(Accepts<std::uint16_t>(object, 2, 2));
    EXPECT_TRUE(Accepts<std::uint16_t>(object, 3, 2));
    EXPECT_TRUE(Accepts<std::uint16_t>(object, 10, 219));
    EXPECT_TRUE(Accepts<std::uint16_t>(object, 11, 158));
    EXPECT_FALSE(Accepts<std::uint16_t>(object, 8, 4));
    EXPECT_EQ(OfferedParameterIds(object, 16).size(), 12u);
    EXPECT_TRUE(OfferedParameterIds(object, 17).empty());
}

TEST(PLSConfig, FieldEditorsSplitTheConfigurationWords)
{
    const config::PLSConfig object;
    EXPECT_EQ(WordCount(object, 0), 1 + 2 + 2 * (1 + 3 * 2 + 1));
    ASSERT_EQ(object.GetFieldEditors().size(), 3u);
    const auto& configuration = dynamic_cast<const FieldEditor_BitField<unsigned short>&>(*object.GetFieldEditors()[0]);
    unsigned short value = 0;
    ASSERT_TRUE(configuration.GetField(2, 0xFFFF, value));
    EXPECT_EQ(value, 1);
    ASSERT_TRUE(configuration.GetField(1, 0xFFFF, value));
    EXPECT_EQ(value, 0x7FF);
    const auto& generator = dynamic_cast<const FieldEditor_BitField<unsigned short>&>(*object.GetFieldEditors()[2]);
    EXPECT_EQ(generator.GetParameterId(), 7);
    ASSERT_TRUE(generator.GetField(6, 0xAB00, value));
    EXPECT_EQ(value, 0xAB);
    EXPECT_FALSE(generator.GetField(7, 0xAB00, value));
}

}  // namespace
}  // namespace jov::motion::drive::config::test
