#include "comm/ChannelPlugin.h"

#include "channel/CANChannel.h"
#include "channel/Channel_Serial_USB.h"
#include "channel/EthernetChannel.h"
#include "channel/ICommInterface.h"
#include "channel/IEnumerateDevices.h"
#include "channel/StatusClass.h"
#include "comm/CommLogger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace jov::motion::host::comm {
namespace {

namespace fb = fieldbus;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

const std::string kPluginFolder = QOR_TEST_PLUGIN_FOLDER;
const std::string kTestPluginPath = kPluginFolder + "/jov.motion.fieldbus.KvaserLink.so";

bool IsMapped(const std::string& path)
{
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle != nullptr)
        dlclose(handle);
    return handle != nullptr;
}

// Hands the plug-in a log of its "destroyed" and "unloaded" events.
void WatchEvents(PluginModule& module, std::vector<std::string>* events)
{
    using SetEventLog = void (*)(std::vector<std::string>*);
    const auto setEventLog = reinterpret_cast<SetEventLog>(module.FindExport("TestPlugin_SetEventLog"));
    ASSERT_NE(setEventLog, nullptr);
    setEventLog(events);
}

class ChannelPluginTest : public ::testing::Test {
protected:
    void SetUp() override { unsetenv(QorPluginPathVariable); }
};

TEST_F(ChannelPluginTest, FileNamesByChannelType)
{
    EXPECT_EQ(PluginFileName(fb::channel_type::RS232), "jov.motion.fieldbus.ComLink.so");
    EXPECT_EQ(PluginFileName(fb::channel_type::RS485), "jov.motion.fieldbus.ComLink.so");
    EXPECT_EQ(PluginFileName(fb::channel_type::USB), "jov.motion.fieldbus.UsbLink.so");
    EXPECT_EQ(PluginFileName(fb::channel_type::CAN), "jov.motion.fieldbus.KvaserLink.so");
    EXPECT_EQ(PluginFileName(fb::channel_type::SynqNet), "");
    EXPECT_EQ(PluginFileName(fb::channel_type::Ethernet), "jov.motion.fieldbus.UdpLink.so");
    EXPECT_EQ(PluginFileName(fb::channel_type::EtherCAT), "jov.motion.fieldbus.EcatLink.so");
    EXPECT_EQ(PluginFileName(7), "");
}

TEST_F(ChannelPluginTest, PathFromTheGivenFolderWithOrWithoutTrailingSlash)
{
    std::string error;
    EXPECT_EQ(FindPluginPath(fb::channel_type::CAN, kPluginFolder, error), kTestPluginPath);
    EXPECT_EQ(FindPluginPath(fb::channel_type::CAN, kPluginFolder + "/", error), kTestPluginPath);
}

TEST_F(ChannelPluginTest, NeverByBareNameOrRelativeFolder)
{
    std::string error;
    EXPECT_FALSE(FindPluginPath(fb::channel_type::CAN, "plugins", error));
    EXPECT_THAT(error, HasSubstr("not an absolute path: plugins"));

    // Without a folder: beside the executable, then QOR_PLUGIN_PATH; nothing else.
    EXPECT_FALSE(FindPluginPath(fb::channel_type::CAN, "", error));
    EXPECT_THAT(error, HasSubstr("jov.motion.fieldbus.KvaserLink.so not found in "));
    EXPECT_THAT(error, HasSubstr("QOR_PLUGIN_PATH (not set)"));

    setenv(QorPluginPathVariable, "relative/folder", 1);
    EXPECT_FALSE(FindPluginPath(fb::channel_type::CAN, "", error));
    EXPECT_THAT(error, HasSubstr("QOR_PLUGIN_PATH=relative/folder (ignored: not an absolute path)"));

    EXPECT_FALSE(FindPluginPath(fb::channel_type::SynqNet, kPluginFolder, error));
    EXPECT_EQ(error, "No channel plug-in serves channel type 4.");
}

TEST_F(ChannelPluginTest, PathFromTheEnvironmentFolder)
{
    setenv(QorPluginPathVariable, kPluginFolder.c_str(), 1);
    std::string error;
    EXPECT_EQ(FindPluginPath(fb::channel_type::CAN, "", error), kTestPluginPath);
}

TEST_F(ChannelPluginTest, ChannelObjectIsMadeUsedAndGivenBackBeforeUnloading)
{
    setenv(QorPluginPathVariable, kPluginFolder.c_str(), 1);
    std::vector<std::string> events;
    PluginModule module;
    fb::ICommInterface* channel = nullptr;
    ASSERT_TRUE(LoadCommInterface(fb::channel_type::CAN, channel, module, "")) << module.GetError();
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(module.GetPath(), kTestPluginPath);
    WatchEvents(module, &events);

    // The plug-in reads the program's descriptions through dynamic_cast.
    fb::EthernetChannel ethernet;
    fb::CANChannel can;
    channel->SetNodeAddress(0);
    EXPECT_EQ(channel->Open(&can), fb::open_result::NodeAddressNotSet);
    channel->SetNodeAddress(5);
    EXPECT_EQ(channel->Open(&ethernet), fb::open_result::WrongChannel);
    ASSERT_EQ(channel->Open(&can), fb::open_result::Opened);

    const std::string logPath = testing::TempDir() + "plugin_comm_log.txt";
    {
        fb::CommLogger logger;
        ASSERT_TRUE(logger.Open(logPath));
        channel->SetLogger(&logger, true);
        EXPECT_TRUE(logger.GetErrorDetail());

        const std::uint8_t written[] = {0x11, 0x22, 0x33, 0x44};
        EXPECT_EQ(channel->WriteObject(0x2088, 2, written, 4), fb::status_class::Success);
        std::uint8_t read[4] = {};
        int received = 0;
        EXPECT_EQ(channel->ReadObject(0x2088, 2, read, 4, &received), fb::status_class::Success);
        EXPECT_EQ(received, 4);
        EXPECT_THAT(read, ElementsAre(0x11, 0x22, 0x33, 0x44));
        EXPECT_EQ(channel->ReadObject(0x2088, 3, read, 4, &received), fb::status_class::UnknownObjectOrParameter);
        channel->SetLogger(nullptr, false);
    }
    std::ifstream log(logPath);
    std::string first, second;
    std::getline(log, first);
    std::getline(log, second);
    EXPECT_THAT(first, testing::EndsWith(" | S T   5: 11 22 33 44"));
    EXPECT_THAT(second, testing::EndsWith(" | S R   5: 11 22 33 44"));

    ReleaseCommInterface(channel, module);
    EXPECT_EQ(channel, nullptr);
    EXPECT_THAT(events, ElementsAre("destroyed", "unloaded"));
    EXPECT_FALSE(module.IsLoaded());
    EXPECT_FALSE(IsMapped(kTestPluginPath));
}

TEST_F(ChannelPluginTest, ThePlugInHasTheProgramsSettingsBeforeItMakesAnObject)
{
    fb::PluginSettings settings;
    settings.serialLineMarginMs = 750;
    settings.usbVendorId = 0x1234;
    settings.usbTransferMarginMs = 40;
    SetPluginSettings(settings);
    for (int load = 0; load < 2; ++load) {
        PluginModule module;
        fb::ICommInterface* object = nullptr;
        ASSERT_TRUE(LoadCommInterface(fb::channel_type::CAN, object, module, kPluginFolder)) << module.GetError();
        using SettingsAtCreate = bool (*)(fb::PluginSettings*);
        const auto settingsAtCreate =
            reinterpret_cast<SettingsAtCreate>(module.FindExport("TestPlugin_SettingsAtCreate"));
        ASSERT_NE(settingsAtCreate, nullptr);
        fb::PluginSettings seen{};
        ASSERT_TRUE(settingsAtCreate(&seen)) << "load " << load;
        EXPECT_EQ(seen.size, sizeof(fb::PluginSettings));
        EXPECT_EQ(seen.serialLineMarginMs, 750);
        EXPECT_EQ(seen.usbVendorId, 0x1234);
        EXPECT_EQ(seen.usbProductId, 0x0051);
        EXPECT_EQ(seen.usbTransferMarginMs, 40);
        ReleaseCommInterface(object, module);
        EXPECT_FALSE(IsMapped(kTestPluginPath)) << "the next load starts the library afresh";
    }
    SetPluginSettings({});
}

TEST_F(ChannelPluginTest, ObjectsOfOneSlotShareTheLibraryUntilTheLastIsGivenBack)
{
    std::vector<std::string> events;
    PluginModule module;
    fb::ICommInterface* first = nullptr;
    fb::ICommInterface* second = nullptr;
    fb::IEnumerateDevices* enumerator = nullptr;
    ASSERT_TRUE(LoadCommInterface(fb::channel_type::CAN, first, module, kPluginFolder));
    WatchEvents(module, &events);
    ASSERT_TRUE(LoadCommInterface(fb::channel_type::CAN, second, module, "/folder/that/is/not/used"));
    ASSERT_EQ(LoadDeviceEnumerator(fb::channel_type::CAN, enumerator, module, ""), 0);
    EXPECT_NE(first, second);
    ASSERT_NE(enumerator, nullptr);
    EXPECT_EQ(module.GetLiveObjects(), 3);

    // Descriptions the plug-in makes belong to the caller.
    fb::Channel_Serial_USB* devices[2] = {};
    ASSERT_EQ(enumerator->Enumerate(devices, 2), 2);
    EXPECT_EQ(devices[1]->GetDeviceId(), 101);
    for (fb::Channel_Serial_USB* device : devices)
        delete device;

    ReleaseDeviceEnumerator(enumerator, module);
    ReleaseCommInterface(first, module);
    EXPECT_TRUE(module.IsLoaded());
    EXPECT_THAT(events, ElementsAre("destroyed"));
    fb::CANChannel can;
    second->SetNodeAddress(1);
    EXPECT_EQ(second->Open(&can), fb::open_result::Opened);

    ReleaseCommInterface(second, module);
    EXPECT_FALSE(module.IsLoaded());
    EXPECT_THAT(events, ElementsAre("destroyed", "destroyed", "unloaded"));
}

TEST_F(ChannelPluginTest, ReleasingANullObjectDoesNothing)
{
    PluginModule module;
    fb::ICommInterface* channel = nullptr;
    ASSERT_TRUE(LoadCommInterface(fb::channel_type::CAN, channel, module, kPluginFolder));
    fb::ICommInterface* none = nullptr;
    ReleaseCommInterface(none, module);
    EXPECT_TRUE(module.IsLoaded());
    ReleaseCommInterface(channel, module);
    EXPECT_FALSE(module.IsLoaded());
}

TEST_F(ChannelPluginTest, LibraryWithoutTheCreateExportsStaysLoaded)
{
    PluginModule module;
    fb::ICommInterface* channel = reinterpret_cast<fb::ICommInterface*>(&module);
    EXPECT_FALSE(LoadCommInterface(fb::channel_type::Ethernet, channel, module, kPluginFolder));
    EXPECT_EQ(channel, nullptr);
    EXPECT_THAT(module.GetError(), HasSubstr("jov.motion.fieldbus.UdpLink.so has no export CreateInstance"));
    EXPECT_TRUE(module.IsLoaded());

    fb::IEnumerateDevices* enumerator = nullptr;
    EXPECT_EQ(LoadDeviceEnumerator(fb::channel_type::Ethernet, enumerator, module, kPluginFolder), 0);
    EXPECT_EQ(enumerator, nullptr);
    EXPECT_TRUE(module.IsLoaded());
}

TEST_F(ChannelPluginTest, MissingPluginIsNamedInTheError)
{
    PluginModule module;
    fb::ICommInterface* channel = nullptr;
    EXPECT_FALSE(LoadCommInterface(fb::channel_type::EtherCAT, channel, module, kPluginFolder));
    EXPECT_EQ(channel, nullptr);
    EXPECT_FALSE(module.IsLoaded());
    EXPECT_EQ(module.GetError(), "Channel plug-in jov.motion.fieldbus.EcatLink.so not found in " + kPluginFolder);

    EXPECT_FALSE(LoadCommInterface(fb::channel_type::SynqNet, channel, module, kPluginFolder));
    EXPECT_FALSE(LoadCommInterface(9, channel, module, kPluginFolder));
    EXPECT_EQ(module.GetError(), "Channel type 9 is not known.");

    fb::IEnumerateDevices* enumerator = nullptr;
    EXPECT_EQ(LoadDeviceEnumerator(fb::channel_type::USB, enumerator, module, kPluginFolder), ENOENT);
    EXPECT_EQ(LoadDeviceEnumerator(-1, enumerator, module, kPluginFolder), EINVAL);
    EXPECT_EQ(enumerator, nullptr);
}

TEST_F(ChannelPluginTest, UnloadableFileIsReported)
{
    const std::string folder = testing::TempDir() + "broken_plugins";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/jov.motion.fieldbus.ComLink.so") << "not a shared object";
    PluginModule module;
    fb::IEnumerateDevices* enumerator = nullptr;
    EXPECT_EQ(LoadDeviceEnumerator(fb::channel_type::RS232, enumerator, module, folder), ELIBBAD);
    EXPECT_THAT(module.GetError(),
                HasSubstr("Channel plug-in " + folder + "/jov.motion.fieldbus.ComLink.so could not be loaded: "));
}

}  // namespace
}  // namespace jov::motion::host::comm
