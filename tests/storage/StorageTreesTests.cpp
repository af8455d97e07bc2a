/*
 * Checks that the three storage records survive the way into a Boost property tree and back, and
 * what reading does with missing, oversized or unknown values. User data goes through free
 * functions that take a protocol number, while the private and shared records are wrapped in
 * objects with ToTree and FromTree. The failure cases on trees first write a valid tree and then
 * change or remove a key, so the outcome can be traced to that key. A bad_path exception stands
 * for a missing key, bad_data for a value that does not fit.
 */
#include "storage/StorageTrees.h"

#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include <string>

namespace jov::motion::host::FileTransfer {
namespace {

namespace pt = boost::property_tree;

const std::string kUser = "QOR_FT_Storage_Data";

// A field lost on the way shows as a difference only if its value here is not the default, so a
// new field needs a value of its own. Fractions such as 0.25 and 0.125 are exact in binary and
// short in decimal, which lets the tests compare with equality.
QORDataStorage_User_DataStruct SampleUser()
{
    QORDataStorage_User_DataStruct data;
    SetText32(data.MotorManufacturer, "Acme Motors");
    data.MotorKe = 12.5;
    data.HallsDeviation = 0.5F;
    data.IsSecondGainSetEnabled = true;
    data.SetBiquadFilter(3, 0.25, 440.0, 2);
    SetText32(data.PosVelLabels, "deg");
    data.TempUnit = 2;
    // The first and the last byte, so that a block cut short or shifted is noticed.
    data.MemBlock[0] = 0x0F;
    data.MemBlock[2047] = 0xA0;
    data.AI_Feedback_Position_DeviceSubType = 5;
    data.AI_Feedback_Velocity_Resolution = 0.125;
    data.IsBrakeStopEnabled = true;
    return data;
}

TEST(UserStorageTree, RoundTripAtEachProtocolGroup)
{
    const QORDataStorage_User_DataStruct data = SampleUser();
    pt::ptree tree;
    WriteUserStorageTree(data, tree, 17);
    EXPECT_EQ(tree.get<int>(kUser + ".QORDataSchemaVersion"), 3);
    EXPECT_EQ(tree.get<std::string>(kUser + ".Motor_Manufacturer"), "Acme Motors");
    // 0x0F and the zero byte after it, in lower case. Two digits for each of the 2048 bytes give
    // 4096 characters.
    EXPECT_EQ(tree.get<std::string>(kUser + ".MemBlock").substr(0, 4), "0f00");
    EXPECT_EQ(tree.get<std::string>(kUser + ".MemBlock").size(), 4096U);
    QORDataStorage_User_DataStruct read;
    ReadUserStorageTree(read, tree, 17);
    EXPECT_EQ(read, data);

    pt::ptree early;
    WriteUserStorageTree(data, early, 15);
    // Protocol 15 has no Position_Scaling key but does get the brake-stop key.
    EXPECT_FALSE(early.get_optional<std::string>(kUser + ".Position_Scaling"));
    EXPECT_TRUE(early.get_optional<std::string>(kUser + ".Is_Brake_Stop_Enabled"));
    QORDataStorage_User_DataStruct later;
    // Reading as protocol 17 asks for keys that a tree written for 15 lacks. The exception does
    // not roll back what was already stored in the target.
    EXPECT_THROW(ReadUserStorageTree(later, early, 17), pt::ptree_bad_path);
    EXPECT_EQ(GetText32(later.MotorManufacturer), "Acme Motors");  // read before the missing key
}

TEST(UserStorageTree, SchemaKeyDecidesTheLaterKeys)
{
    pt::ptree tree;
    WriteUserStorageTree(SampleUser(), tree, 17);
    struct Case {
        int schema;  // 0: key removed
        bool analogInput;
        bool brakeStop;
    };
    // The later keys are present in the tree in all three cases, so the schema number alone
    // decides whether they are read. Schema 2 brings in the analog input fields and 3 the brake
    // stop; without the key neither is read.
    for (const Case c : {Case{0, false, false}, Case{2, true, false}, Case{3, true, true}}) {
        // A full copy, so that erasing or changing the key does not reach the next case.
        pt::ptree section = tree;
        if (c.schema == 0) {
            section.get_child(kUser).erase("QORDataSchemaVersion");
        } else {
            section.put(kUser + ".QORDataSchemaVersion", c.schema);
        }
        QORDataStorage_User_DataStruct read;
        ReadUserStorageTree(read, section, 17);
        EXPECT_EQ(read.AI_Feedback_Position_DeviceSubType, c.analogInput ? 5 : 0) << c.schema;
        EXPECT_EQ(read.IsBrakeStopEnabled, c.brakeStop) << c.schema;
    }
}

TEST(UserStorageTree, FiltersWithSixDecimalsAndTextsBoundedByTheirField)
{
    QORDataStorage_User_DataStruct data;
    // The second argument is Q, the third the frequency. 0.0000004 has its first digit in the
    // seventh decimal and is written as 0.000000, so a value this small is lost in the tree.
    data.SetBiquadFilter(0, 0.0000004, 1234.56789, 1);
    pt::ptree tree;
    WriteUserStorageTree(data, tree, 15);
    EXPECT_EQ(tree.get<std::string>(kUser + ".Biquad_0_Freq"), "1234.567890");
    EXPECT_EQ(tree.get<std::string>(kUser + ".Biquad_0_Q"), "0.000000");

    // 32 characters fill the field completely, with no room for a terminator, and are still
    // accepted; 33 are refused.
    tree.put(kUser + ".Drive_Name", std::string(32, 'n'));
    QORDataStorage_User_DataStruct read;
    ReadUserStorageTree(read, tree, 15);
    EXPECT_EQ(GetText32(read.DriveName), std::string(32, 'n'));
    tree.put(kUser + ".Drive_Name", std::string(33, 'n'));
    EXPECT_THROW(ReadUserStorageTree(read, tree, 15), pt::ptree_bad_data);
}

TEST(HexText, BytesAndTheLimitsOfTheDestination)
{
    const std::uint8_t bytes[] = {0x00, 0x0a, 0xff};
    EXPECT_EQ(BytesToHex(bytes, 3), "000aff");

    std::array<std::uint8_t, 2048> block{};
    HexToBytes(std::string(4096, 'e'), block.data(), block.size());
    EXPECT_EQ(block[2047], 0xEE);
    try {
        // 4098 digits make 2049 bytes, one more than the block holds.
        HexToBytes(std::string(4098, '1'), block.data(), block.size());
        // Without this, a call that throws nothing would pass unnoticed.
        FAIL();
    } catch (const pt::ptree_bad_data& error) {
        EXPECT_NE(std::string(error.what()).find("str_data larger than destination array."), std::string::npos);
    }
    // Cleared so that the 0x11 in the last byte can only come from the next call: with 4097 digits
    // the 2048 whole pairs are stored before the exception is thrown.
    block.fill(0);
    EXPECT_THROW(HexToBytes(std::string(4097, '1'), block.data(), block.size()), std::out_of_range);
    EXPECT_EQ(block[2047], 0x11);
    EXPECT_THROW(HexToBytes("zz", block.data(), block.size()), std::invalid_argument);
    block[0] = 0x42;
    // Empty text writes nothing, not even zeros, so the marker 0x42 stays.
    HexToBytes("", block.data(), block.size());
    EXPECT_EQ(block[0], 0x42);
}

TEST(PrivateStorageTree, RoundTripAndFilterTypes)
{
    QORPrivateStorage_DataStruct data;
    data.PosVelLabels.fill('x');  // exactly 32 bytes, no terminator
    data.BiquadFilters[2] = {3, 50.0, 0.5};
    data.CurrentFeedbackFilter.FilterFreq = 2000.0;
    data.MemBlock[100] = 0x64;
    data.IsBrakeStopEnabled = true;
    pt::ptree tree;
    QORPrivateStorage(data).ToTree(tree);
    const std::string root = "QOR_PRIVATE_STORAGE";
    EXPECT_EQ(tree.get<int>(root + ".SCHEMA_MAJOR"), 1);
    EXPECT_EQ(tree.get<std::string>(root + ".PosVelLabels"), std::string(32, 'x'));
    EXPECT_EQ(tree.get<int>(root + ".BiquadFilter2_Type"), 3);
    QORPrivateStorage read;
    read.FromTree(tree, 26);
    EXPECT_EQ(read.GetData(), data);

    // Type 4 is not refused but read as 0. The object still held 3 from the round trip, so the 0
    // was set by this call.
    tree.put(root + ".BiquadFilter2_Type", 4);
    read.FromTree(tree, 26);
    EXPECT_EQ(read.GetData().BiquadFilters[2].FilterType, 0);
    tree.put(root + ".PosVelLabels", std::string(33, 'x'));
    EXPECT_THROW(read.FromTree(tree, 26), pt::ptree_bad_data);
    // The label of 33 characters is still in the tree. Getting bad_path instead of bad_data shows
    // that the schema key is looked up before the label.
    tree.get_child(root).erase("SCHEMA_MINOR");
    EXPECT_THROW(read.FromTree(tree, 26), pt::ptree_bad_path);
}

TEST(SharedStorageTree, RoundTripAndBlockErrors)
{
    QORSharedStorage_DataStruct data;
    data.MotorModel.SetUtf8("Servo \xc3\xa9");
    data.Motor.MotorType = 3;
    // 0.2F has no exact binary value, so the equality below needs a text with enough digits to
    // give back the same float.
    data.Motor.MotorPowerRating = StoredUnitValue(3, 44, 0.2F);
    data.FeedbackSerialFormats.Feedback2SerialFormat = 7;
    pt::ptree tree;
    QORSharedStorage(data).ToTree(tree);
    const std::string root = "QOR_SHARED_STORAGE";
    EXPECT_EQ(tree.get<std::string>(root + ".MotorModel"), "Servo \xc3\xa9");
    EXPECT_EQ(tree.get<int>(root + ".MotorType"), 3);
    EXPECT_EQ(tree.get<int>(root + ".MotorPowerRating_Prefix"), 3);
    EXPECT_EQ(tree.get<int>(root + ".Feedback2SerialFormat"), 7);
    QORSharedStorage read;
    read.FromTree(tree, 26);
    EXPECT_EQ(read.GetData(), data);

    tree.put(root + ".MotorType", 9);
    try {
        read.FromTree(tree, 26);
        FAIL();
    } catch (const pt::ptree_error& error) {
        // Compares the whole message, which ends with the refused number from the tree.
        EXPECT_STREQ(error.what(), "Error parsing value: Invalid motor type 9");
    }
}

}  // namespace
}  // namespace jov::motion::host::FileTransfer
