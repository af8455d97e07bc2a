/*
 * Uses the port name unchanged as the address text in both directions; the text is not checked,
 * and the baud rate is not in it.
 */
#include "channel/SerialChannel.h"

namespace jov::motion::fieldbus {

SerialChannel::~SerialChannel() = default;
RS232Channel::~RS232Channel() = default;
RS485Channel::~RS485Channel() = default;

void SerialChannel::GetAddressText(std::string& out) const
{
    out = portName_;
}

void SerialChannel::SetAddressText(const std::string& text)
{
    portName_ = text;
}

}  // namespace jov::motion::fieldbus
