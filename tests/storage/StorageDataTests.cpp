/*
 * Pins down the byte layout of the user, private and shared records. ToImage and FromImage convert
 * between a record and its cache image, while ToBytes and FromBytes of the storage classes work on
 * a caller's buffer and check its size. The offsets are plain numbers here, so a field that moves
 * shows as a failure. The shared record has two forms, the cache image and ten slots of 64 bytes
 * for the drive. The last tests compare the text that each record prints.
 */
#include "storage/StorageData.h"

#include "comm/LittleEndian.h"
#include "comm/ParseException.h"
#include "config/objects/migration/StorageRecordFields.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace jov::motion::host::FileTransfer {
namespace {

using Messages::GetU16;
using Messages::GetU64;
using Messages::ParseException;

// GetU64 gives the eight bytes as an integer and bit_cast keeps its bits, so the double is
// compared exactly as stored.
double DoubleAt(const std::uint8_t* image, std::size_t at)
{
    return std::bit_cast<double>(GetU64(image + at));
}

// Reads up to the first zero byte, so it may be used only where the text is followed by one.
std::string TextAt(const std::uint8_t* image, std::size_t at)
{
    return std::string(reinterpret_cast<const char*>(image + at));
}

TEST(UserStorageData, DefaultImageHoldsFieldsAtTheirOffsets)
{
    const UserStorageImage image = ToImage(QORDataStorage_User_DataStruct());
    const std::uint8_t* b = image.bytes.data();
    EXPECT_EQ(TextAt(b, 0), "Default Manufacturer");
    EXPECT_EQ(TextAt(b, 32), "Default Motor");
    EXPECT_EQ(DoubleAt(b, 104), 2.0);
    EXPECT_EQ(DoubleAt(b, 128), 50.0);
    EXPECT_EQ(DoubleAt(b, 176), 0.5);
    EXPECT_EQ(GetU16(b + 200), 2);
    EXPECT_EQ(TextAt(b, 204), "Default Manufacturer");
    EXPECT_EQ(TextAt(b, 260), "Default Name");
    EXPECT_EQ(TextAt(b, 292), "Default Firmware");
    // The filters are stored as three arrays: types from 440, two bytes each, then frequencies
    // from 456 and qualities from 520, eight bytes each. Filter 7 has its type at 440 + 14 = 454.
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(GetU16(b + 440 + 2 * i), 1);
        EXPECT_EQ(DoubleAt(b, 456 + 8 * i), 1.0);
        EXPECT_EQ(DoubleAt(b, 520 + 8 * i), 0.707);
    }
    // These bytes lie between or after fields, where alignment leaves gaps. The 16-bit value at
    // 2634 ends at 2636, for example, and the next double has to start on a multiple of eight.
    for (std::size_t padding : {74, 90, 122, 138, 154, 172, 236, 254, 324, 2636, 2657, 2663}) {
        EXPECT_EQ(b[padding], 0) << padding;
    }
}

TEST(UserStorageData, ImageRoundTripAndFieldPlacement)
{
    QORDataStorage_User_DataStruct data;
    SetText32(data.PosVelLabels, "mm | mm/s");
    data.HallsDeviation = 1.25F;
    data.IsSecondConfigEnabled = true;
    data.UseCustom = 0x0102;
    // The arguments are index, quality, frequency and type. For filter 7 the last three land at
    // 576, 512 and 454.
    data.SetBiquadFilter(7, 0.5, 250.0, 3);
    // The last byte of the block, which would show a block cut short or shifted.
    data.MemBlock[2047] = 0x5A;
    data.AI_Feedback_Velocity_DeviceSubType = 9;
    data.AI_Feedback_Velocity_Resolution = 0.125;
    data.IsBrakeStopEnabled = true;
    const UserStorageImage image = ToImage(data);
    const std::uint8_t* b = image.bytes.data();
    EXPECT_EQ(TextAt(b, 360), "mm | mm/s");
    EXPECT_EQ(std::bit_cast<float>(Messages::GetU32(b + 256)), 1.25F);
    EXPECT_EQ(b[253], 1);
    EXPECT_EQ(GetU16(b + 438), 0x0102);
    EXPECT_EQ(GetU16(b + 454), 3);
    EXPECT_EQ(DoubleAt(b, 512), 250.0);
    EXPECT_EQ(DoubleAt(b, 576), 0.5);
    EXPECT_EQ(b[584 + 2047], 0x5A);
    EXPECT_EQ(GetU16(b + 2634), 9);
    EXPECT_EQ(DoubleAt(b, 2648), 0.125);
    EXPECT_EQ(b[2656], 1);
    QORDataStorage_User_DataStruct read;
    FromImage(image, read);
    EXPECT_EQ(read, data);
}

TEST(UserStorageData, FromBytesClearsWhatTheDataVersionLacks)
{
    QORDataStorage_User_DataStruct data;
    data.AI_Feedback_Position_DeviceSubType = 4;
    data.AI_Feedback_Position_Resolution = 2.5;
    data.IsBrakeStopEnabled = true;
    std::vector<std::uint8_t> bytes(2664);
    // Written as version 3, so the bytes hold both the analog input fields and the brake flag.
    QORDataStorage_User(data, 3).ToBytes(bytes.data(), bytes.size());

    struct Case {
        std::uint16_t version;
        bool keepsAnalogInput;
        bool keepsBrakeStop;
    };
    // The same bytes are read under each version: version 1 drops both groups, version 2 keeps the
    // analog input fields and version 3 keeps everything.
    for (const Case c : {Case{1, false, false}, Case{2, true, false}, Case{3, true, true}}) {
        QORDataStorage_User storage(c.version);
        EXPECT_EQ(storage.FromBytes(bytes.data(), bytes.size()), 2664U);
        EXPECT_EQ(storage.GetData().AI_Feedback_Position_DeviceSubType, c.keepsAnalogInput ? 4 : 0) << c.version;
        EXPECT_EQ(storage.GetData().AI_Feedback_Position_Resolution, c.keepsAnalogInput ? 2.5 : 0.0) << c.version;
        EXPECT_EQ(storage.GetData().IsBrakeStopEnabled, c.keepsBrakeStop) << c.version;
        // After the read the data counts as version 3, whatever version it was read as.
        EXPECT_EQ(storage.GetVersion(), 3);
    }

    // A short read keeps the rest of the record.
    QORDataStorage_User partial(3);
    // sizeof counts the terminating zero, so five bytes are copied over "Default Manufacturer".
    // That zero ends the name at "Acme", and the old letters behind it are not reached.
    const std::uint8_t name[] = "Acme";
    partial.FromBytes(name, sizeof name);
    EXPECT_EQ(GetText32(partial.GetData().MotorManufacturer), "Acme");
    EXPECT_EQ(GetText32(partial.GetData().MotorModel), "Default Motor");

    // One byte more than the record holds is refused, and so are versions outside 1 to 3, already
    // at construction.
    EXPECT_THROW(partial.FromBytes(bytes.data(), 2665), ParseException);
    EXPECT_THROW(QORDataStorage_User(0), ParseException);
    EXPECT_THROW(QORDataStorage_User(4), ParseException);
}

TEST(UserStorageData, ToBytesNeedsRoomForTheWholeRecord)
{
    std::vector<std::uint8_t> buffer(2664);
    EXPECT_EQ(QORDataStorage_User(3).ToBytes(buffer.data(), 2664), 2664U);
    try {
        QORDataStorage_User(3).ToBytes(buffer.data(), 2663);
        FAIL();
    } catch (const ParseException& error) {
        EXPECT_STREQ(error.what(), "Data Size of 2664 must be less than max data size 2663");
    }
}

TEST(UserStorageData, FilterAccessIsBounded)
{
    QORDataStorage_User_DataStruct data;
    // Valid indexes are 0 to 7. Reading past them throws, while setting returns false and leaves
    // the record unchanged.
    EXPECT_THROW(data.GetBiquadFilter(8), std::out_of_range);
    const QORDataStorage_User_DataStruct before = data;
    EXPECT_FALSE(data.SetBiquadFilter(8, 1.0, 2.0, 3));
    EXPECT_EQ(data, before);
    const auto filter = data.GetBiquadFilter(0);
    EXPECT_EQ(filter.type, 1);
    EXPECT_EQ(filter.quality, 0.707);

    Text32 field{};
    // 31 letters and a zero fill the 32 bytes. A text that does not fit is refused whole, not cut.
    EXPECT_TRUE(SetText32(field, std::string(31, 'a')));
    EXPECT_FALSE(SetText32(field, std::string(32, 'b')));
    EXPECT_EQ(GetText32(field), std::string(31, 'a'));
}

TEST(PrivateStorageData, ImagePlacementAndRoundTrip)
{
    QORPrivateStorage_DataStruct data;
    data.Reserved = {1, 2, 3, 4};
    data.AnalogOutput2SignalAssignment = 0x0A0B;
    data.IsSecondGainSetEnabled = true;
    data.PosVelLabels.fill('L');  // a full field has no terminator
    // Here the filters are stored as whole entries of 24 bytes from 128, with the type first, the
    // frequency at +8 and the quality at +16. Filter 7 starts at 128 + 7 * 24 = 296, and the
    // current feedback filter follows in the same form at 320.
    data.BiquadFilters[7] = {3, 123.0, 0.25};
    data.CurrentFeedbackFilter = {1, 5.0, 0.5};
    data.MemBlock[0] = 0x77;
    data.AI_Feedback_Position_Resolution = 3.0;
    data.IsBrakeStopEnabled = true;
    const PrivateStorageImage image = ToImage(data);
    const std::uint8_t* b = image.bytes.data();
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[3], 4);
    EXPECT_EQ(GetU16(b + 6), 0x0A0B);
    EXPECT_EQ(b[8], 1);
    // The labels start at 48, and the last of their 32 bytes is in use.
    EXPECT_EQ(b[48 + 31], 'L');
    EXPECT_EQ(GetU16(b + 128), 2);  // filter 0 keeps its default
    EXPECT_EQ(DoubleAt(b, 136), 100.0);
    EXPECT_EQ(DoubleAt(b, 144), 0.707);
    EXPECT_EQ(GetU16(b + 296), 3);
    EXPECT_EQ(DoubleAt(b, 304), 123.0);
    EXPECT_EQ(DoubleAt(b, 312), 0.25);
    EXPECT_EQ(GetU16(b + 320), 1);
    EXPECT_EQ(DoubleAt(b, 328), 5.0);
    EXPECT_EQ(b[344], 0x77);
    EXPECT_EQ(DoubleAt(b, 2400), 3.0);
    EXPECT_EQ(b[2416], 1);
    QORPrivateStorage_DataStruct read;
    FromImage(image, read);
    EXPECT_EQ(read, data);

    QORPrivateStorage storage;
    std::vector<std::uint8_t> longer(2425);
    // The record takes 2424 bytes: reading one more is refused, and so is writing into one fewer.
    EXPECT_THROW(storage.FromBytes({}, longer.data(), longer.size()), ParseException);
    EXPECT_THROW(QORPrivateStorage().ToBytes(longer.data(), 2423), ParseException);
    EXPECT_EQ(QORPrivateStorage(data).ToBytes(longer.data(), 2424), 2424U);
    EXPECT_EQ(std::memcmp(longer.data(), image.bytes.data(), 2424), 0);
}

TEST(SharedStorageData, CacheImageLayout)
{
    QORSharedStorage_DataStruct data;
    data.Motor.MotorType = 5;
    data.Motor.MotorPowerRating = StoredUnitValue(3, 44, 0.4F);
    data.Motor.MotorEfficiency = 0.9F;
    data.Feedback2Model.SetUtf8("RX-9");
    data.FeedbackSerialFormats.Feedback1SerialFormat = 2;
    const SharedStorageImage image = ToImage(data);
    const std::uint8_t* b = image.bytes.data();
    // Each text block takes 68 bytes: four bytes in front, a 16-bit length, then up to 62 bytes of
    // text. The second block therefore starts at 68 and its text at 74.
    EXPECT_EQ(GetU16(b + 4), 19);  // "Dravix Servo Drive" and its terminator
    EXPECT_EQ(TextAt(b, 6), "Dravix Servo Drive");
    EXPECT_EQ(TextAt(b, 68 + 6), "Dravix_Firmware");
    EXPECT_EQ(TextAt(b, 136 + 6), "Default Manufacterer");
    EXPECT_EQ(GetU16(b + 276), 64);
    EXPECT_EQ(GetU16(b + 278), 5);
    // A unit value takes eight bytes here: prefix, unit, a gap of two and the float. The power
    // rating is the fifth from 280, at 280 + 4 * 8 = 312, while in the 64-byte slot it stands at
    // the end.
    EXPECT_EQ(b[280 + 1], 11);                       // peak current unit
    EXPECT_EQ(static_cast<std::int8_t>(b[312]), 3);  // power rating prefix
    EXPECT_EQ(b[313], 44);
    EXPECT_EQ(std::bit_cast<float>(Messages::GetU32(b + 316)), 0.4F);
    EXPECT_EQ(std::bit_cast<float>(Messages::GetU32(b + 356)), 0.9F);
    EXPECT_EQ(TextAt(b, 564 + 6), "RX-9");
    EXPECT_EQ(GetU16(b + 638), 2);
    EXPECT_EQ(GetU16(b + 640), 0xFFFF);
    QORSharedStorage_DataStruct read;
    read.Motor.MotorPowerRating = StoredUnitValue();
    FromImage(image, read);
    EXPECT_EQ(read, data);

    // One bad value in each image: motor type 8, a text length of 63 where 62 bytes fit, and
    // serial format 14.
    for (auto [at, value] : {std::pair{278, 8}, {4, 63}, {638, 14}}) {
        SharedStorageImage bad = image;
        bad.bytes[at] = static_cast<std::uint8_t>(value);
        QORSharedStorage_DataStruct target;
        EXPECT_THROW(FromImage(bad, target), ParseException) << at;
    }
}

TEST(SharedStorageData, TextBlocksOfTheCacheMigrationAreTheImagesBlocks)
{
    // The cache migration writes and reads the shared record's names by image offset.
    namespace record = drive::config::migration::record;
    QORSharedStorage_DataStruct data;
    data.MotorModel.SetUtf8("M\xc3\xb6tor");
    SharedStorageImage image = ToImage(data);
    // 204 is 3 * 68, the start of the fourth text block, which holds the motor model.
    EXPECT_EQ(record::GetBlockText(image, 204), "M\xc3\xb6tor");
    ASSERT_TRUE(record::SetBlockText(image, 0, "Axis X"));
    // The text blocks go on at 360, behind the motor block.
    ASSERT_TRUE(record::SetBlockText(image, 360, ""));
    QORSharedStorage_DataStruct read;
    FromImage(image, read);
    EXPECT_EQ(read.DriveName.GetText(), "Axis X");
    EXPECT_EQ(read.DriveName.GetLength(), 7);
    EXPECT_EQ(read.Feedback1Manufacturer.GetLength(), 0);
    EXPECT_EQ(read.MotorModel, data.MotorModel);
}

TEST(SharedStorageData, DriveFormOfTheTenBlocks)
{
    QORSharedStorage_DataStruct data;
    data.MotorModel.SetUtf8("M-100");
    data.Motor.MotorPowerRating = StoredUnitValue(0, 44, 750.0F);
    // Filled with 0xEE so that untouched bytes can be told from written zeros.
    std::vector<std::uint8_t> buffer(4032, 0xEE);
    // The result is 704, while the slots themselves end at 10 * 64 = 640. Reading them back below
    // returns 640.
    EXPECT_EQ(QORSharedStorage(data).ToBytes(buffer.data(), buffer.size()), 704U);
    EXPECT_EQ(buffer[640], 0xEE);  // ten slots of 64 bytes
    EXPECT_EQ(GetU16(buffer.data() + 3 * 64), 6);
    EXPECT_EQ(TextAt(buffer.data(), 3 * 64 + 2), "M-100");
    EXPECT_EQ(buffer[4 * 64 + 59], 44);  // power rating in the motor slot's tail
    EXPECT_EQ(GetU16(buffer.data() + 9 * 64), 0xFFFF);

    QORSharedStorage read;
    EXPECT_EQ(read.FromBytes({1, 0}, buffer.data(), 704), 640U);
    EXPECT_EQ(read.GetData(), data);

    try {
        // 639 is one byte short of the ten slots.
        QORSharedStorage().FromBytes({1, 0}, buffer.data(), 639);
        FAIL();
    } catch (const ParseException& error) {
        EXPECT_STREQ(error.what(), "Deserialization failed: Insufficient buffer");
    }
    try {
        // The schema differs from the accepted {1, 0} in its second number alone, which is enough
        // to be refused.
        QORSharedStorage().FromBytes({1, 1}, buffer.data(), 704);
        FAIL();
    } catch (const ParseException& error) {
        EXPECT_STREQ(error.what(), "Unknown Shared Storage Schema: 1.1");
    }
    try {
        QORSharedStorage().ToBytes(buffer.data(), 639);
        FAIL();
    } catch (const ParseException& error) {
        EXPECT_STREQ(error.what(), "Serialization failed: Insufficient buffer");
    }
}

// Prints a number after the record, because the memory bytes print in hex and 255 would come out
// as ff if that setting leaked.
template <class T>
std::string TextForm(const T& value)
{
    std::ostringstream out;
    out << value << ' ' << 255;  // the caller's stream stays decimal
    return out.str();
}

TEST(StorageDataText, UserRecordInReportOrder)
{
    QORDataStorage_User_DataStruct data;
    data.IsBrakeStopEnabled = true;
    // Setting the first and the last memory byte lets the checks below see both ends of the list.
    data.MemBlock[0] = 0xAB;
    data.MemBlock[2047] = 0x10;
    data.AI_Feedback_Velocity_Resolution = 2.5;
    data.ResetBiquadFilters();
    ASSERT_TRUE(data.SetBiquadFilter(7, 0.5, 250.0, 3));
    const std::string text = TextForm(data);
    // rfind with position 0 can match only at the start, so this tests how the text begins.
    EXPECT_EQ(text.rfind("QORDataStorage_User: {MotorManufacturer: Default Manufacturer, MotorModel: Default Motor, "
                         "MotorKe: 1, MotorKeUnits: 0, ",
                         0),
              0U)
        << text.substr(0, 120);
    // IsBrakeStopEnabled prints here under the label IsBrakeEnable, although in the image it
    // stands last, at 2656.
    EXPECT_NE(text.find(", IsSecondConfigEnabled: 0, IsBrakeEnable: 1, HallsDeviation: 0, DriveName: Default Name, "
                        "FirmwareName: Default Firmware, PosScaling: 0, "),
              std::string::npos);
    EXPECT_NE(text.find("UseCustom: 0, BiquadFilters: BiquadFilter0: { 1, 1, 0.707 }BiquadFilter1: { 1, 1, 0.707 }"),
              std::string::npos);
    // The filter prints as type, frequency and quality, the reverse of the order in which
    // SetBiquadFilter takes them.
    EXPECT_NE(text.find("BiquadFilter7: { 3, 250, 0.5 }, MemBlock: [ 0xab, 0x0, 0x0, "), std::string::npos);
    const std::string tail = ", 0x0, 0x10 ], AI_Feedback_Position_DeviceSubType: 0, "
                             "AI_Feedback_Velocity_DeviceSubType: 0, AI_Feedback_Position_Resolution: 0, "
                             "AI_Feedback_Velocity_Resolution: 2.5 } 255";
    // Without this check a shorter text would make the subtraction wrap and substr throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST(StorageDataText, PrivateRecordAndItsFilters)
{
    QORPrivateStorage_DataStruct data;
    data.AnalogOutput2SignalAssignment = 7;
    data.PosVelLabels.fill('L');  // a full field has no terminating zero
    data.BiquadFilters[1] = BiquadFilterValues{1, 50.5, 0.25};
    data.IsBrakeStopEnabled = true;
    const std::string text = TextForm(data);
    EXPECT_EQ(text.rfind("{ AnalogOutput1SignalAssignment: 0, AnalogOutput2SignalAssignment: 7, "
                         "IsSecondGainSetEnabled: 0, ",
                         0),
              0U);
    // All 32 letters print and nothing of the next field, so the printing stops at the field's
    // size.
    EXPECT_NE(text.find(", PosVelLabels: " + std::string(32, 'L') + ", TravelScale: 0, "), std::string::npos);
    EXPECT_NE(text.find(", UseCustom: 0, Biquad0Values: { FilterType: 2, FilterFreq: 100, Filter: 0.707 }, "
                        "Biquad1Values: { FilterType: 1, FilterFreq: 50.5, Filter: 0.25 }, "),
              std::string::npos);
    EXPECT_NE(text.find("}, CurrentFeedbackFilter Values: { FilterType: 2, FilterFreq: 100, Filter: 0.707 }, "
                        "AI_Feedback_Position_DeviceSubType: 0, "),
              std::string::npos);
    // In this record the brake flag prints last, unlike in the user record.
    const std::string tail = "AI_Feedback_Velocity_Resolution: 0, IsBrakeEnable: 1 } 255";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST(StorageDataText, SharedRecordWithItsMotorBlock)
{
    QORSharedStorage_DataStruct data;
    data.Motor.MotorType = 3;
    data.Motor.MotorPeakCurrent = StoredUnitValue(-3, 11, 4.5F);
    data.FeedbackSerialFormats.Feedback1SerialFormat = 2;
    const std::string text = TextForm(data);
    EXPECT_EQ(text.rfind("{ DriveName: Dravix Servo Drive, FirmwareName: Dravix_Firmware, "
                         "MotorManufacturer: Default Manufacterer, MotorModel: Default Model, MotorType: 3, "
                         "MotorPeakCurrent: { Prefix: -3, Type: 11, Value: 4.5 }, MotorContinuousCurrent: ",
                         0),
              0U)
        << text;
    EXPECT_NE(text.find(", MotorRatedVoltage: { Prefix: 0, Type: 8, "), std::string::npos) << text;
    EXPECT_NE(text.find(", MotorPowerFactor: "), std::string::npos);
    // The second format was not set and prints its default 0xFFFF as 65535.
    EXPECT_NE(text.find(", Feedback1Manufacturer: Default Manufacturer, Feedback1Model: Default Model, "
                        "Feedback2Manufacturer: Default Manufacturer, Feedback2Model: Default Model, "
                        "Feedback1SerialFormat: 2, Feedback2SerialFormat: 65535 } 255"),
              std::string::npos)
        << text;
}

}  // namespace
}  // namespace jov::motion::host::FileTransfer
