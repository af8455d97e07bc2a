#pragma once

#include "channel/Channel.h"

namespace jov::motion::fieldbus {

// A drive on Ethernet (UDP). The address is the drive's IPv4 address with the
// first octet in the most significant byte; its text is that number in decimal.
// The port is the drive's UDP port: 4168 on every drive, another only for a
// simulated drive; the address text does not carry it.
class EthernetChannel : public Channel {
public:
    static constexpr std::uint32_t kDefaultAddress = 0xC0A86401;  // 192.168.100.1
    static constexpr std::uint16_t kDrivePort = 4168;

    EthernetChannel() : Channel(channel_type::Ethernet) {}
    ~EthernetChannel() override;

    void GetAddressText(std::string& out) const override;
    // The unsigned decimal at the start of text; the default address when there is none.
    void SetAddressText(const std::string& text) override;

    std::uint32_t GetAddress() const { return address_; }
    void SetAddress(std::uint32_t address) { address_ = address; }
    std::uint16_t GetPort() const { return port_; }
    void SetPort(std::uint16_t port) { port_ = port; }

private:
    std::uint32_t address_ = kDefaultAddress;
    std::uint16_t port_ = kDrivePort;
};

}  // namespace jov::motion::fieldbus
