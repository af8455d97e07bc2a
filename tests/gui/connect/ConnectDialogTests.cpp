// The connect dialog with real widgets on Qt's offscreen platform: a simulated drive served on UDP
// or on a pseudo-terminal, connected through a drive session as a user would.

#include "app/PaintProbe.h"
#include "app/session/SessionTestSupport.h"
#include "framework/FormTestSupport.h"
#include "gui/connect/CConnectDialog.h"
#include "gui/connect/CConnectionFailureDialog.h"
#include "gui/connect/CScanForAmpDialog.h"
#include "gui/connect/ChannelPanes.h"
#include "gui/connect/ChannelEditorSet.h"
#include "app/session/DriveAccessClaim.h"

#include <QComboBox>
#include <QProgressBar>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

namespace jov::setup::qor {
namespace {

namespace host = motion::host;
namespace channel_type = motion::fieldbus::channel_type;

// Gives each test its own device folder, profile and drive session, so nothing carries over from
// one test to the next. The tests drive the dialog through its named widgets and gather what it
// reports in errors.
class ConnectDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        devices = folder.filePath(QStringLiteral("dev")).toStdString();
        std::filesystem::create_directory(devices);
        profile = std::make_unique<QSettings>(folder.filePath(QStringLiteral("profile.conf")), QSettings::IniFormat);
        // InitPresence follows the construction of every session in these tests, before a dialog
        // is given the session.
        session = std::make_unique<drive::HostDriveSession>(recorded.environment);
        session->InitPresence();
    }
    void TearDown() override
    {
        // gtest runs TearDown even when SetUp failed, and the session is still null if the folder
        // assertion stopped it. A drive served by the test body is a local there and is already
        // gone at this point.
        if (session != nullptr)
            session->Disconnect();
    }

    // Searches the whole widget tree by object name and type. The result is null when the name is
    // missing or belongs to another widget type, so a renamed widget shows up here first.
    template <typename T>
    T* find(QWidget& dialog, const char* name)
    {
        return dialog.findChild<T*>(QString::fromLatin1(name));
    }
    // Picks an entry as a user would. Setting the index from code does not emit activated, which
    // Qt keeps for user choices, so it is emitted by hand for whatever listens to it. A failed
    // assertion leaves this helper, not the test that called it.
    void choose(QComboBox& combo, const QString& text)
    {
        const int index = combo.findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo.setCurrentIndex(index);
        Q_EMIT combo.activated(index);
    }

    // Declared first because a QApplication has to exist before any widget is made.
    QApplication& qtApp = qortest::EnsureApplication();
    QTemporaryDir folder;
    std::string devices;
    std::unique_ptr<QSettings> profile;
    // The order of these members matters: recorded is built from the path of logs, and session
    // uses recorded.environment. They are destroyed in reverse, so the session goes before what it
    // uses.
    drive::testing::TemporaryFolder logs{"qor-connect"};
    drive::testing::RecordedEnvironment recorded{logs.Path()};
    motion::drivesim::CatalogueDriveSettings settings;
    std::unique_ptr<drive::HostDriveSession> session;
    QStringList errors;
};

TEST_F(ConnectDialogTest, ConnectsOverUdpAndRemembersTheInterface)
{
    // Declared ahead of the dialogs, so the drive keeps answering until they are gone.
    host::testing::ServedDrive served(host::testing::Line::Udp, settings);
    auto& udp = static_cast<motion::fieldbus::EthernetChannel&>(served.Channel());
    ChannelEditorSet editors(*profile, devices);
    editors.ethernetChannel.SetPort(udp.GetPort());  // the simulated drive listens on a port of its own

    CConnectDialog dialog(*session, editors, *profile);
    dialog.setErrorSink([this](const QString& text) { errors << text; });
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Connect To Drive"));
    auto* connectButton = find<QPushButton>(dialog, "connect");
    ASSERT_NE(connectButton, nullptr);
    // USB is the interface when none is stored. This machine has no USB drive (the real plug-in
    // probes it through libusb): the pane says so and nothing can be connected.
    EXPECT_EQ(find<QComboBox>(dialog, "interface")->currentText(), QStringLiteral("USB"));
    auto* usbDevice = find<QComboBox>(dialog, "usbDevice");
    ASSERT_NE(usbDevice, nullptr);
    EXPECT_EQ(usbDevice->count(), 0);
    EXPECT_EQ(usbDevice->placeholderText(), QStringLiteral("No USB drive found"));
    EXPECT_TRUE(find<QPlainTextEdit>(dialog, "report")->isHidden());
    EXPECT_FALSE(connectButton->isEnabled());
    // The access positions used in these tests are 0 for Read/Write, 1 for Read-Only and 2 for
    // Restricted R/W.
    EXPECT_EQ(find<QComboBox>(dialog, "accessControl")->currentIndex(), 1);  // Read-Only for a new session

    choose(*find<QComboBox>(dialog, "interface"), QStringLiteral("Ethernet"));
    auto* address = find<QLineEdit>(dialog, "ipAddress");
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->text(), QStringLiteral("192.168.100.1"));
    address->setText(QStringLiteral("127.0.0.1"));
    // setText does not emit editingFinished; a user leaving the box would. Without it the new
    // address would stay text in the box that nobody was told about.
    Q_EMIT address->editingFinished();
    find<QComboBox>(dialog, "accessControl")->setCurrentIndex(0);
    ASSERT_TRUE(connectButton->isEnabled());
    QTest::mouseClick(connectButton, Qt::LeftButton);

    // The results are read right after the click, with no waiting: the connect has ended by the
    // time the click returns.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(session->IsConnected());
    EXPECT_EQ(session->GetAccessMode(), mfcext::mvc::DriveSession::kReadWrite);
    EXPECT_EQ(profile->value("Connect To Drive/Interface").toInt(), channel_type::Ethernet);
    EXPECT_EQ(profile->value("Connect To Drive/Network").toInt(), 0x7F000001);

    // Opened again on the connected drive: settings only, the interface fixed.
    CConnectDialog settingsDialog(*session, editors, *profile);
    EXPECT_EQ(settingsDialog.windowTitle(), QStringLiteral("Connection Settings"));
    EXPECT_FALSE(find<QComboBox>(settingsDialog, "interface")->isEnabled());
    EXPECT_EQ(find<QComboBox>(settingsDialog, "interface")->currentText(), QStringLiteral("Ethernet"));
    EXPECT_FALSE(find<QLineEdit>(settingsDialog, "ipAddress")->isEnabled());
    // The accepting button keeps the object name "connect" in this use of the dialog too, so the
    // tests press the same widget for OK.
    QTest::mouseClick(find<QPushButton>(settingsDialog, "connect"), Qt::LeftButton);
    EXPECT_EQ(settingsDialog.result(), QDialog::Accepted);

    // The next connect, in a new session, offers the access chosen last; so does the program's next
    // run, which reads the same profile.
    session->Disconnect();
    session = std::make_unique<drive::HostDriveSession>(recorded.environment);
    session->InitPresence();
    CConnectDialog next(*session, editors, *profile);
    // A new session on a fresh profile started with Read-Only, so Read/Write here comes from the
    // profile and not from the session.
    EXPECT_EQ(find<QComboBox>(next, "accessControl")->currentText(), QStringLiteral("Read/Write"));
    // A third access, different from both the initial one and the one just remembered, so the last
    // dialog can show it only if this connect stored it.
    find<QComboBox>(next, "accessControl")->setCurrentIndex(2);
    QTest::mouseClick(find<QPushButton>(next, "connect"), Qt::LeftButton);
    ASSERT_EQ(next.result(), QDialog::Accepted) << errors.join(QStringLiteral("; ")).toStdString();
    session->Disconnect();
    session = std::make_unique<drive::HostDriveSession>(recorded.environment);
    session->InitPresence();
    CConnectDialog afterThat(*session, editors, *profile);
    EXPECT_EQ(find<QComboBox>(afterThat, "accessControl")->currentText(), QStringLiteral("Restricted R/W"));
}

TEST_F(ConnectDialogTest, ConnectsOverAPseudoTerminalListedAsASerialPort)
{
    host::testing::ServedDrive served(host::testing::Line::PseudoTerminal, settings);
    // The cast holds because a drive served on a pseudo-terminal has a serial channel; the UDP
    // tests cast the same call to an Ethernet channel.
    auto& line = static_cast<motion::fieldbus::SerialChannel&>(served.Channel());
    // The link gives the terminal a name that the port listing recognises. It has to exist before
    // the dialog is made for the port to be offered at once.
    std::filesystem::create_symlink(line.GetPortName(), devices + "/ttyUSB0");
    profile->setValue("Connect To Drive/Interface", channel_type::RS232);
    ChannelEditorSet editors(*profile, devices);

    CConnectDialog dialog(*session, editors, *profile);
    dialog.setErrorSink([this](const QString& text) { errors << text; });
    EXPECT_EQ(find<QComboBox>(dialog, "interface")->currentText(), QStringLiteral("RS232"));
    auto* port = find<QComboBox>(dialog, "serialPort");
    ASSERT_NE(port, nullptr);
    ASSERT_EQ(port->count(), 1);
    EXPECT_EQ(port->currentText().toStdString(), devices + "/ttyUSB0");
    EXPECT_EQ(find<QComboBox>(dialog, "baudRate")->currentText(), QStringLiteral("115200"));
    EXPECT_EQ(find<QLineEdit>(dialog, "driveAddress")->text(), QStringLiteral("0"));  // nothing stored yet
    auto* address = find<QLineEdit>(dialog, "driveAddress");
    // 63 is the address the simulated drive answers at, as the auto-detect test finds on the same
    // kind of line.
    address->setText(QStringLiteral("63"));
    Q_EMIT address->editingFinished();
    {
        // Open as the program opens it, and painted.
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        // The window is on screen and its first events are handled before the probe starts, so the
        // time taken to open the dialog is not counted as a gap between paints.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QApplication::processEvents();
        // Opening the link reads the drive's identity over the serial line: the dialog paints on.
        qortest::PaintProbe<CConnectDialog> probe(&dialog);
        QTest::mouseClick(find<QPushButton>(dialog, "connect"), Qt::LeftButton);
        // The dialog has closed itself by the time the click returns, so the probe has seen the
        // whole connect.
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_LT(probe.LongestGapMs(), qortest::kLongestUnpaintedMs) << "shown " << probe.ShownMs() << " ms";
        // A longest gap means little if nothing was painted at all, so at least one paint is
        // required as well.
        EXPECT_GE(probe.Paints(), 1);
    }

    EXPECT_TRUE(errors.isEmpty()) << errors.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(session->IsConnected());
    EXPECT_EQ(profile->value("Connect To Drive/Drive Address").toInt(), 63);
    EXPECT_EQ(profile->value("Connect To Drive/Serial Port").toString().toStdString(), devices + "/ttyUSB0");
}

// The last connect was over another interface: Ethernet still offers the address it was last
// connected with, never the default that may reach another drive.
TEST_F(ConnectDialogTest, SwitchingBackToEthernetShowsTheSavedAddress)
{
    // The profile is filled before the editors and the dialog are made, because the dialog picks
    // its first page from it.
    profile->setValue("Connect To Drive/Interface", channel_type::RS232);
    profile->setValue("Connect To Drive/Network", 0x0A000002);  // 10.0.0.2
    ChannelEditorSet editors(*profile, devices);
    CConnectDialog dialog(*session, editors, *profile);
    auto* interfaces = find<QComboBox>(dialog, "interface");
    EXPECT_EQ(interfaces->currentText(), QStringLiteral("RS232"));
    // The second round comes back to Ethernet after the page has been shown and left once, so
    // leaving it must not lose the saved address either.
    for (int round = 0; round < 2; ++round) {
        choose(*interfaces, QStringLiteral("Ethernet"));
        auto* address = find<QLineEdit>(dialog, "ipAddress");
        ASSERT_NE(address, nullptr);
        EXPECT_EQ(address->text(), QStringLiteral("10.0.0.2")) << "round " << round;
        choose(*interfaces, QStringLiteral("RS232"));
    }
}

// The dialog fits the page shown: switched from RS232 to Ethernet it is as large as one opened on
// Ethernet, and back on RS232 as large as before.
TEST_F(ConnectDialogTest, TheDialogFitsThePageOfTheInterfaceShown)
{
    ChannelEditorSet editors(*profile, devices);
    // Stores the interface first, since the dialog opens on the one in the profile. Events are
    // processed after show so that the layout has settled before a size is read.
    const auto opened = [&](int interfaceType) {
        profile->setValue("Connect To Drive/Interface", interfaceType);
        auto dialog = std::make_unique<CConnectDialog>(*session, editors, *profile);
        dialog->show();
        QApplication::processEvents();
        return dialog;
    };
    // The dialog is a temporary that is destroyed at the end of this statement; just its size is
    // kept, as the measure for the switched dialog below.
    const QSize ethernet = opened(channel_type::Ethernet)->size();
    auto dialog = opened(channel_type::RS232);
    const QSize serial = dialog->size();
    // If both pages had the same height, the comparisons after the switches would hold without any
    // resizing, so the difference is asserted first.
    ASSERT_GT(serial.height(), ethernet.height()) << "the serial page has more rows";
    auto* interfaces = find<QComboBox>(*dialog, "interface");
    choose(*interfaces, QStringLiteral("Ethernet"));
    QApplication::processEvents();
    EXPECT_EQ(dialog->size(), ethernet);
    choose(*interfaces, QStringLiteral("RS232"));
    QApplication::processEvents();
    EXPECT_EQ(dialog->size(), serial);
}

// A port is not only one of those present when the program started: a pseudo-terminal is typed by
// its path, and an adapter plugged in later is listed by Refresh.
TEST_F(ConnectDialogTest, ASerialPortIsTypedByItsPathOrFoundByRefresh)
{
    host::testing::ServedDrive served(host::testing::Line::PseudoTerminal, settings);
    // The terminal's own path is used, and the device folder starts out empty, so the dialog opens
    // with no port to offer.
    const std::string terminal = static_cast<motion::fieldbus::SerialChannel&>(served.Channel()).GetPortName();
    profile->setValue("Connect To Drive/Interface", channel_type::RS232);
    ChannelEditorSet editors(*profile, devices);
    CConnectDialog dialog(*session, editors, *profile);
    dialog.setErrorSink([this](const QString& text) { errors << text; });
    qortest::ShowActive(dialog);
    auto* port = find<QComboBox>(dialog, "serialPort");
    auto* connectButton = find<QPushButton>(dialog, "connect");
    ASSERT_NE(port, nullptr);
    // A combo box has a line edit only when it is editable, so a null here would mean that a port
    // cannot be typed.
    ASSERT_NE(port->lineEdit(), nullptr) << "a port can be typed";
    EXPECT_EQ(port->count(), 0);
    EXPECT_FALSE(connectButton->isEnabled());

    // Types as a user does: the old text is selected so that the first key replaces it, and Return
    // commits the entry. Real key events are sent because setting the text would bypass that
    // commit.
    const auto type = [&](const QString& path) {
        port->lineEdit()->selectAll();
        QTest::keyClicks(port->lineEdit(), path);
        QTest::keyClick(port->lineEdit(), Qt::Key_Return);
    };
    type(QStringLiteral("/dev/qor-no-such-port"));
    EXPECT_EQ(errors, QStringList{QStringLiteral("The serial port /dev/qor-no-such-port is not present.")});
    // The refused path must not stay behind as an entry, or Connect would be enabled for a port
    // that is not there.
    EXPECT_EQ(port->count(), 0);
    EXPECT_FALSE(connectButton->isEnabled());

    errors.clear();
    type(QString::fromStdString(terminal));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QStringLiteral("; ")).toStdString();
    ASSERT_EQ(port->count(), 1);
    EXPECT_EQ(port->currentText().toStdString(), terminal);
    EXPECT_TRUE(connectButton->isEnabled());

    // An adapter plugged in while the dialog is open; the typed port stays listed and chosen.
    std::filesystem::create_symlink(terminal, devices + "/ttyUSB0");
    QTest::mouseClick(find<QPushButton>(dialog, "refreshPorts"), Qt::LeftButton);
    // Both entries lead to the same terminal but are counted as two, because they are listed under
    // different paths. The port found in the folder comes first, yet the typed one stays the
    // current choice, although it moves from position 0 to 1.
    ASSERT_EQ(port->count(), 2);
    EXPECT_EQ(port->itemText(0).toStdString(), devices + "/ttyUSB0");
    EXPECT_EQ(port->currentText().toStdString(), terminal);

    auto* address = find<QLineEdit>(dialog, "driveAddress");
    address->setText(QStringLiteral("63"));
    Q_EMIT address->editingFinished();
    QTest::mouseClick(connectButton, Qt::LeftButton);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(session->IsConnected());
    // The path is saved as chosen, not as the link that was listed later for the same terminal.
    EXPECT_EQ(profile->value("Connect To Drive/Serial Port").toString().toStdString(), terminal);
}

TEST_F(ConnectDialogTest, ConnectionSettingsKeepTheSerialRateAndAddressForTheNextConnect)
{
    host::testing::ServedDrive served(host::testing::Line::PseudoTerminal, settings);
    auto& line = static_cast<motion::fieldbus::SerialChannel&>(served.Channel());
    std::filesystem::create_symlink(line.GetPortName(), devices + "/ttyUSB0");
    profile->setValue("Connect To Drive/Interface", channel_type::RS232);
    profile->setValue("Connect To Drive/Drive Address", 63);
    ChannelEditorSet editors(*profile, devices);
    {
        // Connects once with 63 and 115200, the values both edits below start from. The block ends
        // this dialog before the settings dialogs are opened.
        CConnectDialog dialog(*session, editors, *profile);
        dialog.setErrorSink([this](const QString& text) { errors << text; });
        find<QComboBox>(dialog, "accessControl")->setCurrentIndex(0);
        QTest::mouseClick(find<QPushButton>(dialog, "connect"), Qt::LeftButton);
        ASSERT_TRUE(session->IsConnected()) << errors.join(QStringLiteral("; ")).toStdString();
    }
    // What the user edits while connected, then whether OK or Cancel ends the dialog.
    const auto edit = [&](bool ok) {
        CConnectDialog dialog(*session, editors, *profile);
        dialog.setErrorSink([this](const QString& text) { errors << text; });
        EXPECT_FALSE(find<QComboBox>(dialog, "serialPort")->isEnabled()) << "the link keeps its port";
        EXPECT_TRUE(find<QPushButton>(dialog, "autoDetect")->isHidden());
        EXPECT_TRUE(find<QPushButton>(dialog, "restoreDefaults")->isHidden());
        choose(*find<QComboBox>(dialog, "baudRate"), QStringLiteral("57600"));
        auto* address = find<QLineEdit>(dialog, "driveAddress");
        // The port is fixed while the link is open, but the address and the rate can still be
        // edited: they are kept for the next connect.
        ASSERT_TRUE(address->isEnabled());
        address->setText(QStringLiteral("5"));
        Q_EMIT address->editingFinished();
        if (ok)
            QTest::mouseClick(find<QPushButton>(dialog, "connect"), Qt::LeftButton);
        else
            QTest::mouseClick(find<QPushButton>(dialog, "cancel"), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), ok ? QDialog::Accepted : QDialog::Rejected);
    };

    // Cancel comes first, while the profile still holds 63 and 115200; after an accepted edit an
    // unwanted store of the same values would not show.
    edit(false);
    EXPECT_EQ(profile->value("Connect To Drive/Drive Address").toInt(), 63);
    EXPECT_EQ(profile->value("Connect To Drive/Baud Rate").toString(), QStringLiteral("115200"));
    // The dialog works on channels that outlive it, so Cancel has to put the channel's rate back
    // too, not just leave the profile alone.
    EXPECT_EQ(editors.rs232Channel.GetBaudRate(), 115200) << "a reconnect uses the rate kept, not the one cancelled";

    edit(true);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(profile->value("Connect To Drive/Drive Address").toInt(), 5);
    EXPECT_EQ(profile->value("Connect To Drive/Baud Rate").toString(), QStringLiteral("57600"));
    EXPECT_TRUE(session->IsConnected()) << "the open link is left alone";
}

// Another program on this computer holding a drive read/write (the lock a QOR holds, here taken by
// flock(1)): a connect asking Read/Write is refused with the reason and offered Read-Only, and gets
// Read/Write once the other program has let go. The sessions of one program share its access.
TEST_F(ConnectDialogTest, AnotherProgramHoldingTheDriveReadWriteIsNamedAndReadOnlyOffered)
{
    using mfcext::mvc::DriveSession;
    host::testing::ServedDrive served(host::testing::Line::Udp, settings);
    ChannelEditorSet editors(*profile, devices);
    editors.ethernetChannel.SetPort(static_cast<motion::fieldbus::EthernetChannel&>(served.Channel()).GetPort());
    profile->setValue("Connect To Drive/Interface", channel_type::Ethernet);
    profile->setValue("Connect To Drive/Network", 0x7F000001);
    // Makes one connect attempt with a dialog of its own. It returns whether the dialog was
    // accepted and which access it shows afterwards; after a refusal that second value is the
    // access offered instead.
    const auto connect = [&](drive::HostDriveSession& who, int access) {
        CConnectDialog dialog(who, editors, *profile);
        dialog.setErrorSink([this](const QString& text) { errors << text; });
        find<QComboBox>(dialog, "accessControl")->setCurrentIndex(access);
        QTest::mouseClick(find<QPushButton>(dialog, "connect"), Qt::LeftButton);
        return std::pair(dialog.result() == QDialog::Accepted,
                         find<QComboBox>(dialog, "accessControl")->currentIndex());
    };
    // Each attempt gets a session of its own, so no access is carried over from an earlier one.
    const auto another = [this] {
        auto made = std::make_unique<drive::HostDriveSession>(recorded.environment);
        made->InitPresence();
        return made;
    };
    ASSERT_TRUE(connect(*session, DriveSession::kReadWrite).first);
    auto second = another();
    // The first session is still connected with Read/Write at this point, so this shows two
    // sessions of one process holding it together.
    EXPECT_TRUE(connect(*second, DriveSession::kReadWrite).first) << errors.join(QStringLiteral("; ")).toStdString();
    // The file name depends on the drive's key, which is read while the session is still
    // connected.
    const QString lockFile =
        QString::fromStdString(mfcext::mvc::DriveAccessClaim::FileFor(session->DriveKey()).string());
    // Both sessions have to let go first: flock -n gives up at once if the lock is taken, and the
    // other program would then hold nothing.
    second->Disconnect();
    session->Disconnect();

    QProcess other;
    // flock keeps the lock for as long as the command it runs, here four seconds of sleep, and
    // then releases it by ending.
    other.start(QStringLiteral("flock"),
                {QStringLiteral("-n"), lockFile, QStringLiteral("sleep"), QStringLiteral("4")});
    ASSERT_TRUE(other.waitForStarted());
    // Tests the lock by trying to take it without waiting: a failure means that somebody else has
    // it. Closing the file drops the lock again when the try succeeded, so the check leaves
    // nothing held.
    const auto heldElsewhere = [&lockFile] {
        const int file = ::open(lockFile.toLocal8Bit().constData(), O_RDWR | O_CREAT, 0600);
        const bool held = file >= 0 && ::flock(file, LOCK_EX | LOCK_NB) != 0;
        if (file >= 0)
            ::close(file);
        return held;
    };
    // waitForStarted tells that the process runs, not that flock has its lock yet, so the lock
    // itself is polled for up to five seconds.
    ASSERT_TRUE(QTest::qWaitFor(heldElsewhere, 5000));

    auto third = another();
    const auto [accepted, offered] = connect(*third, DriveSession::kReadWrite);
    EXPECT_FALSE(accepted);
    // The position in the access box is compared directly with the session's constant, so the
    // order of the entries has to match the values of those constants.
    EXPECT_EQ(offered, DriveSession::kReadOnly);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Another program on this computer")) &&
                errors[0].contains(QStringLiteral("holds Read/Write access to this drive")))
        << errors[0].toStdString();
    // The refusal must reach the session as well as the dialog: it may not be left with the access
    // it was denied.
    EXPECT_NE(third->GetAccessMode(), DriveSession::kReadWrite);
    third->Disconnect();

    // The other program ends, and with it its hold.
    ASSERT_TRUE(other.waitForFinished(20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heldElsewhere(); }, 5000));
    // The refusal above left its message in errors; cleared, the list shows just what the last
    // attempt reports.
    errors.clear();
    auto fourth = another();
    EXPECT_TRUE(connect(*fourth, DriveSession::kReadWrite).first) << errors.join(QStringLiteral("; ")).toStdString();
    fourth->Disconnect();
}

// The keyboard reaches every field: Tab goes through them in the order they are laid out, the
// pane's fields between the interface and the access, and each label's letter takes its field.
TEST_F(ConnectDialogTest, TabFollowsTheLayoutAndEveryFieldHasItsLetter)
{
    ChannelEditorSet editors(*profile, devices);
    profile->setValue("Connect To Drive/Interface", channel_type::RS232);
    CConnectDialog dialog(*session, editors, *profile);
    dialog.show();
    // Qt gives keyboard focus to widgets of the active window, so the Tab walk cannot start before
    // the dialog is active.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Connect waits for a serial port to be chosen: disabled, it takes no focus.
    const QStringList expected = {"interface",  "driveAddress",    "serialPort",    "refreshPorts",   "baudRate",
                                  "autoDetect", "restoreDefaults", "accessControl", "checkForUpdate", "cancel"};
    find<QComboBox>(dialog, "interface")->setFocus();
    QStringList order;
    // Notes the focused field before each Tab, so the list begins with the interface box and ends
    // with Cancel, ten names in all.
    for (int i = 0; i < expected.size(); ++i) {
        QWidget* focus = QApplication::focusWidget();
        // An editable combo box's line edit stands for the combo box.
        while (focus != nullptr && focus->objectName().isEmpty())
            focus = focus->parentWidget();
        order << (focus != nullptr ? focus->objectName() : QStringLiteral("(none)"));
        // The key goes to the widget that really has the focus, which may be the inner line edit,
        // and not to the named parent found above.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, expected);

    QTest::keyClick(&dialog, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), find<QComboBox>(dialog, "accessControl"));
    QTest::keyClick(&dialog, Qt::Key_I, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), find<QComboBox>(dialog, "interface"));
    QTest::keyClick(&dialog, Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), find<QComboBox>(dialog, "baudRate"));
}

TEST_F(ConnectDialogTest, AFailedConnectKeepsTheDialogOpenWithTheReason)
{
    ChannelEditorSet editors(*profile, devices);
    editors.ethernetChannel.SetPort(9);  // nobody answers there
    profile->setValue("Connect To Drive/Interface", channel_type::Ethernet);
    profile->setValue("Connect To Drive/Network", 0x7F000001);
    CConnectDialog dialog(*session, editors, *profile);
    dialog.setErrorSink([this](const QString& text) { errors << text; });
    // The connect waits for an answer that does not come and gives up before the click returns, so
    // the message can be checked at once.
    QTest::mouseClick(find<QPushButton>(dialog, "connect"), Qt::LeftButton);
    // No drive answers: the message says where it was looked for.
    EXPECT_EQ(errors, QStringList{QStringLiteral("Could not connect to drive at 127.0.0.1: no drive answered.")});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(session->IsConnected());
}

// A value no drive can be reached with is refused when Connect is pressed, with the field and what
// is wrong with it named; nothing is connected, least of all at another address than the one shown.
TEST_F(ConnectDialogTest, AnAddressNoDriveHasIsRefusedNamingTheField)
{
    // A drive does answer on this line at 63, the address in the profile. A connect that quietly
    // fell back to it would succeed, and the checks for no connection would catch it.
    host::testing::ServedDrive served(host::testing::Line::PseudoTerminal, settings);
    auto& line = static_cast<motion::fieldbus::SerialChannel&>(served.Channel());
    std::filesystem::create_symlink(line.GetPortName(), devices + "/ttyUSB0");
    profile->setValue("Connect To Drive/Interface", channel_type::RS232);
    profile->setValue("Connect To Drive/Drive Address", 63);
    ChannelEditorSet editors(*profile, devices);
    const QString prefix = QStringLiteral("Please correct the connection parameters.\n\n");
    struct Case {
        const char* typed;  // keys the user types into the emptied box
        const char* shown;  // what the box then holds
        const char* reason;
    };
    // Typing 999 leaves 99 because the box takes two digits, so the message has to name the 99
    // shown. 0 is just below the range 1 to 63, and the empty box gets a wording of its own
    // because there is no number to quote.
    for (const Case& c : {
             Case{"999", "99", "Drive Address: 99 is not a drive address; a drive answers at 1 to 63."},
             Case{"0", "0", "Drive Address: 0 is not a drive address; a drive answers at 1 to 63."},
             Case{"", "", "Drive Address: enter the drive's address, 1 to 63."},
         }) {
        SCOPED_TRACE(c.typed);
        errors.clear();
        // A new dialog for every case starts again from the stored 63, which also shows that the
        // refused value before it was not saved.
        CConnectDialog dialog(*session, editors, *profile);
        dialog.setErrorSink([this](const QString& text) { errors << text; });
        auto* address = find<QLineEdit>(dialog, "driveAddress");
        ASSERT_EQ(address->text(), QStringLiteral("63"));
        address->setFocus();
        address->selectAll();
        // The box is emptied with a key of its own because the last case types nothing; without
        // this the selected 63 would stay in it.
        QTest::keyClick(address, Qt::Key_Backspace);
        QTest::keyClicks(address, QString::fromLatin1(c.typed));
        EXPECT_EQ(address->text(), QString::fromLatin1(c.shown));
        QTest::mouseClick(find<QPushButton>(dialog, "connect"), Qt::LeftButton);
        // Comparing the whole list asserts that exactly one message was given, as well as its
        // text.
        EXPECT_EQ(errors, QStringList{prefix + QString::fromLatin1(c.reason)});
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(session->IsConnected());
        EXPECT_EQ(profile->value("Connect To Drive/Drive Address").toInt(), 63);
    }

    // A typed IP address that is none.
    errors.clear();
    profile->setValue("Connect To Drive/Interface", channel_type::Ethernet);
    CConnectDialog dialog(*session, editors, *profile);
    dialog.setErrorSink([this](const QString& text) { errors << text; });
    auto* ip = find<QLineEdit>(dialog, "ipAddress");
    // The first number, 300, is above 255. The box still keeps the text, so the refusal can quote
    // what was typed.
    ip->setText(QStringLiteral("300.1.1.1"));
    Q_EMIT ip->editingFinished();
    QTest::mouseClick(find<QPushButton>(dialog, "connect"), Qt::LeftButton);
    EXPECT_EQ(errors, QStringList{prefix + QStringLiteral("Ip Address: \"300.1.1.1\" is not an IPv4 address (four "
                                                          "numbers 0 to 255, as 192.168.1.10).")});
    EXPECT_FALSE(session->IsConnected());
}

// The two ends are looked up by name and the walk runs from the first to the second: d to a gives
// d, c, b, a, and equal ends give that one port. An end that is not in the list, such as x, gives
// an empty range, and so do two empty names.
TEST(ScanForAmpDialogTest, ThePortRangeRunsFromStartToEndInEitherDirection)
{
    const QStringList ports = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    const struct {
        const char* start;
        const char* end;
        QStringList range;
    } cases[] = {
        {"a", "d", ports},
        {"d", "a", {QStringLiteral("d"), QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}},
        {"b", "b", {QStringLiteral("b")}},
        {"b", "x", {}},
        {"", "", {}},
    };
    // The ends are printed with a failure because all cases share this one check.
    for (const auto& c : cases)
        EXPECT_EQ(CScanForAmpDialog::portRange(ports, QString::fromLatin1(c.start), QString::fromLatin1(c.end)),
                  c.range)
            << c.start << "-" << c.end;
}

TEST_F(ConnectDialogTest, AutoDetectFindsTheDriveOnAPseudoTerminalAndFillsThePane)
{
    host::testing::ServedDrive served(host::testing::Line::PseudoTerminal, settings);
    auto& line = static_cast<motion::fieldbus::SerialChannel&>(served.Channel());
    std::filesystem::create_symlink(line.GetPortName(), devices + "/ttyUSB0");
    profile->setValue("Connect To Drive/Interface", channel_type::RS232);
    // Differs from the rate the drive is found at, so the 115200 expected in the pane at the end
    // must come from the scan.
    profile->setValue("Connect To Drive/Baud Rate", 9600);
    ChannelEditorSet editors(*profile, devices);
    CConnectDialog dialog(*session, editors, *profile);
    // The profile selects RS232, so the pane shown is the serial one. The cast is checked because
    // the scan runner exists on that type.
    auto* pane = dynamic_cast<ChannelPane_Serial*>(dialog.pane());
    ASSERT_NE(pane, nullptr);
    QStringList warnings;
    // Stands in for running the scan dialog: the pane hands over the dialog, the test works it by
    // its widgets, and the returned result tells the pane how it ended. The locals are captured by
    // reference, which holds because they outlive the click on Auto Detect below.
    pane->setScanRunner([&](CScanForAmpDialog& scan) {
        scan.setWarningSink([&](const QString& text) { warnings << text; });
        EXPECT_EQ(find<QComboBox>(scan, "rangeStart")->currentText().toStdString(), devices + "/ttyUSB0");
        auto* apply = find<QPushButton>(scan, "applySettings");
        // There is nothing to apply before a drive is found, so the button turning enabled serves
        // below as the sign of success.
        EXPECT_FALSE(apply->isEnabled());
        QTest::mouseClick(find<QPushButton>(scan, "startScan"), Qt::LeftButton);
        // Waits for either outcome, so a scan that ends with a warning is noticed at once and not
        // after the full minute.
        EXPECT_TRUE(QTest::qWaitFor([&] { return apply->isEnabled() || !warnings.isEmpty(); }, 60000));
        EXPECT_EQ(find<QLineEdit>(scan, "scanStatus")->text(), QStringLiteral("Found drive"));
        EXPECT_EQ(find<QLineEdit>(scan, "foundAddress")->text(), QStringLiteral("63"));
        EXPECT_EQ(find<QLineEdit>(scan, "foundBaudRate")->text(), QStringLiteral("115200"));
        EXPECT_EQ(find<QLineEdit>(scan, "foundPort")->text().toStdString(), devices + "/ttyUSB0");
        // The bar stands at 1000 once a drive is found.
        EXPECT_EQ(find<QProgressBar>(scan, "scanProgress")->value(), 1000);
        // Accepting the scan is what carries the found values over; the dialog's fields are
        // checked for them after the pane has taken the result.
        QTest::mouseClick(apply, Qt::LeftButton);
        return scan.result();
    });
    QTest::mouseClick(find<QPushButton>(dialog, "autoDetect"), Qt::LeftButton);

    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(find<QLineEdit>(dialog, "driveAddress")->text(), QStringLiteral("63"));
    EXPECT_EQ(find<QComboBox>(dialog, "baudRate")->currentText(), QStringLiteral("115200"));
    EXPECT_EQ(find<QComboBox>(dialog, "serialPort")->currentText().toStdString(), devices + "/ttyUSB0");
}

TEST_F(ConnectDialogTest, CancelStopsAScanOfASilentLine)
{
    // A pseudo-terminal nobody answers on.
    const int silent = ::posix_openpt(O_RDWR | O_NOCTTY);
    // The master end is held open by the test and nothing reads or writes it, so the port can be
    // opened but stays silent.
    ASSERT_GE(silent, 0);
    ASSERT_EQ(::grantpt(silent), 0);
    ASSERT_EQ(::unlockpt(silent), 0);
    std::filesystem::create_symlink(::ptsname(silent), devices + "/ttyUSB0");
    {
        // The block destroys the dialog before the terminal's master is closed, so the line does
        // not go away under the scan.
        CScanForAmpDialog scan(nullptr, devices);
        QStringList warnings;
        scan.setWarningSink([&](const QString& text) { warnings << text; });
        QTest::mouseClick(find<QPushButton>(scan, "startScan"), Qt::LeftButton);
        auto* status = find<QLineEdit>(scan, "scanStatus");
        // The status text shows that a port is really being searched. Cancelling before that would
        // test a scan that had not begun.
        EXPECT_TRUE(QTest::qWaitFor([&] { return status->text().startsWith(QStringLiteral("Searching for drive on")); },
                                    10000));
        EXPECT_TRUE(scan.scanning());
        QTest::mouseClick(find<QPushButton>(scan, "cancel"), Qt::LeftButton);
        EXPECT_EQ(scan.result(), QDialog::Rejected);
        // Lets events still queued by the stopped scan arrive, so a late warning or result would
        // show in the checks that follow.
        QApplication::processEvents();
        EXPECT_TRUE(warnings.isEmpty());  // a cancelled scan reports nothing
        EXPECT_NE(find<QLineEdit>(scan, "scanStatus")->text(), QStringLiteral("Found drive"));
    }
    ::close(silent);
}

TEST(TravelConfirmationTest, TheButtonsCarryTheTravelWithTwoDecimals)
{
    // This test has no fixture to create the application, and it must exist before the first
    // dialog.
    qortest::EnsureApplication();
    CConnectionFailureDialog rotary;
    rotary.SetRevolutions(1.5);
    rotary.show();
    // The value is padded to two decimals, 1.5 to 1.50. The texts are read after show, with the
    // values set beforehand.
    EXPECT_EQ(rotary.findChild<QPushButton*>(QStringLiteral("confirmTravel"))->text(),
              QStringLiteral("The motor rotated 1.50 revolutions in each direction."));
    EXPECT_EQ(rotary.findChild<QPushButton*>(QStringLiteral("denyTravel"))->text(),
              QStringLiteral("The motor did not rotate 1.50 revolutions in each direction.  Edit the Motor Data."));
    QTest::mouseClick(rotary.findChild<QPushButton*>(QStringLiteral("confirmTravel")), Qt::LeftButton);
    EXPECT_EQ(rotary.result(), QDialog::Accepted);

    CConnectionFailureDialog linear;
    // With linear set, the text uses the distance and its unit in place of the revolutions.
    linear.SetLinear(true);
    linear.SetDistance(2.5);
    linear.SetUnits(QStringLiteral("mm"));
    linear.show();
    EXPECT_EQ(linear.findChild<QPushButton*>(QStringLiteral("confirmTravel"))->text(),
              QStringLiteral("The motor traveled 2.50 mm in each direction."));
    // The two buttons are the dialog's two results: confirming accepted the rotary one above,
    // denying rejects this one.
    QTest::mouseClick(linear.findChild<QPushButton*>(QStringLiteral("denyTravel")), Qt::LeftButton);
    EXPECT_EQ(linear.result(), QDialog::Rejected);
}

}  // namespace
}  // namespace jov::setup::qor
