#include "config/objects/StatusStateObjects.h"

#include "config/ConfigTestSupport.h"
#include "config/objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace jov::motion::drive::config::test {
namespace {

using testing_support::TestDrive;
using testing_support::Variants;

std::vector<std::unique_ptr<ConfigObject>> OtherStateObjects()
{
    std::vector<std::unique_ptr<ConfigObject>> objects;
    objects.push_back(std::make_unique<state::PowerBridgeState>());
    objects.push_back(std::make_unique<state::ProfilerState>());
    objects.push_back(std::make_unique<state::PVTQuickState>());
    objects.push_back(std::make_unique<state::PVTState>());
    objects.push_back(std::make_unique<state::PWMAndDirState>());
    objects.push_back(std::make_unique<state::RedundantCurrentValuesState>());
    objects.push_back(std::make_unique<state::SinCosEncoderState>());
    objects.push_back(std::make_unique<state::StatusHistoryState>());
    objects.push_back(std::make_unique<state::SummationState>());
    objects.push_back(std::make_unique<state::TestI16State>());
    objects.push_back(std::make_unique<state::TestI32State>());
    objects.push_back(std::make_unique<state::TestUInt16State>());
    objects.push_back(std::make_unique<state::TestUInt32State>());
    objects.push_back(std::make_unique<state::TemperatureState>());
    objects.push_back(std::make_unique<state::VelocityLoopState>());
    objects.push_back(std::make_unique<state::BissCFeedbackState>());
    objects.push_back(std::make_unique<state::IncEnc1FeedbackState>());
    objects.push_back(std::make_unique<state::IncEnc2FeedbackState>());
    objects.push_back(std::make_unique<state::CANDigitalInputsState>());
    objects.push_back(std::make_unique<state::CANDigitalOutputsState>());
    objects.push_back(std::make_unique<state::CurrentLoopCommutationValuesState>());
    return objects;
}

TEST(StatusState, StatusWordsZeroToFiveInBootloaderMode)
{
    const state::StatusState status;
    EXPECT_EQ(OfferedParameterIds(status, 10, kBootloader), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(OfferedParameterIds(status, 10, kApplication), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    for (const auto& editor : status.GetFieldEditors()) {
        EXPECT_EQ(editor->isSupported(10, kBootloader), editor->GetParameterId() < 6) << editor->GetParameterId();
        EXPECT_TRUE(editor->isSupported(10, kApplication));
    }
    for (const auto& object : OtherStateObjects()) {
        EXPECT_FALSE(object->isSupported(4, kBootloader)) << object->GetObjectId();
    }
}

TEST(StatusState, BitsOutsideAWordsMaskAreRefused)
{
    TestDrive drive(CataloguePrototypes(), 10, kApplication);
    ASSERT_TRUE(drive.editor.setValue<std::uint16_t>(13, 4, 0xFFFF));
    ASSERT_TRUE(drive.editor.setValue<std::uint16_t>(13, 6, 0xFFFF));
    unsigned short bit = 9;
    EXPECT_TRUE(drive.editor.getField<unsigned short>(13, 4, 10, bit));
    EXPECT_EQ(bit, 1);
    EXPECT_FALSE(drive.editor.getField<unsigned short>(13, 4, 11, bit));  // mask 0xF7FF
    EXPECT_TRUE(drive.editor.getField<unsigned short>(13, 6, 3, bit));
    EXPECT_FALSE(drive.editor.getField<unsigned short>(13, 6, 4, bit));  // mask 0x000F
    EXPECT_FALSE(drive.editor.getField<unsigned short>(13, 3, 16, bit));
}

TEST(PVTStatus, OneStatusWordPerVersion)
{
    const state::PVTQuickState quick;
    const state::PVTState pvt;
    for (int index = 1; index <= 42; ++index) {
        const bool inQuick = quick.isSupported(index, kApplication);
        const auto ids = OfferedParameterIds(pvt, index);
        const bool inPvt = std::find(ids.begin(), ids.end(), 3) != ids.end();
        EXPECT_NE(inQuick, inPvt) << index;
    }
}

TEST(PVTStatus, FieldsOfTheStatusWord)
{
    TestDrive early(CataloguePrototypes(), 5, kApplication);
    ASSERT_TRUE(early.editor.setValue<std::uint16_t>(80, 0, 0x00E0));
    unsigned short field = 0;
    ASSERT_TRUE(early.editor.getField<unsigned short>(80, 0, 1, field));  // bits 5 to 7
    EXPECT_EQ(field, 7);
    EXPECT_FALSE(early.editor.getField<unsigned short>(80, 0, 10, field));

    TestDrive late(CataloguePrototypes(), 22, kApplication);
    ASSERT_TRUE(late.editor.setValue<std::uint16_t>(67, 3, 0x12AB));
    ASSERT_TRUE(late.editor.getField<unsigned short>(67, 3, 0, field));  // bits 0 to 7
    EXPECT_EQ(field, 0xAB);
    ASSERT_TRUE(late.editor.getField<unsigned short>(67, 3, 5, field));  // bit 12
    EXPECT_EQ(field, 1);
}

TEST(StatusStateObjects, VersionsAndFeatures)
{
    const state::RedundantCurrentValuesState redundant;
    const auto withFeature = Variants({{kTargetRunMode, kRunModeApplication}, {kTargetFeature, 0}});
    EXPECT_TRUE(OfferedParameterIds(redundant, 3, kApplication).empty());
    EXPECT_TRUE(OfferedParameterIds(redundant, 2, withFeature).empty());
    EXPECT_EQ(OfferedParameterIds(redundant, 3, withFeature), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(redundant.GetAccess(), ObjectAccess::ReadWrite);

    EXPECT_EQ(OfferedParameterIds(state::BissCFeedbackState(), 35), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(OfferedParameterIds(state::BissCFeedbackState(), 36), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(OfferedParameterIds(state::TemperatureState(), 1), (std::vector<int>{0, 1}));
    EXPECT_EQ(OfferedParameterIds(state::TemperatureState(), 2), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(OfferedParameterIds(state::CurrentLoopCommutationValuesState(), 5).empty());
}

TEST(PowerBridgeState, WordsFollowTheListNotTheIds)
{
    const state::PowerBridgeState object;
    const int expected[][2] = {{0, 0}, {5, 1}, {8, 4}, {4, 5}, {1, 6}, {3, 8}, {9, 9}, {13, 13}};
    for (const auto& [id, offset] : expected) {
        EXPECT_EQ(WordOffset(object, id, 0), offset) << id;
    }
}

}  // namespace
}  // namespace jov::motion::drive::config::test
