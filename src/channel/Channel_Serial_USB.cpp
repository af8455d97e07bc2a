/*
 * Describes a USB drive by its selected device record, where index -1 means no selection.
 */
#include "channel/Channel_Serial_USB.h"

namespace jov::motion::fieldbus {

Channel_Serial_USB::Channel_Serial_USB() : SerialChannel(channel_type::USB)
{
    // Replaces the rate set up by the SerialChannel base.
    SetBaudRate(230400);
}

Channel_Serial_USB::~Channel_Serial_USB() = default;

void Channel_Serial_USB::GetAddressText(std::string& out) const
{
    out = device_.index == -1 ? std::string("USB") : std::to_string(device_.index);
}

void Channel_Serial_USB::SetAddressText(const std::string&)
{}

void Channel_Serial_USB::SetDevice(const DeviceUSB& device)
{
    if (device.index == -1) {
        // The location is kept: only the identity of the selection is cleared.
        device_.index = -1;
        device_.path.clear();
        device_.description.clear();
        return;
    }
    // The whole record is taken over, so a text set earlier through SetDescription gives way to
    // the record's own.
    device_ = device;
}

}  // namespace jov::motion::fieldbus
