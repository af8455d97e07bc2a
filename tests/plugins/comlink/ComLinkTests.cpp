#include "plugins/packet/SimulatedLink.h"

#include "channel/EthernetChannel.h"
#include "channel/SerialChannel.h"
#include "channel/StatusClass.h"
#include "drivesim/RunningDrive.h"
#include "plugins/comlink/ComLineTiming.h"
#include "plugins/comlink/ComLink.h"
#include "plugins/comlink/ComPortRegistry.h"
#include "plugins/comlink/CustomBaudRate.h"
#include "plugins/packet/PacketFrame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace jov::motion::fieldbus::comlink {
namespace {

using drivesim::ObjectAccess;
using drivesim::ObjectAddress;
using drivesim::RunningPtyDrive;
using ::testing::ElementsAre;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
namespace sc = status_class;

constexpr ObjectAddress kValue{0x2100, 1};
constexpr milliseconds kShortMargin{150};

TEST(ComLineTimingTest, GapAndTimeOutsFollowTheBaudRate)
{
    struct Case {
        int baud;
        std::int64_t ticks;
        int waitLimitMs;
    };
    for (const Case& c : {Case{115200, 3039, 1}, Case{9600, 36459, 4}, Case{1200, 291667, 30}}) {
        const InterFrameGap gap = GapForBaud(c.baud);
        EXPECT_EQ(gap.ticks100ns, c.ticks) << c.baud;
        EXPECT_EQ(gap.waitLimitMs, c.waitLimitMs) << c.baud;
        EXPECT_EQ(gap.Wait(), std::chrono::nanoseconds(c.ticks * 100)) << c.baud;
    }
    EXPECT_EQ(TransferTimeout(22, 115200, kDefaultLineMargin), milliseconds(2001));
    EXPECT_EQ(TransferTimeout(10, 9600, kDefaultLineMargin), milliseconds(2010));
}

TEST(ComLinkSettingsTest, TheProgramsMarginIsTheMarginOfLinksMadeAfterwards)
{
    ComLink before;
    PluginSettings settings;
    settings.serialLineMarginMs = 500;
    ApplyPluginSettings(settings);
    EXPECT_EQ(ComLink().LineMargin(), milliseconds(500));
    EXPECT_EQ(before.LineMargin(), kDefaultLineMargin) << "a link made before keeps its own";
    // A margin out of range is not taken.
    for (const int unusable : {-1, kMaxPluginMarginMs + 1}) {
        settings.serialLineMarginMs = unusable;
        ApplyPluginSettings(settings);
        EXPECT_EQ(ComLink().LineMargin(), milliseconds(500)) << unusable;
    }
    SetDefaultLineMargin(kDefaultLineMargin);
}

// A channel object on a serial port with waits short enough for tests.
std::unique_ptr<ComLink> MakeLink(int node, milliseconds margin = kShortMargin)
{
    auto link = std::make_unique<ComLink>();
    link->SetTimings(testing::FastTimings());
    link->SetLineMargin(margin);
    link->SetNodeAddress(node);
    return link;
}

template <typename SerialType>
std::unique_ptr<SerialType> MakeChannel(const std::string& port, int baud = 115200)
{
    auto channel = std::make_unique<SerialType>();
    channel->SetPortName(port);
    channel->SetBaudRate(baud);
    return channel;
}

int Read(ComLink& link, ObjectAddress address, Bytes& value)
{
    int received = 0;
    return link.ReadObject(address.index, address.subIndex, value.data(), static_cast<int>(value.size()), &received);
}

int Write(ComLink& link, ObjectAddress address, const Bytes& value)
{
    return link.WriteObject(address.index, address.subIndex, value.data(), static_cast<int>(value.size()));
}

class ComLinkTest : public ::testing::Test {
protected:
    ComLinkTest() { drive_.store.Add(kValue, 4, ObjectAccess::ReadWrite, {1, 2, 3, 4}); }

    const std::string& Port() const { return drive_.server.DevicePath(); }
    int Holders() const { return ComPortRegistry::Instance().Holders(Port()); }

    RunningPtyDrive drive_{drivesim::DriveIdentity{}, 0};
};

TEST_F(ComLinkTest, ReadsAndWritesTheDriveOnTheSerialPort)
{
    auto link = MakeLink(1);
    const auto channel = MakeChannel<RS232Channel>(Port());
    ASSERT_EQ(link->Open(channel.get()), open_result::Opened);
    EXPECT_TRUE(link->IsOpen());
    EXPECT_EQ(Holders(), 1);

    Bytes value(4);
    EXPECT_EQ(Read(*link, kValue, value), sc::Success);
    EXPECT_THAT(value, ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(Write(*link, kValue, {9, 8, 7, 6}), sc::Success);
    EXPECT_THAT(drive_.store.Value(kValue), ElementsAre(9, 8, 7, 6));
    // Another baud rate on the open port, as a reconnection asks for it.
    channel->SetBaudRate(57600);
    EXPECT_EQ(link->Configure(channel.get()), open_result::Opened);
    EXPECT_EQ(Read(*link, kValue, value), sc::Success);

    EXPECT_TRUE(link->Close());
    EXPECT_FALSE(link->IsOpen());
    EXPECT_EQ(Holders(), 0);
    EXPECT_EQ(Read(*link, kValue, value), sc::LineFailure);
}

TEST_F(ComLinkTest, ARefusalIsKnownWithoutWaitingOutTheTimeOut)
{
    // A margin far beyond any delay of a busy machine: only a refusal seen at once ends the read early.
    constexpr milliseconds kLongMargin{20000};
    auto link = MakeLink(1, kLongMargin);
    const auto channel = MakeChannel<RS232Channel>(Port());
    ASSERT_EQ(link->Open(channel.get()), open_result::Opened);
    Bytes value(4);
    const auto start = Clock::now();
    EXPECT_EQ(Read(*link, {0x2999, 1}, value), sc::CommandError);
    EXPECT_LT(Clock::now() - start, kLongMargin / 2);
    EXPECT_EQ(Read(*link, kValue, value), sc::Success) << "the line is usable after a refusal";
}

TEST_F(ComLinkTest, TheDrivesFastestRatesAreSetAsCustomRates)
{
    // No B... constant names these; the port takes them all the same.
    for (const int baud : {1250000, 1470000, 1923000}) {
        auto link = MakeLink(1);
        const auto channel = MakeChannel<RS232Channel>(Port(), baud);
        ASSERT_EQ(link->Open(channel.get()), open_result::Opened) << baud;
        const int port = ::open(Port().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(port, 0);
        EXPECT_EQ(ReportedBaudRate(port), baud);
        ::close(port);
        Bytes value(4);
        EXPECT_EQ(Read(*link, kValue, value), sc::Success) << baud;
    }
}

TEST(ComLinkSlowLineTest, AFrameLongerThanTheMarginIsWrittenAtTheFirstAttempt)
{
    // 4 KB take 4.3 s on a 9600 baud line, more than twice the margin; the
    // drive's end of the terminal is paced like the line in both directions.
    constexpr int kBaud = 9600;
    constexpr ObjectAddress kBlock{0x2101, 1};
    RunningPtyDrive drive(drivesim::DriveIdentity{}, kBaud);
    drive.store.Add(kBlock, 4096, ObjectAccess::ReadWrite);
    auto link = MakeLink(1, kDefaultLineMargin);
    const auto channel = MakeChannel<RS232Channel>(drive.server.DevicePath(), kBaud);
    ASSERT_EQ(link->Open(channel.get()), open_result::Opened);

    Bytes block(4096);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i * 7);
    EXPECT_EQ(Write(*link, kBlock, block), sc::Success);
    EXPECT_EQ(drive.drive.Server().Counters().writesRepeated, 0) << "the first attempt was acknowledged";
    EXPECT_EQ(drive.store.AppliedWrites(kBlock), 1);
    EXPECT_EQ(drive.store.Value(kBlock), block);
}

// A reply that comes after the link gave up on its request is passed over by the requests after it:
// each of them is answered by its own reply and sent once, and the link stays open. On the line a
// read is answered with 16 bytes and a write with 10, so the late reply is read short of its end
// or together with the start of the next reply.
TEST(ComLinkLateReplyTest, AReplyLaterThanItsTimeOutIsPassedOverByTheRequestsAfterIt)
{
    constexpr int kBaud = 115200;
    constexpr milliseconds kLate = kShortMargin + milliseconds(200);
    for (const bool lateRead : {true, false}) {
        SCOPED_TRACE(lateRead ? "a read's reply" : "a write's acknowledgement");
        RunningPtyDrive drive(drivesim::DriveIdentity{}, kBaud);
        drive.store.Add(kValue, 4, ObjectAccess::ReadWrite, {1, 2, 3, 4});
        auto link = MakeLink(1);
        const auto channel = MakeChannel<RS232Channel>(drive.server.DevicePath(), kBaud);
        ASSERT_EQ(link->Open(channel.get()), open_result::Opened);

        Bytes value(4);
        const auto delayedAt = Clock::now();
        if (lateRead) {
            // Given up once, the read is sent again and answered at once.
            drive.store.DelayNextRead(kValue, kLate);
            EXPECT_EQ(Read(*link, kValue, value), sc::Success);
        } else {
            // The write's repeat is acknowledged at once, as a repeat.
            drive.store.SetWriteBusyTime(kValue, kLate);
            EXPECT_EQ(Write(*link, kValue, {1, 2, 3, 4}), sc::Success);
            drive.store.SetWriteBusyTime(kValue, milliseconds(0));
        }
        const int before = drive.drive.Server().Counters().requests;
        int sent = 0;
        while (Clock::now() < delayedAt + kLate + milliseconds(100)) {
            EXPECT_EQ(Read(*link, kValue, value), sc::Success);
            EXPECT_THAT(value, ElementsAre(1, 2, 3, 4));
            EXPECT_EQ(Write(*link, kValue, {1, 2, 3, 4}), sc::Success);
            sent += 2;
        }
        EXPECT_EQ(drive.drive.Server().Counters().requests - before, sent) << "no request was sent again";
        EXPECT_TRUE(link->IsOpen());
    }
}

// A drive that falls silent on a 57600-baud line, with the program's own time-outs: each attempt
// of a read waits the line's margin (two seconds), so five of them kept the lost drive connected
// for over ten seconds. The read gives up after two unanswered attempts, as long as five take on
// the other links; a read at once after it is not sent, and one after a pause reaches the drive
// again once it answers.
TEST(ComLinkSilentDriveTest, ADriveThatFallsSilentIsGivenUpAfterTwoUnansweredAttempts)
{
    constexpr int kBaud = 57600;
    RunningPtyDrive drive(drivesim::DriveIdentity{}, kBaud);
    drive.store.Add(kValue, 4, ObjectAccess::ReadWrite, {1, 2, 3, 4});
    auto link = MakeLink(1, kDefaultLineMargin);
    const PacketTimings timings;
    link->SetTimings(timings);
    const auto channel = MakeChannel<RS232Channel>(drive.server.DevicePath(), kBaud);
    ASSERT_EQ(link->Open(channel.get()), open_result::Opened);
    Bytes value(4);
    ASSERT_EQ(Read(*link, kValue, value), sc::Success);

    drive.drive.Faults().SetSilent(true);
    EXPECT_NE(Read(*link, kValue, value), sc::Success);
    EXPECT_EQ(drive.drive.Faults().Counters().unanswered, 2) << "attempts sent to the silent drive";
    EXPECT_NE(Read(*link, kValue, value), sc::Success);
    EXPECT_EQ(drive.drive.Faults().Counters().unanswered, 2) << "a read at once after it is not sent";

    drive.drive.Faults().SetSilent(false);
    std::this_thread::sleep_for(timings.readTimeout);
    EXPECT_EQ(Read(*link, kValue, value), sc::Success) << "the drive is asked again after a pause";
    EXPECT_TRUE(link->IsOpen());
}

TEST_F(ComLinkTest, DrivesOfAnRs485LineShareThePort)
{
    auto first = MakeLink(1);
    auto second = MakeLink(2);
    const auto channel = MakeChannel<RS485Channel>(Port());
    ASSERT_EQ(first->Open(channel.get()), open_result::Opened);
    ASSERT_EQ(second->Open(channel.get()), open_result::Opened);
    EXPECT_EQ(Holders(), 2);

    Bytes value(4);
    EXPECT_EQ(Read(*first, kValue, value), sc::Success);
    EXPECT_EQ(Read(*second, kValue, value), sc::Success);
    first->Close();
    EXPECT_EQ(Holders(), 1) << "the port stays open for the other drive";
    EXPECT_TRUE(second->IsOpen());
    EXPECT_EQ(Read(*second, kValue, value), sc::Success);
    second->Close();
    EXPECT_EQ(Holders(), 0);
}

TEST_F(ComLinkTest, AnRs232ChannelFindsAnOpenPortInUse)
{
    auto first = MakeLink(1);
    auto second = MakeLink(2);
    const auto rs232 = MakeChannel<RS232Channel>(Port());
    const auto rs485 = MakeChannel<RS485Channel>(Port());
    ASSERT_EQ(first->Open(rs232.get()), open_result::Opened);
    EXPECT_EQ(second->Open(rs232.get()), open_result::InUse);
    EXPECT_FALSE(second->IsOpen());
    Bytes value(4);
    EXPECT_EQ(Read(*first, kValue, value), sc::Success) << "the first channel keeps its port";
    first->Close();

    ASSERT_EQ(first->Open(rs485.get()), open_result::Opened);
    EXPECT_EQ(second->Open(rs232.get()), open_result::InUse);
    EXPECT_EQ(Holders(), 1);
}

TEST_F(ComLinkTest, APortAnotherProgramHoldsIsInUse)
{
    const int other = ::open(Port().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    auto link = MakeLink(1);
    const auto channel = MakeChannel<RS232Channel>(Port());
    EXPECT_EQ(link->Open(channel.get()), open_result::InUse);
    ::close(other);
    EXPECT_EQ(link->Open(channel.get()), open_result::Opened);
}

TEST_F(ComLinkTest, OpenFailuresAnswerTheirCodeAndHoldNoPort)
{
    const auto file = std::filesystem::temp_directory_path() / ("qor-not-a-port-" + std::to_string(::getpid()));
    std::ofstream(file) << "no terminal";
    struct Case {
        const char* what;
        int node;
        std::string port;
        int baud;
        int code;
    };
    const Case cases[] = {
        {"node address not set", 0, Port(), 115200, open_result::NodeAddressNotSet},
        {"no such device", 1, "/dev/qor-no-such-port", 115200, open_result::NotReached},
        {"a file, not a terminal", 1, file.string(), 115200, open_result::NotReached},
        {"no port named", 1, "", 115200, open_result::NotReached},
        {"a baud rate the port cannot take", 1, Port(), 12345, open_result::ConfigureFailed},
    };
    for (const Case& c : cases) {
        auto link = MakeLink(c.node);
        const auto channel = MakeChannel<RS232Channel>(c.port, c.baud);
        EXPECT_EQ(link->Open(channel.get()), c.code) << c.what;
        EXPECT_FALSE(link->IsOpen()) << c.what;
        EXPECT_EQ(Holders(), 0) << c.what;
    }
    std::filesystem::remove(file);

    auto link = MakeLink(1);
    EthernetChannel ethernet;
    EXPECT_EQ(link->Open(&ethernet), open_result::WrongChannel);
    EXPECT_EQ(link->Configure(&ethernet), open_result::WrongChannel);
    const auto channel = MakeChannel<RS232Channel>(Port());
    EXPECT_EQ(link->Configure(channel.get()), open_result::PortNotRegistered);
}

TEST_F(ComLinkTest, ClosingTellsAStreamingDriveToLetGoFirst)
{
    constexpr ObjectAddress kPvtCommand{0x2049, 1};
    drive_.store.Add(kPvtCommand, 2, ObjectAccess::ReadWrite);
    auto link = MakeLink(1);
    const auto channel = MakeChannel<RS232Channel>(Port());
    ASSERT_EQ(link->Open(channel.get()), open_result::Opened);
    testing::ProtocolSource source(false);
    ASSERT_TRUE(link->SetProcessSource(&source));
    link->Close();
    EXPECT_EQ(drive_.store.AppliedWrites(kPvtCommand), 1);
    EXPECT_THAT(drive_.store.Value(kPvtCommand), ElementsAre(1, 0)) << "PVT command 1: release";
}

// A drive behind a half-duplex adapter that may hand the host its own request
// back before the reply. It serves read requests (whole headers) only, and
// notes when each request came and each reply went.
class HalfDuplexDrive {
public:
    explicit HalfDuplexDrive(bool echo) : echo_(echo)
    {
        drivesim::AddIdentityObjects(store, {});
        store.Add(kValue, 4, ObjectAccess::ReadWrite, {1, 2, 3, 4});
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128] = {};
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
            ::ptsname_r(master_, name, sizeof name) != 0)
            throw std::runtime_error("no pseudo-terminal");
        path_ = name;
        thread_ = std::thread([this] { Serve(); });
    }
    ~HalfDuplexDrive()
    {
        stop_ = true;
        thread_.join();
        ::close(master_);
    }

    const std::string& Path() const { return path_; }
    // How long the adapter holds the echo, and then the reply, before the host gets it.
    void SetAdapterDelay(Clock::duration delay) { adapterDelay_ = delay; }
    // Between each reply sent and the request that followed it.
    std::vector<Clock::duration> Pauses()
    {
        std::lock_guard lock(lock_);
        std::vector<Clock::duration> pauses;
        for (std::size_t i = 1; i < requestTimes_.size() && i - 1 < replyTimes_.size(); ++i)
            pauses.push_back(requestTimes_[i] - replyTimes_[i - 1]);
        return pauses;
    }

    drivesim::MemoryObjectStore store;

private:
    void Serve()
    {
        std::vector<std::uint8_t> request;
        while (!stop_) {
            pollfd watch{master_, POLLIN, 0};
            if (::poll(&watch, 1, 20) <= 0 || (watch.revents & POLLIN) == 0)
                continue;
            std::uint8_t byte = 0;
            if (::read(master_, &byte, 1) != 1)
                continue;
            request.push_back(byte);
            if (request.size() < static_cast<std::size_t>(packet_frame::kSerialHeaderSize))
                continue;
            // The request came no later than now, and the reply, noted before
            // it is written, reaches the host no earlier than noted: the pause
            // between them is never measured longer than the host made it.
            const auto arrived = Clock::now();
            auto reply = drive_.Receive(request);
            if (echo_)
                Send(request);
            request.clear();
            if (!reply)
                continue;
            const auto replied = Clock::now() + adapterDelay_.load();
            if (!Send(reply->frame))
                continue;
            std::lock_guard lock(lock_);
            requestTimes_.push_back(arrived);
            replyTimes_.push_back(replied);
        }
    }

    bool Send(const std::vector<std::uint8_t>& bytes)
    {
        std::this_thread::sleep_for(adapterDelay_.load());
        return ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    bool echo_;
    std::atomic<Clock::duration> adapterDelay_{};
    drivesim::SimulatorLog log_;
    drivesim::SimulatedDrive drive_{store, log_};
    int master_ = -1;
    std::string path_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<Clock::time_point> requestTimes_;
    std::vector<Clock::time_point> replyTimes_;
    std::thread thread_;
};

TEST(ComLinkHalfDuplexTest, TheEchoOfTheRequestIsSkipped)
{
    for (const bool echo : {true, false}) {
        HalfDuplexDrive drive(echo);
        auto link = MakeLink(1);
        const auto channel = MakeChannel<RS485Channel>(drive.Path());
        ASSERT_EQ(link->Open(channel.get()), open_result::Opened) << "echo " << echo;
        Bytes value(4);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Read(*link, kValue, value), sc::Success) << "echo " << echo;
            EXPECT_THAT(value, ElementsAre(1, 2, 3, 4));
        }
    }
}

TEST(ComLinkHalfDuplexTest, TheEchoAndTheReplyEachHaveTheirOwnTimeOut)
{
    // An adapter that holds each back for most of the margin: together they
    // take longer than one time-out, each alone well within one.
    constexpr milliseconds kMargin{1000};
    HalfDuplexDrive drive(true);
    auto link = MakeLink(1, kMargin);
    const auto channel = MakeChannel<RS485Channel>(drive.Path());
    ASSERT_EQ(link->Open(channel.get()), open_result::Opened);
    drive.SetAdapterDelay(kMargin * 7 / 10);
    Bytes value(4);
    EXPECT_EQ(Read(*link, kValue, value), sc::Success);
    EXPECT_THAT(value, ElementsAre(1, 2, 3, 4));
}

TEST(ComLinkHalfDuplexTest, TheLineStaysSilentForThreeAndAHalfCharactersAfterAReply)
{
    // At 1200 baud the gap is 29.2 ms, long enough to see.
    HalfDuplexDrive drive(false);
    auto link = MakeLink(1);
    const auto channel = MakeChannel<RS232Channel>(drive.Path(), 1200);
    ASSERT_EQ(link->Open(channel.get()), open_result::Opened);
    Bytes value(4);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Read(*link, kValue, value), sc::Success);
    const auto pauses = drive.Pauses();
    ASSERT_EQ(pauses.size(), 3u);
    for (const auto pause : pauses)
        EXPECT_GE(pause, std::chrono::microseconds(29166));
}

}  // namespace
}  // namespace jov::motion::fieldbus::comlink
