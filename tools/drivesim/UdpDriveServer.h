#pragma once

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace jov::motion::drivesim {

class SimulatedDrive;
class SimulatorLog;

// Serves a simulated drive on a UDP port: each datagram is one request frame,
// each reply goes back to the datagram's sender, one frame per datagram. An
// exchange is one blocking receive and one send.
class UdpDriveServer {
public:
    // Binds address (an IPv4 address in dotted form) and port; port 0 takes
    // any free port. Throws std::runtime_error naming the cause when it cannot.
    UdpDriveServer(SimulatedDrive& drive, SimulatorLog& log, const std::string& address, std::uint16_t port);
    ~UdpDriveServer();

    UdpDriveServer(const UdpDriveServer&) = delete;
    UdpDriveServer& operator=(const UdpDriveServer&) = delete;

    std::uint16_t Port() const { return port_; }
    // The IPv4 address served on, first octet most significant.
    std::uint32_t Address() const { return address_.load(); }
    // Serves until Stop is called.
    void Run();
    // May be called from another thread or from a signal handler.
    void Stop() { stop_ = true; }
    // A silent drive takes every request in and answers none until it answers again, as a drive
    // whose process is stopped drops the host's requests; its port stays bound, so the host sees
    // nothing but time-outs. Any thread.
    void SetSilent(bool silent) { silent_ = silent; }

private:
    using Clock = std::chrono::steady_clock;
    struct PendingReply {
        std::vector<std::uint8_t> frame;
        sockaddr_in destination;
        Clock::time_point due;
    };

    // Sets the socket's receive time-out unless it has it already.
    bool SetReceiveTimeout(std::chrono::microseconds timeout);
    void Send(const std::vector<std::uint8_t>& frame, const sockaddr_in& destination);
    // A drive that took up an IP address of its own is served there from now on, as far as this
    // machine can: a loopback address is bound, any other is only reported.
    void FollowStationAddress();

    SimulatedDrive& drive_;
    SimulatorLog& log_;
    int socket_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<std::uint32_t> address_{0};
    // A station address that could not be served, reported once.
    std::uint32_t refusedAddress_ = 0;
    std::chrono::microseconds receiveTimeout_{};
    std::atomic<bool> stop_{false};
    std::atomic<bool> silent_{false};
};

}  // namespace jov::motion::drivesim
