#pragma once

#include "channel/Channel.h"

namespace jov::motion::fieldbus {

// A drive on Ethernet (UDP). The address is the drive's IPv4 address with the
// first octet in the most significant byte; its text is that number in decimal.
class EthernetChannel : public Channel {
public:
    static constexpr std::uint32_t kDefaultAddress = 0xC0A86401;  // 192.168.100.1

    EthernetChannel() : Channel(channel_type::Ethernet) {}
    ~EthernetChannel() override;

    void GetAddressText(std::string& out) const override;
    // The unsigned decimal at the start of text; the default address when there is none.
    void SetAddressText(const std::string& text) override;

    std::uint32_t GetAddress() const { return address_; }
    void SetAddress(std::uint32_t address) { address_ = address; }

private:
    std::uint32_t address_ = kDefaultAddress;
};

}  // namespace jov::motion::fieldbus
