#include "channel/CANChannel.h"
#include "channel/ChannelFactory.h"
#include "channel/Channel_Serial_USB.h"
#include "channel/EtherCATChannel.h"
#include "channel/EthernetChannel.h"
#include "channel/SerialChannel.h"
#include "channel/SynqNetChannel.h"

#include <gtest/gtest.h>

namespace jov::motion::fieldbus {
namespace {

std::string AddressText(const Channel& channel)
{
    std::string text = "stale";
    channel.GetAddressText(text);
    return text;
}

TEST(ChannelFactoryTest, CreatesTheClassOfEachTypeWithItsDefaults)
{
    struct Case {
        int type;
        const char* address;
        bool network;
        bool canopen;
    };
    const Case cases[] = {
        {channel_type::RS232, "", false, false},       {channel_type::RS485, "", false, false},
        {channel_type::USB, "USB", false, false},      {channel_type::CAN, "0", true, true},
        {channel_type::SynqNet, "-N 0 ", true, false}, {channel_type::Ethernet, "3232261121", false, false},
        {channel_type::EtherCAT, "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::unique_ptr<Channel> channel = CreateChannel(c.type);
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(channel->GetType(), c.type);
        EXPECT_EQ(AddressText(*channel), c.address);
        EXPECT_EQ(IsNetworkChannelType(c.type), c.network);
        EXPECT_EQ(UsesCANopenCommands(channel.get()), c.canopen);
    }
    EXPECT_NE(dynamic_cast<RS232Channel*>(CreateChannel(0).get()), nullptr);
    EXPECT_NE(dynamic_cast<RS485Channel*>(CreateChannel(1).get()), nullptr);
    EXPECT_NE(dynamic_cast<Channel_Serial_USB*>(CreateChannel(2).get()), nullptr);
    EXPECT_NE(dynamic_cast<EtherCATChannel*>(CreateChannel(6).get()), nullptr);
}

TEST(ChannelFactoryTest, UnknownTypes)
{
    EXPECT_EQ(CreateChannel(7), nullptr);
    EXPECT_EQ(CreateChannel(-1), nullptr);
    EXPECT_TRUE(IsNetworkChannelType(7));
    EXPECT_FALSE(UsesCANopenCommands(nullptr));
}

TEST(SerialChannelTest, AddressIsThePortName)
{
    RS232Channel channel;
    EXPECT_EQ(channel.GetBaudRate(), 115200);
    channel.SetAddressText("/dev/ttyUSB0");
    EXPECT_EQ(channel.GetPortName(), "/dev/ttyUSB0");
    EXPECT_EQ(AddressText(channel), "/dev/ttyUSB0");
}

TEST(ChannelSerialUsbTest, AddressFollowsTheSelectedDevice)
{
    Channel_Serial_USB channel;
    EXPECT_EQ(channel.GetBaudRate(), 230400);
    EXPECT_EQ(channel.GetDeviceId(), -1);
    EXPECT_EQ(AddressText(channel), "USB");

    channel.SetDevice({12345, "/dev/bus/usb/001/004", "drive A", "port 3"});
    EXPECT_EQ(AddressText(channel), "12345");
    EXPECT_EQ(channel.GetDeviceText(), "drive A");
    EXPECT_EQ(channel.GetDevicePath(), "/dev/bus/usb/001/004");

    channel.SetAddressText("777");
    EXPECT_EQ(AddressText(channel), "12345");

    channel.SetDescription("drive B");
    EXPECT_EQ(channel.GetDeviceText(), "drive B");

    channel.SetDevice({-1, "ignored", "ignored", "ignored"});
    EXPECT_EQ(AddressText(channel), "USB");
    EXPECT_EQ(channel.GetDevicePath(), "");
    EXPECT_EQ(channel.GetDeviceText(), "");
}

TEST(CanChannelTest, InterfaceNumberFromLeadingDecimal)
{
    CANChannel channel;
    EXPECT_EQ(channel.GetBitRate(), 1000000);
    const std::pair<const char*, int> cases[] = {{"", 0}, {"3", 3}, {" -2 rest", -2}, {"x5", 0}};
    for (const auto& [text, number] : cases) {
        channel.SetInterfaceNumber(99);
        channel.SetAddressText(text);
        EXPECT_EQ(channel.GetInterfaceNumber(), number) << text;
    }
    EXPECT_EQ(AddressText(channel), "0");
}

TEST(SynqNetChannelTest, BothAddressFormsReadBack)
{
    SynqNetChannel channel;
    channel.SetAddressText("-N 5 ");
    EXPECT_EQ(channel.GetN(), 5);
    EXPECT_EQ(channel.GetS(), -1);
    EXPECT_EQ(channel.GetP(), -1);
    EXPECT_EQ(AddressText(channel), "-N 5 ");

    channel.SetAddressText("-S 1 -P 2 -N 3 ");
    EXPECT_EQ(channel.GetS(), 1);
    EXPECT_EQ(channel.GetP(), 2);
    EXPECT_EQ(channel.GetN(), 3);
    EXPECT_EQ(AddressText(channel), "-S 1 -P 2 -N 3 ");

    // A new text starts from the defaults again.
    channel.SetAddressText("garbage");
    EXPECT_EQ(AddressText(channel), "-N 0 ");
}

TEST(EthernetChannelTest, AddressAsUnsignedDecimal)
{
    EthernetChannel channel;
    EXPECT_EQ(channel.GetAddress(), 0xC0A86401u);
    channel.SetAddressText("2130706433");
    EXPECT_EQ(channel.GetAddress(), 0x7F000001u);
    EXPECT_EQ(AddressText(channel), "2130706433");
    channel.SetAddressText("no digits");
    EXPECT_EQ(channel.GetAddress(), EthernetChannel::kDefaultAddress);
    EXPECT_EQ(AddressText(channel), "3232261121");
    EXPECT_EQ(channel.GetPort(), 4168);
    channel.SetPort(5000);
    EXPECT_EQ(AddressText(channel), "3232261121") << "the port is no part of the address text";
}

TEST(EtherCATChannelTest, AddressIsTheAdapterName)
{
    EtherCATChannel channel;
    EXPECT_EQ(channel.GetCycleTime(), 0.0);
    channel.SetAddressText("eth1");
    EXPECT_EQ(channel.GetAdapterName(), "eth1");
    EXPECT_EQ(AddressText(channel), "eth1");
}

}  // namespace
}  // namespace jov::motion::fieldbus
