#pragma once

#include "plugins/packet/IPacketTransport.h"

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <optional>

namespace jov::motion::fieldbus::udplink {

// The drive packet protocol's transport over UDP: one frame per datagram, to
// the drive's address and port (4168 unless the description names another).
// Only datagrams from that address and port are taken for replies; a
// datagram longer than the largest frame the protocol allows is no reply of
// this protocol and is passed over. An exchange is one send and one receive,
// with the time-outs kept on the socket, and allocates nothing.
class UdpTransport : public IPacketTransport {
public:
    UdpTransport();
    ~UdpTransport() override;

    const Channel* CastChannel(const Channel* channel) override;
    int Bind(const Channel* channel) override;
    int Configure(const Channel* channel) override;
    bool InitTransport(const Channel* channel) override;
    bool IsOpen() override;
    bool SetTimeouts(bool setRead, int readMs, bool setWrite, int writeMs) override;
    bool WriteBuffer(const std::uint8_t* frame, int length) override;
    bool ReadBuffer(std::uint8_t* buffer, int capacity, int* received) override;
    void PurgeTransport() override;
    // One datagram a frame.
    bool DeliversWholeFrames() const override { return true; }
    bool CloseTransport() override;

private:
    using Clock = std::chrono::steady_clock;

    // Gives the socket a time-out (SO_RCVTIMEO or SO_SNDTIMEO) unless it has it already.
    bool ApplyTimeout(int option, std::chrono::microseconds timeout, std::optional<std::chrono::microseconds>& applied);

    sockaddr_in destination_{};
    int socket_ = -1;
    std::atomic<bool> open_{false};
    std::chrono::microseconds readTimeout_{std::chrono::milliseconds(300)};
    std::chrono::microseconds writeTimeout_{std::chrono::milliseconds(300)};
    // What the socket has now; none when not known.
    std::optional<std::chrono::microseconds> appliedReadTimeout_;
    std::optional<std::chrono::microseconds> appliedWriteTimeout_;
};

}  // namespace jov::motion::fieldbus::udplink
