// The packet plug-ins as the program loads them: by channel type, through the
// program's binding, from beside the executable.

#include "channel/CANChannel.h"
#include "channel/Channel_Serial_USB.h"
#include "channel/PluginExports.h"
#include "channel/StatusClass.h"
#include "comm/ChannelPlugin.h"
#include "comm/PluginModule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace jov::motion::host::comm {
namespace {

using ::testing::EndsWith;
namespace channel_type = fieldbus::channel_type;

// Each pass of the loop takes one plug-in through its whole life with a fresh PluginModule: load,
// refused opens, calls on the closed object, enumerator, release. No open succeeds here, so the
// calls in between show what a plug-in answers without a link.
TEST(LinkPluginTest, EachChannelTypeLoadsItsPlugInAndAnswersWithoutADrive)
{
    struct Case {
        int channelType;
        const char* file;
        bool offersEnumerator;
        bool takesSettings;  // the COM-port margin, the USB ids and margin
    };
    const Case cases[] = {
        {channel_type::RS232, "jov.motion.fieldbus.ComLink.so", false, true},
        {channel_type::RS485, "jov.motion.fieldbus.ComLink.so", false, true},
        {channel_type::USB, "jov.motion.fieldbus.UsbLink.so", true, true},
        {channel_type::Ethernet, "jov.motion.fieldbus.UdpLink.so", false, false},
    };
    for (const Case& c : cases) {
        PluginModule module;
        fieldbus::ICommInterface* object = nullptr;
        ASSERT_TRUE(LoadCommInterface(c.channelType, object, module, {})) << module.GetError();
        // The leading slash makes the whole file name count; a longer name that merely ends in the
        // expected one would not match.
        EXPECT_THAT(module.GetPath(), EndsWith(std::string("/") + c.file));
        // Checked in both directions: the Ethernet plug-in must lack this export just as surely as
        // the other three rows must have it.
        EXPECT_EQ(module.FindExport(fieldbus::kApplyPluginSettingsExport) != nullptr, c.takesSettings) << c.file;

        fieldbus::CANChannel wrong;
        // Both the address and the channel are wrong at this point, and the address is reported
        // first. Once the address is set, the same call gets as far as the channel check.
        EXPECT_EQ(object->Open(&wrong), fieldbus::open_result::NodeAddressNotSet) << c.file;
        object->SetNodeAddress(1);
        EXPECT_EQ(object->Open(&wrong), fieldbus::open_result::WrongChannel) << c.file;
        EXPECT_FALSE(object->IsOpen());
        EXPECT_FALSE(object->ReservedQuery());
        EXPECT_FALSE(object->RequestState(2));
        std::uint8_t value[2] = {};
        int received = 0;
        EXPECT_EQ(object->ReadObject(0x2081, 0, value, 2, &received), fieldbus::status_class::LineFailure);
        EXPECT_EQ(object->WriteObject(0x2081, 0, value, 2), fieldbus::status_class::LineFailure);
        EXPECT_EQ(object->GetRetrySequenceValidator(), nullptr) << "nothing opened yet";
        EXPECT_TRUE(object->Close());

        const auto destroy =
            reinterpret_cast<fieldbus::DestroyInstanceFunction>(module.FindExport(fieldbus::kDestroyInstanceExport));
        ASSERT_NE(destroy, nullptr);
        // The exported destroy function has to accept null. The real object is still in use and is
        // given back only by ReleaseCommInterface at the end of the pass.
        destroy(nullptr);

        fieldbus::IEnumerateDevices* enumerator = nullptr;
        // Having no enumerator is not an error: the result is 0 for every row, and only the
        // pointer tells whether the plug-in offers one.
        EXPECT_EQ(LoadDeviceEnumerator(c.channelType, enumerator, module, {}), 0);
        EXPECT_EQ(enumerator != nullptr, c.offersEnumerator) << c.file;
        if (enumerator != nullptr) {
            // No drive is attached to a test machine.
            fieldbus::Channel_Serial_USB* items[4] = {};
            EXPECT_EQ(enumerator->Enumerate(items, 4), 0);
            const auto destroyEnumerator = reinterpret_cast<fieldbus::DestroyDevInstanceFunction>(
                module.FindExport(fieldbus::kDestroyDevInstanceExport));
            ASSERT_NE(destroyEnumerator, nullptr);
            destroyEnumerator(nullptr);
            // Giving back the enumerator must leave the plug-in loaded, because an export is
            // looked up right after and the communication object still lives in the same module.
            ReleaseDeviceEnumerator(enumerator, module);
            // The lookup uses the mangled name, so a change to the function's namespace, class or
            // parameter types changes the string and makes it come back null.
            EXPECT_NE(module.FindExport("_ZN3jov6motion8fieldbus7usblink13WINUSBDevices21DiscoverWinUSBDevicesERNSt7__"
                                        "cxx114listINS1_9DeviceUSBESaIS6_EEE"),
                      nullptr)
                << "discovery is exported under its C++ name";
        }
        // This also unloads the plug-in, so function pointers taken from FindExport are dead from
        // here on.
        ReleaseCommInterface(object, module);
        EXPECT_FALSE(module.IsLoaded());
    }
}

}  // namespace
}  // namespace jov::motion::host::comm
