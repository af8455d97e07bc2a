#include "channel/StatusClass.h"
#include "plugins/packet/Crc16.h"
#include "plugins/packet/KALMIRPacketOperator.h"
#include "plugins/packet/KALMIRSerialPacketOperator.h"
#include "plugins/packet/PacketFrame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace jov::motion::fieldbus {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Bytes = std::vector<std::uint8_t>;
namespace sc = status_class;

Bytes FrameBytes(const std::uint8_t* frame, int length)
{
    return Bytes(frame, frame + length);
}

// A reply as a drive sends it: header with the sequence echoed in byte 2 and
// the error codes in bytes 4 and 5, then the data and its CRC when there is data.
Bytes SerialReply(int sequence, std::uint8_t commandError, std::uint8_t applicationError, const Bytes& data,
                  bool withData)
{
    Bytes frame = {0xA5,
                   0xFF,
                   static_cast<std::uint8_t>(sequence),
                   0,
                   commandError,
                   applicationError,
                   0,
                   static_cast<std::uint8_t>(sequence)};
    const std::uint16_t headerCrc = Crc16Xmodem(frame.data(), frame.size());
    frame.push_back(static_cast<std::uint8_t>(headerCrc >> 8));
    frame.push_back(static_cast<std::uint8_t>(headerCrc & 0xFF));
    if (withData) {
        frame.insert(frame.end(), data.begin(), data.end());
        const std::uint16_t dataCrc = Crc16Xmodem(data.data(), data.size());
        frame.push_back(static_cast<std::uint8_t>(dataCrc >> 8));
        frame.push_back(static_cast<std::uint8_t>(dataCrc & 0xFF));
    }
    return frame;
}

TEST(Crc16XmodemTest, MatchesTheCheckValueAndChecksToZeroWithItsOwnCrcAppended)
{
    constexpr std::string_view check = "123456789";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(check.data());
    EXPECT_EQ(Crc16Xmodem(bytes, check.size()), 0x31C3);
    EXPECT_EQ(Crc16Xmodem(bytes, 0), 0);

    Bytes block(bytes, bytes + check.size());
    block.push_back(0x31);
    block.push_back(0xC3);
    EXPECT_EQ(Crc16Xmodem(block.data(), block.size()), 0);
    // Continuing a CRC over a second part gives the CRC of the whole.
    EXPECT_EQ(Crc16Xmodem(bytes + 4, 5, Crc16Xmodem(bytes, 4)), 0x31C3);
}

TEST(Crc16XmodemTest, EqualsTheBitwiseDefinitionForEveryLengthAndStart)
{
    const auto bitwise = [](const std::uint8_t* data, std::size_t length, std::uint16_t crc) {
        for (std::size_t i = 0; i < length; ++i) {
            crc = static_cast<std::uint16_t>(crc ^ (data[i] << 8));
            for (int bit = 0; bit < 8; ++bit)
                crc = static_cast<std::uint16_t>((crc & 0x8000u) != 0 ? (crc << 1) ^ 0x1021u : crc << 1);
        }
        return crc;
    };
    Bytes block(300);
    std::uint32_t state = 12345;
    for (std::uint8_t& byte : block) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 16);
    }
    for (std::size_t length = 0; length <= block.size(); ++length)
        for (const std::uint16_t start : {0x0000, 0xFFFF, 0x1D0F})
            ASSERT_EQ(Crc16Xmodem(block.data(), length, start), bitwise(block.data(), length, start))
                << length << " bytes from " << start;
}

TEST(SerialPacketOperatorTest, WriteRequestCarriesHeaderDataAndBothCrcsHighByteFirst)
{
    KALMIRSerialPacketOperator op;
    const std::uint8_t data[] = {1, 2, 3, 4};
    int length = 0;
    const std::uint8_t* frame = op.BuildWriteRequest(1, data, 0x2047, 1, 4, &length);
    ASSERT_NE(frame, nullptr);
    // Control word 0x0009: data follows, two words.
    EXPECT_THAT(FrameBytes(frame, length),
                ElementsAre(0xA5, 0x01, 0x09, 0x00, 0x47, 0x20, 0x01, 0x00, 0xB4, 0x92, 1, 2, 3, 4, 0x0D, 0x03));
}

TEST(SerialPacketOperatorTest, ReadRequestIsTheHeaderAloneAndNamesTheLengthExpected)
{
    KALMIRSerialPacketOperator op;
    int length = 0;
    op.BuildReadRequest(1, 0x2047, 1, 2, &length);  // sequence 0
    const std::uint8_t* frame = op.BuildReadRequest(1, 0x2047, 1, 16, &length);
    ASSERT_NE(frame, nullptr);
    EXPECT_THAT(FrameBytes(frame, length), ElementsAre(0xA5, 0x01, 0x20, 0x00, 0x47, 0x20, 0x01, 0x01, 0xD9, 0x59));
}

TEST(SerialPacketOperatorTest, OddLengthIsCountedInWholeWordsButEveryByteIsSent)
{
    KALMIRSerialPacketOperator op;
    const std::uint8_t data[] = {9, 8, 7, 6, 5};
    int length = 0;
    const std::uint8_t* frame = op.BuildWriteRequest(3, data, 0x1234, 7, 5, &length);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(length, 5 + 12);
    EXPECT_EQ(packet_frame::GetU16(frame + 2), 0x0009);
    EXPECT_THAT(Bytes(frame + 10, frame + 15), ElementsAreArray(data));
    EXPECT_EQ(Crc16Xmodem(frame + 10, 7), 0) << "data CRC covers all five bytes";
}

TEST(SerialPacketOperatorTest, SequenceAdvancesOnEveryHeaderAndWrapsAtSixteen)
{
    KALMIRSerialPacketOperator op;
    const std::uint8_t data[] = {0, 0};
    int length = 0;
    for (int i = 0; i < 17; ++i) {
        const std::uint8_t* frame = i % 2 == 0 ? op.BuildReadRequest(1, 0x2000, 0, 2, &length)
                                               : op.BuildWriteRequest(1, data, 0x2000, 0, 2, &length);
        EXPECT_EQ(frame[7], i % 16);
        EXPECT_EQ(op.GetSequence(), i % 16);
        EXPECT_EQ(Crc16Xmodem(frame, 10), 0);
    }
}

TEST(SerialPacketOperatorTest, CheckReplyTellsEachFault)
{
    KALMIRSerialPacketOperator op;
    int length = 0;
    op.BuildReadRequest(1, 0x2000, 0, 2, &length);  // sequence 0

    struct Case {
        const char* name;
        Bytes reply;
        int length;
        int statusClass;
        int detail;
    };
    const Case cases[] = {
        {"accepted", SerialReply(0, 0, 0, {}, false), 10, sc::Success, 0},
        {"too short", SerialReply(0, 0, 0, {}, false), 9, sc::DataWrongSize, 0},
        {"too long", SerialReply(0, 0, 0, {1, 2}, true), 14, sc::DataWrongSize, 0},
        {"command error first", SerialReply(0, 0x20, 7, {}, false), 10, sc::CommandError, 0x20},
        {"application error", SerialReply(0, 0, 7, {}, false), 10, sc::ApplicationError, 7},
        {"error before sequence", SerialReply(5, 0, 9, {}, false), 10, sc::ApplicationError, 9},
        {"wrong sequence", SerialReply(1, 0, 0, {}, false), 10, sc::PacketSequenceInvalid, 0},
        {"sequence in the low nibble only", SerialReply(0x30, 0, 0, {}, false), 10, sc::Success, 0},
    };
    for (const Case& c : cases) {
        const ReplyCheck check = op.CheckReply(c.reply.data(), c.length);
        EXPECT_EQ(check.statusClass, c.statusClass) << c.name;
        EXPECT_EQ(check.detail, c.detail) << c.name;
    }
    EXPECT_FALSE(op.AllowSequenceRetry());
}

TEST(SerialPacketOperatorTest, ReadReplyPayloadNeedsBothCrcsRight)
{
    KALMIRSerialPacketOperator op;
    int length = 0;
    op.BuildReadRequest(1, 0x2000, 0, 4, &length);
    const Bytes data = {0x11, 0x22, 0x33, 0x44};

    Bytes good = SerialReply(0, 0, 0, data, true);
    int status = -1;
    const std::uint8_t* payload = op.GetPayload(good.data(), 4, &status);
    EXPECT_EQ(status, sc::Success);
    ASSERT_NE(payload, nullptr);
    EXPECT_THAT(Bytes(payload, payload + 4), ElementsAreArray(data));
    EXPECT_EQ(op.VerifyHeader(good.data(), 10), sc::Success);

    Bytes badData = good;
    badData[11] ^= 0x01;
    EXPECT_EQ(op.GetPayload(badData.data(), 4, &status), nullptr);
    EXPECT_EQ(status, sc::CrcCheckFailed);

    Bytes badHeader = good;
    badHeader[3] ^= 0x80;
    EXPECT_EQ(op.GetPayload(badHeader.data(), 4, &status), nullptr);
    EXPECT_EQ(status, sc::CrcCheckFailed);
    EXPECT_EQ(op.VerifyHeader(badHeader.data(), 10), sc::CrcCheckFailed);
}

TEST(SerialPacketOperatorTest, FramesBeyondTheLargestAreRefused)
{
    KALMIRSerialPacketOperator op;
    Bytes data(packet_frame::kMaxPayloadLength + 1, 0x5A);
    int length = -1;
    EXPECT_EQ(op.BuildWriteRequest(1, data.data(), 0x2210, 6, packet_frame::kMaxPayloadLength + 1, &length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(op.BuildWriteRequest(1, data.data(), 0x2210, 6, -1, &length), nullptr);
    EXPECT_EQ(op.BuildWriteRequest(1, nullptr, 0x2210, 6, 2, &length), nullptr);
    EXPECT_EQ(op.BuildReadRequest(1, 0x2210, 6, packet_frame::kMaxPayloadLength + 1, &length), nullptr);
    EXPECT_EQ(op.GetReceiveBuffer(packet_frame::kMaxPayloadLength + 1, &length), nullptr);
    EXPECT_EQ(op.GetBuffer(packet_frame::kMaxFrameLength + 1), nullptr);

    const std::uint8_t* frame =
        op.BuildWriteRequest(1, data.data(), 0x2210, 6, packet_frame::kMaxPayloadLength, &length);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(length, packet_frame::kMaxFrameLength);
    EXPECT_EQ(packet_frame::GetU16(frame + 2), 0xFFFD) << "all 14 length bits set, data follows";
    EXPECT_EQ(Crc16Xmodem(frame + 10, static_cast<std::size_t>(length - 10)), 0);
}

TEST(PlainPacketOperatorTest, HeaderHasNoStartByteSequenceOrCrc)
{
    KALMIRPacketOperator op;
    const std::uint8_t data[] = {0xAB, 0xCD};
    int length = 0;
    const std::uint8_t* frame = op.BuildWriteRequest(2, data, 0x2049, 1, 2, &length);
    ASSERT_NE(frame, nullptr);
    EXPECT_THAT(FrameBytes(frame, length), ElementsAre(0x00, 0x02, 0x05, 0x00, 0x49, 0x20, 0x01, 0x00, 0xAB, 0xCD));
    frame = op.BuildReadRequest(2, 0x2049, 1, 2, &length);
    EXPECT_EQ(length, 8);

    const Bytes reply = {0, 0xFF, 0, 0, 0, 0, 0, 0, 0x10, 0x20};
    int status = -1;
    const std::uint8_t* payload = op.GetPayload(reply.data(), 2, &status);
    EXPECT_EQ(status, sc::Success);
    EXPECT_EQ(payload, reply.data() + 8);
    EXPECT_EQ(op.CheckReply(reply.data(), 8).statusClass, sc::Success);
    EXPECT_EQ(op.CheckReply(reply.data(), 10).statusClass, sc::DataWrongSize);
    const Bytes refused = {0, 0xFF, 0, 0, 0, 4, 0, 0};
    EXPECT_EQ(op.CheckReply(refused.data(), 8).statusClass, sc::ApplicationError);
}

}  // namespace
}  // namespace jov::motion::fieldbus
