// The network settings form end to end: simulated drives on CANopen, EtherCAT, EtherNet/IP and
// serial networks, served on UDP (one on a pseudo-terminal) and connected through a drive
// session; values typed into the real widgets are checked, applied, and read back from the drive.

#include "app/FormSession.h"
#include "config/cache/ObjectIds.h"
#include "app/session/SessionTestSupport.h"
#include "config/cache/CacheEditor.h"
#include "control/resources/DriveTransferHost.h"
#include "drivesim/motion/MovingDrive.h"
#include "framework/ControlId.h"
#include "framework/FormTestSupport.h"
#include "gui/network/CANPanes.h"
#include "gui/network/CANProtocolEditor.h"
#include "gui/network/CNetworkConfigView.h"
#include "gui/network/ConnectionEditor.h"
#include "gui/network/NetworkPanes.h"
#include "model/DriveModel.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/protocol/NetworkTransfer.h"
#include "WaitUntil.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <chrono>

namespace jov::setup::qor {
namespace {

namespace host = motion::host;
namespace transfer = motion::drive::transfer;
using mfcext::mvc::FindControl;

constexpr int kProtocolIndex = 42;
// Interface ids a drive reports, and the network each stands for.
constexpr std::uint16_t kUsbInterface = 0;  // what the simulated drive reports unless told otherwise
constexpr std::uint16_t kSerialInterface = 1;
constexpr std::uint16_t kCANopenInterface = 2;
constexpr std::uint16_t kEtherCATInterface = 3;
constexpr std::uint16_t kPowerLinkInterface = 4;  // Ethernet Powerlink unless its setup data chooses another
constexpr std::uint16_t kEthernetIPInterface = 6;

// Where the drive keeps what the form edits.
using jov::motion::drive::config::kPrimaryChannelConfig;
constexpr int kLinkObject = 71;
constexpr int kCANAddress = 9;
constexpr int kSerialConnection = 13;
constexpr int kSerialBitRate = 14;
constexpr int kSerialAddress = 15;
constexpr int kInitialMode = 10;
constexpr int kLifetimeObject = 141;
constexpr int kGuardTimeObject = 142;

// Types the text into the edit as a user does and commits it with the key: Return, or Tab to
// leave the field. What the commit shows comes once the focus has settled.
void Type(QLineEdit* edit, const QString& text, Qt::Key key = Qt::Key_Return)
{
    // A balloon left by the last refusal is a window of its own: the form's window takes the
    // keyboard back first.
    QToolTip::hideText();
    QApplication::setActiveWindow(edit->window());
    edit->setFocus();
    QApplication::processEvents();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, key);
    QApplication::processEvents();
}

void Choose(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

QStringList Items(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

class NetworkForm : public ::testing::Test {
protected:
    void Connect(std::uint16_t interfaceId, host::testing::Line line = host::testing::Line::Udp)
    {
        transfer::TransferSet::SetEnvironment(&transferHost, &transferFactory);
        settings.protocolIndex = kProtocolIndex;
        settings.identity.interfaceId = interfaceId;
        settings.memory.file = memory.Path();
        settings.memory.storeTime = std::chrono::milliseconds(20);
        served = std::make_unique<host::testing::ServedDrive>(line, settings);
        ConnectSession();
    }
    // A new session on the served drive, connected and uploaded.
    void ConnectSession()
    {
        session = std::make_unique<drive::HostDriveSession>(recorded.environment);
        session->InitPresence();
        std::string error;
        ASSERT_TRUE(session->ConnectDrive(served->Channel(), 1, error)) << error;
        ASSERT_TRUE(session->SetAccessMode(mfcext::mvc::DriveSession::kReadWrite));
        ASSERT_TRUE(session->UploadFromDrive());
        formSession = std::make_unique<FormSession>(*session);
        app.SetCurrentFormSession(formSession.get());
    }
    void TearDown() override
    {
        Close();
        transfer::TransferSet::SetEnvironment(nullptr, nullptr);
    }
    // Closes the form and the session.
    void Close()
    {
        delete frame;
        frame = nullptr;
        app.SetCurrentFormSession(nullptr);
        formSession.reset();
        if (session != nullptr) {
            transfer::TransferSet::Remove(session->GetDriveController());
            session->Disconnect();
            session.reset();
        }
    }

    CNetworkConfigView* Open()
    {
        frame = new QWidget;
        frame->setWindowTitle(QStringLiteral("Network Station Settings"));
        auto* view = new CNetworkConfigView(formSession.get());
        (new QVBoxLayout(frame))->addWidget(view);
        view->OnInitialUpdate();
        qortest::ShowActive(*frame);
        return view;
    }

    template <class T>
    T DriveValue(int object, int parameter)
    {
        T value{};
        served->Catalogue().Dictionary().WithEditor(
            [&](motion::drive::config::CacheEditor& editor) { return editor.getValue<T>(object, parameter, value); });
        return value;
    }

    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const auto& box : app.boxes)
            texts << box.text;
        return texts;
    }

    QApplication& qtApp = qortest::EnsureApplication();
    host::DriveTransferHost transferHost;
    transfer::DriveTransferFactory transferFactory;
    drive::testing::TemporaryFolder folder{"qor-network"};
    drive::testing::RecordedEnvironment recorded{folder.Path()};
    host::testing::TemporaryFile memory{"qor-network-nvm"};
    motion::drivesim::CatalogueDriveSettings settings;
    std::unique_ptr<host::testing::ServedDrive> served;
    std::unique_ptr<drive::HostDriveSession> session;
    std::unique_ptr<FormSession> formSession;
    qortest::RecordingApp app;
    QWidget* frame = nullptr;
};

TEST_F(NetworkForm, CANopenNodeIdModeAndNodeGuardingReachTheDrive)
{
    Connect(kCANopenInterface);
    CNetworkConfigView* view = Open();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("CANopen Settings"));
    ASSERT_NE(view->FieldbusPane(), nullptr);
    EXPECT_EQ(view->IpPane(), nullptr);
    ASSERT_NE(view->ModePane(), nullptr);
    ASSERT_NE(view->NodeGuardPane(), nullptr);

    CFieldbusConfigPane* pane = view->FieldbusPane();
    EXPECT_EQ(FindControl<QLabel>(pane, CFieldbusConfigPane::IdNetworkName)->text(), QStringLiteral("CANopen"));
    EXPECT_EQ(FindControl<QLabel>(pane, CFieldbusConfigPane::IdRateLabel)->text(), QStringLiteral("&Bit Rate:"));
    EXPECT_EQ(FindControl<QLabel>(pane, CFieldbusConfigPane::IdRateUnits)->text(), QStringLiteral("kbits/s"));
    EXPECT_EQ(Items(FindControl<QComboBox>(pane, CFieldbusConfigPane::IdRate)),
              (QStringList{"125", "250", "500", "1000"}));
    EXPECT_TRUE(FindControl<QComboBox>(pane, CFieldbusConfigPane::IdSerialType)->isHidden());
    EXPECT_TRUE(FindControl<QWidget>(pane, CFieldbusConfigPane::IdAddress)->isEnabled())
        << "the drive is reached over UDP, not over its CAN link";

    // Node ids run from 1 to 127: a refused one leaves the shown id and the model as they were.
    auto* address = FindControl<QLineEdit>(pane, CFieldbusConfigPane::IdAddress);
    const QString before = address->text();
    Type(address, QStringLiteral("200"));
    EXPECT_TRUE(app.boxes.empty()) << "a balloon, as on the other forms";
    EXPECT_EQ(pane->Controls().LastBalloon().text, QStringLiteral("Node ID must be between 1 and 127"));
    EXPECT_EQ(address->text(), before);
    EXPECT_FALSE(pane->IsResetNoteShown());
    Type(address, QStringLiteral("5"));
    EXPECT_TRUE(app.boxes.empty());
    EXPECT_TRUE(pane->IsResetNoteShown());
    EXPECT_TRUE(view->IsMarkedModified());

    auto* mode = FindControl<QComboBox>(view->ModePane(), CCANModeConfigPane::IdMode);
    Choose(mode, QStringLiteral("Cyclic Position (8)"));
    auto* guardTime = FindControl<QLineEdit>(view->NodeGuardPane(), CCANConfigPane::IdGuardTime);
    auto* lifetime = FindControl<QLineEdit>(view->NodeGuardPane(), CCANConfigPane::IdLifetime);
    Type(guardTime, QStringLiteral("250"));
    Type(lifetime, QStringLiteral("3"));
    EXPECT_EQ(guardTime->text(), QStringLiteral("250"));
    EXPECT_EQ(lifetime->text(), QStringLiteral("3"));

    app.boxes.clear();
    view->OnApplyChanges();
    ASSERT_FALSE(app.boxes.empty());
    EXPECT_EQ(app.boxes[0].title, QStringLiteral("Store to NVM Required"));
    EXPECT_EQ(app.operations, (std::vector<std::string>{"store", "reset"}));
    EXPECT_TRUE(view->LastApplySucceeded());
    EXPECT_FALSE(view->IsMarkedModified());
    EXPECT_TRUE(qortest::WaitUntil([&] { return DriveValue<unsigned short>(kLinkObject, kCANAddress) == 5; }));
    EXPECT_TRUE(qortest::WaitUntil([&] { return DriveValue<unsigned short>(kLinkObject, kInitialMode) == 8; }));
    EXPECT_TRUE(qortest::WaitUntil([&] { return DriveValue<unsigned short>(kGuardTimeObject, 0) == 250; }));
    EXPECT_TRUE(qortest::WaitUntil([&] { return DriveValue<unsigned short>(kLifetimeObject, 0) == 3; }));
}

TEST_F(NetworkForm, CANopenCyclicPeriodAndInitialModeShowAndCheckTheirRanges)
{
    Connect(kCANopenInterface);
    CNetworkConfigView* view = Open();
    CCANModeConfigPane* modePane = view->ModePane();
    ASSERT_NE(modePane, nullptr);
    auto* period = FindControl<QLineEdit>(modePane, CCANModeConfigPane::IdPeriod);
    Type(period, QStringLiteral("0.0005"));
    EXPECT_EQ(modePane->Controls().LastBalloon().text,
              QStringLiteral("Cyclic Period must be between 0.001 and 1000 msec"));
    for (const char* accepted : {"0.001", "1000"}) {
        Type(period, QLatin1String(accepted));
        EXPECT_EQ(period->text(), QLatin1String(accepted));
        EXPECT_NEAR(formSession->GetDriveModel1()->GetProtocol().canopenSettings.GetCyclicPeriod(),
                    QByteArray(accepted).toDouble() / 1000.0, 1e-12);
    }

    // A mode the list does not offer shows as "Unknown".
    auto& canSettings = formSession->GetDriveModel1()->GetProtocol().canopenSettings;
    auto* mode = FindControl<QComboBox>(modePane, CCANModeConfigPane::IdMode);
    canSettings.SetProtocolWord(42);
    modePane->UpdateControls();
    EXPECT_EQ(mode->currentText(), QStringLiteral("Unknown"));
    EXPECT_EQ(mode->currentData().toInt(), CCANModeConfigPane::kUnknownMode);
    const bool secondConfiguration = formSession->GetDriveModel1()->GetControl().driveConfiguration.GetFlag(0) != 0;
    EXPECT_EQ(mode->findText(QStringLiteral("Config 1 (222)")) >= 0, secondConfiguration);
}

// Each test leaves at most one refusal: a field whose refusal is fresh takes the focus back.
TEST_F(NetworkForm, CANopenGuardTimeIsShownRoundedAndRangeChecked)
{
    Connect(kCANopenInterface);
    CNetworkConfigView* view = Open();
    ASSERT_NE(view->NodeGuardPane(), nullptr);
    // Guard times are shown in whole milliseconds, rounded.
    auto& canSettings = formSession->GetDriveModel1()->GetProtocol().canopenSettings;
    auto* guardTime = FindControl<QLineEdit>(view->NodeGuardPane(), CCANConfigPane::IdGuardTime);
    canSettings.SetGuardTime(0.0996);
    view->NodeGuardPane()->UpdateControls();
    EXPECT_EQ(guardTime->text(), QStringLiteral("100"));
    canSettings.SetGuardTime(0.0994);
    view->NodeGuardPane()->UpdateControls();
    EXPECT_EQ(guardTime->text(), QStringLiteral("99"));
    Type(guardTime, QStringLiteral("70000"));
    EXPECT_TRUE(view->NodeGuardPane()->Controls().LastBalloon().text.startsWith(QStringLiteral("Allowed range is")))
        << view->NodeGuardPane()->Controls().LastBalloon().text.toStdString();
    EXPECT_EQ(guardTime->text(), QStringLiteral("99"));
}

TEST_F(NetworkForm, EtherCATShowsTheStationAliasAndNoNodeGuarding)
{
    Connect(kEtherCATInterface);
    CNetworkConfigView* view = Open();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("EtherCAT Settings"));
    ASSERT_NE(view->IpPane(), nullptr);
    EXPECT_EQ(view->FieldbusPane(), nullptr);
    EXPECT_NE(view->ModePane(), nullptr);
    EXPECT_EQ(view->NodeGuardPane(), nullptr);
    CIPConfigPane* pane = view->IpPane();
    EXPECT_EQ(FindControl<QLabel>(pane, CIPConfigPane::IdAddressLabel)->text(), QStringLiteral("Station Alias:"));
    EXPECT_FALSE(FindControl<QWidget>(pane, CIPConfigPane::IdAddress)->isHidden());
    EXPECT_TRUE(FindControl<QWidget>(pane, CIPConfigPane::IdIpAddress)->isHidden());
    EXPECT_TRUE(FindControl<QWidget>(pane, CIPConfigPane::IdIpMask)->isHidden());

    CANProtocolEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    EXPECT_FALSE(editor.requiresParameter(CANProtocolEditor::kGuardTime));
    EXPECT_FALSE(editor.acceptIntParam(CANProtocolEditor::kGuardTime, 100));
    EXPECT_FALSE(editor.acceptIntParam(CANProtocolEditor::kLifetimeFactor, 3));

    auto* alias = FindControl<QLineEdit>(pane, CIPConfigPane::IdAddress);
    Type(alias, QStringLiteral("256"));
    EXPECT_EQ(pane->Controls().LastBalloon().text, QStringLiteral("Station Alias must be between 1 and 255"));
    Type(alias, QStringLiteral("17"));
    EXPECT_EQ(formSession->GetDriveModel1()->GetProtocol().network.address, 17);
}

TEST_F(NetworkForm, EthernetIPTakesEveryHostOfItsSubnetAndRefusesOthers)
{
    Connect(kEthernetIPInterface);
    CNetworkConfigView* view = Open();
    ASSERT_NE(view->IpPane(), nullptr);
    EXPECT_EQ(view->ModePane(), nullptr);
    CIPConfigPane* pane = view->IpPane();
    EXPECT_TRUE(FindControl<QWidget>(pane, CIPConfigPane::IdAddress)->isHidden()) << "EtherNet/IP has no address";
    auto* ip = FindControl<QLineEdit>(pane, CIPConfigPane::IdIpAddress);
    auto* mask = FindControl<QLineEdit>(pane, CIPConfigPane::IdIpMask);
    auto* gateway = FindControl<QLineEdit>(pane, CIPConfigPane::IdIpGateway);
    ASSERT_FALSE(ip->isHidden());
    ASSERT_TRUE(ip->isEnabled());

    EXPECT_FALSE(pane->IsResetNoteShown());
    Type(ip, QStringLiteral("192.168.1.10"));
    Type(mask, QStringLiteral("255.255.255.128"));
    Type(gateway, QStringLiteral("192.168.1.1"));
    EXPECT_TRUE(view->IsMarkedModified());
    EXPECT_TRUE(pane->IsResetNoteShown()) << "the drive takes a new address once stored and reset";
    EXPECT_TRUE(pane->RequiresStore());
    view->OnApplyChanges();
    // Applied, the program offers the store the new address needs.
    ASSERT_EQ(BoxTexts().size(), 1);
    EXPECT_TRUE(BoxTexts().front().startsWith(QLatin1String("Applying these changes requires drive parameters to be "
                                                            "stored to non-volatile memory.")));
    app.boxes.clear();
    EXPECT_TRUE(view->LastApplySucceeded());
    EXPECT_TRUE(qortest::WaitUntil([&] { return DriveValue<unsigned int>(kPrimaryChannelConfig, 2) == 0xC0A8010Au; }));
    EXPECT_TRUE(qortest::WaitUntil([&] { return DriveValue<unsigned int>(kPrimaryChannelConfig, 3) == 0xFFFFFF80u; }));
    EXPECT_TRUE(qortest::WaitUntil([&] { return DriveValue<unsigned int>(kPrimaryChannelConfig, 4) == 0xC0A80101u; }));

    // The subnet's own address and a mask that is none are refused when the form is applied.
    Type(ip, QStringLiteral("192.168.1.0"));
    Type(mask, QStringLiteral("255.255.255.0"));
    view->OnApplyChanges();
    EXPECT_FALSE(view->LastApplySucceeded());
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("IP address: 192.168.1.0 is not a host address in the subnet "
                                                     "identified by IP Mask: 255.255.255.0")});
    Type(ip, QStringLiteral("192.168.1.10"));
    Type(mask, QStringLiteral("255.0.255.0"));
    app.boxes.clear();
    EXPECT_FALSE(view->ValidateAll());
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("IP Mask: 255.0.255.0 is not a valid subnet mask")});
    EXPECT_EQ(DriveValue<unsigned int>(kPrimaryChannelConfig, 2), 0xC0A8010Au) << "nothing refused reached the drive";

    // Half an address, or one with a number above 255, is no address: leaving the field says so and
    // shows the one the model keeps.
    for (const char* typed : {"10.0.", "300.1.1.1"}) {
        SCOPED_TRACE(typed);
        QTest::qWait(260);  // a balloon the same control showed a moment ago is not shown again
        Type(ip, QString::fromLatin1(typed));
        EXPECT_EQ(pane->Controls().LastBalloon().text,
                  QStringLiteral("%1 is not an IP address: four numbers from 0 to 255, separated by dots.")
                      .arg(QLatin1String(typed)));
        EXPECT_EQ(ip->text(), QStringLiteral("192.168.1.10"));
    }
}

// An IP entry that is no address is refused as any input: the field and the form are as they were
// (typing it passed through whole addresses, "192.168.1.3" on the way to "192.168.1.300"), and a
// change made before it stands.
TEST_F(NetworkForm, ARefusedIpEntryLeavesTheFormAsItWas)
{
    Connect(kEthernetIPInterface);
    CNetworkConfigView* view = Open();
    CIPConfigPane* pane = view->IpPane();
    ASSERT_NE(pane, nullptr);
    auto* ip = FindControl<QLineEdit>(pane, CIPConfigPane::IdIpAddress);
    const QString drives = ip->text();
    const auto held = [&] { return formSession->GetDriveModel1()->GetProtocol().network.ipAddress; };
    const std::uint32_t before = held();
    ASSERT_FALSE(view->IsMarkedModified());
    for (const char* typed : {"300.1.1.1", "192.168.1.300"}) {
        SCOPED_TRACE(typed);
        QTest::qWait(260);  // a balloon the same control showed a moment ago is not shown again
        Type(ip, QString::fromLatin1(typed));
        EXPECT_TRUE(pane->Controls().LastBalloon().text.startsWith(QLatin1String(typed)));
        EXPECT_EQ(ip->text(), drives);
        EXPECT_EQ(held(), before);
        EXPECT_FALSE(view->IsMarkedModified());
        EXPECT_FALSE(pane->IsResetNoteShown());
        EXPECT_FALSE(pane->RequiresStore());
    }

    Type(ip, QStringLiteral("192.168.1.10"));
    ASSERT_TRUE(view->IsMarkedModified());
    QTest::qWait(260);
    Type(ip, QStringLiteral("192.168.1.300"));
    EXPECT_EQ(ip->text(), QStringLiteral("192.168.1.10"));
    EXPECT_EQ(held(), 0xC0A8010Au);
    EXPECT_TRUE(view->IsMarkedModified()) << "the change before the refused entry stands";
    EXPECT_TRUE(pane->IsResetNoteShown());
}

// On Ethernet Powerlink the IP address follows the node id, which the form says; a node id that is
// none (the factory's 0) gives no address (it read 192.168.100.0), and the address the program
// reaches the drive at is named when it is another.
TEST_F(NetworkForm, PowerlinkShowsTheAddressItsNodeIdGivesAndWhereTheDriveIsReached)
{
    Connect(kPowerLinkInterface);
    CNetworkConfigView* view = Open();
    CIPConfigPane* pane = view->IpPane();
    ASSERT_NE(pane, nullptr);
    auto* ip = FindControl<QLineEdit>(pane, CIPConfigPane::IdIpAddress);
    auto* node = FindControl<QLineEdit>(pane, CIPConfigPane::IdAddress);
    ASSERT_EQ(node->text(), QStringLiteral("0"));
    EXPECT_EQ(ip->text(), QString());
    EXPECT_FALSE(ip->isEnabled()) << "the node id sets it";
    const QString reached = QStringLiteral(" The program reaches the drive at 127.0.0.1.");
    EXPECT_EQ(pane->PowerLinkNote(), QStringLiteral("On Ethernet Powerlink the IP address follows the Node ID: "
                                                    "192.168.100.<Node ID>, Node ID 1 to 254.") +
                                         reached);
    Type(node, QStringLiteral("12"));
    EXPECT_EQ(ip->text(), QStringLiteral("192.168.100.12"));
    EXPECT_TRUE(pane->PowerLinkNote().endsWith(reached));
}

TEST_F(NetworkForm, SerialLineTypeLimitsTheBaudRates)
{
    Connect(kSerialInterface);
    CNetworkConfigView* view = Open();
    ASSERT_NE(view->FieldbusPane(), nullptr);
    EXPECT_EQ(view->ModePane(), nullptr);
    CFieldbusConfigPane* pane = view->FieldbusPane();
    auto* serialType = FindControl<QComboBox>(pane, CFieldbusConfigPane::IdSerialType);
    auto* rate = FindControl<QComboBox>(pane, CFieldbusConfigPane::IdRate);
    EXPECT_FALSE(serialType->isHidden());
    EXPECT_EQ(FindControl<QLabel>(pane, CFieldbusConfigPane::IdRateLabel)->text(), QStringLiteral("&Baud Rate:"));
    ASSERT_TRUE(serialType->isEnabled()) << "the drive is reached over UDP";

    Choose(serialType, QStringLiteral("2-Wire RS485"));
    EXPECT_EQ(rate->count(), 12);
    Choose(rate, QStringLiteral("230400"));
    EXPECT_EQ(formSession->GetDriveModel1()->GetProtocol().network.baudRate, 230400);
    Choose(serialType, QStringLiteral("RS232"));
    EXPECT_EQ(Items(rate), (QStringList{"9600", "19200", "38400", "57600", "115200"}));
    EXPECT_EQ(rate->currentText(), QStringLiteral("115200"));
    EXPECT_EQ(formSession->GetDriveModel1()->GetProtocol().network.baudRate, 115200);
    EXPECT_TRUE(pane->RequiresStore());

    // Throwing the edits away puts the working model back to the drive's.
    view->DiscardChanges();
    EXPECT_EQ(formSession->GetDriveModel1()->GetProtocol().network,
              formSession->GetDriveModel0()->GetProtocol().network);
}

// A drive as it leaves the factory answers at 63 on its serial line: the form shows that address,
// and a change of the rate applies without a word about the address.
TEST_F(NetworkForm, AShippedDriveShowsItsAddressAndAppliesWithoutAnError)
{
    for (const std::uint16_t interfaceId : {kSerialInterface, kUsbInterface}) {
        SCOPED_TRACE(interfaceId);
        Connect(interfaceId);
        CNetworkConfigView* view = Open();
        CFieldbusConfigPane* pane = view->FieldbusPane();
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(FindControl<QLineEdit>(pane, CFieldbusConfigPane::IdAddress)->text(), QStringLiteral("63"));
        app.boxes.clear();
        Choose(FindControl<QComboBox>(pane, CFieldbusConfigPane::IdRate), QStringLiteral("57600"));
        view->OnApplyChanges();
        EXPECT_TRUE(view->LastApplySucceeded());
        ASSERT_EQ(app.boxes.size(), 1u) << BoxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(app.boxes[0].title, QStringLiteral("Store to NVM Required")) << "the only question is the store";
        EXPECT_EQ(DriveValue<unsigned short>(kLinkObject, kSerialAddress), 63);
        Close();
    }
}

// The simulated drive as the drivesim program serves it on a serial line at 115200 baud: a serial
// drive, which keeps the rate its line runs at.
TEST_F(NetworkForm, ASerialDriveReachedOverItsSerialLinkKeepsItsSettings)
{
    motion::drivesim::ServeOnSerialLine(settings, 115200);
    // As the drivesim program starts it, with its motor, whose factory settings come in too.
    motion::drivesim::MovingDrive::Prepare(settings, motion::drivesim::ShippedMotor());
    Connect(kSerialInterface, host::testing::Line::PseudoTerminal);
    CNetworkConfigView* view = Open();
    ASSERT_NE(view->FieldbusPane(), nullptr);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Serial Settings"));
    EXPECT_EQ(FindControl<QLabel>(view->FieldbusPane(), CFieldbusConfigPane::IdNetworkName)->text(),
              QStringLiteral("Serial"));
    EXPECT_EQ(FindControl<QComboBox>(view->FieldbusPane(), CFieldbusConfigPane::IdRate)->currentData().toInt(), 115200);
    for (int id : {CFieldbusConfigPane::IdAddress, CFieldbusConfigPane::IdRate, CFieldbusConfigPane::IdSerialType}) {
        EXPECT_FALSE(FindControl<QWidget>(view->FieldbusPane(), id)->isEnabled()) << id;
    }
}

// The simulated drive as it starts: on USB, with the serial link of a serial drive.
TEST_F(NetworkForm, ADriveOnUsbShowsTheSerialLinkItHolds)
{
    Connect(kUsbInterface);
    CNetworkConfigView* view = Open();
    CFieldbusConfigPane* pane = view->FieldbusPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(FindControl<QLabel>(pane, CFieldbusConfigPane::IdNetworkName)->text(), QStringLiteral("USB"));
    auto* address = FindControl<QLineEdit>(pane, CFieldbusConfigPane::IdAddress);
    auto* rate = FindControl<QComboBox>(pane, CFieldbusConfigPane::IdRate);
    auto* serialType = FindControl<QComboBox>(pane, CFieldbusConfigPane::IdSerialType);
    EXPECT_EQ(address->text(), QString::number(DriveValue<unsigned short>(kLinkObject, kSerialAddress)));
    const auto lineType = DriveValue<unsigned short>(kLinkObject, kSerialConnection) & 0x7u;
    EXPECT_EQ(serialType->currentData().toUInt(), lineType);
    EXPECT_FALSE(serialType->isHidden());
    EXPECT_EQ(rate->count(), lineType == 0 ? 5 : 12);
    const auto rateCode = DriveValue<unsigned short>(kLinkObject, kSerialBitRate);
    EXPECT_EQ(rate->currentData().toInt(), transfer::protocol::NetworkTransfer::CodeToRate(1, rateCode).value_or(-1));
    for (QWidget* control : {static_cast<QWidget*>(address), static_cast<QWidget*>(rate)})
        EXPECT_TRUE(control->isEnabled()) << "the drive is reached over UDP, not over its serial link";

    // The address stored reads back after the drive restarted from its memory and was connected again.
    Type(address, QStringLiteral("5"));
    EXPECT_TRUE(app.boxes.empty());
    view->OnApplyChanges();
    EXPECT_TRUE(view->LastApplySucceeded());
    EXPECT_TRUE(qortest::WaitUntil([&] { return DriveValue<unsigned short>(kLinkObject, kSerialAddress) == 5; }));
    ASSERT_TRUE(session->GetDriveController()->StoreConfiguration());
    Close();
    served->Restart();
    ConnectSession();
    EXPECT_EQ(FindControl<QLineEdit>(Open()->FieldbusPane(), CFieldbusConfigPane::IdAddress)->text(),
              QStringLiteral("5"));
}

TEST_F(NetworkForm, ADriveOnUsbReachedOverASerialLineKeepsItsSettings)
{
    Connect(kUsbInterface, host::testing::Line::PseudoTerminal);
    CFieldbusConfigPane* pane = Open()->FieldbusPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(FindControl<QLineEdit>(pane, CFieldbusConfigPane::IdAddress)->text(),
              QString::number(DriveValue<unsigned short>(kLinkObject, kSerialAddress)));
    EXPECT_GT(FindControl<QComboBox>(pane, CFieldbusConfigPane::IdRate)->count(), 0);
    for (int id : {CFieldbusConfigPane::IdAddress, CFieldbusConfigPane::IdRate, CFieldbusConfigPane::IdSerialType})
        EXPECT_FALSE(FindControl<QWidget>(pane, id)->isEnabled()) << id;
}

// Leaving the address field answers as Return does: the refused input goes, the field keeps the
// focus, and the reason is shown, naming the value.
TEST_F(NetworkForm, LeavingTheAddressFieldRefusesAsReturnDoes)
{
    Connect(kUsbInterface);
    CNetworkConfigView* view = Open();
    CFieldbusConfigPane* pane = view->FieldbusPane();
    ASSERT_NE(pane, nullptr);
    auto* address = FindControl<QLineEdit>(pane, CFieldbusConfigPane::IdAddress);
    const QString before = address->text();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Return");
        app.boxes.clear();
        Type(address, QStringLiteral("12abc"), key);
        EXPECT_EQ(address->text(), before);
        EXPECT_TRUE(address->hasFocus());
        EXPECT_EQ(address->selectedText(), before);
        EXPECT_EQ(pane->Controls().LastBalloon().title, QStringLiteral("Input Error"));
        EXPECT_EQ(pane->Controls().LastBalloon().text, QStringLiteral("Please enter a valid number."));
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("Please enter a valid number.")));
        EXPECT_TRUE(app.boxes.empty());

        Type(address, QStringLiteral("64"), key);
        EXPECT_TRUE(app.boxes.empty());
        EXPECT_EQ(pane->Controls().LastBalloon().text, QStringLiteral("Drive Address must be between 1 and 63"));
        EXPECT_EQ(address->text(), before);
        EXPECT_TRUE(address->hasFocus());
        EXPECT_EQ(formSession->GetDriveModel1()->GetProtocol().network.address, before.toInt());
        EXPECT_FALSE(pane->IsResetNoteShown()) << "nothing was changed";
    }
}

}  // namespace
}  // namespace jov::setup::qor
