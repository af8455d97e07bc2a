#include "linkbench/BareUdpLoop.h"

#include "linkbench/BareRequest.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>

namespace jov::motion::linkbench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLargestDatagram = 65507;

std::runtime_error UdpFailure(const std::string& what)
{
    return std::runtime_error("bare UDP loop: " + what + ": " + std::strerror(errno));
}

// A UDP socket on 127.0.0.1, any free port, with a receive time-out.
int LoopbackSocket(std::chrono::milliseconds receiveTimeout)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw UdpFailure("no socket");
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const timeval timeout{0, static_cast<suseconds_t>(receiveTimeout.count() * 1000)};
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0) {
        ::close(fd);
        throw UdpFailure("cannot bind the loopback");
    }
    return fd;
}

void Connect(int from, int to)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(to, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::connect(from, reinterpret_cast<const sockaddr*>(&address), length) != 0)
        throw UdpFailure("cannot connect the socket pair");
}

}  // namespace

BareUdpLoop::BareUdpLoop() : request_(kLargestDatagram), reply_(kLargestDatagram)
{
    // The responder looks whether it should stop this often; the host's
    // receive waits no longer than the link's would for a reply.
    host_ = LoopbackSocket(std::chrono::milliseconds(300));
    try {
        responder_ = LoopbackSocket(std::chrono::milliseconds(50));
        Connect(host_, responder_);
    } catch (...) {
        ::close(host_);
        if (responder_ >= 0)
            ::close(responder_);
        throw;
    }
    thread_ = std::thread([this] { Respond(); });
}

BareUdpLoop::~BareUdpLoop()
{
    stop_ = true;
    thread_.join();
    ::close(host_);
    ::close(responder_);
}

void BareUdpLoop::Respond()
{
    std::vector<std::uint8_t> request(kLargestDatagram);
    const std::vector<std::uint8_t> reply(kLargestDatagram);
    while (!stop_.load()) {
        // As any server of a drive's port does: the reply goes to whoever asked.
        sockaddr_in sender{};
        socklen_t senderLength = sizeof sender;
        const ssize_t length = ::recvfrom(responder_, request.data(), request.size(), 0,
                                          reinterpret_cast<sockaddr*>(&sender), &senderLength);
        if (length < kShortestBareRequest)
            continue;
        ::sendto(responder_, reply.data(), static_cast<std::size_t>(ReplySizeNamed(request.data())), 0,
                 reinterpret_cast<const sockaddr*>(&sender), senderLength);
    }
}

double BareUdpLoop::Run(std::span<const ExchangeSize> exchanges)
{
    std::vector<std::uint8_t>& request = request_;
    std::vector<std::uint8_t>& reply = reply_;
    const auto start = Clock::now();
    for (const ExchangeSize& exchange : exchanges) {
        NameSizes(request, exchange.request, exchange.reply);
        if (::send(host_, request.data(), static_cast<std::size_t>(exchange.request), 0) != exchange.request)
            throw UdpFailure("a request could not be sent");
        if (::recv(host_, reply.data(), reply.size(), 0) != exchange.reply)
            throw UdpFailure("no whole reply");
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace jov::motion::linkbench
