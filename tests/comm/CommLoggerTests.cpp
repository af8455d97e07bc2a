#include "comm/CommLogger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace jov::motion::fieldbus {
namespace {

using ::testing::ElementsAreArray;

std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

// A clock that moves 1.25 ms on at every reading, so that time stamps are fixed.
CommLogger::Clock SteppingClock()
{
    auto readings = std::make_shared<std::atomic<int>>(0);
    return [readings] {
        return std::chrono::steady_clock::time_point() + std::chrono::microseconds(1250) * (*readings)++;
    };
}

class CommLoggerTest : public ::testing::Test {
protected:
    std::string path_ =
        testing::TempDir() + "CommLoggerTest_" + testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
};

TEST_F(CommLoggerTest, LinesMatchTheLogFormat)
{
    {
        CommLogger logger(SteppingClock());
        ASSERT_TRUE(logger.Open(path_));
        const std::uint8_t block[] = {0xa5, 0x01, 0x0c};
        EXPECT_TRUE(logger.LogBlock(true, 1, 1, block, 3, true));
        EXPECT_TRUE(logger.LogBlock(false, 0x1f, 0, nullptr, 0, true));
        EXPECT_TRUE(logger.LogBlock(false, 0x123, 2, block, 1, true));

        logger.SetErrorDetail(true);
        logger.LogError(1, 1, 11, 0x23);
        logger.LogError(1, 1, 11, 0x20);
        logger.LogError(0x2a, 1, 12, 27);
        logger.LogError(1, 1, 5, 0);
        logger.LogError(1, 1, 20, 0x23);
        logger.SetErrorDetail(false);
        logger.LogError(1, 1, 5, 0);
        logger.LogError(1, 1, 11, 0x23);
        logger.LogError(1, 1, -1, 0);
        logger.LogError(3, 0, 7, 0);
        logger.LogError(3, 0, 2, 0);
        logger.LogError(3, 2, 0, 0);
        logger.LogError(3, 9, 1, 0);
        logger.LogMessage("Link closed");
    }
    const std::vector<std::string> golden = {
        "       1.250 | S T   1: a5 01 0c",
        "       2.500 | N R  1f:",
        "       3.750 | P R 123: a5",
        "       5.000 |  ERROR: 1 - Command Error: Data-link/Transportation layer Error: Message header CRC error",
        "       6.250 |  ERROR: 1 - Command Error: Command Index not supported",
        "       7.500 |  ERROR: 2a - Application Error: Parameter Verification or Process Error: Data mismatch",
        "       8.750 |  ERROR: 1 - Drive not ready: ",
        "      10.000 |  ERROR: 1 - Unknown SDO Error",
        "      11.250 |  ERROR: 1 - Drive not ready",
        "      12.500 |  ERROR: 1 - Command Error",
        "      13.750 |  ERROR: 1 - Unknown SDO Error",
        "      15.000 |  ERROR: 3 - Network Message Processing Failed",
        "      16.250 |  ERROR: 3 - Network Message Processing Failed: Configure",
        "      17.500 |  ERROR: 3 - PDO Exchange Failed",
        "      18.750 |  ERROR: 3 - ",
        "      20.000 | Link closed",
    };
    EXPECT_THAT(ReadLines(path_), ElementsAreArray(golden));
}

TEST_F(CommLoggerTest, BlocksNeedVerboseOrForce)
{
    {
        CommLogger logger(SteppingClock());
        ASSERT_TRUE(logger.Open(path_));
        const std::uint8_t block[] = {0x01};
        EXPECT_FALSE(logger.LogBlock(true, 1, 1, block, 1, false));
        logger.SetVerbose(true);
        EXPECT_TRUE(logger.LogBlock(true, 2, 1, block, 1, false));
        logger.SetVerbose(false);
        EXPECT_FALSE(logger.LogBlock(true, 3, 1, block, 1, false));
        EXPECT_TRUE(logger.LogBlock(true, 4, 1, block, 1, true));
    }
    EXPECT_THAT(ReadLines(path_), ElementsAreArray({"       1.250 | S T   2: 01", "       2.500 | S T   4: 01"}));
}

TEST_F(CommLoggerTest, ErrorDetailIsTakenWhenTheLineIsQueued)
{
    CommLogger::ErrorLineProducer withDetail(1, 1, true, 12, 4);
    CommLogger::ErrorLineProducer withoutDetail(1, 1, false, 12, 4);
    std::string text;
    withDetail.Render(text);
    EXPECT_EQ(text, " ERROR: 1 - Application Error: Parameter Verification or Process Error: Invalid Parameter");
    withoutDetail.Render(text);
    EXPECT_EQ(text, " ERROR: 1 - Application Error");
}

TEST_F(CommLoggerTest, EtherCATCodesAreLoggedWithTheirMeaning)
{
    const struct {
        std::int32_t kind;
        std::uint32_t code;
        std::int32_t detail;
        const char* text;
    } cases[] = {
        {1, 0x06020000, 0, " ERROR: 1001 - SDO Abort 0x06020000: Object does not exist in the object dictionary"},
        {1, 0x06010002, 0, " ERROR: 1001 - SDO Abort 0x06010002: Attempt to write a read only object"},
        {1, 0x08000000, 0, " ERROR: 1001 - SDO Abort 0x08000000: General error"},
        // A maker's own abort code has no text, but its code still shows.
        {1, 0x0609ABCD, 0, " ERROR: 1001 - SDO Abort 0x0609ABCD"},
        {1, 20, 0, " ERROR: 1001 - Unknown SDO Error"},
        {0, 1, 0x0011,
         " ERROR: 1001 - Network Message Processing Failed: Run, AL status code 0x0011: Invalid "
         "requested state change"},
        {0, 0, 0x001B,
         " ERROR: 1001 - Network Message Processing Failed: Safe, AL status code 0x001B: Sync manager "
         "watchdog"},
        {0, 1, 0x8001, " ERROR: 1001 - Network Message Processing Failed: Run, AL status code 0x8001"},
        {3, 7, 0,
         " ERROR: 1001 - Mailbox Error 0x0007: The mailbox protocol cannot be processed for lack of "
         "resources"},
        {4, 0x8130, 0, " ERROR: 1001 - CoE Emergency 0x8130"},
    };
    std::string text;
    for (const auto& entry : cases) {
        for (const bool errorDetail : {false, true}) {
            CommLogger::ErrorLineProducer line(0x1001, entry.kind, errorDetail, static_cast<std::int32_t>(entry.code),
                                               entry.detail);
            line.Render(text);
            EXPECT_EQ(text, entry.text);
        }
    }
}

TEST_F(CommLoggerTest, LoggerThatCannotOpenAcceptsNothing)
{
    CommLogger logger;
    EXPECT_FALSE(logger.Open(testing::TempDir() + "no/such/folder/CommLog.txt"));
    const std::uint8_t block[] = {0x01};
    EXPECT_FALSE(logger.LogBlock(true, 1, 1, block, 1, true));
    logger.LogError(1, 1, 1, 0);
    logger.LogMessage("dropped");
}

TEST_F(CommLoggerTest, SecondOpenIsRefusedAndKeepsTheFirstFile)
{
    const std::string other = path_ + ".other";
    {
        CommLogger logger(SteppingClock());
        ASSERT_TRUE(logger.Open(path_));
        EXPECT_FALSE(logger.Open(other));
        logger.LogMessage("first");
    }
    EXPECT_THAT(ReadLines(path_), ElementsAreArray({"       1.250 | first"}));
    EXPECT_FALSE(std::ifstream(other).is_open());
}

TEST_F(CommLoggerTest, OpenTruncatesAnOldLog)
{
    std::ofstream(path_) << "old line\n";
    {
        CommLogger logger(SteppingClock());
        ASSERT_TRUE(logger.Open(path_));
    }
    EXPECT_TRUE(ReadLines(path_).empty());
}

// Producers on several threads; every line queued before the logger is
// destroyed is written, each thread's lines in its own order.
TEST_F(CommLoggerTest, LinesOfConcurrentProducersAreAllWrittenInOrder)
{
    constexpr int kThreads = 4;
    constexpr int kBlocksPerThread = 200;
    {
        CommLogger logger;
        ASSERT_TRUE(logger.Open(path_));
        logger.SetVerbose(true);
        std::vector<std::thread> producers;
        for (int t = 0; t < kThreads; ++t) {
            producers.emplace_back([&logger, t] {
                for (int i = 0; i < kBlocksPerThread; ++i) {
                    const auto byte = static_cast<std::uint8_t>(i);
                    logger.LogBlock(true, t, 1, &byte, 1, false);
                    logger.SetErrorDetail(i % 2 == 0);
                    logger.LogError(t, 1, 1, 0);
                }
            });
        }
        for (std::thread& producer : producers)
            producer.join();
    }
    const std::vector<std::string> lines = ReadLines(path_);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(2 * kThreads * kBlocksPerThread));
    std::vector<int> blocksSeen(kThreads, 0);
    for (const std::string& line : lines) {
        ASSERT_EQ(line.substr(12, 3), " | ");
        unsigned int node = 0;
        unsigned int byte = 0;
        if (std::sscanf(line.c_str() + 15, "S T %x: %x", &node, &byte) == 2) {
            ASSERT_LT(node, static_cast<unsigned int>(kThreads));
            EXPECT_EQ(byte, static_cast<unsigned int>(blocksSeen[node]++));
        }
    }
    EXPECT_THAT(blocksSeen, testing::Each(kBlocksPerThread));
}

TEST(CommLogFileNameTest, OnlySafeCharactersReachTheFileName)
{
    EXPECT_EQ(CommLogger::FileNameFor(""), "CommLog.txt");
    EXPECT_EQ(CommLogger::FileNameFor("192.168.100.1"), "CommLog_192_168_100_1.txt");
    EXPECT_EQ(CommLogger::FileNameFor("../../etc/passwd"), "CommLog_______etc_passwd.txt");
    EXPECT_EQ(CommLogger::FileNameFor("/dev/ttyUSB0"), "CommLog__dev_ttyUSB0.txt");
    EXPECT_EQ(CommLogger::FileNameFor("drive A\xC3\xA9-1_x"), "CommLog_drive_A__-1_x.txt");
    EXPECT_EQ(CommLogger::FileNameFor(std::string(200, 'x')), "CommLog_" + std::string(64, 'x') + ".txt");
}

}  // namespace
}  // namespace jov::motion::fieldbus
