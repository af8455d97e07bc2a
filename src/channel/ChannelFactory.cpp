/*
 * Turns a channel type number into a new description and sorts types by how their links are used.
 * The three functions share no state and rest only on the channel_type constants, so a new type
 * has to be considered in each of them.
 */
#include "channel/ChannelFactory.h"

#include "channel/CANChannel.h"
#include "channel/Channel_Serial_USB.h"
#include "channel/EtherCATChannel.h"
#include "channel/EthernetChannel.h"
#include "channel/SerialChannel.h"
#include "channel/SynqNetChannel.h"

namespace jov::motion::fieldbus {

std::unique_ptr<Channel> CreateChannel(int type)
{
    switch (type) {
        case channel_type::RS232: return std::make_unique<RS232Channel>();
        case channel_type::RS485: return std::make_unique<RS485Channel>();
        case channel_type::USB: return std::make_unique<Channel_Serial_USB>();
        case channel_type::CAN: return std::make_unique<CANChannel>();
        case channel_type::SynqNet: return std::make_unique<SynqNetChannel>();
        case channel_type::Ethernet: return std::make_unique<EthernetChannel>();
        case channel_type::EtherCAT: return std::make_unique<EtherCATChannel>();
        default: return nullptr;
    }
}

bool IsNetworkChannelType(int type)
{
    switch (type) {
        case channel_type::RS232:
        case channel_type::RS485:
        case channel_type::USB:
        case channel_type::Ethernet: return false;
        // CAN, SynqNet and EtherCAT end here, and so does an unknown value: 7 answers true,
        // although CreateChannel returns null for it.
        default: return true;
    }
}

bool UsesCANopenCommands(const Channel* channel)
{
    if (channel == nullptr)
        return false;
    const int type = channel->GetType();
    // Narrower than IsNetworkChannelType: SynqNet is a network type but answers false here.
    return type == channel_type::CAN || type == channel_type::EtherCAT;
}

}  // namespace jov::motion::fieldbus
