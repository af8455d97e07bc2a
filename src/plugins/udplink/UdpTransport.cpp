#include "plugins/udplink/UdpTransport.h"

#include "channel/EthernetChannel.h"
#include "channel/StatusClass.h"
#include "plugins/packet/PacketFrame.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace jov::motion::fieldbus::udplink {

namespace {

// Sets a socket's receive (SO_RCVTIMEO) or send (SO_SNDTIMEO) time-out. 0
// would mean no time-out at all, so the shortest is 1 us.
bool SetSocketTimeout(int socket, int option, std::chrono::microseconds timeout)
{
    const auto wait = std::max(timeout, std::chrono::microseconds(1));
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
    const timeval value{static_cast<time_t>(seconds.count()), static_cast<suseconds_t>((wait - seconds).count())};
    return ::setsockopt(socket, SOL_SOCKET, option, &value, sizeof value) == 0;
}

}  // namespace

UdpTransport::UdpTransport() = default;

UdpTransport::~UdpTransport()
{
    CloseTransport();
}

const Channel* UdpTransport::CastChannel(const Channel* channel)
{
    if (channel == nullptr || channel->GetType() != channel_type::Ethernet)
        return nullptr;
    return dynamic_cast<const EthernetChannel*>(channel);
}

int UdpTransport::Bind(const Channel* channel)
{
    const auto& ethernet = static_cast<const EthernetChannel&>(*channel);
    destination_ = {};
    destination_.sin_family = AF_INET;
    destination_.sin_port = htons(ethernet.GetPort());
    destination_.sin_addr.s_addr = htonl(ethernet.GetAddress());
    return open_result::Opened;
}

int UdpTransport::Configure(const Channel*)
{
    return open_result::Opened;
}

bool UdpTransport::InitTransport(const Channel*)
{
    if (socket_ >= 0)
        return true;
    // Blocking, with the time-outs on the socket: a transfer is one system
    // call that either moves its datagram or runs out of time.
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0)
        return false;
    // A connected socket takes datagrams from the drive's address and port only.
    if (::connect(socket_, reinterpret_cast<const sockaddr*>(&destination_), sizeof destination_) != 0) {
        ::close(socket_);
        socket_ = -1;
        return false;
    }
    appliedReadTimeout_.reset();
    appliedWriteTimeout_.reset();
    open_ = true;
    return true;
}

bool UdpTransport::IsOpen()
{
    return open_.load();
}

bool UdpTransport::SetTimeouts(bool setRead, int readMs, bool setWrite, int writeMs)
{
    if (setRead)
        readTimeout_ = std::chrono::milliseconds(std::max(readMs, 0));
    if (setWrite)
        writeTimeout_ = std::chrono::milliseconds(std::max(writeMs, 0));
    return true;
}

bool UdpTransport::ApplyTimeout(int option, std::chrono::microseconds timeout,
                                std::optional<std::chrono::microseconds>& applied)
{
    // The socket keeps its time-out: set it again only when it changes.
    if (applied == timeout)
        return true;
    applied.reset();
    if (!SetSocketTimeout(socket_, option, timeout))
        return false;
    applied = timeout;
    return true;
}

bool UdpTransport::WriteBuffer(const std::uint8_t* frame, int length)
{
    if (socket_ < 0 || length <= 0 || length > packet_frame::kMaxFrameLength)
        return false;
    if (!ApplyTimeout(SO_SNDTIMEO, writeTimeout_, appliedWriteTimeout_))
        return false;
    for (;;) {
        const ssize_t sent = ::send(socket_, frame, static_cast<std::size_t>(length), 0);
        if (sent >= 0)
            return sent == length;
        if (errno != EINTR)
            return false;
    }
}

bool UdpTransport::ReadBuffer(std::uint8_t* buffer, int capacity, int* received)
{
    *received = 0;
    if (socket_ < 0 || capacity <= 0)
        return false;
    if (!ApplyTimeout(SO_RCVTIMEO, readTimeout_, appliedReadTimeout_))
        return false;
    const auto deadline = Clock::now() + readTimeout_;
    for (;;) {
        // Straight into the caller's buffer; MSG_TRUNC: the datagram's real
        // length, even when it is longer than the buffer.
        const ssize_t length = ::recv(socket_, buffer, static_cast<std::size_t>(capacity), MSG_TRUNC);
        if (length >= 0 && length <= packet_frame::kMaxFrameLength) {
            // A reply longer than expected reports its full length: the caller tells it from a whole one.
            *received = static_cast<int>(length);
            return true;
        }
        // EAGAIN: the time-out passed; ECONNREFUSED: nothing listens at the drive's port.
        if (length < 0 && errno != EINTR)
            return false;
        // Interrupted, or a datagram no frame can be: wait for what is left of the time.
        const auto left = std::chrono::ceil<std::chrono::microseconds>(deadline - Clock::now());
        if (left.count() <= 0 || !ApplyTimeout(SO_RCVTIMEO, left, appliedReadTimeout_))
            return false;
    }
}

void UdpTransport::PurgeTransport()
{
    if (socket_ < 0)
        return;
    while (::recv(socket_, nullptr, 0, MSG_DONTWAIT | MSG_TRUNC) >= 0 || errno == EINTR) {}
}

bool UdpTransport::CloseTransport()
{
    open_ = false;
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = -1;
    return true;
}

}  // namespace jov::motion::fieldbus::udplink
