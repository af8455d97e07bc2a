#include "config/objects/SignalObjects.h"

#include "config/values/ArrayParameter.h"
#include "config/objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::config::test {
namespace {

TEST(SignalConfig, FunctionWordsChangeAtIndex1)
{
    const config::SignalConfig object;
    EXPECT_EQ(OfferedParameterIds(object, 0), IdRange(106, 191));
    EXPECT_EQ(OfferedParameterIds(object, 1), IdRanges({{192, 192}, {108, 191}}));
    EXPECT_EQ(WordCount(object, 0), 86);
    EXPECT_EQ(WordCount(object, 1), 86);
    EXPECT_EQ(object.GetFieldEditors().size(), 31u);
}

TEST(SignalConfig, FieldEditors)
{
    const config::SignalConfig object;
    unsigned short value = 0;
    const auto* algorithms = FieldEditorOn<unsigned int>(object, 192);
    ASSERT_NE(algorithms, nullptr);
    EXPECT_FALSE(algorithms->GetField(14, 0xFFFFFFFFu, value));
    EXPECT_TRUE(algorithms->GetField(27, 0x08000000u, value));
    EXPECT_EQ(value, 1);

    const auto* functions = FieldEditorOn<unsigned short>(object, 106);
    ASSERT_NE(functions, nullptr);
    EXPECT_FALSE(functions->GetField(1, 0, value));
    EXPECT_TRUE(functions->GetField(2, 0, value));
    EXPECT_FALSE(FieldEditorOn<unsigned short>(object, 107)->GetField(12, 0, value));

    // Every support-data word: bit 0, bits 1-4, bits 5-8, bits 9-15.
    for (int supportData = 108; supportData <= 189; supportData += 3) {
        const auto* support = FieldEditorOn<unsigned short>(object, supportData);
        ASSERT_NE(support, nullptr) << supportData;
        ASSERT_TRUE(support->GetField(2, 0x01E0, value));
        EXPECT_EQ(value, 15);
        ASSERT_TRUE(support->GetField(1, 0x01E0, value));
        EXPECT_EQ(value, 0);
        EXPECT_FALSE(support->GetField(4, 0x01E0, value));
        EXPECT_EQ(FieldEditorOn<unsigned short>(object, supportData + 1), nullptr);
    }
}

TEST(TemperatureConfig, LevelsGroupedFromIndex10AndReplacedAt23)
{
    const config::TemperatureConfig object;
    EXPECT_TRUE(OfferedParameterIds(object, 0).empty());
    EXPECT_EQ(OfferedParameterIds(object, 9), IdRange(0, 4));
    EXPECT_EQ(OfferedParameterIds(object, 22), IdRange(0, 4));
    EXPECT_EQ(FindParameter(object, 0, 9)->GetGroupKey(), 0);
    EXPECT_EQ(FindParameter(object, 1, 10)->GetGroupKey(), 1);
    EXPECT_TRUE(OfferedParameterIds(object, 23).empty());
    EXPECT_TRUE(Prototype(185).isSupported(23, kApplication));
    EXPECT_FALSE(Prototype(185).isSupported(22, kApplication));
}

TEST(VoltageProtectionConfig, NewWordOrderFromIndex10)
{
    const config::VoltageProtectionConfig object;
    EXPECT_EQ(OfferedParameterIds(object, 9), IdRange(0, 6));
    EXPECT_EQ(OfferedParameterIds(object, 10), (std::vector<int>{0, 1, 3, 2, 4, 6, 5}));
    const std::vector<std::pair<int, int>> offsets{{0, 0}, {1, 1}, {3, 2}, {2, 3}, {4, 4}, {6, 5}, {5, 6}};
    for (const auto& [id, offset] : offsets) {
        EXPECT_EQ(WordOffset(object, id, 10), offset) << id;
        EXPECT_EQ(WordOffset(object, id, 9), id) << id;
    }
    EXPECT_EQ(FindParameter(object, 1, 10)->GetGroupKey(), 1);
    EXPECT_EQ(FindParameter(object, 3, 10)->GetGroupKey(), 0);
}

TEST(ThermalRegulatorConfig, Checks)
{
    const config::ThermalRegulatorConfig object;
    EXPECT_TRUE(Accepts(object, 6, 0.1, 23));
    EXPECT_FALSE(Accepts(object, 6, 0.05, 23));
    EXPECT_TRUE(Accepts(object, 6, 0.09995, 23));  // within the tolerance below the minimum
    EXPECT_TRUE(Accepts(object, 6, 0.999, 23));
    EXPECT_TRUE(Accepts<std::int16_t>(object, 3, -2500, 23));
    EXPECT_FALSE(Accepts<std::int16_t>(object, 3, 2501, 23));
    EXPECT_FALSE(Accepts<std::uint16_t>(object, 7, 36000, 23));
    const auto* configuration = FieldEditorOn<unsigned short>(object, 0);
    ASSERT_NE(configuration, nullptr);
    unsigned short value = 0;
    ASSERT_TRUE(configuration->GetField(1, 0xAB12, value));
    EXPECT_EQ(value, 0xAB);
}

TEST(SignalObjects, SmallObjects)
{
    const config::SerialConfig serial;
    EXPECT_EQ(serial.GetIndex(), -1);
    EXPECT_EQ(OfferedParameterIds(serial, 7, kBootloader), IdRange(0, 3));
    EXPECT_TRUE(OfferedParameterIds(serial, 8).empty());
    EXPECT_FALSE(Accepts<std::uint16_t>(serial, 1, 6));
    EXPECT_TRUE(Accepts<std::uint16_t>(serial, 2, 63));

    const config::StatusSummaryConfig summary;
    EXPECT_EQ(OfferedParameterIds(summary, 22), IdRange(0, 96));
    EXPECT_EQ(OfferedParameterIds(summary, 23), IdRange(0, 98));

    const config::CurrentMonitorConfig monitor;
    EXPECT_TRUE(OfferedParameterIds(monitor, 22).empty());
    EXPECT_EQ(OfferedParameterIds(monitor, 23), IdRange(0, 4));
    EXPECT_FALSE(Accepts(monitor, 2, 1.01, 23));
    EXPECT_FALSE(Accepts<std::uint16_t>(monitor, 1, 60001, 23));

    const config::ScopeSetup scope;
    EXPECT_EQ(WordCount(scope, 0), 17);

    const config::HighResDataAcquisition acquisition;
    EXPECT_EQ(WordCount(acquisition, 0), 3 + 3 * 8);
    for (int id = 3; id <= 5; ++id) {
        const auto* array = dynamic_cast<const ArrayParameter<unsigned short, 8>*>(FindParameter(acquisition, id, 0));
        ASSERT_NE(array, nullptr) << id;
        EXPECT_EQ(array->GetElementParameter().GetParameterId(), id);
        EXPECT_EQ(array->GetElement().GetValidator() != nullptr, id == 5);
    }
}

}  // namespace
}  // namespace jov::motion::drive::config::test
