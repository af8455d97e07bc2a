#include "config/objects/ControlObjects.h"

#include "config/objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::config::test {
namespace {

TEST(ActiveModeControl, OneWordFromIndex17)
{
    const control::ActiveModeControl object;
    EXPECT_EQ(OfferedParameterIds(object, 16), (std::vector<int>{0, 1}));
    EXPECT_EQ(OfferedParameterIds(object, 17), (std::vector<int>{2}));
    ASSERT_EQ(object.GetFieldEditors().size(), 1u);
    EXPECT_EQ(object.GetFieldEditors()[0]->GetParameterId(), 0);
}

TEST(ControlObjects, RunModes)
{
    const control::FWBurnControl burn;
    const control::ModeControl mode;
    const control::OperationMode operation;
    const control::AccessControl access;
    EXPECT_EQ(OfferedParameterIds(burn, 5, kBootloader), (std::vector<int>{0}));
    EXPECT_TRUE(OfferedParameterIds(burn, 5, kApplication).empty());
    for (const TargetVariantList& variants : {kBootloader, kApplication}) {
        EXPECT_EQ(OfferedParameterIds(mode, 5, variants), (std::vector<int>{0, 1}));
        EXPECT_EQ(OfferedParameterIds(operation, 5, variants), (std::vector<int>{0, 1}));
    }
    EXPECT_TRUE(OfferedParameterIds(access, 5, kBootloader).empty());
    EXPECT_EQ(OfferedParameterIds(access, 5, kApplication), (std::vector<int>{0, 1}));
}

TEST(ControlObjects, Checks)
{
    EXPECT_FALSE(Accepts<std::uint16_t>(control::AccessControl(), 0, 256));
    EXPECT_TRUE(Accepts<std::uint16_t>(control::AccessControl(), 1, 255));
    EXPECT_FALSE(Accepts<std::uint16_t>(control::GearRatioControl(), 0, 0));
    EXPECT_TRUE(Accepts<std::uint16_t>(control::GearRatioControl(), 0, 1));
    EXPECT_FALSE(Accepts<std::uint16_t>(control::AmplifierControl(), 0, 16384));
    EXPECT_FALSE(Accepts<std::uint16_t>(control::AmplifierControl(), 2, 128));
    EXPECT_TRUE(Accepts<std::uint32_t>(control::OperationMode(), 1, 0xFFFFFFFFu));
    EXPECT_TRUE(Accepts(control::RegisterControl(), 3, 32767.99998474121));
    EXPECT_FALSE(Accepts(control::RegisterControl(), 3, 32768.0));
}

TEST(ControlObjects, VersionRanges)
{
    EXPECT_TRUE(OfferedParameterIds(control::UserMemoryControl(), 17).empty());
    EXPECT_EQ(OfferedParameterIds(control::UserMemoryControl(), 16), (std::vector<int>{0, 1}));
    const control::AmplifierControl amplifier;
    EXPECT_EQ(OfferedParameterIds(amplifier, 0), (std::vector<int>{0, 2, 1}));
}

TEST(WaveformControl, OneGroupBeforeIndex9)
{
    const control::WaveformControl object;
    EXPECT_EQ(OfferedParameterIds(object, 8), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(OfferedParameterIds(object, 9), (std::vector<int>{7, 8, 9, 10, 11}));
    int words = 0;
    for (int id = 0; id <= 6; ++id) {
        const ConfigParameter* parameter = FindParameter(object, id, 8);
        EXPECT_EQ(parameter->GetGroupKey(), 1);
        words += parameter->GetWordCount();
    }
    EXPECT_EQ(words, 1 + 6 * 2);
    EXPECT_EQ(FindParameter(object, 3, 8)->GetForm(), ParameterForm::DynamicFixedPoint);
    EXPECT_TRUE(FindParameter(object, 3, 8)->GetFormat()->Matches(false, 32, 18));
    EXPECT_EQ(FindParameter(object, 10, 9)->GetForm(), ParameterForm::DynamicFixedPoint);
}

TEST(ActiveModeState, ReadOnlyEditors)
{
    const state::ActiveModeState object;
    EXPECT_EQ(object.GetAccess(), ObjectAccess::ReadOnly);
    ASSERT_EQ(object.GetFieldEditors().size(), 2u);
    const auto& bank = dynamic_cast<const FieldEditor_BitField<unsigned short>&>(*object.GetFieldEditors()[1]);
    EXPECT_EQ(bank.GetParameterId(), 3);
    unsigned short word = 0;
    EXPECT_FALSE(bank.SetField(0, word, 1));
}

}  // namespace
}  // namespace jov::motion::drive::config::test
