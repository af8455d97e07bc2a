#include "drivesim/UdpDriveServer.h"

#include "drivesim/ServerSupport.h"
#include "drivesim/SimulatedDrive.h"
#include "drivesim/SimulatorLog.h"
#include "plugins/packet/PacketFrame.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace jov::motion::drivesim {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kLoopbackNetwork = 127;

// A UDP socket bound to the address and port (both in host order); -1 with errno set when not.
int BoundUdpSocket(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(address);
    const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return -1;
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        const int error = errno;
        ::close(socket);
        errno = error;
        return -1;
    }
    return socket;
}

std::string AddressText(std::uint32_t address)
{
    in_addr value{htonl(address)};
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &value, text, sizeof text);
    return text;
}

}  // namespace

UdpDriveServer::UdpDriveServer(SimulatedDrive& drive, SimulatorLog& log, const std::string& address, std::uint16_t port)
    : drive_(drive), log_(log)
{
    in_addr parsed{};
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1)
        throw std::runtime_error("not an IPv4 address: " + address);
    socket_ = BoundUdpSocket(ntohl(parsed.s_addr), port);
    if (socket_ < 0)
        throw std::runtime_error(SystemErrorText("cannot bind " + address + ":" + std::to_string(port)));
    sockaddr_in local{};
    socklen_t length = sizeof local;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &length);
    port_ = ntohs(local.sin_port);
    address_ = ntohl(parsed.s_addr);
    drive_.Store().ServedOn(address_);
}

UdpDriveServer::~UdpDriveServer()
{
    if (socket_ >= 0)
        ::close(socket_);
}

bool UdpDriveServer::SetReceiveTimeout(std::chrono::microseconds timeout)
{
    if (timeout == receiveTimeout_)
        return true;
    // 0 would mean no time-out at all.
    const auto wait = std::max(timeout, std::chrono::microseconds(1));
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
    const timeval value{static_cast<time_t>(seconds.count()), static_cast<suseconds_t>((wait - seconds).count())};
    if (::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value) != 0)
        return false;
    receiveTimeout_ = timeout;
    return true;
}

void UdpDriveServer::Send(const std::vector<std::uint8_t>& frame, const sockaddr_in& destination)
{
    if (::sendto(socket_, frame.data(), frame.size(), 0, reinterpret_cast<const sockaddr*>(&destination),
                 sizeof destination) < 0)
        log_.Write(SystemErrorText("udp: a reply could not be sent"));
}

void UdpDriveServer::FollowStationAddress()
{
    const std::optional<std::uint32_t> station = drive_.Store().StationIpAddress();
    if (!station || *station == address_ || *station == refusedAddress_)
        return;
    const std::string served = AddressText(*station) + ":" + std::to_string(port_);
    if (*station >> 24 != kLoopbackNetwork) {
        refusedAddress_ = *station;
        log_.Write("udp: the drive took up " + served + ", which is not this machine's: it is still served on " +
                   AddressText(address_) + ":" + std::to_string(port_));
        return;
    }
    const int socket = BoundUdpSocket(*station, port_);
    if (socket < 0) {
        refusedAddress_ = *station;
        log_.Write(SystemErrorText("udp: cannot bind " + served));
        return;
    }
    ::close(socket_);
    socket_ = socket;
    receiveTimeout_ = {};
    address_ = *station;
    log_.Write("udp: serving on " + served + " from now on");
}

void UdpDriveServer::Run()
{
    // One byte more than the largest frame, so that a longer datagram shows as such.
    std::vector<std::uint8_t> datagram(static_cast<std::size_t>(fieldbus::packet_frame::kMaxFrameLength) + 1);
    // Replies the drive holds back for a while; most go out at once.
    std::vector<PendingReply> pending;
    // The frame of the reply sent last, given back to the drive for the next one.
    std::vector<std::uint8_t> spent;
    while (!stop_.load()) {
        FollowStationAddress();
        // A request is one blocking receive; its time-out only bounds how
        // long a stop or a held-back reply waits.
        std::chrono::microseconds wait = kStopPoll;
        if (!pending.empty()) {
            const auto now = Clock::now();
            for (auto it = pending.begin(); it != pending.end();) {
                if (it->due > now) {
                    ++it;
                    continue;
                }
                Send(it->frame, it->destination);
                it = pending.erase(it);
            }
            for (const PendingReply& reply : pending)
                wait = std::min(wait, std::chrono::ceil<std::chrono::microseconds>(reply.due - now));
            if (wait.count() <= 0)
                continue;
        }
        if (!SetReceiveTimeout(wait))
            throw std::runtime_error(SystemErrorText("setting the receive time-out failed"));

        sockaddr_in sender{};
        socklen_t senderLength = sizeof sender;
        const ssize_t length = ::recvfrom(socket_, datagram.data(), datagram.size(), MSG_TRUNC,
                                          reinterpret_cast<sockaddr*>(&sender), &senderLength);
        if (length < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            throw std::runtime_error(SystemErrorText("receiving datagrams failed"));
        }
        if (length > static_cast<ssize_t>(fieldbus::packet_frame::kMaxFrameLength)) {
            log_.Write("udp: dropped a datagram of " + std::to_string(length) + " bytes, longer than any frame");
            continue;
        }
        if (length == 0 || silent_.load())
            continue;
        auto reply =
            drive_.ReceiveInPlace(std::span(datagram).first(static_cast<std::size_t>(length)), std::move(spent));
        spent.clear();
        if (!reply)
            continue;
        if (reply->delay <= std::chrono::milliseconds(0)) {
            Send(reply->frame, sender);
            spent = std::move(reply->frame);
        } else {
            pending.push_back({std::move(reply->frame), sender, Clock::now() + reply->delay});
        }
    }
}

}  // namespace jov::motion::drivesim
