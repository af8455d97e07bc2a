#include "drivesim/UdpDriveServer.h"

#include "drivesim/SimulatedDrive.h"
#include "drivesim/SimulatorLog.h"
#include "plugins/packet/PacketFrame.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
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

// How often a waiting server looks whether it should stop.
constexpr int kStopPollMs = 50;

struct PendingReply {
    std::vector<std::uint8_t> frame;
    sockaddr_in destination;
    Clock::time_point due;
};

std::string ErrorText(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

}  // namespace

UdpDriveServer::UdpDriveServer(SimulatedDrive& drive, SimulatorLog& log, const std::string& address, std::uint16_t port)
    : drive_(drive), log_(log)
{
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1)
        throw std::runtime_error("not an IPv4 address: " + address);
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0)
        throw std::runtime_error(ErrorText("cannot open a UDP socket"));
    if (::bind(socket_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        const std::string error = ErrorText("cannot bind " + address + ":" + std::to_string(port));
        ::close(socket_);
        throw std::runtime_error(error);
    }
    socklen_t length = sizeof local;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &length);
    port_ = ntohs(local.sin_port);
}

UdpDriveServer::~UdpDriveServer()
{
    if (socket_ >= 0)
        ::close(socket_);
}

void UdpDriveServer::Run()
{
    // One byte more than the largest frame, so that a longer datagram shows as such.
    std::vector<std::uint8_t> datagram(static_cast<std::size_t>(fieldbus::packet_frame::kMaxFrameLength) + 1);
    std::vector<PendingReply> pending;
    while (!stop_.load()) {
        int waitMs = kStopPollMs;
        if (!pending.empty()) {
            const auto next = std::min_element(pending.begin(), pending.end(),
                                               [](const auto& a, const auto& b) { return a.due < b.due; });
            const auto untilDue = std::chrono::ceil<std::chrono::milliseconds>(next->due - Clock::now()).count();
            waitMs = static_cast<int>(std::clamp<long long>(untilDue, 0, kStopPollMs));
        }
        pollfd watch{socket_, POLLIN, 0};
        const int ready = ::poll(&watch, 1, waitMs);
        if (ready < 0 && errno != EINTR)
            throw std::runtime_error(ErrorText("waiting for datagrams failed"));

        if (ready > 0 && (watch.revents & POLLIN) != 0) {
            sockaddr_in sender{};
            socklen_t senderLength = sizeof sender;
            const ssize_t length = ::recvfrom(socket_, datagram.data(), datagram.size(), MSG_TRUNC,
                                              reinterpret_cast<sockaddr*>(&sender), &senderLength);
            if (length > static_cast<ssize_t>(fieldbus::packet_frame::kMaxFrameLength)) {
                log_.Write("udp: dropped a datagram of " + std::to_string(length) + " bytes, longer than any frame");
            } else if (length > 0) {
                auto reply = drive_.Receive(std::vector<std::uint8_t>(datagram.begin(), datagram.begin() + length));
                if (reply)
                    pending.push_back({std::move(reply->frame), sender, Clock::now() + reply->delay});
            }
        }

        const auto now = Clock::now();
        for (auto it = pending.begin(); it != pending.end();) {
            if (it->due > now) {
                ++it;
                continue;
            }
            if (::sendto(socket_, it->frame.data(), it->frame.size(), 0,
                         reinterpret_cast<const sockaddr*>(&it->destination), sizeof it->destination) < 0)
                log_.Write(ErrorText("udp: a reply could not be sent"));
            it = pending.erase(it);
        }
    }
}

}  // namespace jov::motion::drivesim
