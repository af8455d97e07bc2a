// The USB interface of the connect dialog with real widgets on Qt's offscreen platform. The drives
// are simulated drives on UDP that a test build of the USB plug-in presents as USB devices; the
// pane finds them with its periodic probe, as it finds a drive plugged in while it is open.

#include "app/session/SessionTestSupport.h"
#include "config/cache/CacheEditor.h"
#include "framework/FormTestSupport.h"
#include "gui/connect/CConnectDialog.h"
#include "gui/connect/ChannelEditorSet.h"
#include "gui/connect/ChannelPanes.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <vector>

namespace jov::setup::qor {
namespace {

namespace host = motion::host;
namespace channel_type = motion::fieldbus::channel_type;

constexpr const char* kTestPluginFolder = QOR_TEST_USB_PLUGIN_FOLDER;
// Long enough for a few rounds of the 3 s probe on a loaded machine.
constexpr int kProbeWaitMs = 30000;

// The drives the test build of the USB plug-in presents. The library stays loaded while this
// lives, so the drives named here are the ones the program's loads of it see.
class SimulatedUsbDrives {
public:
    SimulatedUsbDrives()
    {
        const std::string path = std::string(kTestPluginFolder) + "/jov.motion.fieldbus.UsbLink.so";
        handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_ != nullptr)
            setDrives_ = reinterpret_cast<SetDrives>(::dlsym(handle_, "TestUsbPlugin_SetDrives"));
        Plug({});
    }
    ~SimulatedUsbDrives()
    {
        Plug({});
        if (handle_ != nullptr)
            ::dlclose(handle_);
    }
    SimulatedUsbDrives(const SimulatedUsbDrives&) = delete;
    SimulatedUsbDrives& operator=(const SimulatedUsbDrives&) = delete;

    bool Loaded() const { return setDrives_ != nullptr; }
    // The drives attached from now on, by the UDP ports they are served on.
    void Plug(const std::vector<int>& ports)
    {
        if (setDrives_ != nullptr)
            setDrives_(ports.data(), static_cast<int>(ports.size()));
    }

private:
    using SetDrives = void (*)(const int*, int);
    void* handle_ = nullptr;
    SetDrives setDrives_ = nullptr;
};

// A catalogue drive on UDP that names itself.
class NamedDrive {
public:
    explicit NamedDrive(const std::string& name) : served_(host::testing::Line::Udp, SettingsNaming(name)) {}
    int Port() { return static_cast<motion::fieldbus::EthernetChannel&>(served_.Channel()).GetPort(); }

private:
    static motion::drivesim::CatalogueDriveSettings SettingsNaming(const std::string& name)
    {
        motion::drivesim::CatalogueDriveSettings settings;
        // An unnamed drive reports no identification at all, not the factory's serial number.
        settings.identity.serialNumber = name;
        settings.factorySettings = [name](motion::drivesim::CatalogueDictionary& dictionary) {
            dictionary.WithEditor([&](motion::drive::config::CacheEditor& editor) {
                editor.setValue<std::string>(35, 15, name);  // the drive's identification
            });
        };
        return settings;
    }

    host::testing::ServedDrive served_;
};

class UsbConnectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(usb.Loaded()) << ::dlerror();
        profile = std::make_unique<QSettings>(folder.filePath(QStringLiteral("profile.conf")), QSettings::IniFormat);
        profile->setValue("Connect To Drive/Interface", channel_type::USB);
        session = std::make_unique<drive::HostDriveSession>(recorded.environment);
        session->InitPresence();
        editors = std::make_unique<ChannelEditorSet>(*profile, folder.path().toStdString());
        editors->setPluginFolder(kTestPluginFolder);
    }
    void TearDown() override
    {
        if (session != nullptr)
            session->Disconnect();
    }

    std::unique_ptr<CConnectDialog> openDialog()
    {
        auto dialog = std::make_unique<CConnectDialog>(*session, *editors, *profile);
        dialog->setPluginFolder(kTestPluginFolder);
        dialog->setErrorSink([this](const QString& text) { errors << text; });
        return dialog;
    }
    template <typename T>
    static T* find(QWidget& dialog, const char* name)
    {
        return dialog.findChild<T*>(QString::fromLatin1(name));
    }
    static QStringList texts(const QComboBox& combo)
    {
        QStringList items;
        for (int i = 0; i < combo.count(); ++i)
            items << combo.itemText(i);
        return items;
    }

    QApplication& qtApp = qortest::EnsureApplication();
    SimulatedUsbDrives usb;
    QTemporaryDir folder;
    std::unique_ptr<QSettings> profile;
    drive::testing::TemporaryFolder logs{"qor-usb-connect"};
    drive::testing::RecordedEnvironment recorded{logs.Path()};
    std::unique_ptr<drive::HostDriveSession> session;
    std::unique_ptr<ChannelEditorSet> editors;
    QStringList errors;
};

TEST_F(UsbConnectTest, ADrivePluggedInWhileTheDialogIsOpenIsOfferedByItsNameAndConnects)
{
    auto dialog = openDialog();
    EXPECT_EQ(find<QComboBox>(*dialog, "interface")->currentText(), QStringLiteral("USB"));
    auto* device = find<QComboBox>(*dialog, "usbDevice");
    ASSERT_NE(device, nullptr);
    auto* connectButton = find<QPushButton>(*dialog, "connect");
    EXPECT_EQ(device->count(), 0);
    EXPECT_FALSE(connectButton->isEnabled());
    auto* pane = dynamic_cast<ChannelPane_Serial_USB*>(dialog->pane());
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->refreshing());

    NamedDrive bench("Bench drive");
    usb.Plug({bench.Port()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return device->count() > 0; }, kProbeWaitMs));
    EXPECT_EQ(texts(*device), QStringList{QStringLiteral("Bench drive")});
    EXPECT_EQ(device->currentText(), QStringLiteral("Bench drive"));
    EXPECT_TRUE(find<QPlainTextEdit>(*dialog, "report")->isHidden());
    ASSERT_TRUE(connectButton->isEnabled());
    // The probe let go of the device: the connect opens it afresh.
    EXPECT_FALSE(session->IsConnected());

    find<QComboBox>(*dialog, "accessControl")->setCurrentIndex(0);
    QTest::mouseClick(connectButton, Qt::LeftButton);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(session->IsConnected());
    EXPECT_FALSE(pane->refreshing());
    EXPECT_EQ(profile->value("Connect To Drive/Interface").toInt(), channel_type::USB);
    EXPECT_EQ(profile->value("Connect To Drive/USB Device").toString(), QStringLiteral("Bench drive"));
    EXPECT_EQ(CurrentUsbDeviceText(), QStringLiteral("Bench drive"));

    // While connected the list is the connected device alone, and the probe opens nothing.
    auto settingsDialog = openDialog();
    EXPECT_EQ(settingsDialog->windowTitle(), QStringLiteral("Connection Settings"));
    auto* connectedDevice = find<QComboBox>(*settingsDialog, "usbDevice");
    EXPECT_EQ(texts(*connectedDevice), QStringList{QStringLiteral("Bench drive")});
    EXPECT_FALSE(connectedDevice->isEnabled());
    EXPECT_TRUE(session->IsConnected());
    QTest::mouseClick(find<QPushButton>(*settingsDialog, "connect"), Qt::LeftButton);
    EXPECT_EQ(settingsDialog->result(), QDialog::Accepted);
    EXPECT_TRUE(session->IsConnected());
}

TEST_F(UsbConnectTest, TheRememberedDriveIsChosenAnUnnamedOneShowsItsIndexAndUnpluggingEmptiesTheList)
{
    NamedDrive unnamed("");
    NamedDrive bench("Bench drive");
    usb.Plug({unnamed.Port(), bench.Port()});
    profile->setValue("Connect To Drive/USB Device", QStringLiteral("Bench drive"));

    auto dialog = openDialog();
    auto* device = find<QComboBox>(*dialog, "usbDevice");
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->count(), 2) << find<QPlainTextEdit>(*dialog, "report")->toPlainText().toStdString();
    const QString unnamedText = QStringLiteral("#%1").arg(device->itemData(0).toInt());
    EXPECT_EQ(texts(*device), (QStringList{unnamedText, QStringLiteral("Bench drive")}));
    EXPECT_EQ(device->currentText(), QStringLiteral("Bench drive"));
    EXPECT_TRUE(find<QPushButton>(*dialog, "connect")->isEnabled());

    // Restore Defaults goes back to the first drive listed.
    QTest::mouseClick(find<QPushButton>(*dialog, "restoreDefaults"), Qt::LeftButton);
    EXPECT_EQ(device->currentText(), unnamedText);

    usb.Plug({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return device->count() == 0; }, kProbeWaitMs));
    EXPECT_FALSE(find<QPushButton>(*dialog, "connect")->isEnabled());
    QTest::mouseClick(find<QPushButton>(*dialog, "cancel"), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(session->IsConnected());
}

TEST_F(UsbConnectTest, APlugInThatCannotBeLoadedIsReportedAndStopsTheProbe)
{
    QTemporaryDir empty;
    editors->setPluginFolder(empty.path().toStdString());
    auto dialog = openDialog();
    auto* report = find<QPlainTextEdit>(*dialog, "report");
    EXPECT_FALSE(report->isHidden());
    EXPECT_TRUE(report->toPlainText().contains(QStringLiteral("jov.motion.fieldbus.UsbLink.so")))
        << report->toPlainText().toStdString();
    EXPECT_FALSE(find<QPushButton>(*dialog, "connect")->isEnabled());
    auto* pane = dynamic_cast<ChannelPane_Serial_USB*>(dialog->pane());
    ASSERT_NE(pane, nullptr);
    // The next timed probe fails as well and ends the probing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pane->refreshing(); }, kProbeWaitMs));
}

}  // namespace
}  // namespace jov::setup::qor
