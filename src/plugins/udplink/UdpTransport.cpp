#include "plugins/udplink/UdpTransport.h"

#include "channel/EthernetChannel.h"
#include "channel/StatusClass.h"
#include "plugins/packet/DescriptorWait.h"
#include "plugins/packet/PacketFrame.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace jov::motion::fieldbus::udplink {

namespace {

using Clock = std::chrono::steady_clock;

bool SameEndpoint(const sockaddr_in& a, const sockaddr_in& b)
{
    return a.sin_family == b.sin_family && a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
}

}  // namespace

UdpTransport::UdpTransport() : datagram_(static_cast<std::size_t>(packet_frame::kMaxFrameLength))
{}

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
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket_ < 0)
        return false;
    // A connected socket takes datagrams from the drive's address and port only.
    if (::connect(socket_, reinterpret_cast<const sockaddr*>(&destination_), sizeof destination_) != 0) {
        ::close(socket_);
        socket_ = -1;
        return false;
    }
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
        readTimeoutMs_ = std::max(readMs, 0);
    if (setWrite)
        writeTimeoutMs_ = std::max(writeMs, 0);
    return true;
}

bool UdpTransport::WriteBuffer(const std::uint8_t* frame, int length)
{
    if (socket_ < 0 || length <= 0 || length > packet_frame::kMaxFrameLength)
        return false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(writeTimeoutMs_);
    for (;;) {
        const ssize_t sent = ::send(socket_, frame, static_cast<std::size_t>(length), 0);
        if (sent >= 0)
            return sent == length;
        if (errno != EAGAIN && errno != EINTR)
            return false;
        if (WaitUntilReady(socket_, POLLOUT, deadline) <= 0)
            return false;
    }
}

bool UdpTransport::ReadBuffer(std::uint8_t* buffer, int capacity, int* received)
{
    *received = 0;
    if (socket_ < 0 || capacity <= 0)
        return false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(readTimeoutMs_);
    for (;;) {
        sockaddr_in sender{};
        socklen_t senderLength = sizeof sender;
        // MSG_TRUNC: the datagram's real length, even when it is longer than the buffer.
        const ssize_t length = ::recvfrom(socket_, datagram_.data(), datagram_.size(), MSG_TRUNC,
                                          reinterpret_cast<sockaddr*>(&sender), &senderLength);
        if (length >= 0) {
            if (!SameEndpoint(sender, destination_) || length > static_cast<ssize_t>(datagram_.size()))
                continue;
            // A reply longer than expected reports its full length and leaves
            // the rest of the buffer alone: the caller tells it from a whole one.
            *received = static_cast<int>(length);
            std::memcpy(buffer, datagram_.data(), static_cast<std::size_t>(std::min<ssize_t>(length, capacity)));
            return true;
        }
        // ECONNREFUSED: nothing listens at the drive's port.
        if (errno != EAGAIN && errno != EINTR)
            return false;
        if (WaitUntilReady(socket_, POLLIN, deadline) <= 0)
            return false;
    }
}

void UdpTransport::PurgeTransport()
{
    if (socket_ < 0)
        return;
    while (::recv(socket_, datagram_.data(), datagram_.size(), MSG_TRUNC) >= 0 || errno == EINTR) {}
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
