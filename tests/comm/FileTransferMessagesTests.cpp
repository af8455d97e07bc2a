#include "comm/FileTransferMessages.h"

#include "comm/MessageTestSupport.h"

#include <gtest/gtest.h>

namespace jov::motion::host::Messages {
namespace {

using testing::Bytes;
using testing::ParseFailure;
using testing::Reply;
using testing::Written;

TEST(FileTransferMessagesTest, CommandWordOfAParameterFileStore)
{
    RW_FileTransferCommand command(E_FileTransferAction::StoreInternalFile,
                                   E_FileTransferFileType::QORConfigurationFile,
                                   E_FileTransferTransferType::AllParameterFiles);
    EXPECT_EQ(command.GetIndex(), 0x2200);
    EXPECT_EQ(command.GetSubIndex(), 2);
    EXPECT_FALSE(command.IsRead());
    EXPECT_EQ(Written(command), (Bytes{0x34, 0x09, 0x00, 0x00}));
    EXPECT_EQ(command.GetTransferType().ToString(), "All Parameter Files");
}

TEST(FileTransferMessagesTest, CommandReplyIsTakenOverWholeWithinTheRanges)
{
    RW_FileTransferCommand command;
    Reply(command, {0x12, 0x0E, 0x2C, 0x01});
    EXPECT_EQ(command.GetAction().Get(), 2u);
    EXPECT_EQ(command.GetFileType().ToString(), "User Storage");
    EXPECT_EQ(command.GetTransferType().ToString(), "Non-Axis Based Primary Communciation Channel Parameter File");
    EXPECT_EQ(command.GetBlockNumber(), 300);

    EXPECT_EQ(ParseFailure([&] { Reply(command, {0x12, 0x11, 0x00, 0x00}); }), "Invalid Enumeration Value: 17");
    EXPECT_EQ(ParseFailure([&] { Reply(command, {0x72, 0x00, 0x00, 0x00}); }), "Invalid Enumeration Value: 7");
    EXPECT_EQ(ParseFailure([&] { Reply(command, {0x15, 0x00, 0x00, 0x00}); }), "Invalid Enumeration Value: 5");
}

TEST(FileTransferMessagesTest, StorageFileBlockWrite)
{
    Bytes data(5000, 0);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7 + 1);
    RW_QORStorageFile block(E_FileTransferFileType::UserStorage, 300, data.data(), 10);
    EXPECT_EQ(block.GetSubIndex(), 10);
    EXPECT_EQ(block.GetPayloadSize(), 4100);
    const Bytes sent = Written(block);
    ASSERT_EQ(sent.size(), 4100u);
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 4), (Bytes{0x11, 0x07, 0x2C, 0x01}));
    EXPECT_EQ(Bytes(sent.begin() + 4, sent.begin() + 14), Bytes(data.begin(), data.begin() + 10));
    EXPECT_EQ(Bytes(sent.begin() + 14, sent.end()), Bytes(4086, 0));

    // A whole block; more than a block is refused instead of read past the caller's data.
    RW_QORStorageFile full(E_FileTransferFileType::UserStorage, 1, data.data(), 4096);
    const Bytes fullSent = Written(full);
    EXPECT_EQ(Bytes(fullSent.begin() + 4, fullSent.end()), Bytes(data.begin(), data.begin() + 4096));
    EXPECT_THROW(RW_QORStorageFile(E_FileTransferFileType::UserStorage, 1, data.data(), 4097), std::invalid_argument);
}

TEST(FileTransferMessagesTest, BlockNumberKeepsNineBits)
{
    RW_QORStorageFile block(E_FileTransferFileType::UserStorage, 512 + 300, nullptr, 0);
    EXPECT_EQ(block.GetCommandWord(), 0x012C0711u);
}

TEST(FileTransferMessagesTest, StorageFileReadChecksTheReplyWordAgainstTheRequest)
{
    RW_QORStorageFile block(E_FileTransferFileType::UserStorage, 0);
    EXPECT_TRUE(block.IsRead());
    Bytes reply(4100, 0);
    reply[0] = 0x12;
    reply[1] = 0x07;
    reply[2] = 0x2C;
    reply[3] = 0x01;
    reply[4] = 0xAA;
    reply[4099] = 0xBB;
    Reply(block, reply);
    EXPECT_EQ(block.GetBlockNumber(), 300);
    EXPECT_EQ(block.GetData().front(), 0xAA);
    EXPECT_EQ(block.GetData().back(), 0xBB);

    const struct {
        std::uint8_t byte0;
        std::uint8_t byte1;
        const char* failure;
    } refusals[] = {
        {0x32, 0x07, "FileTransferFileType must be User Storage, but was QOR Configuration File"},
        {0x11, 0x07, "FileTransferAction must be Read From External File, but was Write To External File"},
        {0x12, 0x08, "FileTransferTransferType must be Transfer Size 2048 Words, but was Scope Deep Trace Data"},
        {0x82, 0x07, "Invalid Enumeration Value: 8"},
        {0x1F, 0x07, "Invalid Enumeration Value: 15"},
        {0x12, 0x40, "Invalid Enumeration Value: 64"},
    };
    for (const auto& refusal : refusals) {
        reply[0] = refusal.byte0;
        reply[1] = refusal.byte1;
        EXPECT_EQ(ParseFailure([&] { Reply(block, reply); }), refusal.failure);
        // What the message was made for stays.
        EXPECT_EQ(block.GetFileType().Get(), 1);
        EXPECT_EQ(block.GetAction().Get(), 2u);
        EXPECT_EQ(block.GetTransferType().Get(), 7u);
    }
}

TEST(FileTransferMessagesTest, StatusReply)
{
    RO_FileTransferStatus status;
    EXPECT_EQ(status.GetSubIndex(), 1);
    EXPECT_EQ(status.GetPayloadSize(), 2);
    Reply(status, {0x35, 0xFF});
    EXPECT_EQ(status.GetStatus().Get(), 5u);
    EXPECT_EQ(status.GetStatus().ToString(), "Write Transfer Complete");
    EXPECT_EQ(status.GetFileType().Get(), 3);
    EXPECT_EQ(ParseFailure([&] { Reply(status, {0x0A, 0x00}); }), "Invalid Enumeration Value: 10");
    EXPECT_EQ(ParseFailure([&] { Reply(status, {0x70, 0x00}); }), "Invalid Enumeration Value: 7");
}

TEST(FileTransferMessagesTest, EnumerationNames)
{
    EXPECT_EQ(C_FileTransferAction(E_FileTransferAction::LoadInternalFile).ToString(), "Load Internal File");
    EXPECT_EQ(C_FileTransferFileType(E_FileTransferFileType::DriveParameterTypeFile).ToString(),
              "Drive Parameter Type File.");
    EXPECT_EQ(C_FileTransferTransferType(E_FileTransferTransferType::AllNonAxisDriveBaseParameterFiles).ToString(),
              "All Non-Axis Drive Base Parmaeter Files");
    EXPECT_EQ(C_FileTransferStatus(E_FileTransferStatus::ParameterFileReadError).ToString(),
              "Parameter File Read Error");
}

}  // namespace
}  // namespace jov::motion::host::Messages
