// The channel editors without a window: the serial ports come from a device folder of links to
// pseudo-terminals, the profile is an INI file of the test's own.

#include "channel/EthernetChannel.h"
#include "channel/SerialChannel.h"
#include "gui/connect/ChannelEditors.h"
#include "gui/connect/SerialPorts.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace jov::setup::qor {
namespace {

namespace fieldbus = jov::motion::fieldbus;

// A pseudo-terminal pair; the slave's path stands in for a serial port.
class PseudoTerminal {
public:
    // Leaves path_ empty when opening, granting or unlocking fails, and SetUp tests terminal_ for
    // that. ptsname may reuse one static buffer, so the name is copied into the string before the
    // fixture's second terminal is made.
    PseudoTerminal()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0)
            path_ = ::ptsname(master_);
    }
    // The master stays open as long as the object lives, because the slave path is usable as a
    // port only while its master exists.
    ~PseudoTerminal()
    {
        if (master_ >= 0)
            ::close(master_);
    }
    // The object owns a descriptor, and a copy would close the same one twice.
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;
    const std::string& path() const { return path_; }

private:
    int master_ = -1;
    std::string path_;
};

class ChannelEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so the tests can rely on a folder
        // and a first terminal.
        ASSERT_TRUE(folder_.isValid());
        ASSERT_FALSE(terminal_.path().empty());
        devices_ = folder_.filePath(QStringLiteral("dev")).toStdString();
        std::filesystem::create_directory(devices_);
        profile_ = std::make_unique<QSettings>(folder_.filePath(QStringLiteral("profile.conf")), QSettings::IniFormat);
    }
    // Puts an entry under a port-like name into the device folder. The name is what the listing
    // filters and sorts by, the target is the device that is really opened.
    void link(const std::string& name, const std::string& target)
    {
        std::filesystem::create_symlink(target, devices_ + "/" + name);
    }

    // Declared before profile_ and so destroyed after it: QSettings writes pending values when it
    // is destroyed, and the folder must still exist then.
    QTemporaryDir folder_;
    PseudoTerminal terminal_;
    PseudoTerminal second_;
    std::string devices_;
    std::unique_ptr<QSettings> profile_;
};

TEST_F(ChannelEditorTest, ListsSerialAdaptersInNumericOrderAndShowsBusyPorts)
{
    // The links are made out of order on purpose. Sorted as text, ttyUSB10 would come before
    // ttyUSB2; the expected order ttyACM0, ttyUSB2, ttyUSB10 needs the number compared as a
    // number.
    link("ttyUSB10", terminal_.path());
    link("ttyUSB2", second_.path());
    link("ttyACM0", terminal_.path());
    link("console", terminal_.path());  // not a serial port name
    // The name fits but the entry is a regular file, so the name alone does not get it listed: of
    // five entries in the folder, three are returned.
    std::ofstream(devices_ + "/ttyUSB3") << "not a device";

    std::vector<SerialPort> ports = listSerialPorts(devices_);
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[0].path, devices_ + "/ttyACM0");
    EXPECT_EQ(ports[1].path, devices_ + "/ttyUSB2");
    EXPECT_EQ(ports[2].path, devices_ + "/ttyUSB10");
    EXPECT_FALSE(ports[1].busy);

    // Another program holding the port's lock makes it busy, but it stays listed.
    const int holder = ::open(second_.path().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(holder, 0);
    // flock locks belong to the open file description, so this one conflicts with a lock tried
    // through another open of the same port, even within this process. LOCK_NB makes the call fail
    // at once instead of waiting.
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    ports = listSerialPorts(devices_);
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_TRUE(ports[1].busy);
    ::close(holder);

    ChannelEditor_Serial_RS_232 editor(*profile_, devices_);
    fieldbus::RS232Channel channel;
    editor.setChannel(&channel);
    // Enumerating does more than count: the channel has no port set by the test, and afterwards it
    // holds the first one listed.
    EXPECT_EQ(editor.enumerateChannels(), 3);
    EXPECT_EQ(channel.GetPortName(), devices_ + "/ttyACM0");  // the first present port
    jov::mfcext::mvc::JOVDataEditor::EnumEntries entries;
    ASSERT_TRUE(editor.getEnumEntries(2, entries));
    ASSERT_EQ(entries.size(), 3u);
    // Parameter 2 is the port, and its value is a position in the list: 2 stands for the third
    // entry, ttyUSB10.
    ASSERT_TRUE(editor.setEnumParam(2, 2));
    EXPECT_EQ(channel.GetPortName(), devices_ + "/ttyUSB10");
}

TEST_F(ChannelEditorTest, WithoutPortsNothingIsOfferedAndAPortByPathJoinsTheList)
{
    ChannelEditor_Serial_RS_232 editor(*profile_, devices_);
    fieldbus::RS232Channel channel;
    editor.setChannel(&channel);
    EXPECT_EQ(editor.enumerateChannels(), 0);
    EXPECT_EQ(editor.getChannelCount(), 0);

    // The device folder is empty here. A path that does not exist is refused, and the reason is
    // kept in the editor until takeMessage collects it.
    EXPECT_FALSE(editor.setStringParam(2, QStringLiteral("/nonexistent/ttyUSB0")));
    QString message;
    editor.takeMessage(message);
    EXPECT_EQ(message, QStringLiteral("The serial port /nonexistent/ttyUSB0 is not present."));

    // This terminal has no link in the device folder, yet it is accepted because the path exists.
    // The list grows from none to one, so the port's position is 0.
    ASSERT_TRUE(editor.setStringParam(2, QString::fromStdString(terminal_.path())));
    EXPECT_EQ(channel.GetPortName(), terminal_.path());
    EXPECT_EQ(editor.getChannelCount(), 1);
    int position = -1;
    ASSERT_TRUE(editor.getEnumParam(2, position));
    EXPECT_EQ(position, 0);
}

TEST_F(ChannelEditorTest, EachLineOffersItsRatesAndAStoredRateReloadsAsItself)
{
    link("ttyUSB0", terminal_.path());
    jov::mfcext::mvc::JOVDataEditor::EnumEntries entries;
    ChannelEditor_Serial_RS_232 rs232(*profile_, devices_);
    ChannelEditor_Serial_RS_485 rs485(*profile_, devices_);
    // No channel has been set on either editor yet: the rates offered depend on the kind of line,
    // not on a channel.
    ASSERT_TRUE(rs232.getEnumEntries(1, entries));
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries.back().value, 115200);
    ASSERT_TRUE(rs485.getEnumEntries(1, entries));
    ASSERT_EQ(entries.size(), 12u);
    EXPECT_EQ(entries.back().value, 1923000);

    fieldbus::RS485Channel line;
    rs485.setChannel(&line);
    rs485.enumerateChannels();
    // For the rate the enum value is the rate itself, unlike the port, where it is a position.
    ASSERT_TRUE(rs485.setEnumParam(1, 1923000));
    ASSERT_TRUE(rs485.setIntParam(0, 5));
    ASSERT_TRUE(rs485.apply());
    profile_->setValue("Connect To Drive/Interface", fieldbus::channel_type::RS485);

    // A fresh channel and editor share nothing with the first pair but the profile, so the values
    // checked below were read back from it.
    fieldbus::RS485Channel reloaded;
    ChannelEditor_Serial_RS_485 again(*profile_, devices_);
    again.setChannel(&reloaded);
    again.enumerateChannels();
    ASSERT_TRUE(again.initialize());
    EXPECT_EQ(reloaded.GetBaudRate(), 1923000);
    EXPECT_EQ(reloaded.GetPortName(), devices_ + "/ttyUSB0");
    int address = 0;
    ASSERT_TRUE(again.getIntParam(0, address));
    EXPECT_EQ(address, 5);

    // RS-232 does not offer that rate: it falls back to 115200.
    fieldbus::RS232Channel other;
    rs232.setChannel(&other);
    rs232.enumerateChannels();
    // Both serial editors read the same profile keys, so this one meets the 1923000 stored by the
    // RS-485 editor.
    ASSERT_TRUE(rs232.loadSettings());
    EXPECT_EQ(other.GetBaudRate(), 115200);
}

TEST_F(ChannelEditorTest, AnotherStoredInterfaceStartsFromTheDefaults)
{
    link("ttyUSB0", terminal_.path());
    profile_->setValue("Connect To Drive/Baud Rate", "9600");
    profile_->setValue("Connect To Drive/Drive Address", 7);
    ChannelEditor_Serial_RS_232 editor(*profile_, devices_);
    fieldbus::RS232Channel channel;
    // Set away from the default, so the 115200 expected below shows that initialize wrote the
    // channel.
    channel.SetBaudRate(9600);
    editor.setChannel(&channel);
    editor.enumerateChannels();
    ASSERT_TRUE(editor.initialize());  // "Interface" absent
    EXPECT_EQ(channel.GetBaudRate(), 115200);
    int address = 0;
    ASSERT_TRUE(editor.getIntParam(0, address));
    // The stored 7 is passed over: with neither an interface nor a serial port in the profile, the
    // stored rate and address are not taken.
    EXPECT_EQ(address, 63);
    EXPECT_EQ(channel.GetPortName(), devices_ + "/ttyUSB0");
}

TEST_F(ChannelEditorTest, AnEditorWithSavedSettingsShowsThemWhateverInterfaceWasLastUsed)
{
    profile_->setValue("Connect To Drive/Interface", fieldbus::channel_type::USB);
    ChannelEditor_Ethernet ethernet(*profile_);
    fieldbus::EthernetChannel address;
    address.SetAddress(0x01020304u);
    ethernet.setChannel(&address);
    ASSERT_TRUE(ethernet.initialize());
    EXPECT_EQ(address.GetAddress(), fieldbus::EthernetChannel::kDefaultAddress) << "nothing saved: the default";
    profile_->setValue("Connect To Drive/Network", 0x0A000002);
    ASSERT_TRUE(ethernet.initialize());
    EXPECT_EQ(address.GetAddress(), 0x0A000002u);

    link("ttyUSB0", terminal_.path());
    // A stored port is what this profile has beyond the one in the test before, and here the
    // stored rate 9600 and address 7 are used although the interface last used is USB.
    profile_->setValue("Connect To Drive/Serial Port", QString::fromStdString(devices_ + "/ttyUSB0"));
    profile_->setValue("Connect To Drive/Baud Rate", "9600");
    profile_->setValue("Connect To Drive/Drive Address", 7);
    ChannelEditor_Serial_RS_232 serial(*profile_, devices_);
    fieldbus::RS232Channel line;
    serial.setChannel(&line);
    serial.enumerateChannels();
    ASSERT_TRUE(serial.initialize());
    EXPECT_EQ(line.GetBaudRate(), 9600);
    int driveAddress = 0;
    ASSERT_TRUE(serial.getIntParam(0, driveAddress));
    EXPECT_EQ(driveAddress, 7);
}

TEST_F(ChannelEditorTest, EthernetAddressIsStoredAsASignedNumber)
{
    ChannelEditor_Ethernet editor(*profile_);
    fieldbus::EthernetChannel channel;
    editor.setChannel(&channel);
    EXPECT_FALSE(editor.loadSettings());  // nothing stored
    EXPECT_EQ(channel.GetAddress(), fieldbus::EthernetChannel::kDefaultAddress);

    ASSERT_TRUE(editor.setIntParam(2, static_cast<int>(0x0A000002u)));  // 10.0.0.2
    ASSERT_TRUE(editor.apply());
    EXPECT_EQ(channel.GetAddress(), 0x0A000002u);
    ASSERT_TRUE(editor.discardChanges());
    EXPECT_EQ(channel.GetAddress(), 0xC0A86401u);
    ASSERT_TRUE(editor.apply());
    // 0xC0A86401 is 3232261121 unsigned; read as a signed 32-bit number it is 3232261121 -
    // 4294967296 = -1062706175.
    EXPECT_EQ(profile_->value("Connect To Drive/Network").toInt(), -1062706175);

    // Cleared so that the address expected next must come from the profile, which also shows that
    // the negative number converts back to the same address.
    channel.SetAddress(0);
    ASSERT_TRUE(editor.loadSettings());
    EXPECT_EQ(channel.GetAddress(), 0xC0A86401u);
    int node = 0;
    ASSERT_TRUE(editor.getIntParam(0, node));
    EXPECT_EQ(node, 63);
}

}  // namespace
}  // namespace jov::setup::qor
