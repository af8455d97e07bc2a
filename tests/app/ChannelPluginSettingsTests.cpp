// The channel plug-ins' settings as the program reads them from its settings file.

#include "app/ChannelPluginSettings.h"
#include "comm/ChannelPlugin.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace jov::setup::qor {
namespace {

namespace fieldbus = motion::fieldbus;

TEST(ChannelPluginSettingsTest, ValuesInRangeAreTakenOthersKeepTheDefaults)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const fieldbus::PluginSettings defaults;
    struct Case {
        const char* margin;  // "SerialLineMargin"; the USB margin gets the same text
        const char* vendor;
        int serialMargin;
        int usbMargin;
        int vendorId;
    };
    const Case cases[] = {
        {nullptr, nullptr, defaults.serialLineMarginMs, defaults.usbTransferMarginMs, defaults.usbVendorId},
        {"750", "0x1A2b", 750, 750, 0x1A2B},
        {"0", "4660", 0, 0, 4660},
        {"60000", "65535", 60000, 60000, 0xFFFF},
        {"60001", "0", defaults.serialLineMarginMs, defaults.usbTransferMarginMs, defaults.usbVendorId},
        {"-5", "0x10000", defaults.serialLineMarginMs, defaults.usbTransferMarginMs, defaults.usbVendorId},
        {"fast", "0xZZ", defaults.serialLineMarginMs, defaults.usbTransferMarginMs, defaults.usbVendorId},
    };
    int round = 0;
    for (const Case& c : cases) {
        QSettings settings(folder.filePath(QStringLiteral("case%1.conf").arg(round++)), QSettings::IniFormat);
        if (c.margin != nullptr) {
            settings.setValue("Channels/SerialLineMargin", c.margin);
            settings.setValue("Channels/UsbTransferMargin", c.margin);
        }
        if (c.vendor != nullptr)
            settings.setValue("Channels/UsbVendorId", c.vendor);
        const fieldbus::PluginSettings read = ReadChannelPluginSettings(settings);
        EXPECT_EQ(read.size, sizeof(fieldbus::PluginSettings));
        EXPECT_EQ(read.serialLineMarginMs, c.serialMargin) << (c.margin ? c.margin : "absent");
        EXPECT_EQ(read.usbTransferMarginMs, c.usbMargin) << (c.margin ? c.margin : "absent");
        EXPECT_EQ(read.usbVendorId, c.vendorId) << (c.vendor ? c.vendor : "absent");
        EXPECT_EQ(read.usbProductId, defaults.usbProductId);
    }
}

TEST(ChannelPluginSettingsTest, TheEtherCatFrameTimeoutIsTakenWithinItsRange)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const int unchanged = fieldbus::PluginSettings{}.ethercatFrameTimeoutUs;
    const std::pair<const char*, int> cases[] = {
        {"100", 100},      {"1000000", 1000000},   {"0x2710", 10000},
        {"99", unchanged}, {"1000001", unchanged}, {"slow", unchanged},
    };
    int round = 0;
    for (const auto& [text, expected] : cases) {
        QSettings settings(folder.filePath(QStringLiteral("frame%1.conf").arg(round++)), QSettings::IniFormat);
        settings.setValue("Channels/EtherCATFrameTimeout", text);
        EXPECT_EQ(ReadChannelPluginSettings(settings).ethercatFrameTimeoutUs, expected) << text;
    }
}

TEST(ChannelPluginSettingsTest, ApplyingThemMakesThemThoseThePlugInsAreLoadedWith)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QSettings settings(folder.filePath(QStringLiteral("profile.conf")), QSettings::IniFormat);
    settings.setValue("Channels/UsbProductId", "0x0052");
    ApplyChannelPluginSettings(settings);
    EXPECT_EQ(motion::host::comm::CurrentPluginSettings().usbProductId, 0x0052);
    motion::host::comm::SetPluginSettings({});
}

}  // namespace
}  // namespace jov::setup::qor
