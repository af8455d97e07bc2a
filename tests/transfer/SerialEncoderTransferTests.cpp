/*
 * Carries a serial encoder between the cached drive objects and the two copies of the drive model,
 * for BiSS, EnDat and SSI encoders on several protocol versions. A test puts a layout, texts or a
 * commutation word into the cache and lets FromCache(0) build the encoder of model copy 0. The
 * storing tests then call Sync, edit the encoder of copy 1, set a commutation and write it back
 * with ToCache. Results are read from the cached layout, from the drive's own dictionary, or from
 * copy 0 after a second load.
 */
#include "transfer/StorageRecordHost.h"

#include "config/commutation/SerialCommutationConfigs.h"
#include "config/objects/SerialEncoderConfig.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "model/devices/FeedbackDevices.h"
#include "model/digital/ControlSignal.h"
#include "storage/StorageCacheForms.h"
#include "transfer/TransferSet.h"
#include "transfer/electrical/FeedbackTransfer.h"
#include "transfer/electrical/SerialEncoderRecords.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::transfer {
namespace {

namespace me = model::electrical;
namespace storage = host::FileTransfer;
namespace SourceKind = model::control::SourceKind;
using Layout = config::config::SerialEncoderConfig;
using testing::StorageRecordHost;

constexpr int kSerial = 126;

using testing::RecordingReporter;

// The storage-record host whose transfers report to a recorder.
class ReportingHost : public StorageRecordHost {
public:
    using StorageRecordHost::StorageRecordHost;
    // The transfer gets this editor instead of the host's plain one. It works on the base host's
    // version and cache, so tests can prepare data through host.editor or host.cache, while
    // problems met by the transfer land in reporter.
    config::CacheEditor* GetCacheEditor(DriveController*) override { return &reportingEditor; }

    RecordingReporter reporter;
    config::CacheEditor reportingEditor{version, cache, &reporter};
};

// A serial encoder on feedback port 0, serving the position feedback, on a drive of a protocol
// version: below 15 its texts live in objects 36 and 45, up to 25 in the user record, from 26 on in
// the shared record; the layout is the 64-bit form up to 22.
class SerialEncoderTest : public ::testing::TestWithParam<int> {
protected:
    explicit SerialEncoderTest(std::int32_t interface = model::FeedbackInterface::BissC)
    {
        // A reference to copy 0's own set: adding the input changes copy 0 directly, and the
        // assignment below gives copy 1 the same signals.
        auto& signals = Model(0).GetDigital().GetSignalSet();
        signals.AddSignal(std::make_unique<model::digital::EncoderInput>(0));
        Model(1).GetDigital().GetSignalSet() = signals;
        for (int copy : {0, 1}) {
            // Source 3 is bound to encoder 0 in both copies; Device() asks for the device of this
            // same source 3.
            Model(copy).GetControl().driveConfiguration.SetControlSource(3, {SourceKind::Encoder, 0});
            Model(copy).GetDigital().GetFunctionality().SetFeedbackDefaults(0, 2, interface);
        }
        for (int objectId : {124, 125, kSerial})
            EXPECT_TRUE(host.CreateRequester(drive)->TransferObject(objectId, true, true));
        // The place of the texts must exist before a test writes them. Of the versions used below,
        // 13 takes the first branch, 20 the second and 30 the third.
        if (Version() < 15) {
            for (int objectId : {36, 45})
                EXPECT_TRUE(host.CreateRequester(drive)->TransferObject(objectId, true, true));
        } else if (Version() < 26) {
            EXPECT_TRUE(storage::SetUserStorage(host.editor, {}));
        } else {
            EXPECT_TRUE(storage::SetSharedStorage(host.editor, {}));
        }
        // A default commutation word is valid, so a load succeeds unless a test spoils it. Value 1
        // is the resolution: 1 << 20 comes back as 1048576.
        config::SineSerialCommutationConfig word(kSerial);
        EXPECT_TRUE(host.editor.setValue<unsigned int>(kSerial, 0, word.Encode()));
        EXPECT_TRUE(host.editor.setValue<unsigned int>(kSerial, 1, 1u << 20));
    }
    ~SerialEncoderTest() override
    {
        // The transfer set and the models are looked up by the drive pointer, which is the same in
        // each test, so anything left here would be found by the next one.
        TransferSet::Remove(drive);
        model::ReleaseAllDriveModels();
    }

    int Version() const { return GetParam(); }
    model::DriveModel& Model(int copy) { return *model::GetDriveModel(drive, copy); }
    // Null means either that no device is bound or that it is of another type, so one null check
    // covers both.
    template <class Encoder>
    Encoder* Device(int copy)
    {
        return dynamic_cast<Encoder*>(Model(copy).GetDevice(3, model::DriveModel::kDriveLevel));
    }
    // Takes one of the Layout getters and reads the cached layout, not the model. A failed read is
    // recorded as a test failure and yields 0, so it cannot pass unnoticed where 0 is the expected
    // value.
    std::uint16_t Field(bool (*get)(const config::CacheEditor&, int, std::uint16_t&))
    {
        std::uint16_t value = 0;
        EXPECT_TRUE(get(host.editor, Version(), value));
        return value;
    }
    // Works on copy 1, the one whose edits are stored; each test here that calls ToCache calls
    // this first.
    void UseCommutation()
    {
        auto commutation = me::CreateCommutation(me::CommutationType::AbsoluteSinusoidal);
        Model(1).GetElectrical().SetCommutation(commutation.get());
    }

    // Members are initialised in this order: the transfer takes both the drive and the address of
    // the host, so it must stay last.
    ReportingHost host{GetParam()};
    DriveController* drive = reinterpret_cast<DriveController*>(0x5461);
    electrical::FeedbackTransfer transfer{drive, &host};
};

using BissEncoderTest = SerialEncoderTest;

// Data bits 25 with a shift of 12 and a frame of 15 bits are 13 single-turn and 2 multi-turn
// bits; a store writes the layout, the texts and the serial format back where the version keeps
// them, and the records reach the drive.
TEST_P(BissEncoderTest, LayoutTextsAndFormatRoundTrip)
{
    Layout::SetEncoderType(host.editor, Version(), Layout::EncoderType::BiSSC);
    Layout::SetFormatBits(host.editor, Version(), 25);
    Layout::SetMultiTurnDataWidth(host.editor, Version(), 7);
    Layout::SetSingleTurnShift(host.editor, Version(), 12);
    Layout::SetTotalResolution(host.editor, Version(), 15);
    Layout::SetSingleTurnReservedBits(host.editor, Version(), 3);
    Layout::SetMultiTurnReservedBits(host.editor, Version(), 5);
    // Generic because the two layout forms are different types. The shift binds tighter than the
    // OR, so 9 << 8 puts 9 in the high byte of word 3; the OR keeps bits that the setters above
    // may have placed in these words. The load shows them as clock frequency 2 and pre-trigger 9.
    const auto setExtras = [](auto& layout) {
        layout.SetWord(1, static_cast<std::uint16_t>(layout.GetWord(1) | 2));       // mode
        layout.SetWord(3, static_cast<std::uint16_t>(layout.GetWord(3) | 9 << 8));  // CRC byte
    };
    ASSERT_TRUE(Version() > 22 ? Layout::ModifyPost3_0(host.editor, setExtras)
                               : Layout::ModifyPre3_0(host.editor, setExtras));
    ASSERT_TRUE(electrical::WriteSerialEncoderTexts(host.editor, Version(), {"Maker", "M-1"}));
    ASSERT_TRUE(electrical::WriteBissSerialFormat(host.editor, Version(), 5));

    transfer.FromCache(0);
    transfer.Sync();
    auto* loaded = Device<model::Device_Feedback_DigitalAbsoluteEncoder_Biss>(0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetSingleTurnDataWidth(), 25);
    EXPECT_EQ(loaded->GetSingleTurnResolution(), 13);
    EXPECT_EQ(loaded->GetMultiTurnResolution(), 2);
    EXPECT_EQ(loaded->GetMultiTurnDataWidth(), 7);
    EXPECT_EQ(loaded->GetSingleTurnReservedBits(), 3);
    EXPECT_EQ(loaded->GetMultiTurnReservedBits(), 5);
    EXPECT_EQ(loaded->GetClockFrequency(), 2);
    EXPECT_EQ(loaded->GetPreTrigger(), 9);
    EXPECT_EQ(loaded->GetDataFormat(), 5);
    EXPECT_EQ(loaded->GetManufacturer(), "Maker");
    // Only the shared record brings the model text back; on 13 and 20 the write above still
    // succeeds, but the text loads empty.
    EXPECT_EQ(loaded->GetModel(), Version() >= 26 ? "M-1" : "");
    EXPECT_EQ(loaded->GetSerialCommutation(), 0);
    // Two separate figures: the resolution is value 1 of the serial object, 2^20, while the counts
    // per unit follow from the 13 single-turn bits of the layout.
    EXPECT_DOUBLE_EQ(loaded->GetResolution(), 1048576.0);
    EXPECT_DOUBLE_EQ(loaded->GetCountsPerUnit(), 8192.0);  // 2^13 counts a turn

    auto* edited = Device<model::Device_Feedback_DigitalAbsoluteEncoder_Biss>(1);
    ASSERT_NE(edited, nullptr);
    edited->SetSingleTurnResolution(14);
    edited->SetManufacturer("Other");
    edited->SetDataFormat(7);
    edited->SetPreTrigger(4);
    UseCommutation();
    host.logger.SetVerbose(true);
    ASSERT_TRUE(transfer.ToCache(false, true));
    // Raising the single-turn resolution to 14 moves both derived fields: the shift becomes 25 -
    // 14 = 11 and the total 14 + 2 multi-turn bits = 16. The data width and the reserved bits were
    // not edited and must survive the store.
    EXPECT_EQ(Field(Layout::GetSingleTurnShift), 11);
    EXPECT_EQ(Field(Layout::GetTotalResolution), 16);
    EXPECT_EQ(Field(Layout::GetFormatBits), 25);
    EXPECT_EQ(Field(Layout::GetSingleTurnReservedBits), 3);
    // Manufacturer, format and layout change together, yet the record is written just once; below
    // 15 there is no record to write.
    EXPECT_EQ(host.recordWrites, Version() >= 15 ? 1 : 0);
    if (Version() < 15) {
        std::string onDrive;
        // Reads the drive's dictionary rather than the cache, which proves that the text was sent
        // and not merely cached.
        ASSERT_TRUE(host.drive.Dictionary().WithEditor(
            [&](config::CacheEditor& editor) { return editor.getValue<std::string>(36, 25, onDrive); }));
        EXPECT_EQ(onDrive, "Other");
    }

    transfer.FromCache(0);
    // The pointer is fetched again because a load may bind another encoder to copy 0.
    loaded = Device<model::Device_Feedback_DigitalAbsoluteEncoder_Biss>(0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetSingleTurnResolution(), 14);
    EXPECT_EQ(loaded->GetMultiTurnResolution(), 2);
    EXPECT_EQ(loaded->GetManufacturer(), "Other");
    EXPECT_EQ(loaded->GetDataFormat(), 7);
    EXPECT_EQ(loaded->GetPreTrigger(), 4);
    EXPECT_EQ(loaded->GetClockFrequency(), 2);
}

// One version for each place of the texts; 13 and 20 also use the older layout form and 30 the
// newer.
INSTANTIATE_TEST_SUITE_P(Versions, BissEncoderTest, ::testing::Values(13, 20, 30));

class EnDatEncoderTest : public SerialEncoderTest {
protected:
    EnDatEncoderTest() : SerialEncoderTest(model::FeedbackInterface::EnDat22) {}
};

// A drive whose layout names no encoder yet still takes the whole layout of the stored encoder,
// its reserved bits and its mode flag among them.
TEST_P(EnDatEncoderTest, StoreWritesAFreshLayout)
{
    transfer.FromCache(0);
    transfer.Sync();
    auto* edited = Device<model::Device_Feedback_DigitalAbsoluteEncoder_Endat22>(1);
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->GetModeFlag(), 0);
    // With the data width equal to the resolution the shift is 17 - 17 = 0, and the total is 17 +
    // 12 = 29.
    edited->SetSingleTurnDataWidth(17);
    edited->SetSingleTurnResolution(17);
    edited->SetMultiTurnDataWidth(12);
    edited->SetMultiTurnResolution(12);
    edited->SetSingleTurnReservedBits(2);
    edited->SetModeFlag(1);
    UseCommutation();
    ASSERT_TRUE(transfer.ToCache(false, true));
    Layout::EncoderType type = Layout::EncoderType::None;
    ASSERT_TRUE(Layout::GetEncoderType(host.editor, Version(), type));
    EXPECT_EQ(type, Layout::EncoderType::EnDat22);
    EXPECT_EQ(Field(Layout::GetFormatBits), 17);
    EXPECT_EQ(Field(Layout::GetMultiTurnDataWidth), 12);
    EXPECT_EQ(Field(Layout::GetSingleTurnShift), 0);
    EXPECT_EQ(Field(Layout::GetTotalResolution), 29);
    EXPECT_EQ(Field(Layout::GetSingleTurnReservedBits), 2);
    std::uint16_t word2 = 0;
    const auto readWord2 = [&](const auto& layout) { word2 = layout.GetWord(2); };
    ASSERT_TRUE(Version() > 22 ? Layout::InspectPost3_0(host.editor, readWord2)
                               : Layout::InspectPre3_0(host.editor, readWord2));
    // The mode flag is stored as bit 5 of word 2; it was 0 after the load, so the set bit comes
    // from the edit.
    EXPECT_NE(word2 & (1u << 5), 0u);

    transfer.FromCache(0);
    auto* loaded = Device<model::Device_Feedback_DigitalAbsoluteEncoder_Endat22>(0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetSingleTurnReservedBits(), 2);
    EXPECT_EQ(loaded->GetMultiTurnResolution(), 12);
}

INSTANTIATE_TEST_SUITE_P(Versions, EnDatEncoderTest, ::testing::Values(20, 30));

class SsiEncoderTest : public SerialEncoderTest {
protected:
    SsiEncoderTest() : SerialEncoderTest(model::FeedbackInterface::SSI) {}
    // Writes the newer layout form only, so this fixture suits versions above 22. Word 4 is
    // replaced whole, leaving its high byte 0.
    void SetClockByte(std::uint8_t value)
    {
        ASSERT_TRUE(Layout::ModifyPost3_0(host.editor, [&](Layout::Post3_0Union& layout) {
            layout.SetEncoderType(Layout::EncoderType::SSI);
            layout.SetWord(1, 15);  // the custom clock
            layout.SetWord(4, value);
        }));
    }
};

// The clock period comes from the drive only within the encoder's bounds.
TEST_P(SsiEncoderTest, ClockPeriodWithinBounds)
{
    // A period of 40 is accepted, while 120 is out of bounds and loads as 0. The last pass leaves
    // 0 in the drive's layout, so the 50 stored afterwards is a real change.
    for (const auto& [byte, period] : {std::pair{40, 40}, std::pair{120, 0}, std::pair{0, 0}}) {
        SCOPED_TRACE(byte);
        SetClockByte(static_cast<std::uint8_t>(byte));
        transfer.FromCache(0);
        auto* loaded = Device<model::Device_Feedback_DigitalAbsoluteEncoder_SSI>(0);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetClockFrequency(), 15);
        EXPECT_EQ(loaded->GetClockPeriod(), period);
    }
    transfer.Sync();
    Device<model::Device_Feedback_DigitalAbsoluteEncoder_SSI>(1)->SetClockPeriod(50);
    UseCommutation();
    ASSERT_TRUE(transfer.ToCache(false, true));
    std::uint16_t word4 = 0;
    ASSERT_TRUE(
        Layout::InspectPost3_0(host.editor, [&](const Layout::Post3_0Union& layout) { word4 = layout.GetWord(4); }));
    // The period occupies just the low byte of word 4, hence the mask.
    EXPECT_EQ(word4 & 0xFF, 50);
}

INSTANTIATE_TEST_SUITE_P(Versions, SsiEncoderTest, ::testing::Values(30));

using SerialEncoderRecordTest = SerialEncoderTest;

// A shared record that cannot be read gives no encoder: the one bound before stays.
TEST_P(SerialEncoderRecordTest, UnreadableRecordLoadsNoEncoder)
{
    transfer.FromCache(0);
    auto* before = Device<model::Device_Feedback_DigitalAbsoluteEncoder_Biss>(0);
    ASSERT_NE(before, nullptr);
    // A mark set on the device alone and never stored: an encoder built anew from the record would
    // not carry it, so finding it later proves that the old one stayed bound.
    before->SetManufacturer("Kept");
    config::data::SharedStorageRecordImage image;
    ASSERT_TRUE(host.editor.getValue(147, 2, image));
    // The format is held low byte first, so FE then FF reads as 0xFFFE; the rest of the image goes
    // back unchanged.
    image.bytes[638] = 0xFE;  // serial format 0xFFFE: no format the record knows
    image.bytes[639] = 0xFF;
    ASSERT_TRUE(host.editor.setValue(147, 2, image));
    transfer.FromCache(0);
    ASSERT_NE(Device<model::Device_Feedback_DigitalAbsoluteEncoder_Biss>(0), nullptr);
    EXPECT_EQ(Device<model::Device_Feedback_DigitalAbsoluteEncoder_Biss>(0)->GetManufacturer(), "Kept");
}

// The byte offsets above belong to the shared record, which exists from 26 on. The instantiation
// covers the whole suite, including the test that follows it.
INSTANTIATE_TEST_SUITE_P(Versions, SerialEncoderRecordTest, ::testing::Values(30));

// A commutation word no drive can mean loads no encoder, and the report says the load failed.
TEST_P(SerialEncoderRecordTest, AnInvalidCommutationWordIsReportedAsALoadFailure)
{
    // The span points into the cache itself, so the word can be given a value that the
    // configuration class is not asked to encode.
    std::span<std::uint16_t> words;
    ASSERT_TRUE(host.cache.locateValue(kSerial, 0, words));
    ASSERT_EQ(words.size(), 2u);
    words[0] = 7;  // commutation type 7: none
    words[1] = 0;
    transfer.FromCache(0);
    EXPECT_EQ(Device<model::Device_Feedback_DigitalAbsoluteEncoder>(0), nullptr);
    // Must be fatal, since back() on an empty list is undefined.
    ASSERT_FALSE(host.reporter.reports.empty());
    EXPECT_EQ(host.reporter.reports.back(),
              "FeedbackTransfer: Failed to load device: Invalid Enum Value - 7 - for CommutationType.");
}

}  // namespace
}  // namespace jov::motion::drive::transfer
