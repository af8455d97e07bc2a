#include "RecordingLogger.h"
#include "SimulatedLine.h"

#include "channel/CANChannel.h"
#include "channel/EtherCATChannel.h"
#include "channel/StatusClass.h"
#include "comm/CommLogger.h"
#include "drivesim/MemoryObjectStore.h"
#include "ecatsim/DriveCoeDictionary.h"
#include "plugins/ecatlink/EcatLink.h"
#include "plugins/ecatlink/EcatLinkSettings.h"
#include "plugins/ecatlink/master/EcatWire.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace jov::motion::fieldbus::ecatlink {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::RecordingLogger;
using testing::SimulatedLine;

constexpr const char* kAdapter = "sim0";
constexpr int kFirstNode = 0x1001;
constexpr int kSecondNode = 0x1002;

std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

class EcatLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetEcatLinkSettings(testing::SimulatedLineSettings(line_, kAdapter, statisticsFolder_));
        channel_.SetAdapterName(kAdapter);
        channel_.SetCycleTime(0.001);
    }

    void TearDown() override { SetEcatLinkSettings({}); }

    std::unique_ptr<EcatLink> OpenDrive(int node, RecordingLogger* logger = nullptr)
    {
        auto drive = std::make_unique<EcatLink>();
        drive->SetLogger(logger, false);
        drive->SetNodeAddress(node);
        EXPECT_EQ(drive->Open(&channel_), open_result::Opened);
        return drive;
    }

    std::uint16_t SimulatedStatus(int position)
    {
        return line_.network->WithSlave(position, [](ecatsim::SimulatedSlave& slave) { return slave.AlStatus(); });
    }

    const std::string statisticsFolder_ =
        ::testing::TempDir() + "EcatLinkTest_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    SimulatedLine line_;
    EtherCATChannel channel_;
};

TEST_F(EcatLinkTest, DrivesOnOneAdapterShareOneMasterThatTheLastCloseEnds)
{
    line_.AddSlave(2, 2).Set(0x2000, 0, {0x11, 0x22});
    line_.AddSlave(2, 2).Set(0x2000, 0, {0x33, 0x44});

    std::unique_ptr<EcatLink> first = OpenDrive(kFirstNode);
    const std::uint64_t framesAfterStart = line_.network->FrameCount();
    EXPECT_GT(framesAfterStart, 0u);
    std::unique_ptr<EcatLink> second = OpenDrive(kSecondNode);
    EXPECT_EQ(line_.network->FrameCount(), framesAfterStart) << "the second Open starts nothing";
    EXPECT_TRUE(first->IsOpen());
    EXPECT_TRUE(second->IsOpen());
    EXPECT_EQ(SimulatedStatus(1), al_state::PreOp);

    // Each drive reads its own slave.
    std::uint8_t value[2] = {};
    int received = 0;
    EXPECT_EQ(first->ReadObject(0x2000, 0, value, 2, &received), status_class::Success);
    EXPECT_EQ(value[0], 0x11);
    EXPECT_EQ(second->ReadObject(0x2000, 0, value, 2, &received), status_class::Success);
    EXPECT_EQ(value[0], 0x33);

    // Closing the first drive and later destroying it counts once: the second keeps the master.
    EXPECT_TRUE(first->Close());
    EXPECT_FALSE(first->IsOpen());
    EXPECT_EQ(first->ReadObject(0x2000, 0, value, 2, &received), status_class::LineFailure);
    EXPECT_TRUE(first->Close());
    first.reset();
    EXPECT_TRUE(second->IsOpen());
    EXPECT_EQ(second->ReadObject(0x2000, 0, value, 2, &received), status_class::Success);
    EXPECT_EQ(SimulatedStatus(1), al_state::PreOp);

    second.reset();
    EXPECT_EQ(SimulatedStatus(1), al_state::Init);
    EXPECT_EQ(SimulatedStatus(2), al_state::Init);

    // A later Open starts a new master.
    std::unique_ptr<EcatLink> again = OpenDrive(kSecondNode);
    EXPECT_TRUE(again->IsOpen());
    EXPECT_EQ(SimulatedStatus(2), al_state::PreOp);
}

TEST_F(EcatLinkTest, OpenAnswersByChannelAndAdapter)
{
    line_.AddSlave(2, 2);
    EcatLink drive;
    drive.SetNodeAddress(kFirstNode);
    CANChannel can;
    EXPECT_EQ(drive.Open(&can), open_result::WrongChannel);
    EXPECT_EQ(drive.Open(nullptr), open_result::WrongChannel);

    EtherCATChannel unknown;
    unknown.SetAdapterName("eth9");
    EXPECT_EQ(drive.Open(&unknown), open_result::NotReached);
    EXPECT_FALSE(drive.IsOpen());

    EXPECT_EQ(drive.Open(&channel_), open_result::Opened);
    EXPECT_EQ(drive.Open(&channel_), open_result::Opened);
    EcatLink other;
    other.SetNodeAddress(kFirstNode);
    EXPECT_EQ(other.Open(&unknown), open_result::InUse);
    EXPECT_FALSE(other.IsOpen());

    // A node that is not on the network: the object is open on the master, the drive is not there.
    EcatLink absent;
    absent.SetNodeAddress(0x1005);
    EXPECT_EQ(absent.Open(&channel_), open_result::Opened);
    EXPECT_FALSE(absent.IsOpen());

    EXPECT_EQ(drive.Configure(&channel_), 0);
    EXPECT_TRUE(drive.CloseTransport());
    EXPECT_FALSE(drive.ReservedQuery());
    EXPECT_EQ(drive.GetRetrySequenceValidator(), nullptr);
}

TEST_F(EcatLinkTest, OpenFailsOnANetworkWithoutSlaves)
{
    EcatLink drive;
    drive.SetNodeAddress(kFirstNode);
    EXPECT_EQ(drive.Open(&channel_), open_result::NotReached);
    // Nothing is left running: a working network opens afterwards.
    line_.AddSlave(2, 2);
    EXPECT_EQ(drive.Open(&channel_), open_result::Opened);
}

TEST_F(EcatLinkTest, StateRequestsWithinTheirWindow)
{
    line_.AddSlave(2, 2);
    line_.AddSlave(2, 2);
    RecordingLogger logger;
    std::unique_ptr<EcatLink> drive = OpenDrive(kFirstNode, &logger);

    // Unknown indexes and the state already requested cost no traffic.
    const std::uint64_t frames = line_.network->FrameCount();
    EXPECT_FALSE(drive->RequestState(3));
    EXPECT_FALSE(drive->RequestState(-1));
    EXPECT_TRUE(drive->RequestState(2));
    EXPECT_EQ(line_.network->FrameCount(), frames);

    // SAFE-OP for this drive only; a slow slave is waited for within the window.
    line_.network->WithSlave(1, [](ecatsim::SimulatedSlave& slave) { slave.SetTransitionDelay(5ms); });
    EXPECT_TRUE(drive->RequestState(0));
    EXPECT_EQ(SimulatedStatus(1), al_state::SafeOp);
    EXPECT_EQ(SimulatedStatus(2), al_state::PreOp);
    EXPECT_TRUE(logger.Errors().empty());

    // A slave that stays away: 20 checks, then one read of its AL status code
    // and a network failure with the state index.
    line_.network->WithSlave(1, [](ecatsim::SimulatedSlave& slave) { slave.RefuseState(al_state::Operational); });
    const int readsBefore =
        line_.network->WithSlave(1, [](ecatsim::SimulatedSlave& slave) { return slave.AlStatusReads(); });
    EXPECT_FALSE(drive->RequestState(1));
    EXPECT_EQ(line_.network->WithSlave(1, [](ecatsim::SimulatedSlave& slave) { return slave.AlStatusReads(); }),
              readsBefore + 20 + 1);
    // The slave's AL status code says why: an unspecified error.
    EXPECT_THAT(logger.Errors(), ElementsAre(RecordingLogger::Error{kFirstNode, 0, 1, 0x0001}));
    // The failed request is not taken as reached: asking again goes to the slave again.
    EXPECT_FALSE(drive->RequestState(1));
    EXPECT_EQ(logger.Errors().size(), 2u);
    // The error is acknowledged by the next request.
    EXPECT_TRUE(drive->RequestState(2));
    EXPECT_EQ(SimulatedStatus(1), al_state::PreOp);
}

TEST_F(EcatLinkTest, ObjectsTravelAsSdosAndAreLoggedWithTheirAddress)
{
    ecatsim::MapCoeDictionary& dictionary = line_.AddSlave(2, 2);
    dictionary.Set(0x2001, 3, {0, 0});
    dictionary.Set(0x2002, 0, std::vector<std::uint8_t>(500, 0));
    RecordingLogger logger;
    std::unique_ptr<EcatLink> drive = OpenDrive(kFirstNode, &logger);

    const std::uint8_t shortValue[2] = {0xAB, 0xCD};
    EXPECT_EQ(drive->WriteObject(0x2001, 3, shortValue, 2), status_class::Success);
    EXPECT_EQ(dictionary.Get(0x2001, 3), std::vector<std::uint8_t>({0xAB, 0xCD}));
    std::vector<std::uint8_t> longValue(500);
    for (std::size_t i = 0; i < longValue.size(); ++i)
        longValue[i] = static_cast<std::uint8_t>(i * 3);
    EXPECT_EQ(drive->WriteObject(0x2002, 0, longValue.data(), 500), status_class::Success);
    EXPECT_EQ(dictionary.Get(0x2002, 0), longValue);

    std::vector<std::uint8_t> read(600, 0);
    int received = 0;
    EXPECT_EQ(drive->ReadObject(0x2002, 0, read.data(), 600, &received), status_class::Success);
    EXPECT_EQ(received, 500);
    EXPECT_TRUE(std::equal(longValue.begin(), longValue.end(), read.begin()));
    EXPECT_EQ(drive->ReadObject(0x2001, 3, read.data(), 4, &received), status_class::Success);
    EXPECT_EQ(received, 2);

    const std::vector<RecordingLogger::Block> blocks = logger.Blocks();
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_TRUE(blocks[0].sent);
    EXPECT_EQ(blocks[0].node, kFirstNode);
    EXPECT_EQ(blocks[0].kind, 1);
    EXPECT_EQ(blocks[0].bytes, std::vector<std::uint8_t>({0x01, 0x20, 3, 0xAB, 0xCD}));
    EXPECT_EQ(blocks[1].bytes.size(), 503u);
    EXPECT_FALSE(blocks[2].sent);
    EXPECT_EQ(blocks[2].bytes.size(), 503u);
    EXPECT_EQ(blocks[3].bytes, std::vector<std::uint8_t>({0x01, 0x20, 3, 0xAB, 0xCD}));
    EXPECT_TRUE(logger.Errors().empty());
}

TEST_F(EcatLinkTest, AbortedSdoLogsItsAbortCode)
{
    ecatsim::MapCoeDictionary& dictionary = line_.AddSlave(2, 2);
    dictionary.Set(0x2001, 0, {1, 2, 3, 4});
    RecordingLogger logger;
    std::unique_ptr<EcatLink> drive = OpenDrive(kFirstNode, &logger);

    std::uint8_t buffer[4] = {};
    int received = 0;
    EXPECT_EQ(drive->ReadObject(0x3000, 1, buffer, 4, &received), status_class::LineFailure);
    EXPECT_EQ(drive->WriteObject(0x2001, 7, buffer, 4), status_class::LineFailure);
    EXPECT_THAT(
        logger.Errors(),
        ElementsAre(
            RecordingLogger::Error{kFirstNode, 1, static_cast<std::int32_t>(abort_code::ObjectDoesNotExist), 0},
            RecordingLogger::Error{kFirstNode, 1, static_cast<std::int32_t>(abort_code::SubIndexDoesNotExist), 0}));
}

// A simulated drive as the slave: its objects travel at their own addresses,
// and what the drive refuses comes back as the abort code CiA 301 gives it.
TEST_F(EcatLinkTest, ASimulatedDriveRefusesWithTheProfilesAbortCodes)
{
    drivesim::MemoryObjectStore store;
    store.Add({0x6041, 0}, 2, drivesim::ObjectAccess::ReadOnly, {0x50, 0x02});
    store.Add({0x6040, 0}, 2, drivesim::ObjectAccess::ReadWrite);
    store.Add({0x2200, 2}, 4, drivesim::ObjectAccess::WriteOnly);
    line_.network->AddSlave({}, std::make_shared<ecatsim::DriveCoeDictionary>(store));
    RecordingLogger logger;
    std::unique_ptr<EcatLink> drive = OpenDrive(kFirstNode, &logger);

    std::uint8_t word[2] = {};
    int received = 0;
    EXPECT_EQ(drive->ReadObject(0x6041, 0, word, 2, &received), status_class::Success);
    EXPECT_EQ(received, 2);
    EXPECT_EQ(word[0], 0x50);
    const std::uint8_t shutdown[2] = {0x06, 0x00};
    EXPECT_EQ(drive->WriteObject(0x6040, 0, shutdown, 2), status_class::Success);
    EXPECT_EQ(store.Value({0x6040, 0}), (std::vector<std::uint8_t>{0x06, 0x00}));

    const std::uint8_t wide[4] = {};
    EXPECT_EQ(drive->ReadObject(0x6042, 0, word, 2, &received), status_class::LineFailure);
    EXPECT_EQ(drive->ReadObject(0x6041, 1, word, 2, &received), status_class::LineFailure);
    EXPECT_EQ(drive->ReadObject(0x2200, 2, word, 2, &received), status_class::LineFailure);
    EXPECT_EQ(drive->WriteObject(0x6041, 0, shutdown, 2), status_class::LineFailure);
    EXPECT_EQ(drive->WriteObject(0x6040, 0, wide, 4), status_class::LineFailure);
    EXPECT_EQ(drive->WriteObject(0x2200, 2, shutdown, 2), status_class::LineFailure);
    std::vector<std::uint32_t> codes;
    for (const RecordingLogger::Error& error : logger.Errors())
        codes.push_back(static_cast<std::uint32_t>(error.code));
    EXPECT_THAT(codes, ElementsAre(abort_code::ObjectDoesNotExist, abort_code::SubIndexDoesNotExist,
                                   abort_code::ReadOfWriteOnly, abort_code::WriteOfReadOnly, abort_code::LengthTooHigh,
                                   abort_code::LengthTooLow));
    EXPECT_EQ(store.Value({0x6040, 0}), (std::vector<std::uint8_t>{0x06, 0x00})) << "nothing refused was applied";
}

TEST_F(EcatLinkTest, UnansweredUploadLogsOneLineFailure)
{
    line_.AddSlave(2, 2).Set(0x2001, 0, {1, 2, 3, 4});
    const std::string logPath = statisticsFolder_ + "_CommLog.txt";
    {
        CommLogger logger;
        ASSERT_TRUE(logger.Open(logPath));
        std::unique_ptr<EcatLink> drive = OpenDrive(kFirstNode);
        drive->SetLogger(&logger, true);
        line_.network->WithSlave(1, [](ecatsim::SimulatedSlave& slave) { slave.SetMailboxSilent(true); });

        std::uint8_t buffer[4] = {};
        int received = 0;
        EXPECT_EQ(drive->ReadObject(0x2001, 0, buffer, 4, &received), status_class::LineFailure);
        drive->SetLogger(nullptr, false);
    }
    const std::vector<std::string> lines = ReadLines(logPath);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], HasSubstr(" ERROR: 1001 - Line failure"));
}

TEST_F(EcatLinkTest, FailuresReachTheLogWithTheSlavesCodesAndTheirMeaning)
{
    ecatsim::MapCoeDictionary& dictionary = line_.AddSlave(2, 2);
    dictionary.Set(0x2001, 0, {1, 2, 3, 4});
    const std::string logPath = statisticsFolder_ + "_CommLog.txt";
    {
        CommLogger logger;
        ASSERT_TRUE(logger.Open(logPath));
        std::unique_ptr<EcatLink> drive = OpenDrive(kFirstNode);
        drive->SetLogger(&logger, true);

        // An emergency that came with an earlier answer, then an abort.
        line_.network->WithSlave(1, [](ecatsim::SimulatedSlave& slave) { slave.QueueEmergency(0x8130); });
        std::uint8_t buffer[4] = {};
        int received = 0;
        EXPECT_EQ(drive->ReadObject(0x2001, 0, buffer, 4, &received), status_class::Success);
        EXPECT_EQ(drive->ReadObject(0x3000, 0, buffer, 4, &received), status_class::LineFailure);
        // PRE-OP to OPERATIONAL is no valid change.
        EXPECT_FALSE(drive->RequestState(1));
        drive->SetLogger(nullptr, false);
    }
    EXPECT_THAT(ReadLines(logPath),
                ElementsAre(HasSubstr(" ERROR: 1001 - CoE Emergency 0x8130"),
                            HasSubstr(" ERROR: 1001 - SDO Abort 0x06020000: Object does not exist in the object "
                                      "dictionary"),
                            HasSubstr(" ERROR: 1001 - Network Message Processing Failed: Run, AL status code 0x0011: "
                                      "Invalid requested state change")));
}

TEST_F(EcatLinkTest, NodeNotOnTheNetworkFailsEveryTransfer)
{
    line_.AddSlave(2, 2);
    RecordingLogger logger;
    std::unique_ptr<EcatLink> drive = OpenDrive(0x1007, &logger);
    std::uint8_t buffer[2] = {};
    int received = 0;
    EXPECT_EQ(drive->ReadObject(0x2000, 0, buffer, 2, &received), status_class::LineFailure);
    EXPECT_EQ(drive->WriteObject(0x2000, 0, buffer, 2), status_class::LineFailure);
    EXPECT_EQ(logger.Errors().size(), 2u);
    EXPECT_FALSE(drive->SetReady());
    EXPECT_FALSE(drive->RequestOperation());
    EXPECT_FALSE(drive->SetProcessTracker(nullptr));
}

}  // namespace
}  // namespace jov::motion::fieldbus::ecatlink
