// The PVT spooler as the channel's exchange thread and the motion side use
// it: points go out while the drive's buffer is low, the drive's status
// trims what it has executed, and the point counter wraps at 256.

#include "comm/PVTSpooler.h"

#include "config/fields/FieldEditor_BitMap.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace jov::motion::host::comm {
namespace {

// The status word of the tests: bits 0-7 the buffer level, bit 8 "active".
const drive::config::FieldEditor_BitMap<unsigned short> kStatus(0, {0, 8, 9});

PvtPoint Point(std::int32_t id, double time, double position = 0.0, double velocity = 0.0)
{
    PvtPoint point;
    point.id = id;
    point.time = time;
    point.position2 = position;
    point.velocity = velocity;
    return point;
}

class PVTSpoolerTest : public ::testing::Test {
protected:
    // The drive reports its buffer level and whether it executes.
    void Status(unsigned level, bool active = true)
    {
        const unsigned word = level | (active ? 0x100u : 0u);
        const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)};
        EXPECT_TRUE(spooler.ConsumeInputs(CANOpenPVTSpooler::kStatusKind, bytes, 2, nullptr));
    }
    // One exchange cycle: sends what may go out; answers the blocks sent.
    int Cycle()
    {
        int sent = 0;
        spooler.BeginOutputs();
        std::array<std::uint8_t, 8> block{};
        int written = 0;
        while (spooler.HasOutput() && spooler.FillOutput(nullptr, CANOpenPVTSpooler::kPointKind, block.data(),
                                                         static_cast<int>(block.size()), &written)) {
            lastBlock = block;
            spooler.OnCycleDone();
            ++sent;
        }
        spooler.EndOutputs();
        return sent;
    }

    CANOpenPVTSpooler spooler{30, &kStatus, 0, 1};
    std::array<std::uint8_t, 8> lastBlock{};
};

TEST_F(PVTSpoolerTest, PointsStreamWhileTheDriveBufferIsLowAndAreTrimmedAsExecuted)
{
    EXPECT_EQ(spooler.GetDataSize(CANOpenPVTSpooler::kPointKind), 8);
    EXPECT_DOUBLE_EQ(spooler.GetBufferedTime(), 0.05) << "nothing buffered";
    PvtPoint twice = Point(1, 0.01, 1000.0, -2.0);
    twice.repeat = 1;
    spooler.AddPoint(twice);
    for (int id = 2; id <= 30; ++id)
        spooler.AddPoint(Point(id, 0.01, 1000.0 + id, 5.0));
    EXPECT_EQ(spooler.GetQueuedCount(), 31) << "the repeated point counts twice";

    // Without look-ahead only the first three go out; with it the buffer fills to 14.
    EXPECT_EQ(Cycle(), 3);
    EXPECT_EQ(lastBlock, (std::array<std::uint8_t, 8>{0xEA, 0x03, 0, 0x05, 0, 0, 10, 2}));
    spooler.SetLookAhead(1.0);
    EXPECT_EQ(Cycle(), 12);
    EXPECT_EQ(spooler.GetLevel(), 15);
    EXPECT_NEAR(spooler.GetBufferedTime(), 0.15, 1e-9);
    std::array<std::uint8_t, 8> block{};
    spooler.BeginOutputs();
    EXPECT_FALSE(spooler.FillOutput(nullptr, CANOpenPVTSpooler::kPointKind, block.data(), 8, nullptr))
        << "level 15 stops the stream";
    spooler.EndOutputs();

    // The drive executed ten: the oldest of the five left is the current point.
    Status(5);
    EXPECT_TRUE(spooler.IsActive());
    PvtPoint current;
    ASSERT_TRUE(spooler.GetCurrentPoint(current));
    EXPECT_EQ(current.id, 10);
    EXPECT_NEAR(spooler.GetBufferedTime(), 0.05, 1e-9);
    EXPECT_FALSE(spooler.SetPosition(0.0)) << "not while the drive executes";
    EXPECT_TRUE(spooler.ContainsPoint(14));
    EXPECT_FALSE(spooler.ContainsPoint(9));

    // A block of another length changes nothing.
    const std::uint8_t garbled[3] = {0, 0, 0};
    EXPECT_TRUE(spooler.ConsumeInputs(CANOpenPVTSpooler::kStatusKind, garbled, 3, nullptr));
    EXPECT_EQ(spooler.GetLevel(), 5);

    // An empty buffer: every sent point is done, the newest is current and the counter restarts.
    Status(0, false);
    ASSERT_TRUE(spooler.GetCurrentPoint(current));
    EXPECT_EQ(current.id, 14);
    EXPECT_EQ(spooler.GetCounter(), 0);
    EXPECT_FALSE(spooler.ContainsPoint(14));
    EXPECT_TRUE(spooler.SetPosition(7.0));
}

TEST_F(PVTSpoolerTest, CounterWrapsAt256)
{
    spooler.SetLookAhead(1e9);
    for (int i = 0; i < 256; ++i) {
        spooler.AddPoint(Point(i, 0.001));
        EXPECT_EQ(Cycle(), 1);
        EXPECT_EQ(lastBlock[7], static_cast<std::uint8_t>(i));
        Status(1);
    }
    EXPECT_EQ(spooler.GetCounter(), 0) << "256 points later the counter is back where it started";
}

TEST_F(PVTSpoolerTest, QueueIsCutForReplanning)
{
    for (int id = 1; id <= 10; ++id)
        spooler.AddPoint(Point(id, 0.1));
    EXPECT_EQ(Cycle(), 3);  // points 1 to 3 sent, 0.3 s buffered
    spooler.SetLookAhead(0.2);
    EXPECT_FALSE(spooler.NeedsPoints()) << "0.7 s queued covers three look-aheads";
    spooler.SetLookAhead(0.5);

    // Look-ahead 0.5 s: 0.3 s buffered plus points 4 and 5 cover it.
    spooler.TrimToLookAhead();
    PvtPoint last;
    spooler.GetLastQueuedPoint(last);
    EXPECT_EQ(last.id, 5);
    EXPECT_EQ(spooler.GetQueuedCount(), 2);
    EXPECT_TRUE(spooler.NeedsPoints());

    EXPECT_TRUE(spooler.TruncateAfter(4));
    EXPECT_EQ(spooler.GetQueuedCount(), 1);
    EXPECT_FALSE(spooler.TruncateAfter(99));
    EXPECT_TRUE(spooler.TruncateAfter(3)) << "the last point sent";
    EXPECT_EQ(spooler.GetQueuedCount(), 0);
    spooler.GetLastQueuedPoint(last);
    EXPECT_EQ(last.id, 3);

    spooler.AddPoint(Point(11, 0.1));
    spooler.SetLookAhead(0.0);
    spooler.TrimToLookAhead();
    EXPECT_EQ(spooler.GetQueuedCount(), 0) << "no look-ahead: the queue is dropped";
    spooler.GetLastQueuedPoint(last);
    EXPECT_EQ(last.id, 3);
}

// The exchange thread streams while the motion side queues: every point
// reaches the drive once, in order, and the counter never skips (it restarts
// only when the drive reports its buffer empty).
TEST_F(PVTSpoolerTest, StreamsWhileTheMotionSideQueues)
{
    constexpr int kPoints = 3000;
    spooler.SetLookAhead(0.05);
    std::atomic<bool> stop{false};
    std::vector<std::array<std::uint8_t, 8>> blocks;
    std::thread exchange([&] {
        while (!stop) {
            spooler.BeginOutputs();
            std::array<std::uint8_t, 8> block{};
            while (spooler.HasOutput() &&
                   spooler.FillOutput(nullptr, CANOpenPVTSpooler::kPointKind, block.data(), 8, nullptr)) {
                blocks.push_back(block);
                spooler.OnCycleDone();
            }
            spooler.EndOutputs();
            if (spooler.GetLevel() != 0)
                Status(spooler.GetLevel() - 1u);  // the drive executed one point
            std::this_thread::yield();
        }
    });
    for (int id = 0; id < kPoints; ++id) {
        spooler.AddPoint(Point(id, 0.001, id));
        (void)spooler.NeedsPoints();
        (void)spooler.ContainsPoint(id);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (spooler.GetQueuedCount() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stop = true;
    exchange.join();
    ASSERT_EQ(spooler.GetQueuedCount(), 0);

    ASSERT_EQ(blocks.size(), static_cast<std::size_t>(kPoints));
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const int position = blocks[i][0] | (blocks[i][1] << 8) | (blocks[i][2] << 16);
        ASSERT_EQ(position, static_cast<int>(i));
        if (i != 0 && blocks[i][7] != 0) {
            ASSERT_EQ(blocks[i][7], static_cast<std::uint8_t>(blocks[i - 1][7] + 1)) << i;
        }
    }
    PvtPoint last;
    spooler.Clear();
    spooler.GetLastQueuedPoint(last);
    EXPECT_EQ(last.id, kPoints - 1) << "the motion side continues from the last point sent";
}

// The native point block, old and new layout: position (the second one when
// the drive takes it), velocity in counts per loop cycle with 16 fraction
// bits, the segment time and the counter; the drive's buffer holds 16.
TEST(JOVPVTSpoolerTest, PointBlocksInBothLayouts)
{
    struct Case {
        int version;
        bool selectSecond;
        int length;
        std::vector<std::uint8_t> expected;
    };
    // Position 1000 (second position 2000), 5000 counts/s at 10 kHz (0x8000), 20 ms.
    const Case cases[] = {
        {22, true, 10, {0xD0, 0x07, 0, 0, 0x00, 0x80, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0}},
        {22, false, 10, {0xE8, 0x03, 0, 0, 0x00, 0x80, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0}},
        {21, true, 16, {0xD0, 0x07, 0, 0, 0x00, 0x80, 0, 0, 0xC8, 0, 0, 0, 3, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        JOVPVTSpooler spooler(c.version, &kStatus, 0, 1, 10000.0, c.selectSecond);
        PvtPoint point = Point(1, 0.02, 2000.0, 5000.0);
        point.position = 1000.0;
        spooler.AddPoint(point);
        spooler.BeginOutputs();
        std::array<std::uint8_t, 16> block{};
        int written = 0;
        EXPECT_FALSE(spooler.FillOutput(nullptr, JOVPVTSpooler::kPointKind, block.data(), 8, &written))
            << "only a 16-byte block is filled";
        ASSERT_TRUE(spooler.FillOutput(nullptr, JOVPVTSpooler::kPointKind, block.data(), 16, &written));
        spooler.EndOutputs();
        EXPECT_EQ(written, c.length) << "version " << c.version;
        EXPECT_EQ(std::vector<std::uint8_t>(block.begin(), block.end()), c.expected) << "version " << c.version;
    }

    // Level 15 still takes a point, 16 does not; the counter wraps after 256 points and resets.
    JOVPVTSpooler spooler(22, &kStatus, 0, 1, 10000.0, true);
    for (int k = 0; k < 300; ++k)
        spooler.AddPoint(Point(k, 0.001));
    const auto status = [&](unsigned level) {
        const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(level), 1};
        spooler.ConsumeInputs(JOVPVTSpooler::kStatusKind, bytes, 2, nullptr);
    };
    status(15);
    spooler.SetLookAhead(10.0);
    spooler.BeginOutputs();
    EXPECT_TRUE(spooler.HasOutput());
    for (int k = 0; k < 256; ++k)
        spooler.OnCycleDone();
    EXPECT_EQ(spooler.GetCounter(), 0);
    spooler.OnCycleDone();
    EXPECT_FALSE(spooler.HasOutput()) << "the level went past 15";
    spooler.EndOutputs();
    spooler.ResetCounter();
    EXPECT_EQ(spooler.GetCounter(), 0);
}

}  // namespace
}  // namespace jov::motion::host::comm
