/*
 * Feeds hand-built 4444-byte blocks to RO_DataAcquisitionFile and checks what it decodes or
 * refuses. Block writes the fixed part, which is the command word, frame number, record count,
 * block value and room for 16 channel descriptors, and Descriptor packs one channel. The
 * descriptors decide how long a record is, so they must be decoded before the records can be
 * split. A reply replaces the records of the one before, and a refused block leaves none.
 */
#include "comm/DataAcquisitionFile.h"

#include "comm/LittleEndian.h"
#include "comm/MessageTestSupport.h"

#include <gtest/gtest.h>

namespace jov::motion::host::Messages {
namespace {

using testing::Bytes;
using testing::ParseFailure;
using testing::Reply;

// A block of deep-trace data with the given descriptors (channel 0 first) and record count.
Bytes Block(const std::vector<std::uint16_t>& descriptors, std::uint16_t recordCount)
{
    // The zero fill matters: descriptors that are not given read as signal 0, an unused channel.
    // The 16 slots of 2 bytes from byte 12 end at byte 44, where the records start.
    Bytes block(RO_DataAcquisitionFile::kBlockSize, 0);
    PutU32(block.data(), 0x00000822);  // read, data-acquisition file, deep trace, block 0
    PutU16(block.data() + 4, 17);
    PutU16(block.data() + 6, recordCount);
    PutU32(block.data() + 8, 0xDEADBEEF);
    for (std::size_t i = 0; i < descriptors.size(); ++i)
        PutU16(block.data() + 12 + 2 * i, descriptors[i]);
    return block;
}

// Signal s with a sample of words 16-bit words (and the flag bit when asked).
std::uint16_t Descriptor(int signal, int words, bool flag = false)
{
    // The signal sits from bit 6 up, the word count in bits 2 to 5 (at most 15) and the flag in
    // bit 1. Signal 7 with 2 words is 448 + 8 = 0x01C8.
    return static_cast<std::uint16_t>(signal << 6 | words << 2 | (flag ? 2 : 0));
}

TEST(DataAcquisitionFileTest, ReadOnlyBlockOfTheDeepTraceData)
{
    RO_DataAcquisitionFile file;
    EXPECT_EQ(file.GetIndex(), 0x2200);
    EXPECT_EQ(file.GetSubIndex(), 11);
    EXPECT_EQ(file.GetPayloadSize(), 4444);
    EXPECT_TRUE(file.IsRead());
    EXPECT_EQ(file.GetCommandWord(), 0x00000822u);
    EXPECT_EQ(ParseFailure([&] { file.Serialize(); }), "Data Acquisition File Does Not Support Writing.");
}

TEST(DataAcquisitionFileTest, ChannelDescriptors)
{
    RO_DataAcquisitionFile file;
    Bytes block = Block({0x01C8, 0x0008, Descriptor(200, 15, true), Descriptor(3, 1, true)}, 0);
    // The block number is the upper half of the command word: 0x0025 is 37. The lower half must
    // stay 0x0822 for the block to be accepted.
    PutU32(block.data(), 0x00250822);  // block number 37
    Reply(file, block);
    EXPECT_EQ(file.GetBlockNumber(), 37);
    EXPECT_EQ(file.GetFrameNumber(), 17);
    EXPECT_EQ(file.GetRecordCount(), 0);
    EXPECT_EQ(file.GetBlockValue(), 0xDEADBEEFu);
    const auto& channels = file.GetChannels();
    EXPECT_EQ(channels[0].signal.Get(), 7);
    EXPECT_EQ(channels[0].sampleSize, 4);
    EXPECT_FALSE(channels[0].flag);
    // Signal 0 marks an unused channel whatever its size field says.
    EXPECT_EQ(channels[1].signal.Get(), 0);
    EXPECT_EQ(channels[1].sampleSize, 0);
    EXPECT_EQ(channels[2].sampleSize, 30);
    EXPECT_TRUE(channels[2].flag);
    EXPECT_EQ(channels[3].sampleSize, 2);
    EXPECT_EQ(channels[15].sampleSize, 0);
    // The sample sizes of the four given channels add up: 4 + 0 + 30 + 2 = 36 bytes. The 12-byte
    // record header is not counted.
    EXPECT_EQ(file.GetRecordDataLength(), 36);
    EXPECT_TRUE(file.GetRecords().empty());
}

TEST(DataAcquisitionFileTest, RecordsFollowOneAnotherFromByte44)
{
    Bytes block = Block({Descriptor(7, 2), Descriptor(9, 1)}, 3);
    // A record is 12 header bytes plus 4 + 2 data bytes, 18 in all, hence the starts 44, 62 and
    // 80. The values are derived from the start, so a record read from the wrong offset cannot
    // match.
    for (std::uint32_t start : {44u, 62u, 80u}) {
        for (std::uint32_t w = 0; w < 6; ++w)
            PutU16(block.data() + start + 2 * w, static_cast<std::uint16_t>(start * 10 + w));
        for (std::uint32_t b = 0; b < 6; ++b)
            block[start + 12 + b] = static_cast<std::uint8_t>(start + b);
    }
    RO_DataAcquisitionFile file;
    Reply(file, block);
    const auto& records = file.GetRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].header, (std::array<std::uint16_t, 6>{620, 621, 622, 623, 624, 625}));
    EXPECT_EQ(records[2].data, (Bytes{80, 81, 82, 83, 84, 85}));

    // A later block replaces the records.
    Reply(file, Block({Descriptor(7, 2)}, 0));
    EXPECT_TRUE(file.GetRecords().empty());
}

TEST(DataAcquisitionFileTest, RecordsMustFitTheBlock)
{
    // 16 channels of 30 bytes make 480, plus the 12-byte header 492. Eight records end at 44 + 8 *
    // 492 = 3980; a ninth would need 4472 of the 4444 bytes.
    std::vector<std::uint16_t> widest(16, Descriptor(1, 15));  // 492 bytes a record
    RO_DataAcquisitionFile file;
    Reply(file, Block(widest, 8));  // up to byte 3980
    EXPECT_EQ(file.GetRecords().size(), 8u);
    EXPECT_EQ(file.GetRecords()[7].data.size(), 480u);

    EXPECT_EQ(ParseFailure([&] { Reply(file, Block(widest, 9)); }),
              "Data Acquisition File holds 9 records of 492 bytes, which need 4472 bytes; the block has 4444.");
    EXPECT_TRUE(file.GetRecords().empty());
    // The largest count the field can hold must be refused as well; 65535 * 492 is far beyond 16
    // bits, so the size has to be computed in a wider type.
    EXPECT_NE(ParseFailure([&] { Reply(file, Block(widest, 0xFFFF)); }), "");
}

TEST(DataAcquisitionFileTest, RefusedBlocksLeaveNoRecords)
{
    RO_DataAcquisitionFile file;
    // Records must be present first, or the empty lists expected below would prove nothing.
    Reply(file, Block({Descriptor(7, 1)}, 2));
    ASSERT_EQ(file.GetRecords().size(), 2u);

    // Signal 200 is accepted in the descriptor test and 201 is refused here, which pins the upper
    // end of the signal range.
    EXPECT_EQ(ParseFailure([&] {
                  Reply(file, Block({Descriptor(5, 1), Descriptor(201, 1)}, 2));
              }),
              "Invalid Enumeration Value: 201");
    EXPECT_TRUE(file.GetRecords().empty());
    EXPECT_EQ(file.GetChannels()[0].signal.Get(), 5);  // the channels before the refused one stay

    Bytes wrongType = Block({Descriptor(7, 1)}, 2);
    // Only the file type digit changes, from 0x22 to 0x32, so the read command in the low digit
    // stays valid and the type check alone can fail.
    wrongType[0] = 0x32;
    EXPECT_EQ(ParseFailure([&] { Reply(file, wrongType); }),
              "FileTransferFileType must be Data Acquisition File, but was QOR Configuration File");
    // Starts from a fresh block so that the transfer type is the one thing wrong with it.
    Bytes wrongTransfer = Block({Descriptor(7, 1)}, 2);
    wrongTransfer[1] = 0x07;
    EXPECT_EQ(ParseFailure([&] { Reply(file, wrongTransfer); }),
              "FileTransferTransferType must be Scope Deep Trace Data, but was Transfer Size 2048 Words");
}

}  // namespace
}  // namespace jov::motion::host::Messages
