// The main window with a connected simulated drive that has a motor, over UDP: the status bar
// panes, the drive commands' enabling and the disable hot key, with real widgets offscreen.

#include "AppFixture.h"

#include "app/CaptionBar.h"
#include "app/frame/DriveCommands.h"
#include "app/frame/DriveStatusBar.h"
#include "app/frame/DriveStatusTexts.h"
#include "app/frame/GlobalHotKey.h"
#include "app/session/HostDriveSession.h"
#include "app/session/SessionOperations.h"
#include "channel/EthernetChannel.h"
#include "config/cache/CacheEditor.h"
#include "drivesim/RunningDrive.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "framework/CommandIds.h"
#include "framework/DriveStateNotifier.h"
#include "model/DriveModel.h"

#include <QAction>
#include <QLabel>
#include <QShortcut>
#include <QTest>

namespace {

using jov::mfcext::mvc::DriveSession;
using jov::setup::qor::DriveCommandState;
using jov::setup::qor::DriveFacts;
using jov::setup::qor::DriveStatusBar;
using jov::setup::qor::GlobalHotKey;
namespace cmd = jov::mfcext::mvc::cmd;
namespace drivesim = jov::motion::drivesim;
namespace texts = jov::setup::qor::status_texts;
namespace cfg = jov::motion::drive::config;

drivesim::CatalogueDriveSettings TunedFor(const drivesim::SimulationSettings& motion)
{
    drivesim::CatalogueDriveSettings settings;
    drivesim::MovingDrive::Prepare(settings, motion);
    return settings;
}

class FrameDriveTest : public qortest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(Start());
        Settle();
        channel.SetAddress(0x7F000001);
        channel.SetPort(served.server.Port());
        auto session = std::make_unique<jov::setup::qor::drive::HostDriveSession>(app_.MakeSessionEnvironment());
        session->InitPresence();
        std::string error;
        ASSERT_TRUE(session->ConnectDrive(channel, 1, error)) << error;
        ASSERT_TRUE(session->SetAccessMode(DriveSession::kReadWrite));
        ASSERT_TRUE(session->UploadFromDrive());
        app_.Sessions().SetSession(std::move(session));
        Frame().SetSession(app_.CurrentSession());
        jov::mfcext::mvc::DriveStateNotifier::Instance().Refresh(app_.CurrentSession());
    }
    void TearDown() override
    {
        Frame().SetSession(nullptr);
        AppFixture::TearDown();
    }

    DriveSession& Session() { return *app_.CurrentSession(); }
    QLabel& Pane(int id) { return *Frame().StatusPanes().Pane(id); }
    bool DriveBridgeOn()
    {
        return moving.Motion().With([](drivesim::MotionSimulation& drive) { return drive.PowerState().BridgeOn(); });
    }
    // Sets bits of one of the drive's event status words, as its firmware reports events.
    void SetDriveEvents(int parameter, std::uint16_t bits)
    {
        ASSERT_TRUE(catalogue.Dictionary().WithEditor([&](cfg::CacheEditor& editor) {
            std::uint16_t word = 0;
            return editor.getValue<std::uint16_t>(13, parameter, word) &&
                   editor.setValue<std::uint16_t>(13, parameter, std::uint16_t(word | bits));
        }));
    }

    drivesim::SimulationSettings motion;
    drivesim::SimulatorLog log;
    drivesim::ManualClock clock;
    drivesim::CatalogueDrive catalogue{TunedFor(motion), log};
    drivesim::MovingDrive moving{catalogue, motion, clock, log};
    drivesim::RunningUdpDrive served{moving.Store(), "127.0.0.1", 0};
    jov::motion::fieldbus::EthernetChannel channel;
};

TEST_F(FrameDriveTest, StatusPanesShowTheConnectionAndTheBridgeInItsColours)
{
    EXPECT_TRUE(Frame().StatusPanes().IsPolling(DriveStatusBar::DriveTimer)) << "a connected drive is polled";
    Frame().UpdateDriveStatus();
    EXPECT_EQ(Pane(DriveStatusBar::ConnectionPane).text(), texts::kConnected);
    EXPECT_EQ(Pane(DriveStatusBar::ConnectionPane).toolTip(), QStringLiteral("Interface: Ethernet | IP: 127.0.0.1"));
    EXPECT_EQ(Pane(DriveStatusBar::AccessPane).text(), QStringLiteral(" READ/WRITE    "));
    EXPECT_EQ(Pane(DriveStatusBar::BridgePane).text(), texts::kBridgeDisabled);
    EXPECT_EQ(Frame().StatusPanes().BridgeColour(), texts::kDisabledColour);
    EXPECT_EQ(Pane(DriveStatusBar::MotionPane).text(), QStringLiteral("CONFIG 0"));

    Frame().OnCommand(cmd::StopMotion);  // enabled: the drive reports no software stop
    ASSERT_TRUE(jov::setup::qor::drive_commands::SetStop(Session(), false));
    ASSERT_TRUE(jov::setup::qor::drive_commands::Enable(Session()));
    ASSERT_TRUE(DriveBridgeOn());
    Frame().UpdateDriveStatus();
    EXPECT_EQ(Pane(DriveStatusBar::BridgePane).text(), texts::kBridgeEnabled);
    EXPECT_EQ(Pane(DriveStatusBar::BridgePane).toolTip(), QStringLiteral("Bridge Enabled"));
    EXPECT_EQ(Frame().StatusPanes().BridgeColour(), texts::kEnabledColour);

    // Faults: two active events whose actions stop and disable the bridge.
    auto model = Session().GetDriveModel0();
    auto& actions = model->GetStatus().eventActions.GetActions();
    ASSERT_TRUE(actions[67].SetAction(1));  // Over Current: disable the bridge
    ASSERT_TRUE(actions[39].SetAction(7));  // User Stop: stop
    SetDriveEvents(1, 1u << 3);             // event 67
    Frame().UpdateDriveStatus();
    EXPECT_EQ(Pane(DriveStatusBar::ActionPane).text(), QStringLiteral("  BRIDGE DISABLED"));
    EXPECT_EQ(Pane(DriveStatusBar::ActionPane).toolTip(),
              QStringLiteral("Action: Disable Power Bridge | Event: Over Current"));
    SetDriveEvents(5, 1u << 7);  // event 39 beside it
    Frame().UpdateDriveStatus();
    EXPECT_EQ(Pane(DriveStatusBar::ActionPane).toolTip(),
              QStringLiteral("Action: Disable Power Bridge | Event: Multiple Events"));

    // The caption bar says how the drive is commanded.
    Frame().Caption().Refresh(&Session());
    EXPECT_TRUE(Frame().Caption().Message().contains("Gains : <b>Gain ")) << Frame().Caption().Message().toStdString();
    EXPECT_TRUE(Frame().Caption().Message().contains("Loops : <b>"));

    Session().Disconnect();
    Frame().Caption().Refresh(&Session());
    EXPECT_TRUE(Frame().Caption().Message().contains("Gains : <b>N/A</b>"));
    Frame().Caption().Refresh(nullptr);
    EXPECT_EQ(Frame().Caption().Message(), QStringLiteral("Open an existing project file or connect to a drive."));
    Frame().UpdateDriveStatus();
    EXPECT_EQ(Pane(DriveStatusBar::ConnectionPane).text(), texts::kNotConnected);
    EXPECT_EQ(Pane(DriveStatusBar::BridgePane).text(), texts::kBridgeBlank);
    EXPECT_FALSE(Frame().Action(cmd::DisableDrive)->isEnabled());
}

// The hot key reaches the drive although the bridge pane still shows the bridge disabled (the
// drive was enabled after the last poll).
TEST_F(FrameDriveTest, HotKeyDisablesTheDriveWhateverThePanesShow)
{
    Frame().UpdateDriveStatus();
    ASSERT_EQ(Pane(DriveStatusBar::BridgePane).text(), texts::kBridgeDisabled);
    ASSERT_TRUE(jov::setup::qor::drive_commands::Enable(Session()));
    ASSERT_TRUE(DriveBridgeOn());

    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    ASSERT_EQ(Frame().HotKey().Shortcut()->key(), QKeySequence(Qt::Key_F4));
    QTest::keyClick(&Frame(), Qt::Key_F4);
    EXPECT_FALSE(DriveBridgeOn());
    EXPECT_EQ(Pane(DriveStatusBar::BridgePane).text(), texts::kBridgeDisabled) << "polled after the command";

    // Esc, "Disables drive / Emergency Stop", does the same, also with a read-only session.
    ASSERT_TRUE(jov::setup::qor::drive_commands::Enable(Session()));
    ASSERT_TRUE(Session().SetAccessMode(DriveSession::kReadOnly));
    Frame().UpdateCommandStates();
    EXPECT_FALSE(Frame().Action(cmd::DisableDrive)->isEnabled());
    EXPECT_TRUE(Frame().Action(jov::setup::qor::kEmergencyDisable)->isEnabled());
    QTest::keyClick(&Frame(), Qt::Key_Escape);
    EXPECT_FALSE(DriveBridgeOn());
}

TEST_F(FrameDriveTest, HotKeyStopsMotionWhenSetToStop)
{
    ASSERT_TRUE(jov::setup::qor::drive_commands::Enable(Session()));
    Frame().HotKey().SetAction(GlobalHotKey::SoftwareStop);
    Frame().OnHotKey();
    std::uint16_t control = 0;
    catalogue.Dictionary().WithEditor(
        [&](cfg::CacheEditor& editor) { return editor.getValue<std::uint16_t>(19, 0, control); });
    EXPECT_NE(control & (1u << 6), 0u) << "the stop bit of the amplifier control";
}

// The enabling table of the drive commands.
TEST(DriveCommandStateTest, FollowsTheDriveAndTheAccess)
{
    DriveFacts none;
    DriveFacts readOnly{.session = true, .connected = true};
    DriveFacts disabled{.session = true, .connected = true, .writable = true, .softwareDisable = true};
    DriveFacts running{.session = true, .connected = true, .writable = true, .supervisorIdle = true};
    DriveFacts stopped = running;
    stopped.softwareStop = true;
    DriveFacts gains = running;
    gains.gainSwitchOption = true;
    struct Row {
        int command;
        const DriveFacts& facts;
        bool enabled;
    };
    const Row rows[] = {
        {cmd::DisableDrive, none, false},
        {cmd::DisableDrive, readOnly, false},
        {cmd::DisableDrive, running, true},
        {cmd::DisableDrive, disabled, false},
        {cmd::EnableDrive, disabled, true},
        {cmd::EnableDrive, running, false},
        {cmd::StopMotion, running, true},
        {cmd::StopMotion, stopped, false},
        {cmd::MotionReady, stopped, true},
        {cmd::MotionReady, running, false},
        {cmd::SwitchConfigurations, running, true},
        {cmd::SwitchConfigurations, disabled, false},
        {cmd::SwitchGains, running, false},
        {cmd::SwitchGains, gains, true},
        {cmd::MotionEngineRun, running, false},
        {jov::setup::qor::kEmergencyDisable, readOnly, true},
        {jov::setup::qor::kEmergencyDisable, none, false},
        {cmd::HotKeySettings, readOnly, true},
        {cmd::HotKeySettings, none, false},
        {cmd::ManualComm, running, false},
    };
    for (const Row& row : rows) {
        const auto state = DriveCommandState(row.command, row.facts);
        ASSERT_TRUE(state.has_value()) << row.command;
        EXPECT_EQ(state->enabled, row.enabled) << "command " << row.command;
    }
    EXPECT_FALSE(DriveCommandState(cmd::FileOpen, running).has_value());
}

TEST(StatusTextsTest, MessagePaneCyclesTheDisableKeyAndTheBuildDate)
{
    using texts::NextMessage;
    EXPECT_EQ(NextMessage("", "F4", false, "1/2/26"), QStringLiteral("Disable Key: F4"));
    EXPECT_EQ(NextMessage("Disable Key: F4", "F4", false, "1/2/26"), QString());
    EXPECT_EQ(NextMessage("Disable Key: F4", "F4", true, "1/2/26"), QStringLiteral("Build Date: 1/2/26"));
    EXPECT_EQ(NextMessage("Build Date: 1/2/26", "F4", true, "1/2/26"), QString());
    EXPECT_EQ(NextMessage("Opens a project", "F4", true, "1/2/26"), QStringLiteral("Opens a project"));
    EXPECT_EQ(texts::MotionPane(1, 12, false).text, QStringLiteral("CONFIG 1"));
    EXPECT_EQ(texts::MotionPane(0, 8, false).tip, QStringLiteral("Home is Active."));
    EXPECT_EQ(texts::MotionPane(2, 12, true).text, QStringLiteral("PHASE DETECT"));
}

}  // namespace
