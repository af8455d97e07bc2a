/*
 * Checks the messages of object 0x20F0 in both directions without a drive. Written gives the bytes
 * a message sends, Reply feeds it bytes as if a drive had answered, and ParseFailure returns the
 * text of the exception its lambda raises, so refusals are compared word for word. FakeRequester
 * takes the link's place where a whole request is run. Fields are little-endian, and scaled values
 * are compared with fixed bytes, so a changed scale or range shows up here.
 */
#include "comm/AutoCommException.h"
#include "comm/CommanderMessages.h"

#include "comm/MessageTestSupport.h"

#include <gtest/gtest.h>

namespace jov::motion::host::Messages {
namespace {

using testing::Bytes;
using testing::FakeRequester;
using testing::ParseFailure;
using testing::Reply;
using testing::Written;

TEST(CommanderMessagesTest, AddressesAndSizes)
{
    // The array order is the sub-index order: entry i must answer to sub-index i + 1, and the
    // sizes below follow the same order.
    const std::unique_ptr<IMessage> messages[] = {
        std::make_unique<RO_CommanderStatus>(),        std::make_unique<RW_NextCommanderAction>(),
        std::make_unique<RW_TargetCommanderCurrent>(), std::make_unique<RW_TargetCommanderNTA>(),
        std::make_unique<RW_CommanderRampTime>(),      std::make_unique<RW_InitialCommanderValues>(),
    };
    const std::uint16_t sizes[] = {2, 2, 2, 4, 4, 4};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(messages[i]->GetIndex(), 0x20F0);
        EXPECT_EQ(messages[i]->GetSubIndex(), i + 1);
        EXPECT_EQ(messages[i]->GetPayloadSize(), sizes[i]);
    }
}

TEST(CommanderMessagesTest, StatusWordKeepsToItsMask)
{
    RO_CommanderStatus status;
    // The mask 2047 is 0x07FF, so FF 07 sets every permitted bit, while 00 08 is 0x0800, the first
    // bit above the mask.
    Reply(status, {0xFF, 0x07});
    EXPECT_EQ(status.GetStatus(), 0x07FF);
    EXPECT_EQ(ParseFailure([&] {
                  Reply(status, {0x00, 0x08});
              }),
              "RawValue 2048 is invalid based on validity mask 2047");
    // A refused word is not stored; the value of the earlier reply stays.
    EXPECT_EQ(status.GetStatus(), 0x07FF);
}

TEST(CommanderMessagesTest, NextAction)
{
    RW_NextCommanderAction write(RW_NextCommanderAction::E_CommandAction{7});
    EXPECT_EQ(Written(write), (Bytes{0x07, 0x00}));
    RW_NextCommanderAction read;
    Reply(read, {0x03, 0x00});
    EXPECT_EQ(read.GetAction(), 3);
    EXPECT_EQ(ParseFailure([&] { Reply(read, {0x08, 0x00}); }), "Invalid Enumeration Value: 8");
}

TEST(CommanderMessagesTest, TargetsAndRampTime)
{
    // One unit is 16384 steps: 0.75 * 16384 = 12288 = 0x3000, low byte first.
    RW_TargetCommanderCurrent current(0.75);
    EXPECT_EQ(Written(current), (Bytes{0x00, 0x30}));

    // The target has 16 fraction bits in a signed 32-bit field: -0.5 * 65536 = -32768 =
    // 0xFFFF8000, and 0x00018000 reads back as 1.5.
    RW_TargetCommanderNTA target(-0.5);
    EXPECT_EQ(Written(target), (Bytes{0x00, 0x80, 0xFF, 0xFF}));
    RW_TargetCommanderNTA readTarget;
    Reply(readTarget, {0x00, 0x80, 0x01, 0x00});
    EXPECT_EQ(readTarget.GetTarget(), 1.5);

    RW_CommanderRampTime ramp(10000, 4000);
    EXPECT_EQ(Written(ramp), (Bytes{0x10, 0x27, 0xA0, 0x0F}));
    // The constructor takes 70000 without complaint; the 16-bit limit is applied when the message
    // is serialized.
    RW_CommanderRampTime tooLong(70000, 4000);
    EXPECT_EQ(ParseFailure([&] { Written(tooLong); }), "Value is greater than max allowed value of 65535");
    RW_CommanderRampTime readRamp;
    Reply(readRamp, {0xFF, 0xFF, 0x01, 0x00});
    EXPECT_EQ(readRamp.GetFirstTime(), 65535);
    EXPECT_EQ(readRamp.GetSecondTime(), 1);
}

// -2^31 turns lies one step below what the field holds: the reply is a
// failed execution, not an exception through the requester.
TEST(CommanderMessagesTest, TargetOutsideTheFieldIsAFailedExecution)
{
    RW_TargetCommanderNTA read;
    // 0x80000000 is -2^31, and divided by 65536 that is -32768. The lowest value taken is -(2^31 -
    // 1) / 65536, about -32767.999985, so the range is symmetric around zero.
    EXPECT_EQ(ParseFailure([&] {
                  Reply(read, {0x00, 0x00, 0x00, 0x80});
              }),
              "-32768.000000 is less than min value of -32767.999985");

    FakeRequester requester;
    requester.QueueReply({0x00, 0x00, 0x00, 0x80});
    RW_TargetCommanderNTA viaRequester;
    const std::unique_ptr<ErrorMessage> failure = requester.Execute(&viaRequester);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->GetKind(), ErrorMessage::EncodingFailed);
}

TEST(CommanderMessagesTest, InitialValues)
{
    RW_InitialCommanderValues write(0.5, 180.0);
    EXPECT_EQ(Written(write), (Bytes{0x00, 0x20, 0x00, 0x80}));
    // A turn is 65536 steps, so 180 degrees is 0x8000 and 360 degrees would be 65536, which wraps
    // to 0 in the 16-bit field.
    RW_InitialCommanderValues fullTurn(0.0, 360.0);
    EXPECT_EQ(Written(fullTurn), (Bytes{0x00, 0x00, 0x00, 0x00}));

    RW_InitialCommanderValues read;
    // The current is signed and the angle is not: 0xE000 is -8192, or -0.5, and 0x4000 is a
    // quarter turn.
    Reply(read, {0x00, 0xE0, 0x00, 0x40});
    EXPECT_EQ(read.GetInitialCurrent(), -0.5);
    EXPECT_EQ(read.GetAngle(), 90.0);

    // NaN compares false with both limits, so a plain "below 0 or above 360" test would let it
    // through.
    for (const double angle : {-0.001, 360.001, std::nan("")}) {
        try {
            RW_InitialCommanderValues refused(0.0, angle);
            ADD_FAILURE() << angle;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "Value must be between 0 and 360 degrees.");
        }
    }
    // The current is built first.
    EXPECT_THROW(RW_InitialCommanderValues(2.5, 400.0), std::out_of_range);
}

TEST(ReadCommanderStatusTest, ReturnsTheWordOrRaisesTheFailure)
{
    FakeRequester requester;
    requester.QueueReply({0x21, 0x04});
    EXPECT_EQ(ReadCommanderStatus(requester), 0x0421);

    // A refused request has no word to return, so the failure arrives as an exception that carries
    // its own code and names the object and sub-index.
    requester.Refuse(1);
    try {
        ReadCommanderStatus(requester);
        FAIL();
    } catch (const AutoComm::AutoCommException& failure) {
        EXPECT_EQ(failure.GetCode(), 5);
        EXPECT_STREQ(failure.what(), "SDO Failed with Return Status: 7, Command: 0x20f0/1\n");
    }
}

}  // namespace
}  // namespace jov::motion::host::Messages
