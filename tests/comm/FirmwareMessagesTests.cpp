#include "comm/FirmwareMessages.h"

#include "comm/MessageTestSupport.h"

#include <gtest/gtest.h>

#include <numeric>

namespace jov::motion::host::Messages {
namespace {

using testing::Bytes;
using testing::ParseFailure;
using testing::Reply;
using testing::Written;

TEST(FirmwareMessagesTest, OperationModeReply)
{
    RO_OperationMode mode;
    EXPECT_EQ(mode.GetIndex(), 0x2088);
    EXPECT_EQ(mode.GetSubIndex(), 1);
    Reply(mode, {0x04, 0x00});
    EXPECT_EQ(mode.GetOperationMode(), 4);
    EXPECT_EQ(mode.GetOperationModeEnum().ToString(), "Main");
    EXPECT_EQ(mode.GetSecondOperationMode(), 0);
    EXPECT_EQ(mode.GetCombinedOperationMode(), 4);
    EXPECT_EQ(mode.GetCombinedOperationModeEnum().ToString(), "C1 Main");

    // 3 is a combined mode but no operation mode: the first check refuses it.
    EXPECT_EQ(ParseFailure([&] { Reply(mode, {0x03, 0x00}); }), "Invalid Enumeration Value: 3");
    EXPECT_EQ(ParseFailure([&] { Reply(mode, {0x08, 0x03}); }), "Invalid Enumeration Value: 3");
    EXPECT_EQ(mode.GetOperationMode(), 8);  // set before the second byte failed
    EXPECT_EQ(mode.GetCombinedOperationMode(), 4);
}

TEST(FirmwareMessagesTest, LegacyBootLoaderVersion)
{
    Bytes reply(160, 0);
    reply[0] = 0x07;  // low
    reply[1] = 0x02;  // high
    reply[8] = 'A';
    reply[9] = 'x';  // between the characters: ignored
    reply[10] = 'B';
    reply[12] = 0;
    reply[14] = 'C';  // after the end
    reply[40] = 0x04;
    reply[41] = 0x03;
    for (int i = 48; i < 80; ++i)
        reply[i] = static_cast<std::uint8_t>('a' + (i - 48) % 26);
    reply[60] = 0;
    reply[80] = 0x01;
    reply[81] = 0x05;
    for (int i = 0; i < 16; ++i)
        reply[88 + 2 * i] = static_cast<std::uint8_t>('0' + i % 10);

    RO_BLVersionString_Legacy version;
    EXPECT_EQ(version.GetSubIndex(), 3);
    EXPECT_EQ(version.GetPayloadSize(), 160);
    Reply(version, reply);
    const auto& first = version.GetFirstRecord();
    EXPECT_EQ(first.versionHigh, 2);
    EXPECT_EQ(first.versionLow, 7);
    EXPECT_EQ(first.textA, "AB");
    EXPECT_EQ(first.third, 3);
    EXPECT_EQ(first.fourth, 4);
    EXPECT_EQ(first.textB.size(), 32u);
    EXPECT_EQ(first.textB[12], '\0');
    EXPECT_EQ(first.textB, std::string(reinterpret_cast<const char*>(&reply[48]), 32));
    const auto& second = version.GetSecondRecord();
    EXPECT_EQ(second.versionHigh, 5);
    EXPECT_EQ(second.versionLow, 1);
    EXPECT_EQ(second.textA, "0123456789012345");
}

TEST(FirmwareMessagesTest, DaemonVersion)
{
    Bytes reply(34, 0);
    reply[0] = 9;
    reply[1] = 1;
    reply[2] = 'v';
    reply[3] = '1';
    reply[16] = 'z';
    reply[17] = 'q';  // not read
    RO_VersionDaemonCore1 version;
    EXPECT_EQ(version.GetSubIndex(), 4);
    Reply(version, reply);
    EXPECT_EQ(version.GetVersionHigh(), 1);
    EXPECT_EQ(version.GetVersionLow(), 9);
    EXPECT_EQ(version.GetVersionText(), std::string("v1\0\0\0\0\0\0\0\0\0\0\0\0z", 15));
}

TEST(FirmwareMessagesTest, SessionWrites)
{
    WO_EnterExitBLMode enter(0x12345678);
    EXPECT_EQ(enter.GetSubIndex(), 2);
    EXPECT_EQ(Written(enter), (Bytes{0x78, 0x56, 0x34, 0x12}));

    WO_SessionID session(1, 2, 3);
    EXPECT_EQ(session.GetIndex(), 0x2210);
    EXPECT_EQ(session.GetSubIndex(), 2);
    EXPECT_EQ(Written(session), (Bytes{1, 0, 2, 0, 0, 0, 3, 0}));

    WO_EndSessionID end(0xBEEF);
    EXPECT_EQ(end.GetSubIndex(), 3);
    EXPECT_EQ(Written(end), (Bytes{0xEF, 0xBE}));
    EXPECT_EQ(ParseFailure([&] { Reply(end, {0, 0}); }), "Cannot Deserialize Write Only Message.");
}

TEST(FirmwareMessagesTest, FirmwareBlockSubIndexFollowsTheImageType)
{
    using namespace FWDownload;
    const std::pair<E_IFF_FILE_TYPE, int> cases[] = {
        {UPDATER_D, 5}, {DAEMONBOOTLOADER, 5}, {MAIN1, 6}, {MAIN2BOOTLOADER, 7}, {MAIN2, 7}};
    for (const auto& [type, subIndex] : cases)
        EXPECT_EQ(WO_FirmwareFile(type, nullptr).GetSubIndex(), subIndex) << type;
    try {
        WO_FirmwareFile(static_cast<E_IFF_FILE_TYPE>(3), nullptr).GetSubIndex();
        FAIL();
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Can't resolve sub-index. Unkown E_IFF_FILE_TYPE = 3");
    }

    std::vector<std::uint8_t> block(4096);
    std::iota(block.begin(), block.end(), std::uint8_t{0});
    WO_FirmwareFile file(MAIN1, block.data());
    EXPECT_EQ(file.GetPayloadSize(), 4096);
    EXPECT_EQ(Written(file), block);
    WO_FirmwareFile noBlock(MAIN1, nullptr);
    EXPECT_EQ(ParseFailure([&] { Written(noBlock); }), "Firmware block is a nullptr.");
}

}  // namespace
}  // namespace jov::motion::host::Messages
