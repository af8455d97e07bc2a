/*
 * Converts the 32-bit drive address to decimal text and back, leaving the port untouched.
 */
#include "channel/EthernetChannel.h"

#include <cstdio>

namespace jov::motion::fieldbus {

EthernetChannel::~EthernetChannel() = default;

void EthernetChannel::GetAddressText(std::string& out) const
{
    // The default 0xC0A86401 is written as "3232261121", not in dotted form.
    out = std::to_string(address_);
}

void EthernetChannel::SetAddressText(const std::string& text)
{
    unsigned int address = kDefaultAddress;
    if (std::sscanf(text.c_str(), "%u", &address) != 1)
        address = kDefaultAddress;
    address_ = address;
}

}  // namespace jov::motion::fieldbus
