#include "config/objects/FirmwareObjects.h"

#include "config/fields/FieldEditor_BitMap.h"
#include "config/objects/ObjectTestSupport.h"
#include "config/objects/StorageRecordImage.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::config::test {
namespace {

TEST(FirmwareObjects, BootloaderModeOffersOnlyWhatAsksForIt)
{
    const config::FirmwareConfig208D firmware;
    EXPECT_EQ(OfferedParameterIds(firmware, 1, kBootloader), (std::vector<int>{0, 1, 3, 4, 5, 6}));
    EXPECT_EQ(OfferedParameterIds(firmware, 1, kApplication),
              (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 21, 11, 12, 13, 14, 15, 16, 19, 20, 18, 22, 23}));

    const block::FirmwareBlock firmwareBlock;
    const block::FPGAProgramBlock fpgaBlock;
    const block::FirmwareDownload download;
    EXPECT_EQ(OfferedParameterIds(firmwareBlock, 1, kBootloader), (std::vector<int>{0}));
    EXPECT_EQ(OfferedParameterIds(fpgaBlock, 1, kBootloader), (std::vector<int>{0}));
    EXPECT_EQ(OfferedParameterIds(download, 1, kBootloader), (std::vector<int>{0, 1, 2, 3, 10, 11, 12}));
    for (const ConfigObject* object :
         std::initializer_list<const ConfigObject*>{&firmwareBlock, &fpgaBlock, &download}) {
        EXPECT_TRUE(OfferedParameterIds(*object, 1, kApplication).empty()) << object->GetObjectId();
    }

    const config::FirmwareConfig2090 firmware2090;
    EXPECT_EQ(OfferedParameterIds(firmware2090, 6, kBootloader), (std::vector<int>{0, 1, 4, 5}));
}

TEST(FirmwareObjects, TheTwoFirmwareConfigurationsMeetAtIndex6)
{
    EXPECT_FALSE(OfferedParameterIds(config::FirmwareConfig208D(), 5).empty());
    EXPECT_TRUE(OfferedParameterIds(config::FirmwareConfig208D(), 6).empty());
    EXPECT_TRUE(OfferedParameterIds(config::FirmwareConfig2090(), 5).empty());
    EXPECT_EQ(OfferedParameterIds(config::FirmwareConfig2090(), 6).size(), 12u);
    // Word layout: four 16-word texts, two words, three 32-bit words, one 64-bit word, two words.
    const config::FirmwareConfig2090 firmware;
    EXPECT_EQ(WordOffset(firmware, 8, 6), 4 * 16 + 2 + 2 * 2);
    EXPECT_EQ(WordCount(firmware, 6), 4 * 16 + 2 + 3 * 2 + 4 + 2);
}

TEST(FirmwareObjects, ByteEditorsSplitTheMotionEngineWords)
{
    const config::FirmwareConfig208D firmware;
    ASSERT_EQ(firmware.GetFieldEditors().size(), 2u);
    const auto& editor = dynamic_cast<const FieldEditor_BitField<unsigned short>&>(*firmware.GetFieldEditors()[1]);
    EXPECT_EQ(editor.GetParameterId(), 21);
    unsigned short high = 0;
    EXPECT_TRUE(editor.GetField(1, 0x1234, high));
    EXPECT_EQ(high, 0x12);
}

TEST(FileTransferStructs, RecordsByProtocolVersion)
{
    const data::FileTransferStructs records;
    EXPECT_TRUE(OfferedParameterIds(records, 14).empty());
    EXPECT_EQ(OfferedParameterIds(records, 20), (std::vector<int>{0}));
    EXPECT_EQ(OfferedParameterIds(records, 25), (std::vector<int>{0}));
    EXPECT_EQ(OfferedParameterIds(records, 26), (std::vector<int>{1, 2}));
    EXPECT_EQ(FindParameter(records, 0, 20)->GetWordCount(), 1332);
    EXPECT_EQ(FindParameter(records, 1, 26)->GetWordCount(), 1212);
    EXPECT_EQ(FindParameter(records, 2, 26)->GetWordCount(), 322);
    EXPECT_TRUE(FindParameter(records, 0, 20)->GetFormat()->Matches(false, 21312, 0));
    EXPECT_TRUE(records.IsStored());
    EXPECT_TRUE(records.IsDataObject());
    EXPECT_EQ(records.GetIndex(), kNoCanOpenIndex);
}

TEST(FileTransferStructs, UserRecordRoundTrip)
{
    const data::FileTransferStructs records;
    const auto* parameter =
        dynamic_cast<const CachedParameter<data::UserStorageRecordImage>*>(FindParameter(records, 0, 20));
    ASSERT_NE(parameter, nullptr);
    data::UserStorageRecordImage written;
    for (std::size_t i = 0; i < written.bytes.size(); ++i) {
        written.bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    std::vector<std::uint16_t> words(1332);
    ASSERT_TRUE(parameter->storeValue(written, words));
    EXPECT_EQ(words[0], 0x0801);  // bytes 1 and 8, little-endian
    data::UserStorageRecordImage read;
    ASSERT_TRUE(parameter->loadValue(words, read));
    EXPECT_EQ(read, written);
}

TEST(BlockObjects, VersionRangesAndSizes)
{
    EXPECT_FALSE(OfferedParameterIds(block::UserMemoryBlock(), 16).empty());
    EXPECT_TRUE(OfferedParameterIds(block::UserMemoryBlock(), 17).empty());
    EXPECT_TRUE(OfferedParameterIds(block::PVTBlock(), 0).empty());
    EXPECT_FALSE(OfferedParameterIds(block::PVTBlock(), 21).empty());
    EXPECT_TRUE(OfferedParameterIds(block::PVTBlock(), 22).empty());
    EXPECT_EQ(WordCount(block::ScopeTrace(), 0), 2 + 26 + 28 + 49 + 49 + 28 + 21 + 52);
    EXPECT_EQ(WordCount(block::FileTransferConfig(), 0),
              1 + 2 + 18 + 34 + 66 + 130 + 258 + 514 + 1026 + 2050 + 2 * 2222);
    EXPECT_EQ(block::ConfigStore().GetAccess(), ObjectAccess::WriteOnly);
    EXPECT_EQ(block::ConfigStore().GetIndex(), 0x200A);
    EXPECT_EQ(block::SerialEncoderRead().GetAccess(), ObjectAccess::ReadOnly);
}

}  // namespace
}  // namespace jov::motion::drive::config::test
