#pragma once

#include "plugins/packet/IPacketTransport.h"

#include <netinet/in.h>

#include <atomic>
#include <vector>

namespace jov::motion::fieldbus::udplink {

// The drive packet protocol's transport over UDP: one frame per datagram, to
// the drive's address and port (4168 unless the description names another).
// Only datagrams from that address and port are taken for replies. Every
// buffer holds the largest frame the protocol allows; a longer datagram is
// no reply of this protocol and is passed over.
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
    bool CloseTransport() override;

private:
    sockaddr_in destination_{};
    int socket_ = -1;
    std::atomic<bool> open_{false};
    int readTimeoutMs_ = 300;
    int writeTimeoutMs_ = 300;
    std::vector<std::uint8_t> datagram_;
};

}  // namespace jov::motion::fieldbus::udplink
