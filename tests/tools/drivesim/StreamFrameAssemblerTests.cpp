/*
 * Checks that a serial byte stream is cut back into whole request frames however the bytes are
 * split. The frames are built by a host-side packet operator, go in through Feed and come out of
 * Next, which returns nothing until something is ready. Each Feed carries its own time, so the 50
 * ms quiet limit is tested without waiting.
 */
#include "drivesim/SimulatorLog.h"
#include "drivesim/StreamFrameAssembler.h"
#include "plugins/packet/KALMIRSerialPacketOperator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace jov::motion::drivesim {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = StreamFrameAssembler::Clock;
using std::chrono::milliseconds;

class StreamFrameAssemblerTest : public ::testing::Test {
protected:
    Bytes Write(const Bytes& data)
    {
        int length = 0;
        const std::uint8_t* frame =
            host_.BuildWriteRequest(1, data.data(), 0x2047, 1, static_cast<int>(data.size()), &length);
        // Copied out, so a test can hold a write and a read frame side by side without depending
        // on the pointer host_ returned.
        return Bytes(frame, frame + length);
    }

    Bytes Read()
    {
        int length = 0;
        const std::uint8_t* frame = host_.BuildReadRequest(1, 0x2047, 1, 4, &length);
        return Bytes(frame, frame + length);
    }

    void Feed(const Bytes& bytes, milliseconds at) { assembler_.Feed(bytes, start_ + at); }

    fieldbus::KALMIRSerialPacketOperator host_;
    std::vector<std::string> lines_;
    // Stands after lines_, which the callback fills, and before assembler_, which is built with
    // log_, because members are initialised in declaration order.
    SimulatorLog log_{[this](const std::string& line) { lines_.push_back(line); }};
    // Object 0x2047/1 has 5 bytes: one more than its length in words says.
    StreamFrameAssembler assembler_{[](ObjectAddress, int words) { return 2 * words + 1; }, log_, milliseconds(50)};
    Clock::time_point start_ = Clock::now();
};

TEST_F(StreamFrameAssemblerTest, FramesArrivingInPiecesAreCutAtTheirLength)
{
    const Bytes write = Write({1, 2, 3, 4, 5});
    const Bytes read = Read();
    Bytes stream = {0x00, 0x13};  // line noise before the first start byte
    stream.insert(stream.end(), write.begin(), write.end());
    stream.insert(stream.end(), read.begin(), read.end());

    // Two noise bytes and five bytes of the write frame: too few to cut a frame.
    Feed(Bytes(stream.begin(), stream.begin() + 7), milliseconds(0));
    EXPECT_FALSE(assembler_.Next());
    Feed(Bytes(stream.begin() + 7, stream.end()), milliseconds(1));
    EXPECT_EQ(assembler_.Next(), write);
    EXPECT_EQ(assembler_.Next(), read);
    EXPECT_FALSE(assembler_.Next());
    EXPECT_THAT(lines_, ::testing::ElementsAre("line: dropped 2 bytes before a start byte"));
}

TEST_F(StreamFrameAssemblerTest, DamagedHeaderIsHandedOnAndTheRestOfItsBurstDropped)
{
    Bytes write = Write({1, 2, 3, 4, 5});
    write[3] ^= 0x10;
    // Ten of these 12 bytes come out as the damaged header. The other two, and the tail fed at 10
    // ms, fall within the 50 ms limit and are dropped.
    Feed(Bytes(write.begin(), write.begin() + 12), milliseconds(0));
    const auto damaged = assembler_.Next();
    ASSERT_TRUE(damaged);
    EXPECT_EQ(damaged->size(), 10u);
    Feed(Bytes(write.begin() + 12, write.end()), milliseconds(10));
    EXPECT_FALSE(assembler_.Next());

    // After a quiet line the next request is read again.
    const Bytes read = Read();
    Feed(read, milliseconds(100));
    EXPECT_EQ(assembler_.Next(), read);
}

TEST_F(StreamFrameAssemblerTest, UnfinishedFrameIsDroppedWhenTheLineFallsQuiet)
{
    const Bytes write = Write({1, 2, 3, 4, 5});
    Feed(Bytes(write.begin(), write.begin() + 12), milliseconds(0));
    EXPECT_FALSE(assembler_.Next());
    // The empty feed only moves the time on: 80 ms without bytes exceeds 50 ms, so the 12 old
    // bytes are not joined to the read that follows 1 ms later.
    Feed({}, milliseconds(80));
    const Bytes read = Read();
    Feed(read, milliseconds(81));
    EXPECT_EQ(assembler_.Next(), read);
}

}  // namespace
}  // namespace jov::motion::drivesim
