/*
 * Checks the storage blocks in their 64-byte slot form and, for the motor and string blocks, in
 * their property tree form. The tests write a block, compare its bytes or read them back, then
 * spoil single values and compare the text of the ParseException. StoredUnitValue is the six-byte
 * group of prefix, unit and float from which the motor block is largely built.
 */
#include "storage/SerializableBlocks.h"

#include "comm/ParseException.h"

#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

namespace jov::motion::host::FileTransfer {
namespace {

using Messages::ParseException;
using Slot = std::array<std::uint8_t, 64>;

// Returns the text of the ParseException the action throws, or "no failure" when it throws
// nothing. Another exception type passes through and fails the test.
std::string FailureTextOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ParseException& error) {
        EXPECT_EQ(error.GetCode(), 0);
        return error.what();
    }
    return "no failure";
}

TEST(SerializableBlock_Motor, DefaultSlotImage)
{
    // Filled with 0xCC first so that a byte ToBytes leaves unwritten would differ from the
    // expected image.
    Slot slot;
    slot.fill(0xCC);
    SerializableBlock_Motor().ToBytes(slot.data());
    // type 0; peak 0/11/2.0, continuous 0/11/1.0, speed 0/32/1000.0, temp 0/0/100.0, Ke 0/46/10.0,
    // Kt 0/50/1.0, pole pitch 0/57/1.0, voltage 0/8/48.0; factor 1.0, efficiency 1.0; power 0/44/1.0
    const Slot expected{0x00, 0x00,                                      //
                        0x00, 0x0B, 0x00, 0x00, 0x00, 0x40,              //
                        0x00, 0x0B, 0x00, 0x00, 0x80, 0x3F,              //
                        0x00, 0x20, 0x00, 0x00, 0x7A, 0x44,              //
                        0x00, 0x00, 0x00, 0x00, 0xC8, 0x42,              //
                        0x00, 0x2E, 0x00, 0x00, 0x20, 0x41,              //
                        0x00, 0x32, 0x00, 0x00, 0x80, 0x3F,              //
                        0x00, 0x39, 0x00, 0x00, 0x80, 0x3F,              //
                        0x00, 0x08, 0x00, 0x00, 0x40, 0x42,              //
                        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x3F,  //
                        0x00, 0x2C, 0x00, 0x00, 0x80, 0x3F};
    // The parts fill the slot exactly: 2 bytes of type, eight unit values of 6, two floats of 4
    // and 6 for the power rating make 64. Floats go low byte first, so 48.0 ends up as 00 00 40
    // 42.
    EXPECT_EQ(slot, expected);
}

TEST(SerializableBlock_Motor, PowerRatingTravelsInTheSlotTailWhenPresent)
{
    SerializableBlock_Motor written;
    written.MotorType = 7;
    written.MotorPowerRating = StoredUnitValue(3, 44, 0.75F);
    written.MotorKt = StoredUnitValue(-3, 50, 12.5F);
    Slot slot{};
    written.ToBytes(slot.data());
    SerializableBlock_Motor read;
    read.FromBytes(slot.data());
    EXPECT_EQ(read, written);

    // A slot written without the power rating (tail zero) keeps the block's own.
    std::fill(slot.begin() + 58, slot.end(), 0);
    // The tail starts at byte 58, after 2 + 8 * 6 + 2 * 4 bytes. When it is all zero, the power
    // rating counts as absent and the default stays.
    SerializableBlock_Motor older;
    older.FromBytes(slot.data());
    EXPECT_EQ(older.MotorPowerRating, SerializableBlock_Motor().MotorPowerRating);
    EXPECT_EQ(older.MotorKt, written.MotorKt);

    slot[0] = 8;
    EXPECT_EQ(FailureTextOf([&] { SerializableBlock_Motor().FromBytes(slot.data()); }), "Invalid motor type 8");
}

TEST(SerializableBlock_Motor, TreeKeysAndAssignmentKeepsSize)
{
    SerializableBlock_Motor motor;
    motor.MotorPeakCurrent = StoredUnitValue(-3, 11, 2.5F);
    boost::property_tree::ptree tree;
    motor.ToTree(tree, "S");
    EXPECT_EQ(tree.get<std::string>("S.MotorPeakCurrent_Prefix"), "-3");
    EXPECT_EQ(tree.get<int>("S.MotorPowerRating_Type"), 44);
    EXPECT_EQ(tree.get<int>("S.MotorType"), 0);
    SerializableBlock_Motor read;
    // Blanked so that the comparison fails unless FromTree really sets the power rating.
    read.MotorPowerRating = StoredUnitValue();
    read.FromTree(tree, "S");
    EXPECT_EQ(read, motor);

    tree.put("S.MotorKe_Prefix", 4);
    EXPECT_EQ(FailureTextOf([&] { read.FromTree(tree, "S"); }), "Invalid prefix 4");
    // The prefix is made valid again, otherwise its error could hide the one for the unit type.
    tree.put("S.MotorKe_Prefix", -1);
    tree.put("S.MotorKe_Type", 60);
    EXPECT_EQ(FailureTextOf([&] { read.FromTree(tree, "S"); }), "Invalid unit type 60");
    // Missing keys surface as the tree's own exception, not as a ParseException.
    tree.erase("S");
    EXPECT_THROW(read.FromTree(tree, "S"), boost::property_tree::ptree_bad_path);
}

TEST(StoredUnitValue, BinaryChecksRefuseOutOfRangeBytes)
{
    // The prefix is a signed byte, so 0xFF reads as -1, while 4 is too large. Unit 59 still passes
    // and 0x80 is refused.
    for (auto [prefix, unit, accepted] : {std::tuple{0xFF, 59, true}, {0x04, 0, false}, {0x00, 0x80, false}}) {
        const std::array<std::uint8_t, 6> bytes{
            static_cast<std::uint8_t>(prefix), static_cast<std::uint8_t>(unit), 0, 0, 0, 0};
        StoredUnitValue value;
        if (accepted) {
            EXPECT_NO_THROW(value.FromBytes(bytes.data()));
            EXPECT_EQ(value.GetPrefix(), -1);
        } else {
            EXPECT_THROW(value.FromBytes(bytes.data()), ParseException) << prefix << " " << unit;
        }
    }
    EXPECT_EQ(StoredUnitValue(-3, 8, 1.5F).ToText(), "{ Prefix: -3, Type: 8, Value: 1.5 }");
}

TEST(SerializableBlock_FBSerialFormat, ValidFormats)
{
    EXPECT_EQ(SerializableBlock_FBSerialFormat::CheckSerialFormat(13), 13);
    EXPECT_EQ(SerializableBlock_FBSerialFormat::CheckSerialFormat(0xFFFF), 0xFFFF);
    EXPECT_EQ(FailureTextOf([] { SerializableBlock_FBSerialFormat::CheckSerialFormat(14); }),
              "Invalid serial format 14");

    SerializableBlock_FBSerialFormat formats;
    formats.Feedback1SerialFormat = 3;
    Slot slot{};
    formats.ToBytes(slot.data());
    EXPECT_EQ(slot[0], 3);
    EXPECT_EQ(slot[2], 0xFF);
    EXPECT_EQ(slot[3], 0xFF);
    EXPECT_TRUE(std::all_of(slot.begin() + 4, slot.end(), [](std::uint8_t b) { return b == 0; }));
    SerializableBlock_FBSerialFormat read;
    read.FromBytes(slot.data());
    EXPECT_EQ(read, formats);
}

TEST(SerializableBlock_String, LengthLimits)
{
    SerializableBlock_String block;
    // The length counts a terminating zero: 61 letters give 62, which is all the slot holds after
    // its two length bytes. 62 letters would need 63, so SetText returns false and keeps the old
    // text.
    EXPECT_TRUE(block.SetText(std::u16string(61, u'a')));
    EXPECT_EQ(block.GetLength(), 62);
    EXPECT_FALSE(block.SetText(std::u16string(62, u'b')));
    EXPECT_EQ(block.GetText(), std::string(61, 'a'));
    EXPECT_TRUE(block.SetText(u"Motor \u00e9"));  // UTF-8 takes two bytes for the accent
    EXPECT_EQ(block.GetLength(), 9);
    EXPECT_EQ(block.GetText(), "Motor \xc3\xa9");
    // An empty text is stored with length 0, without a terminating zero.
    EXPECT_TRUE(block.SetText(u""));
    EXPECT_EQ(block.GetLength(), 0);
    // A constructor has no result to return, so a text that is too long leaves the block empty.
    EXPECT_EQ(SerializableBlock_String(std::u16string(70, u'x')).GetLength(), 0);

    Slot slot{};
    // A slot may use all 62 bytes for text with no terminating zero, which SetText would not
    // produce. Reading and writing it again must keep it byte for byte.
    slot[0] = 62;
    std::fill(slot.begin() + 2, slot.end(), 'z');
    SerializableBlock_String full;
    EXPECT_EQ(full.FromBytes(slot.data()), 62);
    EXPECT_EQ(full.GetText(), std::string(62, 'z'));
    Slot back{};
    full.ToBytes(back.data());
    EXPECT_EQ(back, slot);

    slot[0] = 63;
    SerializableBlock_String tooLong;
    EXPECT_EQ(FailureTextOf([&] { tooLong.FromBytes(slot.data()); }), "String size 63 is invalid");
    EXPECT_EQ(tooLong.GetLength(), 62);

    boost::property_tree::ptree tree;
    tree.put("K", std::string(62, 'q'));
    full.FromTree(tree, "K");
    EXPECT_EQ(full.GetText(), std::string(62, 'z'));  // does not fit: unchanged
    tree.put("K", "Encoder");
    full.FromTree(tree, "K");
    EXPECT_EQ(full.GetText(), "Encoder");
}

}  // namespace
}  // namespace jov::motion::host::FileTransfer
