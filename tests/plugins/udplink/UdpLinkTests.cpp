#include "plugins/packet/SimulatedLink.h"

#include "channel/EthernetChannel.h"
#include "channel/SerialChannel.h"
#include "channel/StatusClass.h"
#include "drivesim/RunningDrive.h"
#include "plugins/packet/PacketFrame.h"
#include "plugins/udplink/UdpLink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>

namespace jov::motion::fieldbus::udplink {
namespace {

using drivesim::ObjectAccess;
using drivesim::ObjectAddress;
using drivesim::RunningUdpDrive;
using ::testing::ElementsAre;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
namespace sc = status_class;

constexpr ObjectAddress kValue{0x2100, 1};
constexpr std::uint32_t kLoopback = 0x7F000001;

std::unique_ptr<UdpLink> MakeLink(int node = 1)
{
    auto link = std::make_unique<UdpLink>();
    link->Interface().SetTimings(testing::FastTimings());
    link->SetNodeAddress(node);
    return link;
}

std::unique_ptr<EthernetChannel> LoopbackChannel(std::uint16_t port)
{
    auto channel = std::make_unique<EthernetChannel>();
    channel->SetAddress(kLoopback);
    channel->SetPort(port);
    return channel;
}

int Read(ICommInterface& link, ObjectAddress address, Bytes& value)
{
    int received = 0;
    return link.ReadObject(address.index, address.subIndex, value.data(), static_cast<int>(value.size()), &received);
}

TEST(UdpLinkTest, ReadsAndWritesTheDriveInDatagrams)
{
    RunningUdpDrive drive(drivesim::DriveIdentity{}, "127.0.0.1", 0);
    drive.store.Add(kValue, 4, ObjectAccess::ReadWrite, {1, 2, 3, 4});
    auto link = MakeLink();
    testing::RecordingLogger logger;
    link->SetLogger(&logger, true);
    const auto channel = LoopbackChannel(drive.server.Port());
    ASSERT_EQ(link->Open(channel.get()), open_result::Opened);
    EXPECT_TRUE(link->IsOpen());
    EXPECT_EQ(link->GetLogger(), &logger);
    EXPECT_TRUE(logger.GetErrorDetail()) << "opening keeps the logger's error detail";

    Bytes value(4);
    EXPECT_EQ(Read(*link, kValue, value), sc::Success);
    EXPECT_THAT(value, ElementsAre(1, 2, 3, 4));
    const Bytes written{5, 6, 7, 8};
    EXPECT_EQ(link->WriteObject(kValue.index, kValue.subIndex, written.data(), 4), sc::Success);
    EXPECT_EQ(drive.store.Value(kValue), written);
    EXPECT_EQ(link->GetRetrySequenceValidator(), nullptr);
    EXPECT_FALSE(link->ReservedQuery());
    EXPECT_FALSE(link->RequestState(2));
    EXPECT_TRUE(logger.Errors().empty());

    EXPECT_TRUE(link->Close());
    EXPECT_FALSE(link->IsOpen());
    EXPECT_EQ(Read(*link, kValue, value), sc::LineFailure);
}

TEST(UdpLinkTest, OpenFailuresAnswerTheirCode)
{
    // A port nobody listens on: the drive is not there.
    const int unused = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(kLoopback);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(unused, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::getsockname(unused, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(unused);

    const auto silent = LoopbackChannel(ntohs(address.sin_port));
    auto link = MakeLink();
    EXPECT_EQ(link->Open(silent.get()), open_result::NotReached);
    EXPECT_FALSE(link->IsOpen());
    RS232Channel serial;
    EXPECT_EQ(link->Open(&serial), open_result::WrongChannel);
    auto noNode = MakeLink(0);
    EXPECT_EQ(noNode->Open(silent.get()), open_result::NodeAddressNotSet);
}

// A drive whose answers a test scripts: each request gets the reply the
// simulated drive gives it, sent in the way the script chooses.
class ScriptedDrive {
public:
    enum class Answer { Normally, FromAStranger, LongerThanAnyFrame, WithExtraBytes };

    explicit ScriptedDrive(std::function<Answer(int request)> script) : script_(std::move(script))
    {
        drivesim::AddIdentityObjects(store, {});
        store.Add(kValue, 4, ObjectAccess::ReadWrite, {1, 2, 3, 4});
        drive_ = OpenSocket(port_);
        std::uint16_t ignored = 0;
        stranger_ = OpenSocket(ignored);
        thread_ = std::thread([this] { Serve(); });
    }
    ~ScriptedDrive()
    {
        stop_ = true;
        thread_.join();
        ::close(drive_);
        ::close(stranger_);
    }

    std::uint16_t Port() const { return port_; }

    drivesim::MemoryObjectStore store;
    drivesim::SimulatorLog log;
    drivesim::SimulatedDrive drive{store, log};

private:
    static int OpenSocket(std::uint16_t& port)
    {
        const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(kLoopback);
        socklen_t length = sizeof address;
        if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("no UDP socket");
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        return socket;
    }

    void Serve()
    {
        Bytes datagram(packet_frame::kMaxFrameLength);
        for (int request = 0; !stop_;) {
            pollfd watch{drive_, POLLIN, 0};
            if (::poll(&watch, 1, 20) <= 0)
                continue;
            sockaddr_in host{};
            socklen_t hostLength = sizeof host;
            const ssize_t length = ::recvfrom(drive_, datagram.data(), datagram.size(), 0,
                                              reinterpret_cast<sockaddr*>(&host), &hostLength);
            if (length <= 0)
                continue;
            auto reply = drive.Receive(Bytes(datagram.begin(), datagram.begin() + length));
            if (!reply)
                continue;
            Bytes frame = reply->frame;
            int from = drive_;
            switch (script_(request++)) {
                case Answer::Normally: break;
                case Answer::FromAStranger: from = stranger_; break;
                case Answer::LongerThanAnyFrame: frame.resize(packet_frame::kMaxFrameLength + 1); break;
                case Answer::WithExtraBytes: frame.resize(frame.size() + 10, 0xEE); break;
            }
            ::sendto(from, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&host), hostLength);
        }
    }

    std::function<Answer(int)> script_;
    int drive_ = -1;
    int stranger_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(UdpLinkTest, OnlyTheDrivesOwnWholeRepliesAreTaken)
{
    using Answer = ScriptedDrive::Answer;
    struct Case {
        const char* what;
        Answer answer;
        int statusClass;
    };
    const Case cases[] = {
        {"a reply from another port is ignored until the time-out", Answer::FromAStranger, sc::LineFailure},
        {"a datagram longer than any frame is no reply", Answer::LongerThanAnyFrame, sc::LineFailure},
        {"a reply longer than asked for has the wrong size", Answer::WithExtraBytes, sc::DataWrongSize},
    };
    for (const Case& c : cases) {
        // The probe of Open is answered normally, the read that follows as the case says.
        ScriptedDrive drive([&c](int request) { return request == 0 ? Answer::Normally : c.answer; });
        auto link = MakeLink();
        const auto channel = LoopbackChannel(drive.Port());
        ASSERT_EQ(link->Open(channel.get()), open_result::Opened) << c.what;
        Bytes value(4, 0);
        EXPECT_EQ(Read(*link, kValue, value), c.statusClass) << c.what;
        EXPECT_THAT(value, ElementsAre(0, 0, 0, 0)) << c.what;
    }
}

}  // namespace
}  // namespace jov::motion::fieldbus::udplink
