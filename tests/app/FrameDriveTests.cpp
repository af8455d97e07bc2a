// The main window with a connected simulated drive that has a motor, over UDP: the status bar
// panes, the drive commands' enabling and the disable hot key, with real widgets offscreen.

#include "AppFixture.h"
#include "PaintProbe.h"
#include "control/TunedDrive.h"
#include "control/commanders/DriveCommander.h"

#include "app/CSessionSaveDlg.h"
#include "app/CaptionBar.h"
#include "app/ProgramSessionShell.h"
#include "app/frame/CFaultLogActivityForm.h"
#include "app/frame/CFaultLogCounterForm.h"
#include "app/frame/CStatus.h"
#include "app/frame/CSystemBrowser.h"
#include "transfer/TransferSet.h"
#include "app/frame/DriveCommandRunner.h"
#include "app/frame/DriveCommands.h"
#include "app/frame/DriveStatusBar.h"
#include "app/frame/DriveStatusTexts.h"
#include "app/frame/GlobalHotKey.h"
#include "app/session/HostDriveSession.h"
#include "app/session/SessionManager.h"
#include "app/session/SessionOperations.h"
#include "channel/EthernetChannel.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ObjectIds.h"
#include "control/resources/HostResources.h"
#include "drivesim/RunningDrive.h"
#include "drivesim/motion/FaultLogObjects.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "framework/CommandIds.h"
#include "framework/DriveStateNotifier.h"
#include "framework/views/FormBalloon.h"
#include "framework/views/FormControls.h"
#include "model/DriveModel.h"

#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QLabel>
#include <QShortcut>
#include <QComboBox>
#include <QLineEdit>
#include <QToolTip>
#include <QTest>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>

#include <chrono>
#include <functional>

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

drivesim::CatalogueDriveSettings TunedFor(const drivesim::SimulationSettings& motion, bool motionEngine = false)
{
    drivesim::CatalogueDriveSettings settings;
    drivesim::MovingDrive::Prepare(settings, motion);
    if (motionEngine) {
        // Licensed for the motion engine, with the inputs and outputs it is started and reports through.
        settings.identity.supportedAlgorithms = 0x800025FAu | 1u << 12;
        settings.identity.digitalInputs = 8;
        settings.identity.digitalOutputs = 4;
    }
    return settings;
}

class FrameDriveTest : public qortest::AppFixture {
protected:
    explicit FrameDriveTest(drivesim::SimulationSettings settings = {}, bool motionEngine = false)
        : motion(std::move(settings)), motionEngine(motionEngine)
    {}
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(Start());
        Settle();
        ConnectDrive();
    }
    // A session connected read/write with the drive's configuration uploaded, the window's own.
    void ConnectDrive()
    {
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
    // Answers every "Save Changes" question that the session operations ask from now on: nothing
    // is kept, saved or stored.
    void DeclineSaveQuestions()
    {
        QObject::connect(&saveAnswerer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<jov::setup::qor::CSessionSaveDlg*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            ++saveQuestions;
            storeOffered =
                jov::mfcext::mvc::FindControl<QAbstractButton>(dialog, jov::setup::qor::CSessionSaveDlg::IdStore)
                    ->isEnabled();
            for (int id : {jov::setup::qor::CSessionSaveDlg::IdKeep, jov::setup::qor::CSessionSaveDlg::IdSave,
                           jov::setup::qor::CSessionSaveDlg::IdStore}) {
                jov::mfcext::mvc::FindControl<QAbstractButton>(dialog, id)
                    ->setChecked(id == jov::setup::qor::CSessionSaveDlg::IdSave && saveProject);
            }
            jov::mfcext::mvc::FindControl<QAbstractButton>(dialog, jov::setup::qor::CSessionSaveDlg::IdOk)->click();
        });
        saveAnswerer.start(20);
    }
    QLabel& Pane(int id) { return *Frame().StatusPanes().Pane(id); }
    // The drive commands run off the user-interface thread: waits until every one given has landed.
    bool CommandsLanded()
    {
        return QTest::qWaitFor([this] { return !Frame().DriveCommands().AnyOut(); }, 10000);
    }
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
    bool motionEngine;
    // The save questions answered by DeclineSaveQuestions save the project after all.
    bool saveProject = false;
    drivesim::SimulatorLog log;
    drivesim::ManualClock clock;
    drivesim::CatalogueDrive catalogue{TunedFor(motion, motionEngine), log};
    drivesim::MovingDrive moving{catalogue, motion, clock, log};
    drivesim::FaultLogObjects& faultLog = moving.FaultLog();
    drivesim::RunningUdpDrive served{moving.Store(), "127.0.0.1", 0};
    jov::motion::fieldbus::EthernetChannel channel;
    QTimer saveAnswerer;
    int saveQuestions = 0;
    bool storeOffered = false;  // by the last save question answered
};

TEST_F(FrameDriveTest, StatusPanesShowTheConnectionAndTheBridgeInItsColours)
{
    EXPECT_TRUE(Frame().StatusPanes().IsPolling(DriveStatusBar::DriveTimer)) << "a connected drive is polled";
    Frame().UpdateDriveStatus();
    EXPECT_EQ(Pane(DriveStatusBar::ConnectionPane).text(), texts::kConnected);
    EXPECT_EQ(Pane(DriveStatusBar::ConnectionPane).toolTip(), QStringLiteral("Interface: Ethernet | IP: 127.0.0.1"));
    EXPECT_EQ(Pane(DriveStatusBar::AccessPane).text(), QStringLiteral("READ/WRITE"));
    EXPECT_EQ(Pane(DriveStatusBar::BridgePane).text(), texts::kBridgeDisabled);
    EXPECT_EQ(Frame().StatusPanes().BridgeColour(), texts::kDisabledColour);
    EXPECT_EQ(Pane(DriveStatusBar::MotionPane).text(), QStringLiteral("CONFIG 0"));

    Frame().OnCommand(cmd::StopMotion);  // enabled: the drive reports no software stop
    ASSERT_TRUE(CommandsLanded());
    ASSERT_TRUE(jov::setup::qor::drive_commands::SetStop(Session(), false));
    ASSERT_TRUE(jov::setup::qor::drive_commands::Enable(Session()));
    ASSERT_TRUE(DriveBridgeOn());
    Frame().UpdateDriveStatus();
    EXPECT_EQ(Pane(DriveStatusBar::BridgePane).text(), texts::kBridgeEnabled);
    EXPECT_EQ(Pane(DriveStatusBar::BridgePane).toolTip(), QStringLiteral("Bridge Enabled"));
    EXPECT_EQ(Frame().StatusPanes().BridgeColour(), texts::kEnabledColour);

    // Faults: two active events whose actions stop and disable the bridge, as an events form
    // applies them (the pane takes the actions from the cache on every tick).
    auto& actions = Session().GetDriveModel1()->GetStatus().eventActions.GetActions();
    ASSERT_TRUE(actions[67].SetAction(1));  // Over Current: disable the bridge
    ASSERT_TRUE(actions[39].SetAction(7));  // User Stop: stop
    ASSERT_TRUE(Session().GetTransferSet()->TransferToCache(21, false, false));
    SetDriveEvents(1, 1u << 3);  // event 67
    Frame().UpdateDriveStatus();
    EXPECT_EQ(Pane(DriveStatusBar::ActionPane).text(), QStringLiteral("BRIDGE DISABLED"));
    EXPECT_EQ(Pane(DriveStatusBar::ActionPane).toolTip(),
              QStringLiteral("Action: Disable Power Bridge | Event: Over Current"));
    // A drive copy that went stale is read from the cache again on the next tick.
    Session().GetDriveModel0()->GetStatus().eventActions = jov::motion::drive::model::EventActions();
    Frame().UpdateDriveStatus();
    EXPECT_EQ(Pane(DriveStatusBar::ActionPane).text(), QStringLiteral("BRIDGE DISABLED"));
    SetDriveEvents(5, 1u << 7);  // event 39 beside it
    Frame().UpdateDriveStatus();
    EXPECT_EQ(Pane(DriveStatusBar::ActionPane).toolTip(),
              QStringLiteral("Action: Disable Power Bridge | Event: Multiple Events"));

    // The caption bar says how the drive is commanded.
    Frame().Caption().Refresh(&Session());
    EXPECT_TRUE(Frame().Caption().Message().contains("Gains : <b>Gain ")) << Frame().Caption().Message().toStdString();
    EXPECT_TRUE(Frame().Caption().Message().contains("Loops : <b>"));
    // The drive reports the command source it runs (code 7, base motion) and velocity mode, both in
    // its mode-state word; the caption follows the drive, not the stored configuration.
    ASSERT_TRUE(catalogue.Dictionary().WithEditor([](cfg::CacheEditor& editor) {
        return editor.setValue<std::uint16_t>(112, 0, std::uint16_t(7u << 8 | 2u << 1));
    }));
    Frame().Caption().Refresh(&Session());
    EXPECT_TRUE(Frame().Caption().Message().contains("Command : <b>Base Motion</b>"))
        << Frame().Caption().Message().toStdString();
    EXPECT_TRUE(Frame().Caption().Message().contains("Loops : <b>Velocity</b>"));
    EXPECT_TRUE(Frame().Caption().Message().contains("Gains : <b>Gain 0</b>"));
    // While the waveform generator drives the motor (started as its pane starts it), the caption
    // names it: the drive reports the test signal's own source code.
    jov::motion::host::control::WaveformCommander generator(Session().GetDriveController());
    ASSERT_TRUE(generator.ActivateTestMode(0, false));
    Frame().Caption().Refresh(&Session());
    EXPECT_TRUE(Frame().Caption().Message().contains("Command : <b>Waveform Generator</b>"))
        << Frame().Caption().Message().toStdString();
    ASSERT_TRUE(generator.StopTestMode(false));
    Frame().Caption().Refresh(&Session());
    EXPECT_FALSE(Frame().Caption().Message().contains("Waveform Generator"));
    // Switching gains goes to the drive, which then reports the other gain set as active.
    ASSERT_TRUE(jov::setup::qor::drive_commands::SwitchGains(Session()));
    Frame().Caption().Refresh(&Session());
    EXPECT_TRUE(Frame().Caption().Message().contains("Gains : <b>Gain 1</b>"))
        << Frame().Caption().Message().toStdString();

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

// The status bar on a screen 1024 wide as on one 1366 wide, connected or not: every framed pane
// shows the widest text it can hold whole, and the message pane keeps room for the disable key, all
// inside the window.
TEST_F(FrameDriveTest, EveryStatusPaneShowsItsWidestTextWholeOnANarrowScreen)
{
    const std::pair<int, texts::Pane> framed[] = {{DriveStatusBar::MotionPane, texts::Pane::Motion},
                                                  {DriveStatusBar::BridgePane, texts::Pane::Bridge},
                                                  {DriveStatusBar::ActionPane, texts::Pane::Action},
                                                  {DriveStatusBar::ConnectionPane, texts::Pane::Connection},
                                                  {DriveStatusBar::AccessPane, texts::Pane::Access}};
    const QString message = texts::NextMessage(QString(), QStringLiteral("F12"), false, QString());
    const auto fitsWhole = [this](QLabel& pane, const QString& text) {
        const QRect inBar = pane.geometry();
        return pane.contentsRect().width() >= pane.fontMetrics().horizontalAdvance(text) && inBar.left() >= 0 &&
               inBar.right() < Frame().statusBar()->width();
    };
    const auto check = [&](const char* state) {
        for (int width : {1024, 1366}) {
            Frame().showNormal();
            Frame().resize(width, 600);
            Settle();
            ASSERT_EQ(Frame().width(), width) << state;
            // The texts shown now, then each pane at its widest.
            Pane(DriveStatusBar::MessagePane).setText(message);
            Settle();
            for (int id : {int(DriveStatusBar::MessagePane), int(DriveStatusBar::MotionLabel),
                           int(DriveStatusBar::BridgeLabel), int(DriveStatusBar::CommLabel)})
                EXPECT_TRUE(fitsWhole(Pane(id), Pane(id).text())) << state << " " << width << ": " << id;
            for (const auto& [id, kind] : framed) {
                EXPECT_TRUE(fitsWhole(Pane(id), Pane(id).text())) << state << " " << width << ": " << id;
                const QString before = Pane(id).text();
                for (const QString& text : texts::PaneTexts(kind)) {
                    Pane(id).setText(text);
                    Settle();
                    EXPECT_TRUE(fitsWhole(Pane(id), text)) << state << " " << width << ": " << text.toStdString();
                    EXPECT_TRUE(fitsWhole(Pane(DriveStatusBar::MessagePane), message))
                        << state << " " << width << " beside " << text.toStdString();
                }
                Pane(id).setText(before);
            }
        }
    };
    Frame().UpdateDriveStatus();
    check("connected");
    Session().Disconnect();
    Frame().UpdateDriveStatus();
    ASSERT_EQ(Pane(DriveStatusBar::ConnectionPane).text(), texts::kNotConnected);
    check("not connected");
}

// The drive polls of the main window (status panes and command states) ask only what this drive
// has: the application log stays free of failed accesses however long the drive is watched. The
// gain-switch option comes from the drive configuration as read for the drive's version.
TEST_F(FrameDriveTest, PollingLeavesTheApplicationLogQuiet)
{
    const QString logPath = app_.GetAppConfig().LogFilePath();
    QFile log(logPath);
    ASSERT_TRUE(log.exists()) << logPath.toStdString();
    const qint64 before = log.size();
    for (int tick = 0; tick < 5; ++tick)
        Frame().UpdateDriveStatus();
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    ASSERT_TRUE(log.seek(before));
    const QString written = QString::fromUtf8(log.readAll());
    EXPECT_FALSE(written.contains(QStringLiteral("Failed access"))) << written.toStdString();

    auto model = Session().GetDriveModel1();
    ASSERT_NE(model, nullptr);
    auto& configuration = model->GetControl().driveConfiguration;
    for (const std::uint8_t flag : {0, 1}) {
        configuration.SetFlag(1, flag);
        EXPECT_EQ(jov::setup::qor::drive_commands::ReadFacts(&Session(), true).gainSwitchOption, flag != 0);
    }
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
    ASSERT_TRUE(CommandsLanded());
    EXPECT_FALSE(DriveBridgeOn());
    EXPECT_TRUE(QTest::qWaitFor([this] { return Pane(DriveStatusBar::BridgePane).text() == texts::kBridgeDisabled; }))
        << "polled after the command";

    // Esc, "Disables drive / Emergency Stop", does the same, also with a read-only session.
    ASSERT_TRUE(jov::setup::qor::drive_commands::Enable(Session()));
    ASSERT_TRUE(Session().SetAccessMode(DriveSession::kReadOnly));
    Frame().UpdateCommandStates();
    EXPECT_FALSE(Frame().Action(cmd::DisableDrive)->isEnabled());
    EXPECT_TRUE(Frame().Action(jov::setup::qor::kEmergencyDisable)->isEnabled());
    QTest::keyClick(&Frame(), Qt::Key_Escape);
    ASSERT_TRUE(CommandsLanded());
    EXPECT_FALSE(DriveBridgeOn());
}

// Esc in an open list closes the list and goes no further; the next Esc disables the drive.
TEST_F(FrameDriveTest, EscInAnOpenListClosesTheListAndLeavesTheDriveEnabled)
{
    auto* list = new QComboBox(&Frame());
    list->addItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    list->move(40, 80);
    Frame().show();
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    list->show();
    list->setFocus();
    ASSERT_TRUE(jov::setup::qor::drive_commands::Enable(Session()));
    ASSERT_TRUE(DriveBridgeOn());

    list->showPopup();
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    QWidget* keys = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : popup;
    QTest::keyClick(keys, Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the list closed";
    EXPECT_TRUE(DriveBridgeOn()) << "Esc closed the list and did not disable the drive";

    QTest::keyClick(list, Qt::Key_Escape);
    ASSERT_TRUE(CommandsLanded());
    EXPECT_FALSE(DriveBridgeOn());
}

// Esc over a form's input balloon dismisses the balloon and goes no further; the next Esc
// disables the drive.
TEST_F(FrameDriveTest, EscOverAnInputBalloonDismissesItAndLeavesTheDriveEnabled)
{
    auto* form = new QWidget(&Frame());
    auto* edit = new QLineEdit(form);
    form->move(40, 80);
    jov::mfcext::mvc::FormControls controls(form);
    controls.Add(1, edit);
    controls.RegisterEditControls({1});
    controls.BindCommit(1, [&] {
        if (edit->text() != QStringLiteral("5"))
            controls.ShowInputError(1, QStringLiteral("Value must be between 1 and 10."));
    });
    Frame().show();
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    form->show();
    edit->setFocus();
    ASSERT_TRUE(jov::setup::qor::drive_commands::Enable(Session()));
    ASSERT_TRUE(DriveBridgeOn());

    QTest::keyClicks(edit, QStringLiteral("12"));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return jov::mfcext::mvc::FormBalloonShown(); })) << "the balloon";
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(jov::mfcext::mvc::FormBalloonShown());
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); })) << "the balloon went";
    EXPECT_TRUE(DriveBridgeOn()) << "Esc dismissed the balloon and did not disable the drive";

    QTest::keyClick(edit, Qt::Key_Escape);
    ASSERT_TRUE(CommandsLanded());
    EXPECT_FALSE(DriveBridgeOn());
}

TEST_F(FrameDriveTest, HotKeyStopsMotionWhenSetToStop)
{
    ASSERT_TRUE(jov::setup::qor::drive_commands::Enable(Session()));
    EXPECT_EQ(Frame().Action(cmd::DisableDrive)->text(), QStringLiteral("&Disable Drive (F4)"))
        << "the Drive menu names the key of the command the hot key runs";
    Frame().HotKey().SetAction(GlobalHotKey::SoftwareStop);
    Frame().UpdateCommandStates();
    EXPECT_EQ(Frame().Action(cmd::StopMotion)->text(), QStringLiteral("S&top Motion (F4)"));
    EXPECT_EQ(Frame().Action(cmd::DisableDrive)->text(), QStringLiteral("&Disable Drive"));
    Frame().OnHotKey();
    ASSERT_TRUE(CommandsLanded());
    std::uint16_t control = 0;
    catalogue.Dictionary().WithEditor(
        [&](cfg::CacheEditor& editor) { return editor.getValue<std::uint16_t>(19, 0, control); });
    EXPECT_NE(control & (1u << 6), 0u) << "the stop bit of the amplifier control";
}

// The drive commands follow what the drive reports of its software disable and stop: a drive
// that starts with its bridge off offers Enable, and each command offers its counterpart.
TEST_F(FrameDriveTest, DriveCommandsOfferWhatTheDriveCanDoNext)
{
    namespace commands = jov::setup::qor::drive_commands;
    const struct {
        const char* state;
        std::function<bool(DriveSession&)> command;
        bool enable, disable, stop, ready;
    } cases[] = {
        {"as started", [](DriveSession&) { return true; }, true, false, true, false},
        {"enabled", [](DriveSession& s) { return commands::Enable(s); }, false, true, true, false},
        {"stopped", [](DriveSession& s) { return commands::SetStop(s, true); }, false, true, false, true},
        {"ready", [](DriveSession& s) { return commands::SetStop(s, false); }, false, true, true, false},
        {"disabled", [](DriveSession& s) { return commands::Disable(s); }, true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        ASSERT_TRUE(c.command(Session()));
        Frame().UpdateDriveStatus();
        EXPECT_EQ(Frame().Action(cmd::EnableDrive)->isEnabled(), c.enable);
        EXPECT_EQ(Frame().Action(cmd::DisableDrive)->isEnabled(), c.disable);
        EXPECT_EQ(Frame().Action(cmd::StopMotion)->isEnabled(), c.stop);
        EXPECT_EQ(Frame().Action(cmd::MotionReady)->isEnabled(), c.ready);
    }
}

// A drive licensed for the motion engine whose configuration runs the position loop.
class FrameDriveWithEngine : public FrameDriveTest {
protected:
    FrameDriveWithEngine() : FrameDriveTest({}, true) {}
    void SetUp() override
    {
        // Position over the velocity loop: mode 4 in bits 1 to 3 of the mode state's word.
        ASSERT_TRUE(catalogue.Dictionary().WithEditor([](cfg::CacheEditor& editor) {
            std::uint16_t word = 0;
            return editor.getValue<std::uint16_t>(cfg::kActiveModeState, 0, word) &&
                   editor.setValue<std::uint16_t>(cfg::kActiveModeState, 0,
                                                  static_cast<std::uint16_t>((word & ~0xEu) | 4u << 1));
        }));
        FrameDriveTest::SetUp();
    }
};

TEST_F(FrameDriveWithEngine, RunSwitchesTheMotionEngineOnAndOff)
{
    QAction* run = Frame().Action(cmd::MotionEngineRun);
    Frame().UpdateDriveStatus();
    EXPECT_TRUE(run->isEnabled());
    EXPECT_FALSE(run->isChecked());
    EXPECT_FALSE(Frame().StatusPanes().MotionEngineReady());

    run->trigger();
    ASSERT_TRUE(CommandsLanded());
    Frame().UpdateDriveStatus();
    EXPECT_TRUE(run->isEnabled());
    EXPECT_TRUE(run->isChecked()) << "checked while the drive is in the engine's supervisor";
    EXPECT_EQ(Pane(DriveStatusBar::MotionPane).text().toStdString(), "READY");
    EXPECT_EQ(Pane(DriveStatusBar::MotionPane).toolTip().toStdString(), "Motion Engine is On and Ready.");
    EXPECT_TRUE(Frame().StatusPanes().MotionEngineReady());

    run->trigger();
    ASSERT_TRUE(CommandsLanded());
    Frame().UpdateDriveStatus();
    EXPECT_FALSE(run->isChecked());
    EXPECT_TRUE(run->isEnabled()) << "it may be switched on again";
    EXPECT_EQ(Pane(DriveStatusBar::MotionPane).text().toStdString(), "CONFIG 0");
    EXPECT_FALSE(Frame().StatusPanes().MotionEngineReady());
    EXPECT_TRUE(boxes_.empty());

    // Read-only access offers no Run.
    ASSERT_TRUE(Session().SetAccessMode(DriveSession::kReadOnly));
    Frame().UpdateDriveStatus();
    EXPECT_FALSE(run->isEnabled());
}

TEST_F(FrameDriveTest, RunIsNotOfferedWithoutTheEnginesLicence)
{
    Frame().UpdateDriveStatus();
    EXPECT_FALSE(Frame().Action(cmd::MotionEngineRun)->isEnabled());
    EXPECT_FALSE(Frame().StatusPanes().Engine().read) << "a drive without the engine is not asked about it";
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
    DriveFacts engineOff = running;
    engineOff.engineLicensed = true;
    engineOff.engineCanSwitchOn = true;
    DriveFacts engineOn = running;
    engineOn.engineLicensed = true;
    engineOn.engineRunning = true;
    DriveFacts engineBlocked = running;  // under another supervisor, or not in a position mode
    engineBlocked.engineLicensed = true;
    DriveFacts engineUnlicensed = engineOn;
    engineUnlicensed.engineLicensed = false;
    DriveFacts engineReadOnly = engineOn;
    engineReadOnly.writable = false;
    struct Row {
        int command;
        const DriveFacts& facts;
        bool enabled;
        bool checked = false;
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
        {cmd::MotionEngineRun, engineOff, true, false},
        {cmd::MotionEngineRun, engineOn, true, true},
        {cmd::MotionEngineRun, engineBlocked, false},
        {cmd::MotionEngineRun, engineUnlicensed, false},
        {cmd::MotionEngineRun, engineReadOnly, false},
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
        EXPECT_EQ(state->checked, row.checked) << "command " << row.command;
    }
    EXPECT_FALSE(DriveCommandState(cmd::FileOpen, running).has_value());
}

TEST(MessagePaneTest, CyclesTheDisableKeyAndTheBuildDate)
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

TEST(MotionPaneText, NamesWhatTheEngineExecutes)
{
    const struct {
        int supervisor;
        texts::EngineActivity engine;
        const char* text;
        const char* tip;
    } rows[] = {
        {9, {}, "READY", "Motion Engine is On and Ready."},
        {9, {true, 0, 3}, "INDEX: 3", "Index: 3 is Active"},
        {9, {true, 1, 2}, "SEQUENCE: 2", "Sequence: 2 is Active."},
        // At a breakpoint or between single steps the engine executes nothing, yet the sequence is
        // not over: the pane names it, not "READY".
        {9, {false, 1, 2, true}, "SEQUENCE: 2", "Sequence: 2 is paused (a breakpoint or single step)."},
        {10, {true, 0, 3}, "JOG", "Jog is Active."},  // the engine's state counts in its supervisor only
    };
    for (const auto& row : rows) {
        const texts::PaneText pane = texts::MotionPane(0, row.supervisor, false, row.engine);
        EXPECT_EQ(pane.text.toStdString(), row.text);
        EXPECT_EQ(pane.tip.toStdString(), row.tip);
    }
}

}  // namespace

namespace {

QStringList Column(const QTreeWidget& list, int column)
{
    QStringList texts;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        texts << list.topLevelItem(i)->text(column);
    }
    return texts;
}

TEST_F(FrameDriveTest, EventCountersListTheCountedEventsAndExportThemWithTheRunTime)
{
    // The drive's counters: Over Current (parameter 4), User Disable (17), Under Voltage (5);
    // event 21 has a counter but is not one the pane lists.
    ASSERT_TRUE(catalogue.Dictionary().WithEditor([](cfg::CacheEditor& editor) {
        return editor.setValue<long long>(56, 0, 90061001) && editor.setValue<std::uint16_t>(56, 4, 3) &&
               editor.setValue<std::uint16_t>(56, 17, 12) && editor.setValue<std::uint16_t>(56, 5, 1) &&
               editor.setValue<std::uint16_t>(56, 27, 9);
    }));
    auto& pane = Frame().EventCounters();
    pane.RefreshAction()->trigger();
    QTreeWidget& list = pane.List();
    const QStringList names = Column(list, 0);
    ASSERT_FALSE(names.isEmpty());
    EXPECT_FALSE(names.contains(QStringLiteral("Command Limiter Active")));
    EXPECT_FALSE(names.contains(QStringLiteral("Bridge Active")));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const QString& a, const QString& b) { return a < b; }));
    const int overCurrent = names.indexOf(QStringLiteral("Over Current"));
    ASSERT_GE(overCurrent, 0);
    EXPECT_EQ(list.topLevelItem(overCurrent)->text(1), QStringLiteral("3"));

    // "Count" clicked twice: descending, then ascending, by number.
    pane.ClickColumn(1);
    EXPECT_EQ(list.topLevelItem(0)->text(1), QStringLiteral("12"));
    EXPECT_EQ(list.topLevelItem(1)->text(1), QStringLiteral("3"));
    pane.ClickColumn(1);
    EXPECT_EQ(list.topLevelItem(list.topLevelItemCount() - 1)->text(1), QStringLiteral("12"));

    QTemporaryDir folder;
    ASSERT_TRUE(pane.Export(folder.filePath(QStringLiteral("counters"))));
    QFile file(folder.filePath(QStringLiteral("counters.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    ASSERT_GT(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" Total Run Time: 1 Days, 1 Hours, 1 Minutes, 1 Seconds")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].isEmpty());
    EXPECT_TRUE(lines.contains(QStringLiteral("Over Current = 3")));
    EXPECT_TRUE(lines.contains(QStringLiteral("User Disable = 12")));

    EXPECT_FALSE(pane.Export(folder.filePath(QStringLiteral("missing/counters.txt"))));
    ASSERT_FALSE(boxes_.empty());
    EXPECT_EQ(boxes_.back().text, QStringLiteral("Failed to open event counter export file."));
}

TEST_F(FrameDriveTest, CriticalEventActivityReadsTheDrivesFaultLogPageByPage)
{
    // More changes than one page holds: 7 entries of 5 slots, then a restart.
    std::uint64_t time = 1000;
    for (int change = 0; change < 40; ++change) {
        faultLog.Record(time, change % 2 == 0 ? 0x0008 : 0x0000);
        time += 1000;
    }
    faultLog.Restart();
    faultLog.Record(3723004, 0x0030);
    ASSERT_EQ(faultLog.EntryCount(), 9u);

    auto& pane = Frame().EventActivity();
    Frame().ShowDiagnosticPanes();
    ASSERT_TRUE(pane.isVisible());
    jov::mfcext::mvc::DriveStateNotifier::Instance().Refresh(app_.CurrentSession());
    ASSERT_TRUE(pane.IsMonitoring()) << "a connected drive's log is watched";
    pane.RefreshAction()->trigger();

    const QStringList activity = Column(pane.List(), 0);
    const QStringList times = Column(pane.List(), 1);
    // The log's first entry starts from no faults, so all 40 changes of Over Current show; after
    // the restart every set bit shows as becoming active.
    ASSERT_EQ(activity.size(), 40 + 2) << activity.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(activity.count(QStringLiteral("Over Current is not active.")), 20);
    EXPECT_EQ(activity.count(QStringLiteral("Over Current is active.")), 20);
    EXPECT_TRUE(activity.contains(QStringLiteral("Under Voltage is active.")));
    EXPECT_TRUE(activity.contains(QStringLiteral("Over Voltage is active.")));
    EXPECT_TRUE(times.contains(QStringLiteral("1:2:3:4")));
    EXPECT_TRUE(times.contains(QStringLiteral("0:0:2:0")));

    // Sorted by time (the header's second column, descending): the latest first.
    pane.ClickColumn(1);
    EXPECT_EQ(pane.List().topLevelItem(0)->text(1), QStringLiteral("1:2:3:4"));

    QTemporaryDir folder;
    ASSERT_TRUE(pane.Export(folder.filePath(QStringLiteral("activity.txt"))));
    QFile file(folder.filePath(QStringLiteral("activity.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("\n\n1:2:3:4\t"))) << text.left(60).toStdString();

    // Without a connection the log is not read.
    Session().Disconnect();
    pane.ClearLog();
    pane.Refresh();
    EXPECT_EQ(pane.List().topLevelItemCount(), 0);
}

// A drive whose over-current level lies below what its command source asks of the motor.
drivesim::SimulationSettings TrippingMotor()
{
    drivesim::SimulationSettings settings;
    settings.hardware.overCurrentLevel = 0.2;
    settings.motor.rotorLocked = true;
    return settings;
}

class OverCurrentDriveTest : public FrameDriveTest {
protected:
    OverCurrentDriveTest() : FrameDriveTest(TrippingMotor()) {}
};

// The drive trips on over-current: its event words, its counters and its fault log say so, and
// the "Drive Status", "Event Counters" and "Critical Event Activity" panes show it as they read it.
TEST_F(OverCurrentDriveTest, AnOverCurrentReachesDriveStatusTheCountersAndTheFaultLog)
{
    ASSERT_TRUE(jov::setup::qor::drive_commands::SetStop(Session(), false));
    ASSERT_TRUE(jov::setup::qor::drive_commands::Enable(Session()));
    ASSERT_TRUE(DriveBridgeOn());
    // The current a command source asks for: twice the level at which the drive trips.
    moving.Motion().With(
        [this](drivesim::MotionSimulation& drive) { drive.SetCurrentTargets(0.4 * motion.hardware.currentScale); });
    for (int step = 0; step < 20 && DriveBridgeOn(); ++step)
        clock.Advance(std::chrono::milliseconds(1));
    ASSERT_FALSE(DriveBridgeOn()) << "the drive tripped";

    // The main window's status poll reads the drive's events; the pane shows them on its tick.
    Frame().UpdateDriveStatus();
    auto& status = Frame().DriveStatus();
    status.Refresh();
    const auto found = status.Tree().findItems(QStringLiteral("Over Current"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);

    auto& counters = Frame().EventCounters();
    counters.Refresh();
    const QStringList events = Column(counters.List(), 0);
    const int row = static_cast<int>(events.indexOf(QStringLiteral("Over Current")));
    ASSERT_GE(row, 0);
    EXPECT_EQ(counters.List().topLevelItem(row)->text(1), QStringLiteral("1"));

    auto& activity = Frame().EventActivity();
    Frame().ShowDiagnosticPanes();
    jov::mfcext::mvc::DriveStateNotifier::Instance().Refresh(app_.CurrentSession());
    activity.RefreshAction()->trigger();
    EXPECT_EQ(Column(activity.List(), 0), QStringList{QStringLiteral("Over Current is active.")});
}

// A following error beyond the drive's window faults it whatever action its events give the error
// (the factory's "No Action"), and holds the bridge off: Drive Status shows it as a fault that
// stopped the bridge (it showed as a warning) and says how it is cleared. The drive is still asked
// to be enabled, so Enable Drive is not offered and the word written again clears nothing; Disable
// Drive, then Enable Drive, the motor standing, clears it on the enable's edge.
TEST_F(FrameDriveTest, AFollowingErrorHoldingTheBridgeOffShowsAsAFaultUntilTheNextEnableClearsIt)
{
    using jov::setup::qor::CStatus;
    constexpr int kFollowingError = 23;
    moving.Motion().With([](drivesim::MotionSimulation& drive) {
        drive.SetMode(drivesim::CommandMode::Position);
        drive.SetFollowingErrorWindow(5);
    });
    ASSERT_TRUE(jov::setup::qor::drive_commands::SetStop(Session(), false));
    ASSERT_TRUE(jov::setup::qor::drive_commands::Enable(Session()));
    ASSERT_TRUE(DriveBridgeOn());
    moving.Motion().With([](drivesim::MotionSimulation& drive) { drive.SetPositionTarget(100000); });
    for (int step = 0; step < 200 && DriveBridgeOn(); ++step)
        clock.Advance(std::chrono::milliseconds(1));
    ASSERT_FALSE(DriveBridgeOn()) << "the drive faulted";
    Frame().UpdateDriveStatus();
    CStatus& status = Frame().DriveStatus();
    status.Refresh();
    EXPECT_EQ(status.ShownFlag(kFollowingError), CStatus::ActiveStop);
    EXPECT_EQ(status.ClearHint().toStdString(), "Position Following Error stopped the bridge. To clear it, remove "
                                                "the cause, then Disable Drive and Enable Drive.");
    EXPECT_FALSE(Frame().Action(cmd::EnableDrive)->isEnabled());
    ASSERT_TRUE(jov::setup::qor::drive_commands::Enable(Session()));
    clock.Advance(std::chrono::milliseconds(5));
    EXPECT_FALSE(DriveBridgeOn()) << "no edge: the fault holds";

    Frame().Action(cmd::DisableDrive)->trigger();
    ASSERT_TRUE(CommandsLanded());
    Frame().UpdateDriveStatus();
    status.Refresh();
    EXPECT_EQ(status.ShownFlag(kFollowingError), CStatus::Active) << "the host's disable holds the bridge off now";
    EXPECT_TRUE(status.ClearHint().isEmpty()) << status.ClearHint().toStdString();
    ASSERT_TRUE(Frame().Action(cmd::EnableDrive)->isEnabled());
    Frame().Action(cmd::EnableDrive)->trigger();
    ASSERT_TRUE(CommandsLanded());
    clock.Advance(std::chrono::milliseconds(5));
    ASSERT_TRUE(DriveBridgeOn()) << "the enable's edge cleared the fault";
    Frame().UpdateDriveStatus();
    status.Refresh();
    EXPECT_EQ(status.ShownFlag(kFollowingError), CStatus::History);
    EXPECT_TRUE(status.ClearHint().isEmpty()) << status.ClearHint().toStdString();
}

// The fault-log panes open from the View menu, each on its own as a tab beside Drive Status,
// without the hidden features, and list the fault the drive logged.
TEST_F(OverCurrentDriveTest, TheViewMenuOpensTheFaultLogPanesWhichListTheFault)
{
    ASSERT_TRUE(jov::setup::qor::drive_commands::SetStop(Session(), false));
    ASSERT_TRUE(jov::setup::qor::drive_commands::Enable(Session()));
    moving.Motion().With(
        [this](drivesim::MotionSimulation& drive) { drive.SetCurrentTargets(0.4 * motion.hardware.currentScale); });
    for (int step = 0; step < 20 && DriveBridgeOn(); ++step)
        clock.Advance(std::chrono::milliseconds(1));
    ASSERT_FALSE(DriveBridgeOn()) << "the drive tripped";
    ASSERT_EQ(app_.HiddenFeatures(), 0);

    QMenu* view = nullptr;
    for (QAction* menu : Frame().menuBar()->actions())
        if (menu->text() == QStringLiteral("&View"))
            view = menu->menu();
    ASSERT_NE(view, nullptr);
    const std::pair<int, int> entries[] = {{cmd::EventActivity, jov::setup::qor::CMainFrame::EventActivityPane},
                                           {cmd::EventCounters, jov::setup::qor::CMainFrame::EventCountersPane}};
    for (const auto& [command, paneId] : entries) {
        QAction* entry = Frame().Action(command);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(view->actions().contains(entry)) << entry->text().toStdString();
        QDockWidget* pane = Frame().Pane(paneId);
        ASSERT_FALSE(pane->isVisible());
        Frame().UpdateCommandStates();
        EXPECT_FALSE(entry->isChecked());
        entry->trigger();
        EXPECT_TRUE(pane->isVisible()) << entry->text().toStdString();
        EXPECT_TRUE(
            Frame().tabifiedDockWidgets(Frame().Pane(jov::setup::qor::CMainFrame::DriveStatusPane)).contains(pane));
        EXPECT_TRUE(entry->isChecked());
    }
    EXPECT_EQ(Frame().Action(cmd::EventActivity)->text().toStdString(), "Critical &Event Activity");
    // The three tabs show their whole titles ("D...", "Critical E...", "Ev..." at the dock's own
    // width).
    Settle();
    const QString statusTitle = Frame().Pane(jov::setup::qor::CMainFrame::DriveStatusPane)->windowTitle();
    const QTabBar* statusTabs = nullptr;
    for (const QTabBar* tabs : Frame().findChildren<QTabBar*>()) {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isVisible() && tabs->tabText(i) == statusTitle)
                statusTabs = tabs;
    }
    ASSERT_NE(statusTabs, nullptr);
    ASSERT_EQ(statusTabs->count(), 3);
    for (int i = 0; i < statusTabs->count(); ++i)
        EXPECT_GE(statusTabs->tabRect(i).width(), statusTabs->fontMetrics().horizontalAdvance(statusTabs->tabText(i)))
            << statusTabs->tabText(i).toStdString();

    jov::mfcext::mvc::DriveStateNotifier::Instance().Refresh(app_.CurrentSession());
    auto& activity = Frame().EventActivity();
    activity.RefreshAction()->trigger();
    EXPECT_EQ(Column(activity.List(), 0), QStringList{QStringLiteral("Over Current is active.")});
    auto& counters = Frame().EventCounters();
    counters.Refresh();
    const QStringList events = Column(counters.List(), 0);
    const int row = static_cast<int>(events.indexOf(QStringLiteral("Over Current")));
    ASSERT_GE(row, 0);
    EXPECT_EQ(counters.List().topLevelItem(row)->text(1), QStringLiteral("1"));

    Frame().Action(cmd::EventCounters)->trigger();
    EXPECT_FALSE(Frame().Pane(jov::setup::qor::CMainFrame::EventCountersPane)->isVisible());
    EXPECT_TRUE(Frame().Pane(jov::setup::qor::CMainFrame::EventActivityPane)->isVisible()) << "each pane on its own";
}

TEST_F(FrameDriveTest, SystemBrowserFollowsAStoredGroupWithoutARebuild)
{
    auto& tree = Frame().SystemBrowser().Tree();
    const auto named = [&tree](const char* text) {
        return tree.findItems(QString::fromUtf8(text), Qt::MatchExactly | Qt::MatchRecursive).size();
    };
    const auto storeName = [this](const char* name) {
        for (const auto& model : {Session().GetDriveModel0(), Session().GetDriveModel1()}) {
            model->GetApplication().userParameters.driveName = name;
        }
        auto* transfers = Session().GetTransferSet();
        ASSERT_NE(transfers, nullptr);
        transfers->EnsureTransfer(51);
        ASSERT_TRUE(transfers->TransferToCache(51, false, false));
        Settle();
    };
    ASSERT_EQ(named("Axis 3"), 0);
    storeName("Axis 3");
    EXPECT_EQ(named("Axis 3"), 1) << "the drive's item is renamed once its group is stored";

    // An upload replaces the session's transfer set; the next status refresh moves the browser to it.
    ASSERT_TRUE(Session().UploadFromDrive());
    Frame().StatusPanes().UpdateDriveStatus();
    storeName("Axis 4");
    EXPECT_EQ(named("Axis 4"), 1) << "the browser follows the set that replaced the uploaded one";
}

// The events the Drive Status pane lists.
int ListedEvents(jov::setup::qor::CStatus& status)
{
    int listed = 0;
    QTreeWidget& tree = status.Tree();
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        listed += tree.topLevelItem(i)->childCount();
    }
    return listed;
}

// After Disconnect every status field says so at once: the polls that would have found out are
// stopped with the connection.
TEST_F(FrameDriveTest, DisconnectLeavesEveryStatusFieldNotConnected)
{
    std::string error;
    ASSERT_TRUE(app_.AttachSession(error)) << error;
    SetDriveEvents(1, 1u << 3);  // event 67 active: the Drive Status pane lists it
    Frame().UpdateDriveStatus();
    Frame().DriveStatus().Refresh();
    ASSERT_EQ(Pane(DriveStatusBar::ConnectionPane).text(), texts::kConnected);
    ASSERT_EQ(Pane(DriveStatusBar::MotionPane).text(), QStringLiteral("CONFIG 0"));
    const auto listedEvents = [this] { return ListedEvents(Frame().DriveStatus()); };
    ASSERT_GT(listedEvents(), 0);
    Frame().Action(cmd::AutoApply)->trigger();
    ASSERT_TRUE(app_.IsAutoApply());

    DeclineSaveQuestions();
    Frame().Action(cmd::Disconnect)->trigger();
    ASSERT_FALSE(Session().IsConnected());
    EXPECT_EQ(Pane(DriveStatusBar::ConnectionPane).text(), texts::kNotConnected);
    EXPECT_EQ(Pane(DriveStatusBar::ConnectionPane).toolTip(), QStringLiteral("Not Connected"));
    EXPECT_EQ(Pane(DriveStatusBar::AccessPane).text(), QString());
    EXPECT_EQ(Pane(DriveStatusBar::MotionPane).text(), QStringLiteral("OFF"));
    EXPECT_EQ(Pane(DriveStatusBar::BridgePane).text(), texts::kBridgeBlank);
    EXPECT_EQ(Pane(DriveStatusBar::ActionPane).text(), texts::kActionBlank);
    EXPECT_FALSE(Frame().StatusPanes().IsPolling(DriveStatusBar::DriveTimer));
    EXPECT_EQ(listedEvents(), 0) << "the Drive Status pane keeps none of the drive's events";
    EXPECT_TRUE(Frame().Caption().Message().contains("Gains : <b>N/A</b>"))
        << Frame().Caption().Message().toStdString();
    EXPECT_FALSE(app_.IsAutoApply());
    EXPECT_FALSE(Frame().Action(cmd::AutoApply)->isEnabled());
    EXPECT_FALSE(Frame().Action(cmd::AutoApply)->isChecked());
}

// How a drive stops answering: its program ends (nothing listens at its address any more), or it
// stands still and takes requests in without answering any, as a drive stopped by SIGSTOP does.
enum class Quiet { Ended, Silent };

class FrameDriveGoneQuiet : public FrameDriveTest, public ::testing::WithParamInterface<Quiet> {};

// A drive that stops answering never freezes the window: the status bar's polls wait for it off the
// user-interface thread, the window keeps painting until the failed exchange disconnects, and the
// polling then ends. With nothing but the polls sent, the drive is taken for lost within the next
// poll and the attempts one command is given, not after every request of a poll has timed out.
TEST_P(FrameDriveGoneQuiet, ADriveThatStopsAnsweringIsLostSoonAndLeavesTheWindowPainting)
{
    std::string error;
    ASSERT_TRUE(app_.AttachSession(error)) << error;
    Frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    ASSERT_TRUE(Frame().StatusPanes().IsPolling(DriveStatusBar::DriveTimer));
    SetDriveEvents(1, 1u << 3);  // event 67 active: the Drive Status pane lists it
    Frame().UpdateDriveStatus();
    Frame().DriveStatus().Refresh();
    ASSERT_GT(ListedEvents(Frame().DriveStatus()), 0);
    const qortest::PaintProbe<jov::setup::qor::CMainFrame> probe(&Frame());
    const auto quiet = std::chrono::steady_clock::now();
    if (GetParam() == Quiet::Ended)
        served.server.Stop();
    else
        served.server.SetSilent(true);

    const auto disconnectBox = [this] {
        return std::any_of(boxes_.begin(), boxes_.end(), [](const jov::mfcext::mvc::MessageBoxRequest& box) {
            return box.text.startsWith(QStringLiteral("Failed data exchange. Disconnecting"));
        });
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return disconnectBox() && !Session().IsConnected(); }, 30000));
    // A poll every 2 s, five attempts of 300 ms for its first request, and some room.
    EXPECT_LT(std::chrono::steady_clock::now() - quiet, std::chrono::milliseconds(5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Frame().StatusPanes().IsPolling(DriveStatusBar::DriveTimer); }, 5000));
    EXPECT_EQ(Pane(DriveStatusBar::ConnectionPane).text(), texts::kNotConnected);
    // Nor does the caption keep telling how the lost drive was commanded.
    EXPECT_TRUE(Frame().Caption().Message().contains("Gains : <b>N/A</b>"))
        << Frame().Caption().Message().toStdString();
    EXPECT_LT(probe.LongestGapMs(), qortest::kLongestUnpaintedMs);
    // The lost drive's events are not shown as if they were still the drive's.
    Frame().DriveStatus().Refresh();
    EXPECT_EQ(ListedEvents(Frame().DriveStatus()), 0);
}

INSTANTIATE_TEST_SUITE_P(EndedOrSilent, FrameDriveGoneQuiet, ::testing::Values(Quiet::Ended, Quiet::Silent),
                         [](const ::testing::TestParamInfo<Quiet>& info) {
                             return info.param == Quiet::Ended ? "Ended" : "Silent";
                         });

// Stop on a drive that has gone silent: the command waits for the drive off the user-interface
// thread, so the window keeps painting; a second Stop meanwhile adds nothing; the stop reaches
// the drive once it answers again. A Disable that never reaches it says so.
TEST_F(FrameDriveTest, DriveCommandsToASilentDriveLeaveTheWindowPaintingAndSayWhenTheyFail)
{
    using jov::setup::qor::DriveCommandRunner;
    using State = drivesim::Cia402StateMachine::State;
    std::string error;
    ASSERT_TRUE(app_.AttachSession(error)) << error;
    Frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    Frame().UpdateDriveStatus();
    Frame().Action(cmd::EnableDrive)->trigger();
    ASSERT_TRUE(CommandsLanded());
    ASSERT_TRUE(DriveBridgeOn());
    Frame().UpdateDriveStatus();
    ASSERT_TRUE(Frame().Action(cmd::StopMotion)->isEnabled());
    const auto powerState = [this] {
        return moving.Motion().With([](drivesim::MotionSimulation& drive) { return drive.PowerState().Current(); });
    };

    const qortest::PaintProbe<jov::setup::qor::CMainFrame> probe(&Frame());
    served.server.SetSilent(true);
    Frame().Action(cmd::StopMotion)->trigger();
    EXPECT_TRUE(Frame().DriveCommands().IsOut(DriveCommandRunner::StopLane));
    EXPECT_FALSE(Frame().Action(cmd::StopMotion)->isEnabled()) << "one Stop is on its way";
    Frame().HotKey().SetAction(GlobalHotKey::SoftwareStop);
    Frame().OnHotKey();  // a second Stop, by the key: dropped
    QTest::qWait(800);
    ASSERT_TRUE(Frame().DriveCommands().IsOut(DriveCommandRunner::StopLane)) << "the drive has not answered";
    EXPECT_EQ(powerState(), State::OperationEnabled);
    served.server.SetSilent(false);
    ASSERT_TRUE(CommandsLanded());
    EXPECT_EQ(powerState(), State::QuickStopActive) << "the stop reached the drive";
    EXPECT_EQ(Frame().DriveCommands().Landed(), 2u) << "Enable and one Stop";
    EXPECT_TRUE(Session().IsConnected());
    EXPECT_TRUE(boxes_.empty()) << boxes_.front().text.toStdString();

    // Silent for good: the Disable gives up, and the window says it never reached the drive.
    served.server.SetSilent(true);
    Frame().Action(cmd::DisableDrive)->trigger();
    ASSERT_TRUE(CommandsLanded());
    EXPECT_LT(probe.LongestGapMs(), qortest::kLongestUnpaintedMs);
    EXPECT_FALSE(Session().IsConnected());
    const auto said = [this](const char* start) {
        return std::any_of(boxes_.begin(), boxes_.end(), [start](const jov::mfcext::mvc::MessageBoxRequest& box) {
            return box.text.startsWith(QString::fromUtf8(start));
        });
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return said("Failed data exchange. Disconnecting"); }));
    EXPECT_TRUE(said("\"Disable Drive\" did not reach the drive: the connection to the drive was lost.\n"
                     "The motor may still be moving"));
    EXPECT_TRUE(DriveBridgeOn()) << "the drive never heard it";
}

// Disconnect and Exit while a Stop waits for a drive that has gone silent and is not yet taken for
// lost: each answers at once instead of waiting out the Stop's attempts, gives the Stop up, closes
// the link and says what that means, before the save question, which then offers no store to the
// drive; the requests the close ends say nothing more. Exit still saves the project the user asked
// to save.
TEST_F(FrameDriveTest, DisconnectAndExitGiveUpAtOnceOnWhatASilentDriveLeavesUnanswered)
{
    QTemporaryDir folder;
    const QString project = folder.filePath(QStringLiteral("silent.qxf"));
    app_.SessionShell().SetSaveFileHook([&project](const QString&) { return project; });
    DeclineSaveQuestions();
    QString shownOver;  // the connection pane as the first box came
    std::chrono::steady_clock::time_point firstBoxAt;
    app_.SetMessageBoxHook([&](const jov::mfcext::mvc::MessageBoxRequest& request) {
        if (boxes_.empty()) {
            shownOver = Pane(DriveStatusBar::ConnectionPane).text();
            firstBoxAt = std::chrono::steady_clock::now();
        }
        boxes_.push_back(request);
        return QMessageBox::Ok;
    });
    struct Case {
        const char* what;
        std::function<void()> leave;
        bool saves;
    };
    const Case cases[] = {
        {"Disconnect", [this] { Frame().Action(cmd::Disconnect)->trigger(); }, false},
        {"Exit", [this] { EXPECT_TRUE(Frame().close()); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (app_.CurrentSession() == nullptr || !Session().IsConnected()) {
            served.server.SetSilent(false);
            if (app_.CurrentSession() != nullptr)
                jov::mfcext::mvc::SessionManager::Instance().Terminate(app_.CurrentSession());
            ConnectDrive();
        }
        std::string error;
        ASSERT_TRUE(app_.AttachSession(error)) << error;
        Frame().show();
        Frame().UpdateDriveStatus();
        boxes_.clear();
        saveProject = c.saves;
        saveQuestions = 0;

        served.server.SetSilent(true);
        Frame().Action(cmd::StopMotion)->trigger();
        ASSERT_TRUE(Frame().DriveCommands().IsOut(jov::setup::qor::DriveCommandRunner::StopLane));
        const auto start = std::chrono::steady_clock::now();
        c.leave();
        EXPECT_TRUE(app_.CurrentSession() == nullptr || !Session().IsConnected());
        EXPECT_FALSE(Frame().DriveCommands().AnyOut());
        ASSERT_FALSE(boxes_.empty());
        // The link is closed, and the first box says so, without waiting out the Stop's attempts
        // (five take 2.3 s); what comes after it (the save question, Exit's save and the windows
        // closing) is not the wait this is about.
        EXPECT_LT(firstBoxAt - start, std::chrono::milliseconds(1000)) << "five attempts of the Stop take 2.3 s";
        EXPECT_EQ(shownOver, texts::kNotConnected) << "the window shows the closed link before it says why";
        EXPECT_EQ(boxes_.front().text.toStdString(),
                  "The drive does not answer: the connection to it was closed without waiting.\n"
                  "\"Stop Motion\" did not reach the drive.\n"
                  "The motor may still be moving: stop it at the machine.");
        EXPECT_EQ(QFile::exists(project), c.saves);
        EXPECT_EQ(saveQuestions, 1);
        EXPECT_FALSE(storeOffered) << "the drive does not answer";
        // Nothing more comes of what was given up.
        Settle();
        QTest::qWait(300);
        EXPECT_EQ(boxes_.size(), 1u) << boxes_.back().text.toStdString();
    }
}

// The drive is lost (it falls silent, the status bar's poll finds it) while the Save Changes
// question of a Disconnect is open: the question says so itself, with no box over it, and offers
// no store any more; the session's notice is not said again once it is answered.
TEST_F(FrameDriveTest, ASaveQuestionOpenWhenTheDriveIsLostSaysSoAndOffersNoStore)
{
    using jov::mfcext::mvc::FindControl;
    using jov::setup::qor::CSessionSaveDlg;
    std::string error;
    ASSERT_TRUE(app_.AttachSession(error)) << error;
    Frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    Frame().UpdateDriveStatus();
    ASSERT_TRUE(Frame().StatusPanes().IsPolling(DriveStatusBar::DriveTimer));
    int boxesOverTheQuestion = 0;
    app_.SetMessageBoxHook([&](const jov::mfcext::mvc::MessageBoxRequest& request) {
        boxesOverTheQuestion += qobject_cast<CSessionSaveDlg*>(QApplication::activeModalWidget()) != nullptr;
        boxes_.push_back(request);
        return QMessageBox::Ok;
    });
    bool storeOfferedFirst = false;
    bool storeOfferedAfter = true;
    bool storeTickedAfter = true;
    QString said;
    bool silenced = false;
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CSessionSaveDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        auto* store = FindControl<QAbstractButton>(dialog, CSessionSaveDlg::IdStore);
        auto* notice = FindControl<QLabel>(dialog, CSessionSaveDlg::IdDriveNotice);
        if (!silenced) {
            storeOfferedFirst = store->isChecked() || store->isEnabled();
            if (store->isEnabled() && !store->isChecked())
                store->click();
            FindControl<QAbstractButton>(dialog, CSessionSaveDlg::IdSave)->setChecked(false);
            served.server.SetSilent(true);
            silenced = true;
            return;
        }
        if ((notice->isHidden() || store->isEnabled()) && std::chrono::steady_clock::now() < giveUpAt)
            return;
        storeOfferedAfter = store->isEnabled();
        storeTickedAfter = store->isChecked();
        said = notice->text();
        FindControl<QAbstractButton>(dialog, CSessionSaveDlg::IdOk)->click();
    });
    answerer.start(20);
    Frame().Action(cmd::Disconnect)->trigger();
    ASSERT_TRUE(silenced) << "a Save Changes question was asked";
    EXPECT_TRUE(storeOfferedFirst);
    EXPECT_TRUE(said.startsWith(QStringLiteral("Failed data exchange. Disconnecting"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("The drive is no longer connected"))) << said.toStdString();
    EXPECT_FALSE(storeOfferedAfter);
    EXPECT_FALSE(storeTickedAfter);
    Settle();
    QTest::qWait(300);
    EXPECT_EQ(boxesOverTheQuestion, 0);
    for (const auto& box : boxes_)
        EXPECT_FALSE(box.text.startsWith(QStringLiteral("Failed data exchange"))) << "said in the question already";
    EXPECT_TRUE(app_.CurrentSession() == nullptr || !Session().IsConnected());
}

// A drive lost while a question is open: the session's notice waits until the question is
// answered, then comes once.
TEST_F(FrameDriveTest, ANoticeOfALostDriveWaitsForTheQuestionOpen)
{
    std::string error;
    ASSERT_TRUE(app_.AttachSession(error)) << error;
    Frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    Frame().UpdateDriveStatus();
    int depth = 0;
    int nested = 0;
    app_.SetMessageBoxHook([&](const jov::mfcext::mvc::MessageBoxRequest& request) {
        nested += depth > 0;
        boxes_.push_back(request);
        if (!request.buttons.testFlag(QMessageBox::Cancel))
            return QMessageBox::Ok;
        // The reset's question stays open until the window has found the drive lost.
        ++depth;
        served.server.SetSilent(true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Session().IsConnected(); }, 20000));
        QTest::qWait(300);
        --depth;
        return QMessageBox::Cancel;
    });
    Frame().Action(cmd::ResetDrive)->trigger();
    Settle();
    EXPECT_EQ(nested, 0) << "no box came over the question";
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0].text, QStringLiteral("Press OK to reset the drive"));
    EXPECT_TRUE(boxes_[1].text.startsWith(QStringLiteral("Failed data exchange. Disconnecting")))
        << boxes_[1].text.toStdString();
}

// Auto Apply is offered while the drive is connected with read/write access, and switched off
// when the access goes.
TEST_F(FrameDriveTest, AutoApplyFollowsTheAccess)
{
    std::string error;
    ASSERT_TRUE(app_.AttachSession(error)) << error;
    QAction& autoApply = *Frame().Action(cmd::AutoApply);
    ASSERT_TRUE(autoApply.isEnabled());
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    QTest::keyClick(&Frame(), Qt::Key_U, Qt::AltModifier);
    Frame().UpdateCommandStates();
    EXPECT_TRUE(autoApply.isChecked());
    EXPECT_TRUE(app_.IsAutoApply()) << "a modified form then closes by applying its changes";
    autoApply.trigger();
    EXPECT_FALSE(app_.IsAutoApply());
    autoApply.trigger();
    ASSERT_TRUE(app_.IsAutoApply());

    ASSERT_TRUE(Session().SetAccessMode(DriveSession::kReadOnly));
    Frame().UpdateCommandStates();
    EXPECT_FALSE(autoApply.isEnabled());
    EXPECT_FALSE(autoApply.isChecked());
    EXPECT_FALSE(app_.IsAutoApply());
    app_.OnAutoApply();
    EXPECT_FALSE(app_.IsAutoApply()) << "the command only clears it without read/write access";
    ASSERT_TRUE(Session().SetAccessMode(DriveSession::kReadWrite));
    Frame().UpdateCommandStates();
    EXPECT_TRUE(autoApply.isEnabled());
    EXPECT_FALSE(autoApply.isChecked()) << "coming back does not switch it on again";
}

// Every command whose form, pane or dialog this version lacks answers with the one message; a
// heading of the System Browser opens its group instead.
// A motor commutated on its BiSS encoder: manual commutation is the absolute encoder's form.
class FrameDriveOnSerialEncoder : public FrameDriveTest {
protected:
    FrameDriveOnSerialEncoder() : FrameDriveTest(jov::motion::testing::WithSerialEncoder(17)) {}
};

TEST_F(FrameDriveOnSerialEncoder, ManualCommutationOpensTheAbsoluteEncodersForm)
{
    std::string error;
    ASSERT_TRUE(app_.AttachSession(error)) << error;
    boxes_.clear();
    Frame().OnCommand(cmd::ManualComm);
    Settle();
    // The forms are not part of this program: the one the command chose says so.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, QStringLiteral("The form \"ManualCommAbs\" is not available in this version of QOR."));
}

TEST_F(FrameDriveTest, CommandsWithoutTheirWindowSaySoAndHeadingsOpen)
{
    std::string error;
    ASSERT_TRUE(app_.AttachSession(error)) << error;
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    const QString scope =
        Session().GetHostResources()->GetProtocolIndex() > 17 ? QStringLiteral("HiResScope") : QStringLiteral("Scope");
    const QString ending = QStringLiteral(" is not available in this version of QOR.");
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString what;
    };
    for (const Key& key : {Key{Qt::Key_E, Qt::ControlModifier, QStringLiteral("The form \"%1\"").arg(scope)},
                           Key{Qt::Key_M, Qt::ControlModifier, QStringLiteral("\"Multimeter\"")},
                           Key{Qt::Key_T, Qt::ControlModifier, QStringLiteral("\"Motion Panel\"")}}) {
        boxes_.clear();
        QTest::keyClick(&Frame(), key.key, key.modifiers);
        Settle();
        ASSERT_EQ(boxes_.size(), 1u) << key.what.toStdString();
        EXPECT_EQ(boxes_[0].text, key.what + ending);
    }
    boxes_.clear();
    ASSERT_TRUE(Frame().Action(cmd::ManageMotorDatabase)->isEnabled());
    Frame().Action(cmd::ManageMotorDatabase)->trigger();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, QStringLiteral("\"Manage Database\"") + ending);

    auto& tree = Frame().SystemBrowser().Tree();
    tree.expandAll();
    const auto click = [&tree](QTreeWidgetItem* item) {
        tree.scrollToItem(item);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(item).center());
        Settle();
    };
    // Browser items by their text, each answered by the form the drive's version would open.
    for (const auto& [text, form] : {std::pair<const char*, const char*>{"Temperature", nullptr},
                                     std::pair<const char*, const char*>{"Biquad 0", "Biquad Filters Config 0"},
                                     std::pair<const char*, const char*>{"AutoComm", nullptr}}) {
        const QList<QTreeWidgetItem*> items =
            tree.findItems(QString::fromLatin1(text), Qt::MatchExactly | Qt::MatchRecursive);
        if (items.isEmpty()) {
            continue;  // this drive has no such page
        }
        boxes_.clear();
        click(items.first());
        ASSERT_EQ(boxes_.size(), 1u) << text;
        EXPECT_TRUE(boxes_[0].text.startsWith(QStringLiteral("The form \""))) << boxes_[0].text.toStdString();
        EXPECT_TRUE(boxes_[0].text.endsWith(ending));
        if (form != nullptr) {
            EXPECT_EQ(boxes_[0].text, QStringLiteral("The form \"%1\"").arg(QString::fromLatin1(form)) + ending);
        }
    }
    EXPECT_TRUE(app_.DocTemplates().OpenDocuments().isEmpty());

    const auto heading = [&tree](const QString& text) {
        const QList<QTreeWidgetItem*> items = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return items.size() == 1 ? items.first() : nullptr;
    };
    QTreeWidgetItem* limits = heading(QStringLiteral("Limits"));
    ASSERT_NE(limits, nullptr);
    ASSERT_GT(limits->childCount(), 0);
    boxes_.clear();
    limits->setExpanded(false);
    click(limits);
    EXPECT_TRUE(limits->isExpanded()) << "a click on a heading opens its group";
    click(limits);
    EXPECT_FALSE(limits->isExpanded());
    EXPECT_TRUE(boxes_.empty());
    // This drive offers none of the input and output pages: their heading says so.
    QTreeWidgetItem* io = heading(QStringLiteral("Inputs / Outputs"));
    ASSERT_NE(io, nullptr);
    ASSERT_EQ(io->childCount(), 0);
    click(io);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, QStringLiteral("\"Inputs / Outputs\"") + ending);
}

// An upload (Restore from Drive) rebuilds the System Browser; the groups the user opened stay open.
TEST_F(FrameDriveTest, SystemBrowserKeepsItsOpenGroupsAcrossAnUpload)
{
    std::string error;
    ASSERT_TRUE(app_.AttachSession(error)) << error;
    auto& tree = Frame().SystemBrowser().Tree();
    const auto item = [&tree](const char* text) {
        const auto items = tree.findItems(QString::fromLatin1(text), Qt::MatchExactly | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.first();
    };
    tree.collapseAll();
    ASSERT_NE(item("Limits"), nullptr);
    ASSERT_NE(item("Tuning"), nullptr);
    item("Limits")->setExpanded(true);
    item("Tuning")->setExpanded(true);

    answer_ = QMessageBox::Ok;
    DeclineSaveQuestions();
    app_.OnSessionCommand(cmd::RestoreFromDrive);
    Settle();
    ASSERT_TRUE(Session().IsConnected());
    ASSERT_NE(item("Limits"), nullptr) << "the pages are listed again after the upload";
    EXPECT_TRUE(item("Limits")->isExpanded());
    EXPECT_TRUE(item("Tuning")->isExpanded());
    EXPECT_FALSE(item("Events")->isExpanded());
}

}  // namespace
