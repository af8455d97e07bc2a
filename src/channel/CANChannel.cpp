/*
 * Converts the CAN interface number to decimal text and back.
 */
#include "channel/CANChannel.h"

#include <cstdio>

namespace jov::motion::fieldbus {

CANChannel::~CANChannel() = default;

void CANChannel::GetAddressText(std::string& out) const
{
    out = std::to_string(interfaceNumber_);
}

void CANChannel::SetAddressText(const std::string& text)
{
    int number = 0;
    // Parsing stops at the first non-digit: "2abc" gives 2, "can0" gives 0.
    if (std::sscanf(text.c_str(), "%d", &number) != 1)
        number = 0;
    interfaceNumber_ = number;
}

}  // namespace jov::motion::fieldbus
