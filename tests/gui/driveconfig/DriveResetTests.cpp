// Apply, store and reset as an engineer runs them: the program's application and main window, the
// Drive Settings and Network Station Settings forms opened from their menus, and a simulated drive
// that restarts when it is reset, served on UDP. The session reconnects after the restart and
// stays usable.

#include "app/AppFixture.h"
#include "app/CMainFrame.h"
#include "app/CSessionSaveDlg.h"
#include "app/frame/CSystemBrowser.h"
#include "app/FormTable.h"
#include "app/session/HostDriveSession.h"
#include "app/session/SessionOperations.h"
#include "channel/EthernetChannel.h"
#include "channel/SerialChannel.h"
#include "comm/ObjectRequester.h"
#include "control/resources/ChannelResources.h"
#include "comm/IDriveConnector.h"
#include "control/controller/DriveController.h"
#include "config/cache/CacheEditor.h"
#include "drivesim/RestartingDrive.h"
#include "drivesim/RunningDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "framework/CommandIds.h"
#include "framework/DriveStateNotifier.h"
#include "framework/Settings.h"
#include "gui/driveconfig/CDriveSettingsView.h"
#include "gui/driveconfig/limits/LimitViews.h"
#include "gui/network/CNetworkConfigView.h"
#include "gui/network/NetworkPanes.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>

namespace jov::setup::qor {
namespace {

// What a reset that brought the drive back ends with.
constexpr const char* kResetDone = "The drive was reset and is connected again.";

using mfcext::mvc::DriveSession;
using mfcext::mvc::FindControl;
namespace cmd = mfcext::mvc::cmd;
namespace drivesim = motion::drivesim;

// The newest protocol version: it has the PWM configuration word.
constexpr int kProtocolIndex = 42;
constexpr int kTimingStateObject = 139;
// The drive's own switching frequency, 20 kHz, and the one the test chooses, 40 kHz (in 10 ns).
constexpr std::uint16_t kFactoryPeriod = 5000;
constexpr int kFortyKilohertz = 2;
constexpr std::uint16_t kFortyKilohertzPeriod = 2500;
// Where the drive keeps its serial address: its link settings (object 71), parameter 15.
constexpr int kLinkObject = 71;
constexpr int kSerialAddress = 15;

class DriveResetTest : public qortest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(Start());
        Settle();
        app_.DocTemplates().Add(CDriveSettingsView::kTemplateId, FormDocName(CDriveSettingsView::kTemplateId),
                                [] { return new CDriveSettingsView; });
        app_.DocTemplates().Add(CNetworkConfigView::kTemplateId, FormDocName(CNetworkConfigView::kTemplateId),
                                [] { return new CNetworkConfigView; });
        drivesim::CatalogueDriveSettings settings;
        settings.protocolIndex = kProtocolIndex;
        settings.identity.interfaceId = InterfaceId();
        settings.memory.storeTime = std::chrono::milliseconds(20);
        settings.factorySettings = [](drivesim::CatalogueDictionary& dictionary) {
            dictionary.WithEditor([](motion::drive::config::CacheEditor& editor) {
                return editor.setValue<std::uint16_t>(kTimingStateObject, 0, kFactoryPeriod);
            });
        };
        drive = std::make_unique<drivesim::RestartingDrive>(settings, std::nullopt, clock, log, std::nullopt,
                                                            [this](drivesim::CatalogueDrive&) { OnDriveStarted(); });
        motion::fieldbus::Channel* line = &channel;
        if (OverSerialLine()) {
            servedOnLine = std::make_unique<drivesim::RunningPtyDrive>(*drive, 0);
            serialChannel.SetPortName(servedOnLine->server.DevicePath());
            serialChannel.SetBaudRate(115200);
            line = &serialChannel;
        } else {
            served = std::make_unique<drivesim::RunningUdpDrive>(*drive, "127.0.0.1", 0);
            channel.SetAddress(0x7F000001);
            channel.SetPort(served->server.Port());
        }
        auto session = std::make_unique<drive::HostDriveSession>(app_.MakeSessionEnvironment());
        session->InitPresence();
        std::string error;
        ASSERT_TRUE(session->ConnectDrive(*line, 1, error)) << error;
        ASSERT_TRUE(session->SetAccessMode(DriveSession::kReadWrite));
        ASSERT_TRUE(session->UploadFromDrive());
        session->MarkProjectSaved();
        // Longer than the simulated drive is away, far shorter than a real drive's restart.
        session->SetRebootWait(2500);
        app_.Sessions().SetSession(std::move(session));
        ASSERT_TRUE(app_.AttachSession(error)) << error;
        mfcext::mvc::DriveStateNotifier::Instance().Refresh(app_.CurrentSession());
        Frame().UpdateCommandStates();
    }
    void TearDown() override
    {
        Frame().SetSession(nullptr);
        AppFixture::TearDown();
    }

    virtual bool OverSerialLine() const { return false; }
    // Each start of the simulated drive: the first, then one after every restart.
    virtual void OnDriveStarted() {}
    // The network the drive sits on: USB unless told otherwise.
    virtual std::uint16_t InterfaceId() const { return 0; }
    DriveSession& Session() { return *app_.CurrentSession(); }
    drivesim::PacketServer& Server()
    {
        return served != nullptr ? served->drive.Server() : servedOnLine->drive.Server();
    }
    // The serial address the drive holds.
    unsigned short DriveAddress()
    {
        unsigned short address = 0;
        drive->With([&](drivesim::CatalogueDrive& catalogue, drivesim::MovingDrive*) {
            return catalogue.Dictionary().WithEditor([&](motion::drive::config::CacheEditor& editor) {
                return editor.getValue(kLinkObject, kSerialAddress, address);
            });
        });
        return address;
    }
    std::uint16_t RunningPeriod()
    {
        std::uint16_t period = 0;
        drive->With([&](drivesim::CatalogueDrive& catalogue, drivesim::MovingDrive*) {
            return catalogue.Dictionary().WithEditor([&](motion::drive::config::CacheEditor& editor) {
                return editor.getValue(kTimingStateObject, 0, period);
            });
        });
        return period;
    }
    std::uint16_t SessionPeriod()
    {
        std::uint16_t period = 0;
        EXPECT_TRUE(Session().GetCacheEditor()->getValue(kTimingStateObject, 0, period));
        return period;
    }
    // What the user was shown, but the warning each upload gives that the drive's data-storage
    // record is empty: a fresh simulated drive has none yet, which is no concern of a reset.
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : boxes_) {
            if (!box.text.startsWith(QStringLiteral("Warning from File_Transfer_Manager:")))
                texts.push_back(box.text.toStdString());
        }
        return texts;
    }
    // The session is connected and answers: a whole upload runs.
    void ExpectUsable()
    {
        EXPECT_TRUE(Session().IsConnected());
        EXPECT_TRUE(Session().IsDriveEditable());
        EXPECT_TRUE(Frame().Action(cmd::Disconnect)->isEnabled());
        EXPECT_TRUE(Session().UploadFromDrive());
    }

    drivesim::WallClock clock;
    drivesim::SimulatorLog log;
    std::unique_ptr<drivesim::RestartingDrive> drive;
    std::unique_ptr<drivesim::RunningUdpDrive> served;
    std::unique_ptr<drivesim::RunningPtyDrive> servedOnLine;
    motion::fieldbus::EthernetChannel channel;
    motion::fieldbus::RS232Channel serialChannel;
};

TEST_F(DriveResetTest, ApplyStoreAndResetFromTheFormRunsTheNewSwitchingFrequency)
{
    ASSERT_EQ(SessionPeriod(), kFactoryPeriod);
    auto* view = qobject_cast<CDriveSettingsView*>(app_.OpenView(CDriveSettingsView::kTemplateId));
    ASSERT_NE(view, nullptr);
    FindControl<QCheckBox>(view, CDriveSettingsView::IdAdvanced)->click();
    auto* frequency = FindControl<QComboBox>(view, CDriveSettingsView::IdFrequency);
    frequency->setCurrentIndex(frequency->findData(kFortyKilohertz));
    Q_EMIT frequency->activated(frequency->currentIndex());
    ASSERT_TRUE(view->IsFrequencyNoteShown());

    Frame().Action(cmd::ApplyChanges)->trigger();

    const auto question = std::find_if(boxes_.begin(), boxes_.end(), [](const auto& box) {
        return box.title == QStringLiteral("Store to NVM Required");
    });
    ASSERT_NE(question, boxes_.end());
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{question->text.toStdString(), kResetDone})) << "nothing failed";
    EXPECT_EQ(RunningPeriod(), kFortyKilohertzPeriod) << "the drive restarted from what it stored";
    EXPECT_EQ(SessionPeriod(), kFortyKilohertzPeriod) << "the session read the restarted drive";
    EXPECT_TRUE(Session().IsGroupCurrent(DriveSession::kDriveNonVolatile));
    ExpectUsable();
}

// A limits form opened from the System Browser is titled by what it edits ("Current Limits"),
// not by the browser's short item name.
TEST_F(DriveResetTest, TheLimitsFormsCarryTheirOwnTitles)
{
    const std::pair<int, const char*> forms[] = {{CDriveConfCurrentLimitsView::kTemplateId, "Current Limits"},
                                                 {CDriveConfPositionLimitsView::kTemplateId, "Position Limits"},
                                                 {CDriveConfStopView::kTemplateId, "Stop Limits"},
                                                 {CDriveConfVelocityLimitsView::kTemplateId, "Velocity Limits"},
                                                 {CDriveConfVoltageLimitsView::kTemplateId, "Voltage Limits"}};
    app_.DocTemplates().Add(CDriveConfCurrentLimitsView::kTemplateId,
                            FormDocName(CDriveConfCurrentLimitsView::kTemplateId),
                            [] { return new CDriveConfCurrentLimitsView; });
    app_.DocTemplates().Add(CDriveConfPositionLimitsView::kTemplateId,
                            FormDocName(CDriveConfPositionLimitsView::kTemplateId),
                            [] { return new CDriveConfPositionLimitsView; });
    app_.DocTemplates().Add(CDriveConfStopView::kTemplateId, FormDocName(CDriveConfStopView::kTemplateId),
                            [] { return new CDriveConfStopView; });
    app_.DocTemplates().Add(CDriveConfVelocityLimitsView::kTemplateId,
                            FormDocName(CDriveConfVelocityLimitsView::kTemplateId),
                            [] { return new CDriveConfVelocityLimitsView; });
    app_.DocTemplates().Add(CDriveConfVoltageLimitsView::kTemplateId,
                            FormDocName(CDriveConfVoltageLimitsView::kTemplateId),
                            [] { return new CDriveConfVoltageLimitsView; });
    for (const auto& [id, title] : forms) {
        auto* view = qobject_cast<mfcext::mvc::CJOVFormView*>(app_.OpenView(id));
        ASSERT_NE(view, nullptr) << title;
        ASSERT_NE(view->TitleWindow(), view) << title;
        EXPECT_EQ(view->TitleWindow()->windowTitle().toStdString(), title);
    }
}

// Cancel at the question about a changed form keeps that form, and the System Browser points at
// it again rather than at the item that asked for another form.
TEST_F(DriveResetTest, CancelKeepsTheChangedFormAndTheBrowsersItemFollowsIt)
{
    app_.DocTemplates().Add(CDriveConfPositionLimitsView::kTemplateId,
                            FormDocName(CDriveConfPositionLimitsView::kTemplateId),
                            [] { return new CDriveConfPositionLimitsView; });
    app_.DocTemplates().Add(CDriveConfVelocityLimitsView::kTemplateId,
                            FormDocName(CDriveConfVelocityLimitsView::kTemplateId),
                            [] { return new CDriveConfVelocityLimitsView; });
    auto& tree = Frame().SystemBrowser().Tree();
    const auto limits = tree.findItems(QStringLiteral("Limits"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(limits.size(), 1);
    limits.first()->setExpanded(true);
    const auto item = [&](const char* text) -> QTreeWidgetItem* {
        for (int i = 0; i < limits.first()->childCount(); ++i)
            if (limits.first()->child(i)->text(0) == QLatin1String(text))
                return limits.first()->child(i);
        return nullptr;
    };
    const auto click = [&](QTreeWidgetItem* target) {
        ASSERT_NE(target, nullptr);
        tree.scrollToItem(target);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(target).center());
        Settle();
    };
    click(item("Position"));
    auto* view = qobject_cast<CDriveConfPositionLimitsView*>(Frame().ActiveFormView());
    ASSERT_NE(view, nullptr);
    auto* window = FindControl<QLineEdit>(view, CDriveConfPositionLimitsView::IdInPosition);
    window->setFocus();
    window->selectAll();
    QTest::keyClicks(window, window->text() == QStringLiteral("7") ? QStringLiteral("8") : QStringLiteral("7"));
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(view->IsMarkedModified()) << window->text().toStdString();

    int questions = 0;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<CSessionSaveDlg*>(QApplication::activeModalWidget())) {
            ++questions;
            FindControl<QAbstractButton>(dialog, CSessionSaveDlg::IdCancel)->click();
        }
    });
    cancel.start(20);
    click(item("Velocity"));
    cancel.stop();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(Frame().ActiveFormView(), view) << "the changed form stays";
    ASSERT_NE(tree.currentItem(), nullptr);
    EXPECT_EQ(tree.currentItem(), item("Position")) << tree.currentItem()->text(0).toStdString();
}

TEST_F(DriveResetTest, ResetDriveCommandRestartsTheDriveAndReconnects)
{
    // Stored, not yet running: the reset makes it run.
    ASSERT_TRUE(drive->With([](drivesim::CatalogueDrive& catalogue, drivesim::MovingDrive*) {
        catalogue.Dictionary().WithEditor([](motion::drive::config::CacheEditor& editor) {
            return editor.setValue<std::uint32_t>(149, 0, kFortyKilohertz);
        });
        return catalogue.Memory().Store();
    }));
    ASSERT_TRUE(Frame().Action(cmd::ResetDrive)->isEnabled());

    Frame().Action(cmd::ResetDrive)->trigger();

    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Press OK to reset the drive", kResetDone}));
    EXPECT_EQ(RunningPeriod(), kFortyKilohertzPeriod);
    EXPECT_EQ(SessionPeriod(), kFortyKilohertzPeriod);
    ExpectUsable();
}

// The drive's serial address, stored from Network Station Settings, acts once the drive restarted,
// on its serial line; Ethernet reaches the drive as before, and the session, connected over UDP,
// reconnects there as it was.
TEST_F(DriveResetTest, AStoredSerialAddressActsAfterTheResetAndEthernetStillReachesTheDrive)
{
    const int stored = DriveAddress() == 7 ? 8 : 7;
    auto* view = qobject_cast<CNetworkConfigView*>(app_.OpenView(CNetworkConfigView::kTemplateId));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->FieldbusPane(), nullptr);
    auto* address = FindControl<QLineEdit>(view->FieldbusPane(), CFieldbusConfigPane::IdAddress);
    QApplication::setActiveWindow(address->window());
    address->setFocus();
    address->selectAll();
    QTest::keyClicks(address, QString::number(stored));
    QTest::keyClick(address, Qt::Key_Return);
    ASSERT_TRUE(view->FieldbusPane()->IsResetNoteShown());

    Frame().Action(cmd::ApplyChanges)->trigger();

    const auto question = std::find_if(boxes_.begin(), boxes_.end(), [](const auto& box) {
        return box.title == QStringLiteral("Store to NVM Required");
    });
    ASSERT_NE(question, boxes_.end());
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{question->text.toStdString(), kResetDone})) << "nothing failed";
    EXPECT_EQ(DriveAddress(), stored);
    EXPECT_EQ(drive->StationAddress(), std::optional<int>(stored)) << "the restarted drive took it up";
    EXPECT_EQ(Session().GetDriveController()->GetActiveConnector(1)->GetNodeAddress(), 1) << "Ethernet as before";
    ExpectUsable();
}

// A drive that does not answer again after its restart (switched off then, or its link gone).
class DriveGoneAfterResetTest : public DriveResetTest {
protected:
    void OnDriveStarted() override
    {
        if (++starts_ > 1 && served != nullptr)
            served->server.SetSilent(true);
    }

private:
    std::atomic<int> starts_{0};
};

// The reset says that the drive went, and the window shows it as no longer connected.
TEST_F(DriveGoneAfterResetTest, AResetDriveThatIsNotReachedAgainIsSaidAndNoLongerConnected)
{
    Frame().Action(cmd::ResetDrive)->trigger();

    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              "Press OK to reset the drive",
                              "The drive was reset but did not answer afterwards: it is no longer connected."}));
    EXPECT_FALSE(Session().IsConnected());
    EXPECT_FALSE(Frame().Action(cmd::Disconnect)->isEnabled());
    EXPECT_TRUE(Frame().Action(cmd::Connect)->isEnabled());
}

// The same drive on its serial line.
class SerialLineResetTest : public DriveResetTest {
protected:
    bool OverSerialLine() const override { return true; }
};

// A serial address the drive stored acts from its restart: on its serial line the drive answers
// that address only, and the session reconnects there at once, and stays usable.
TEST_F(SerialLineResetTest, TheSessionReconnectsAtTheAddressTheDriveStored)
{
    // The address goes into the drive and its memory (over its serial line the form leaves it
    // alone, but a project download does the same).
    const unsigned short stored = DriveAddress() == 7 ? 8 : 7;
    ASSERT_TRUE(Session().GetCacheEditor()->setValue<unsigned short>(kLinkObject, kSerialAddress, stored));
    ASSERT_TRUE(Session().GetLink(1)->CreateRequester().TransferParameter(kLinkObject, kSerialAddress, false, true));
    Frame().Action(cmd::StoreToDrive)->trigger();
    ASSERT_TRUE(Session().IsGroupCurrent(DriveSession::kDriveNonVolatile));
    boxes_.clear();

    Frame().Action(cmd::ResetDrive)->trigger();

    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Press OK to reset the drive", kResetDone}));
    EXPECT_EQ(drive->StationAddress(), std::optional<int>(stored));
    EXPECT_EQ(Session().GetDriveController()->GetActiveConnector(1)->GetNodeAddress(), stored);
    EXPECT_EQ(Server().Counters().ignored, 0) << "the reconnect asked the new address first";
    const auto profile = mfcext::mvc::UserProfile(QStringLiteral("Jovtek"), QStringLiteral("QOR"));
    EXPECT_EQ(profile->value(QStringLiteral("Connect To Drive/Drive Address")).toInt(), stored)
        << "the next connect goes there too";
    ExpectUsable();
}

// The same drive on an EtherNet/IP network.
class EthernetNetworkResetTest : public DriveResetTest {
protected:
    std::uint16_t InterfaceId() const override { return 6; }
    // The address the session reaches the drive at.
    std::uint32_t SessionIpAddress()
    {
        const auto* ethernet = dynamic_cast<const motion::fieldbus::EthernetChannel*>(
            Session().GetDriveController()->GetActiveConnector(1)->GetChannel());
        return ethernet != nullptr ? ethernet->GetAddress() : 0;
    }
};

// The IP address applied from Network Station Settings acts once the drive stored it and restarted,
// which the apply asks for: the drive is served there from then on, the session reconnects there
// and stays usable, and the connect dialog's next connect goes there as well.
TEST_F(EthernetNetworkResetTest, AStoredIpAddressActsAfterTheResetAndTheSessionFollowsIt)
{
    constexpr std::uint32_t kMoved = 0x7F000002;  // 127.0.0.2
    auto* view = qobject_cast<CNetworkConfigView*>(app_.OpenView(CNetworkConfigView::kTemplateId));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->IpPane(), nullptr);
    const auto type = [](QLineEdit* edit, const QString& text) {
        QApplication::setActiveWindow(edit->window());
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    };
    type(FindControl<QLineEdit>(view->IpPane(), CIPConfigPane::IdIpAddress), QStringLiteral("127.0.0.2"));
    type(FindControl<QLineEdit>(view->IpPane(), CIPConfigPane::IdIpMask), QStringLiteral("255.0.0.0"));
    ASSERT_TRUE(view->IpPane()->IsResetNoteShown());
    ASSERT_EQ(SessionIpAddress(), 0x7F000001u);
    EXPECT_EQ(served->server.Address(), 0x7F000001u) << "not before the store and the restart";

    Frame().Action(cmd::ApplyChanges)->trigger();

    const auto question = std::find_if(boxes_.begin(), boxes_.end(), [](const auto& box) {
        return box.title == QStringLiteral("Store to NVM Required");
    });
    ASSERT_NE(question, boxes_.end());
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{question->text.toStdString(), kResetDone})) << "nothing failed";
    EXPECT_EQ(drive->StationIpAddress(), std::optional<std::uint32_t>(kMoved)) << "the restarted drive took it up";
    EXPECT_EQ(served->server.Address(), kMoved);
    EXPECT_EQ(SessionIpAddress(), kMoved);
    const auto profile = mfcext::mvc::UserProfile(QStringLiteral("Jovtek"), QStringLiteral("QOR"));
    EXPECT_EQ(profile->value(QStringLiteral("Connect To Drive/Network")).toUInt(), kMoved);
    ExpectUsable();
}

// A drive that stores no IP address of its own reports the one it is served on, and keeps being
// served there after a reset.
TEST_F(EthernetNetworkResetTest, ADriveWithoutAStoredAddressReportsTheOneItIsServedOn)
{
    auto* view = qobject_cast<CNetworkConfigView*>(app_.OpenView(CNetworkConfigView::kTemplateId));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->IpPane(), nullptr);
    EXPECT_EQ(FindControl<QLineEdit>(view->IpPane(), CIPConfigPane::IdIpAddress)->text().toStdString(), "127.0.0.1");
    Frame().Action(cmd::StoreToDrive)->trigger();
    Session().MarkProjectSaved();
    boxes_.clear();

    Frame().Action(cmd::ResetDrive)->trigger();

    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Press OK to reset the drive", kResetDone}));
    EXPECT_EQ(served->server.Address(), 0x7F000001u);
    EXPECT_EQ(SessionIpAddress(), 0x7F000001u);
    ExpectUsable();
}

}  // namespace
}  // namespace jov::setup::qor
