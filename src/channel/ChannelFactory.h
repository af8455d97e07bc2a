#pragma once

#include "channel/Channel.h"

#include <memory>

namespace jov::motion::fieldbus {

// A new description of the given channel type with its defaults; null for a
// type outside 0..6.
std::unique_ptr<Channel> CreateChannel(int type);

// False for the point-to-point types (RS-232, RS-485, USB, Ethernet), true for
// every other value.
bool IsNetworkChannelType(int type);

// True for CAN and EtherCAT: such a link addresses the drive with the CANopen
// command set; every other link uses the native one. False for null.
bool UsesCANopenCommands(const Channel* channel);

}  // namespace jov::motion::fieldbus
