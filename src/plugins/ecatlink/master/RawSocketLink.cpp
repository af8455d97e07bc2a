#include "plugins/ecatlink/master/RawSocketLink.h"

#include "plugins/ecatlink/master/EcatWire.h"

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace jov::motion::fieldbus::ecatlink {

namespace {

std::string SystemError(int code)
{
    return std::strerror(code);
}

}  // namespace

std::unique_ptr<RawSocketLink> RawSocketLink::Open(const std::string& adapter, std::string& error)
{
    const int socket = ::socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(kEtherType));
    if (socket < 0) {
        const int code = errno;
        error = "cannot open a raw socket for EtherCAT frames on adapter " + adapter + ": " + SystemError(code);
        if (code == EPERM || code == EACCES)
            error += " (raw Ethernet frames need the CAP_NET_RAW capability: run the program as root or grant it"
                     " with \"setcap cap_net_raw+ep <program>\")";
        return nullptr;
    }
    const unsigned int adapterIndex = adapter.empty() ? 0 : if_nametoindex(adapter.c_str());
    if (adapterIndex == 0) {
        error = "there is no network adapter named \"" + adapter + "\"";
        ::close(socket);
        return nullptr;
    }
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_protocol = htons(kEtherType);
    address.sll_ifindex = static_cast<int>(adapterIndex);
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = "cannot bind a raw socket to adapter " + adapter + ": " + SystemError(errno);
        ::close(socket);
        return nullptr;
    }
    return std::unique_ptr<RawSocketLink>(new RawSocketLink(socket));
}

RawSocketLink::~RawSocketLink()
{
    ::close(socket_);
}

bool RawSocketLink::Send(const std::uint8_t* frame, std::size_t length)
{
    ssize_t sent;
    do {
        sent = ::send(socket_, frame, length, 0);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(length);
}

std::size_t RawSocketLink::Receive(std::uint8_t* buffer, std::size_t capacity, std::chrono::microseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        sockaddr_ll from{};
        socklen_t fromLength = sizeof from;
        const ssize_t length =
            ::recvfrom(socket_, buffer, capacity, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
        // The socket also sees the frames this host sends; only returning ones count.
        if (length > 0 && from.sll_pkttype != PACKET_OUTGOING)
            return static_cast<std::size_t>(length);
        if (length > 0 || (length < 0 && errno == EINTR))
            continue;
        if (length < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return 0;

        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return 0;
        const timespec wait{static_cast<time_t>(left.count() / 1000000000),
                            static_cast<long>(left.count() % 1000000000)};
        pollfd readable{socket_, POLLIN, 0};
        if (::ppoll(&readable, 1, &wait, nullptr) < 0 && errno != EINTR)
            return 0;
    }
}

}  // namespace jov::motion::fieldbus::ecatlink
