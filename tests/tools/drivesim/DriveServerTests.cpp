/*
 * Runs the simulated drive behind real sockets and pseudo terminals and talks to it with the
 * host's own packet code. A request goes from the test thread through the link or terminal to a
 * server running on a second thread, which answers from the object store the fixture filled; the
 * tests then compare the replies, and the store itself, with what was sent. The last test needs no
 * server and checks the identity objects directly in a store.
 */
#include "channel/StatusClass.h"
#include "drivesim/DriveIdentity.h"
#include "drivesim/MemoryObjectStore.h"
#include "drivesim/PtyDriveServer.h"
#include "drivesim/SimulatedDrive.h"
#include "drivesim/SimulatorLog.h"
#include "drivesim/UdpDriveServer.h"
#include "plugins/packet/IPacketTransport.h"
#include "plugins/packet/JOVPacketInterface_Serial.h"
#include "plugins/packet/KALMIRSerialPacketOperator.h"
#include "channel/EthernetChannel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <thread>

namespace jov::motion::drivesim {
namespace {

using ::testing::ElementsAre;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr ObjectAddress kValue{0x2100, 1};

// A host-side UDP transport to 127.0.0.1 and a port, as small as a test needs.
class LoopbackUdpTransport : public fieldbus::IPacketTransport {
public:
    explicit LoopbackUdpTransport(std::uint16_t port) : port_(port) {}
    ~LoopbackUdpTransport() override { CloseTransport(); }

    const fieldbus::Channel* CastChannel(const fieldbus::Channel* channel) override { return channel; }
    int Bind(const fieldbus::Channel*) override { return 0; }
    int Configure(const fieldbus::Channel*) override { return 0; }
    // Connecting a UDP socket sends nothing; it fixes the peer, so that send and recv need no
    // address and datagrams from other senders are not delivered. Success therefore does not show
    // that a server is listening.
    bool InitTransport(const fieldbus::Channel*) override
    {
        socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in drive{};
        drive.sin_family = AF_INET;
        drive.sin_port = htons(port_);
        drive.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return socket_ >= 0 && ::connect(socket_, reinterpret_cast<sockaddr*>(&drive), sizeof drive) == 0;
    }
    bool IsOpen() override { return socket_ >= 0; }
    // Only the read timeout is kept, and only when setRead is true; the write settings are
    // ignored.
    bool SetTimeouts(bool setRead, int readMs, bool, int) override
    {
        if (setRead)
            readMs_ = readMs;
        return true;
    }
    // One frame is one datagram, so it goes out whole or the call fails; there is no remainder to
    // send.
    bool WriteBuffer(const std::uint8_t* frame, int length) override
    {
        return ::send(socket_, frame, static_cast<std::size_t>(length), 0) == length;
    }
    bool ReadBuffer(std::uint8_t* buffer, int capacity, int* received) override
    {
        *received = 0;
        pollfd watch{socket_, POLLIN, 0};
        // A timeout (0) and a poll error (negative) both end as false with *received at 0.
        if (::poll(&watch, 1, readMs_) <= 0)
            return false;
        // With MSG_TRUNC the return value is the datagram's real length, even if the buffer is
        // shorter: 20 bytes sent to a capacity of 16 give *received 20 with 16 bytes stored.
        const ssize_t length = ::recv(socket_, buffer, static_cast<std::size_t>(capacity), MSG_TRUNC);
        *received = static_cast<int>(std::max<ssize_t>(length, 0));
        return length > 0;
    }
    void PurgeTransport() override
    {
        // A small buffer is enough, since recv drops the rest of a datagram that does not fit.
        // MSG_DONTWAIT makes the loop end with -1 once the queue is empty, and >= 0 lets it go
        // past empty datagrams.
        std::uint8_t scrap[16];
        while (::recv(socket_, scrap, sizeof scrap, MSG_DONTWAIT) >= 0) {}
    }
    bool CloseTransport() override
    {
        if (socket_ >= 0)
            ::close(socket_);
        // Marks the socket as closed, so that the destructor after an explicit close does not
        // close a descriptor number that may be in use again.
        socket_ = -1;
        return true;
    }

private:
    std::uint16_t port_;
    int socket_ = -1;
    int readMs_ = 300;
};

// The order of the members matters: the log's callback uses lines_ and linesLock_, and the drive
// is built from the store and the log, so each is declared after what it needs and destroyed
// before it.
class DriveServerTest : public ::testing::Test {
protected:
    DriveServerTest()
    {
        AddIdentityObjects(store_, DriveIdentity{});
        store_.Add(kValue, 4, ObjectAccess::ReadWrite, {1, 2, 3, 4});
    }

    std::vector<std::string> lines_;
    std::mutex linesLock_;
    // The mutex is there because the log is also handed to servers that run on another thread.
    SimulatorLog log_{[this](const std::string& line) {
        std::lock_guard lock(linesLock_);
        lines_.push_back(line);
    }};
    MemoryObjectStore store_;
    SimulatedDrive drive_{store_, log_};
};

// Runs a server on a thread of its own for as long as it lives; declared
// after the server, so that the server is stopped before it goes.
template <typename Server>
class Serving {
public:
    explicit Serving(Server& server) : server_(server), thread_([&server] { server.Run(); }) {}
    // Stop comes before join, as join waits until Run returns; a thread destroyed without being
    // joined would end the whole program.
    ~Serving()
    {
        server_.Stop();
        thread_.join();
    }

private:
    Server& server_;
    std::thread thread_;
};

TEST_F(DriveServerTest, PacketInterfaceOpensReadsAndWritesOverUdp)
{
    // Port 0 lets the system pick a free port, so tests do not collide on a fixed one; Port()
    // tells the client which it was.
    UdpDriveServer server(drive_, log_, "127.0.0.1", 0);
    ASSERT_NE(server.Port(), 0);
    Serving serving(server);

    fieldbus::JOVPacketInterface_Serial link(std::make_unique<LoopbackUdpTransport>(server.Port()));
    fieldbus::EthernetChannel channel;
    link.SetNodeAddress(1);
    ASSERT_EQ(link.Open(&channel), fieldbus::open_result::Opened);
    Bytes value(4);
    int received = 0;
    ASSERT_EQ(link.ReadObject(kValue.index, kValue.subIndex, value.data(), 4, &received),
              fieldbus::status_class::Success);
    EXPECT_THAT(value, ElementsAre(1, 2, 3, 4));
    const Bytes written = {4, 4, 4, 4};
    EXPECT_EQ(link.WriteObject(kValue.index, kValue.subIndex, written.data(), 4), fieldbus::status_class::Success);
    // The reply has already arrived, so the write must be visible in the store by now.
    EXPECT_EQ(store_.Value(kValue), written);

    // The identity a host reads on connecting.
    Bytes mode(6);
    EXPECT_EQ(link.ReadObject(0x2081, 1, mode.data(), 6, &received), fieldbus::status_class::Success);
    EXPECT_EQ(mode[0], 4) << "the main firmware";
    Bytes version(4);
    EXPECT_EQ(link.ReadObject(0x2090, 7, version.data(), 4, &received), fieldbus::status_class::Success);
    EXPECT_THAT(version, ElementsAre(0x00, 0x05, 0x08, 0x03));
    Bytes text(32);
    EXPECT_EQ(link.ReadObject(0x2090, 1, text.data(), 32, &received), fieldbus::status_class::Success);
    // The string ends at the first zero byte, so this also relies on the drive sending a
    // terminator within the 32 bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data())), "DRIVESIM 3.8.5.0")
        << "four parts, as drives report them";
    EXPECT_EQ(link.ReadObject(0x2090, 2, text.data(), 32, &received), fieldbus::status_class::Success);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data())), "DRIVESIM-BOOT 3.0.0") << "the boot loader's";
}

TEST_F(DriveServerTest, UdpServerRefusesToBindAnAddressThatIsNoIpv4Address)
{
    // Port 0 could be bound, so the address is the reason for the throw: a host name is not
    // resolved.
    EXPECT_THROW(UdpDriveServer(drive_, log_, "localhost", 0), std::runtime_error);
}

// Reads bytes from fd until count arrived or the time is up.
Bytes ReadBytes(int fd, std::size_t count, milliseconds within)
{
    Bytes bytes;
    const auto deadline = Clock::now() + within;
    while (bytes.size() < count && Clock::now() < deadline) {
        pollfd watch{fd, POLLIN, 0};
        if (::poll(&watch, 1, 10) <= 0)
            continue;
        std::uint8_t chunk[64];
        const ssize_t length = ::read(fd, chunk, std::min(sizeof chunk, count - bytes.size()));
        if (length > 0)
            bytes.insert(bytes.end(), chunk, chunk + length);
    }
    return bytes;
}

// Raw mode keeps the terminal from echoing, waiting for line ends or changing control bytes, any
// of which would spoil binary frames. The caller gets -1 if the open fails, and otherwise must
// close the descriptor.
int OpenRawTerminal(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    termios settings{};
    if (fd >= 0 && ::tcgetattr(fd, &settings) == 0) {
        ::cfmakeraw(&settings);
        ::tcsetattr(fd, TCSANOW, &settings);
    }
    return fd;
}

TEST_F(DriveServerTest, PseudoTerminalAnswersFramesSentInPiecesAndPacesItsReplies)
{
    constexpr int kBaud = 9600;
    PtyDriveServer server(drive_, log_, kBaud);
    EXPECT_THAT(server.DevicePath(), ::testing::StartsWith("/dev/pts/"));
    Serving serving(server);
    const int fd = OpenRawTerminal(server.DevicePath());
    ASSERT_GE(fd, 0);

    fieldbus::KALMIRSerialPacketOperator host;
    int length = 0;
    const std::uint8_t* frame = host.BuildReadRequest(1, kValue.index, kValue.subIndex, 4, &length);
    // Sends the first 4 bytes alone, so the server must hold an unfinished frame until the rest
    // comes. The clock starts after the pause, which thus does not count towards the reply time.
    ASSERT_EQ(::write(fd, frame, 4), 4);
    std::this_thread::sleep_for(milliseconds(5));
    const auto sent = Clock::now();
    ASSERT_EQ(::write(fd, frame + 4, static_cast<std::size_t>(length - 4)), length - 4);

    const Bytes reply = ReadBytes(fd, 16, milliseconds(2000));
    const auto took = Clock::now() - sent;
    ASSERT_EQ(reply.size(), 16u);
    int status = -1;
    const std::uint8_t* payload = host.GetPayload(reply.data(), 4, &status);
    EXPECT_EQ(status, fieldbus::status_class::Success);
    EXPECT_THAT(Bytes(payload, payload + 4), ElementsAre(1, 2, 3, 4));
    // 16 bytes of 10 bits at 9600 baud take 16.7 ms on the line.
    EXPECT_GE(took, milliseconds(14));

    // A write of an odd-sized object: the store tells where its frame ends.
    store_.Add({0x2100, 2}, 3, ObjectAccess::ReadWrite);
    const Bytes data = {7, 8, 9};
    frame = host.BuildWriteRequest(1, data.data(), 0x2100, 2, 3, &length);
    const auto written = Clock::now();
    ASSERT_EQ(::write(fd, frame, static_cast<std::size_t>(length)), length);
    const Bytes ack = ReadBytes(fd, 10, milliseconds(2000));
    ASSERT_EQ(ack.size(), 10u);
    // The host's request takes its time on the line too: 15 bytes in, then 10 out, 26 ms.
    EXPECT_GE(Clock::now() - written, milliseconds(25));
    EXPECT_EQ(host.CheckReply(ack.data(), 10).statusClass, fieldbus::status_class::Success);
    EXPECT_THAT(store_.Value({0x2100, 2}), ElementsAre(7, 8, 9));
    ::close(fd);
}

TEST(DriveIdentityTest, BootLoaderModeReportsItsRecordsInsteadOfTheFirmwareConfiguration)
{
    MemoryObjectStore store;
    DriveIdentity identity;
    identity.bootLoader = true;
    identity.bootLoaderText = "BOOT 1.2";
    AddIdentityObjects(store, identity);
    EXPECT_EQ(store.Value({0x2081, 1})[0], 1) << "mode below 2";
    const Bytes record = store.Value({0x2088, 3});
    ASSERT_EQ(record.size(), 160u);
    // The number is stored low byte first, so 0x0300 is byte 0x00 at offset 40 and 0x03 at 41.
    EXPECT_EQ(record[40] | (record[41] << 8), 0x0300);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + 48)), "BOOT 1.2");
    // In boot loader mode the firmware's text objects are absent altogether, down to their index.
    EXPECT_FALSE(store.Lookup({0x2090, 2}).indexKnown);

    identity.bootLoaderText = std::string(33, 'x');
    EXPECT_THROW(AddIdentityObjects(store, identity), std::invalid_argument);
}

}  // namespace
}  // namespace jov::motion::drivesim
