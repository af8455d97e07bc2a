/*
 * Drives a PacketServer with frames built by the host's own packet operator and checks the replies
 * byte by byte and through that operator, along with the stored values, counters and log lines.
 * The fixture's host numbers its requests as it builds them, so even a read that is built and
 * never sent moves the sequence on, and a resend has to reuse the very same bytes. The last test
 * needs no frames and checks how the store looks up addresses.
 */
#include "drivesim/MemoryObjectStore.h"
#include "drivesim/PacketServer.h"
#include "drivesim/RefusedWrites.h"
#include "drivesim/SimulatorLog.h"
#include "plugins/packet/Crc16.h"
#include "plugins/packet/KALMIRSerialPacketOperator.h"
#include "plugins/packet/PacketFrame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace jov::motion::drivesim {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Bytes = std::vector<std::uint8_t>;
using fieldbus::Crc16Xmodem;

constexpr ObjectAddress kValue{0x2047, 1};
constexpr ObjectAddress kReadOnly{0x2090, 2};
constexpr ObjectAddress kWriteOnly{0x2049, 1};
constexpr ObjectAddress kOdd{0x2100, 3};

class PacketServerTest : public ::testing::Test {
protected:
    // One object for each access kind, and one with an odd size. They are added after server_ was
    // built on the store, which is enough because requests are only handled later, in the tests.
    PacketServerTest()
    {
        store_.Add(kValue, 4, ObjectAccess::ReadWrite, {1, 2, 3, 4});
        store_.Add(kReadOnly, 2, ObjectAccess::ReadOnly, {7, 0});
        store_.Add(kWriteOnly, 2, ObjectAccess::WriteOnly);
        store_.Add(kOdd, 3, ObjectAccess::ReadWrite, {9, 8, 7});
    }

    // Builds a request for node 1 and copies it out of the operator's buffer, so a test can keep
    // the frame while host_ builds others.
    Bytes Read(ObjectAddress address, int length)
    {
        int frameLength = 0;
        const std::uint8_t* frame = host_.BuildReadRequest(1, address.index, address.subIndex, length, &frameLength);
        return Bytes(frame, frame + frameLength);
    }

    Bytes Write(ObjectAddress address, const Bytes& data)
    {
        int frameLength = 0;
        const std::uint8_t* frame = host_.BuildWriteRequest(1, data.data(), address.index, address.subIndex,
                                                            static_cast<int>(data.size()), &frameLength);
        return Bytes(frame, frame + frameLength);
    }

    // The reply's command and application bytes, after checking its header.
    std::pair<int, int> ErrorBytes(const std::optional<ServerReply>& reply)
    {
        EXPECT_TRUE(reply.has_value());
        // A fatal assertion cannot be used in a function that returns a value. The pair of -1
        // matches no expected codes, so the comparison in the caller fails too, and the empty
        // optional is not dereferenced.
        if (!reply)
            return {-1, -1};
        EXPECT_EQ(reply->frame.size(), 10u);
        // The header ends in its own CRC, high byte first; running the CRC over all ten bytes then
        // gives 0 for an intact header.
        EXPECT_EQ(Crc16Xmodem(reply->frame.data(), 10), 0);
        return {reply->frame[4], reply->frame[5]};
    }

    // Declared before log_, whose callback appends here. The order of the members below matters as
    // well: server_ is built from store_ and log_, so both must exist first and outlive it.
    std::vector<std::string> lines_;
    SimulatorLog log_{[this](const std::string& line) { lines_.push_back(line); }};
    MemoryObjectStore store_;
    PacketServer server_{store_, log_};
    fieldbus::KALMIRSerialPacketOperator host_;
};

TEST_F(PacketServerTest, ReadIsAnsweredWithSequenceEchoedDataAndBothCrcs)
{
    Read(kValue, 4);  // sequence 0 goes unanswered
    const auto reply = server_.Handle(Read(kValue, 4));
    ASSERT_TRUE(reply);
    // A header of 10 bytes, 4 of data and 2 for the data CRC.
    ASSERT_EQ(reply->frame.size(), 16u);
    EXPECT_EQ(reply->frame[0], 0xA5);
    EXPECT_EQ(reply->frame[1], 0xFF) << "reply marker";
    // The sequence number sits in the low four bits. Using 1 rather than 0 tells an echoed number
    // from a byte that was merely left zero.
    EXPECT_EQ(reply->frame[2] & 0x0F, 1);
    EXPECT_EQ(host_.CheckReply(reply->frame.data(), 10).statusClass, 0);
    int status = -1;
    const std::uint8_t* payload = host_.GetPayload(reply->frame.data(), 4, &status);
    EXPECT_EQ(status, 0);
    EXPECT_THAT(Bytes(payload, payload + 4), ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(server_.Counters().reads, 1);
}

TEST_F(PacketServerTest, WriteIsAppliedAndAcknowledged)
{
    const auto reply = server_.Handle(Write(kValue, {5, 6, 7, 8}));
    ASSERT_TRUE(reply);
    EXPECT_EQ(host_.CheckReply(reply->frame.data(), static_cast<int>(reply->frame.size())).statusClass, 0);
    EXPECT_THAT(store_.Value(kValue), ElementsAre(5, 6, 7, 8));
}

TEST_F(PacketServerTest, BadRequestsAreRefusedWithTheDrivesErrorCodes)
{
    // Takes the frame by value and flips one bit without renewing the CRC, so the caller's frame
    // stays whole. At position 0 the start byte 0xA5 becomes 0xE5; position 4 lies in the header,
    // and position 11 is the second data byte.
    const auto damaged = [](Bytes frame, std::size_t at) {
        frame[at] ^= 0x40;
        return frame;
    };
    // A read request is a bare header. The two bytes go behind it, so its header CRC still holds
    // and only the extra length is wrong.
    Bytes readWithData = Read(kValue, 4);
    readWithData.insert(readWithData.end(), {0, 0});
    Bytes shortenedWrite = Write(kValue, {1, 2, 3, 4});
    // Drop one data byte but keep a valid data CRC: the length no longer matches the header.
    shortenedWrite.erase(shortenedWrite.begin() + 13, shortenedWrite.end());
    // Bytes 10 to 12 are the data left over. With the new CRC the frame has 15 bytes, while its
    // header was built for 4 bytes of data, which would make 16.
    const std::uint16_t crc = Crc16Xmodem(shortenedWrite.data() + 10, 3);
    shortenedWrite.push_back(static_cast<std::uint8_t>(crc >> 8));
    shortenedWrite.push_back(static_cast<std::uint8_t>(crc & 0xFF));

    // The two codes are bytes 4 and 5 of the reply. In each case below one of them is zero:
    // refusals over access use the application byte, the others the command byte.
    struct Case {
        const char* name;
        Bytes request;
        int commandByte;
        int applicationByte;
    };
    // The unknown index has to stay first, because the check of the first log line below looks for
    // its address.
    const Case cases[] = {
        {"unknown index", Read({0x3000, 0}, 2), 0x20, 0},
        {"unknown sub-index", Read({0x2047, 9}, 2), 0x30, 0},
        {"read of the wrong size", Read(kValue, 2), 0x50, 0},
        {"write of the wrong size", Write(kValue, {1, 2}), 0x50, 0},
        {"write of a read-only object", Write(kReadOnly, {1, 1}), 0, 7},
        {"read of a write-only object", Read(kWriteOnly, 2), 0, 8},
        {"damaged header", damaged(Read(kValue, 4), 4), 0x03, 0},
        {"damaged data", damaged(Write(kValue, {1, 2, 3, 4}), 11), 0x04, 0},
        {"no start byte", damaged(Read(kValue, 4), 0), 0x02, 0},
        {"short frame", Bytes{0xA5, 1, 0}, 0x01, 0},
        {"read with data behind it", readWithData, 0x07, 0},
        {"data length unlike the header", shortenedWrite, 0x90, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorBytes(server_.Handle(c.request)), std::make_pair(c.commandByte, c.applicationByte)) << c.name;
    // Neither the refused write nor the damaged and wrongly sized ones may have touched the store.
    EXPECT_THAT(store_.Value(kReadOnly), ElementsAre(7, 0));
    EXPECT_THAT(store_.Value(kValue), ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(server_.Counters().refused, static_cast<int>(std::size(cases)));
    EXPECT_THAT(lines_.front(), HasSubstr("0x3000/0"));
}

TEST_F(PacketServerTest, RefusalEchoesTheSequenceOfTheRequest)
{
    Read(kValue, 4);
    Read(kValue, 4);
    const auto reply = server_.Handle(Read({0x3000, 0}, 2));  // sequence 2
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->frame[2], 2);
}

TEST_F(PacketServerTest, ResentWriteIsAcknowledgedAgainWithoutBeingAppliedTwice)
{
    // Built once and sent twice, so that both frames carry the same sequence number, as when a
    // host resends after losing a reply.
    const Bytes write = Write(kValue, {5, 6, 7, 8});
    const auto first = server_.Handle(write);
    const auto again = server_.Handle(write);
    ASSERT_TRUE(first && again);
    EXPECT_EQ(first->frame, again->frame);
    EXPECT_EQ(store_.AppliedWrites(kValue), 1);
    EXPECT_EQ(server_.Counters().writesRepeated, 1);
    EXPECT_THAT(lines_.back(), HasSubstr("not applied twice"));

    // Once another request came between, the same frame is a new write.
    server_.Handle(Read(kValue, 4));
    // A repeat is recognised only against the request handled just before it. The read in between
    // ends that, so the unchanged frame is applied a second time.
    server_.Handle(write);
    EXPECT_EQ(store_.AppliedWrites(kValue), 2);
}

TEST_F(PacketServerTest, RefusedWriteSentAgainIsProcessedAgain)
{
    // Only a write that was applied counts as repeated when it comes again; this one gets the same
    // refusal twice and leaves the counter at zero.
    const Bytes write = Write(kReadOnly, {1, 1});
    EXPECT_EQ(ErrorBytes(server_.Handle(write)), std::make_pair(0, 7));
    EXPECT_EQ(ErrorBytes(server_.Handle(write)), std::make_pair(0, 7));
    EXPECT_EQ(server_.Counters().writesRepeated, 0);
}

TEST_F(PacketServerTest, OddSizedObjectsCarryEveryByte)
{
    const auto reply = server_.Handle(Read(kOdd, 3));
    ASSERT_TRUE(reply);
    // 10 bytes of header, 3 of data and 2 of CRC: the odd byte is not padded.
    EXPECT_EQ(reply->frame.size(), 15u);
    ASSERT_TRUE(server_.Handle(Write(kOdd, {4, 5, 6})));
    EXPECT_THAT(store_.Value(kOdd), ElementsAre(4, 5, 6));
    // The length passed in counts two-byte words, so 3 bytes arrive as 1 and the object's own size
    // supplies the odd byte. For an unknown object the words are simply doubled, 2 giving 4.
    EXPECT_EQ(server_.WriteDataLength(kOdd, 1), 3);
    EXPECT_EQ(server_.WriteDataLength(kValue, 2), 4);
    EXPECT_EQ(server_.WriteDataLength({0x3000, 0}, 2), 4);
}

TEST_F(PacketServerTest, FramesForAnotherNodeAreIgnored)
{
    // The helpers address node 1. A frame for another node gets no reply at all, not even a
    // refusal, and is counted as ignored.
    server_.SetNodeAddress(2);
    EXPECT_FALSE(server_.Handle(Read(kValue, 4)));
    EXPECT_EQ(server_.Counters().ignored, 1);
    server_.SetNodeAddress(1);
    EXPECT_TRUE(server_.Handle(Read(kValue, 4)));
}

TEST_F(PacketServerTest, SlowObjectAnswersAfterItsBusyTime)
{
    store_.SetWriteBusyTime(kValue, std::chrono::milliseconds(250));
    const Bytes write = Write(kValue, {1, 1, 1, 1});
    const auto reply = server_.Handle(write);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->delay, std::chrono::milliseconds(250));
    EXPECT_EQ(server_.Handle(write)->delay, std::chrono::milliseconds(0)) << "the repeat is acknowledged at once";
}

// The writes a user names (--refuse-write) are refused as out of range and change nothing; reads
// and the other sub-indexes are served as before.
TEST_F(PacketServerTest, ANamedWriteIsRefusedAndLeavesTheValue)
{
    // Wraps the fixture's store, and a second server works on the wrapper. The first entry names
    // one sub-index; the second is 0x2100 in decimal and, having no sub-index, covers all of them.
    RefusedWrites refusing(store_, {RefusedWrites::Parse("0x2047:1"), RefusedWrites::Parse("8448")});
    PacketServer server{refusing, log_};
    EXPECT_EQ(ErrorBytes(server.Handle(Write(kValue, {5, 6, 7, 8}))), std::make_pair(0, 5));
    EXPECT_THAT(store_.Value(kValue), ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(ErrorBytes(server.Handle(Write(kOdd, {1, 1, 1}))), std::make_pair(0, 5)) << "every sub-index of 0x2100";
    const auto read = server.Handle(Read(kValue, 4));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->frame.size(), 16u) << "read: header and the value";
    EXPECT_EQ(host_.CheckReply(read->frame.data(), 10).statusClass, 0);

    // 0x10000 and 256 are each one above the largest index and sub-index; the others lack a
    // number, carry a sign or have a part too many.
    for (const char* wrong : {"", "0x2047:", "0x10000", "0x2047:256", "x", "-1", "0x2047:1:2"})
        EXPECT_THROW(RefusedWrites::Parse(wrong), std::invalid_argument) << wrong;
}

// A failed lookup has two outcomes, which the server answers with different codes: the index is
// known but not the sub-index, or the index itself is unknown.
TEST(MemoryObjectStoreTest, LookupTellsUnknownIndexFromUnknownSubIndex)
{
    MemoryObjectStore store;
    store.Add({0x2000, 2}, 2, ObjectAccess::ReadOnly);
    EXPECT_TRUE(store.Lookup({0x2000, 2}).info.has_value());
    EXPECT_TRUE(store.Lookup({0x2000, 1}).indexKnown);
    EXPECT_FALSE(store.Lookup({0x2000, 1}).info.has_value());
    EXPECT_FALSE(store.Lookup({0x1FFF, 2}).indexKnown);
    EXPECT_FALSE(store.Lookup({0x2001, 0}).indexKnown);
    // With neighbours on both sides: a sub-index above all of its index's, an index between two known ones.
    store.Add({0x1FFF, 9}, 2, ObjectAccess::ReadOnly);
    store.Add({0x2002, 0}, 2, ObjectAccess::ReadOnly);
    // In address order 0x2000/7 follows its index's last object and 0x1FFF/0 precedes its index's
    // first, so looking at the neighbour on one side only would miss one of them.
    EXPECT_TRUE(store.Lookup({0x2000, 7}).indexKnown);
    EXPECT_FALSE(store.Lookup({0x2000, 7}).info.has_value());
    EXPECT_TRUE(store.Lookup({0x1FFF, 0}).indexKnown);
    EXPECT_FALSE(store.Lookup({0x2001, 0}).indexKnown);
    EXPECT_TRUE(store.Lookup({0x2002, 0}).info.has_value());
    std::vector<std::uint8_t> value;
    // Read and Write do not make that distinction: an unknown index is reported as an unknown
    // sub-index too. 0xFFFF/0 lies beyond the last object.
    EXPECT_EQ(store.Read({0x2001, 0}, value).status, StoreStatus::UnknownSubIndex);
    EXPECT_EQ(store.Read({0x2000, 7}, value).status, StoreStatus::UnknownSubIndex);
    EXPECT_EQ(store.Write({0xFFFF, 0}, std::vector<std::uint8_t>{1, 2}).status, StoreStatus::UnknownSubIndex);
    EXPECT_EQ(store.Read({0x2002, 0}, value).status, StoreStatus::Done);
    EXPECT_THROW(store.Add({0x2000, 3}, fieldbus::packet_frame::kMaxPayloadLength + 1, ObjectAccess::ReadWrite),
                 std::invalid_argument);
    // The refused Add left no object behind, so asking for its value throws.
    EXPECT_THROW(store.Value({0x2000, 3}), std::out_of_range);
}

}  // namespace
}  // namespace jov::motion::drivesim
