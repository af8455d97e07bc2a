// The Motion Panel in the whole program, against a simulated drive over UDP: the panel is made once
// and follows the program's session, so that closing the session (a disconnect, another project)
// leaves nothing of the panel reading through the session that went; and the main window's Stop
// Motion given while the panel jogs the motor of a drive gone silent.

#include "app/AppFixture.h"
#include "app/CMainFrame.h"
#include "app/PaintProbe.h"
#include "app/frame/DriveCommandRunner.h"
#include "app/frame/DriveStatusBar.h"
#include "channel/EthernetChannel.h"
#include "control/TunedDrive.h"
#include "drivesim/RunningDrive.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "gui/connect/LocalConnectDialog.h"
#include "gui/motion/JogExecPane.h"
#include "gui/motion/MotionTestSupport.h"
#include "app/CSessionSaveDlg.h"
#include "app/CSynchronizeDataDialog.h"
#include "app/FormSession.h"
#include "app/ModalAnswerer.h"
#include "app/ProgramSessionShell.h"
#include "app/frame/CDynamicHelpViewBar.h"
#include "app/frame/CSystemBrowser.h"
#include "app/session/SessionTestSupport.h"
#include "control/ControlTestSupport.h"
#include "framework/CommandIds.h"
#include "framework/ControlId.h"
#include "control/blockstore/BlockStoreExchange.h"
#include "gui/motion/MotionExecPanes.h"
#include "gui/motion/MotionProgramSource.h"
#include "gui/motion/MotionTabPanel.h"
#include "qor/FormViews.h"
#include "app/frame/DriveCommands.h"
#include "framework/FormTemplateIds.h"
#include "framework/RequestedItem.h"
#include "gui/FormDriveFixture.h"
#include "gui/motion/SeqConfigView.h"
#include "gui/motion/StepPanes.h"
#include "gui/motion/SequenceFunctions.h"
#include "gui/motion/SequencingTick.h"
#include "model/motion/Motion.h"
#include "programs/MotionCache.h"
#include "programs/Moves.h"
#include "programs/ProgramPacker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>

namespace jov::setup::qor {
namespace {

namespace host = motion::host;
namespace cmd = mfcext::mvc::cmd;
namespace form = mfcext::mvc::form;
using mfcext::mvc::FindControl;

// The simulated drive's supported-algorithm word with the motion engine (bit 12).
constexpr std::uint32_t kEngineLicensed = 0x800025FAu | (1u << 12);

// The program started with its forms, connected to a drive as after Connect without a project.
class ProgramWithForms : public qortest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        app_.SetFormRegistration(RegisterFormViews);
        RegisterFormDialogs(app_);
        ASSERT_TRUE(Start());
        Settle();
    }
    void TearDown() override
    {
        if (mfcext::mvc::DriveSession* session = app_.CurrentSession())
            session->Disconnect();
        AppFixture::TearDown();
    }
    void ConnectTo(motion::fieldbus::Channel& channel)
    {
        auto session = UploadedSession(channel);
        ASSERT_NE(session, nullptr);
        app_.Sessions().SetSession(std::move(session));
        std::string error;
        ASSERT_TRUE(app_.AttachSession(error)) << error;
    }
};

class MotionPanelProgram : public ProgramWithForms {
protected:
    void SetUp() override
    {
        ProgramWithForms::SetUp();
        motion::drivesim::CatalogueDriveSettings settings;
        settings.identity.supportedAlgorithms = kEngineLicensed;
        settings.identity.digitalInputs = 8;
        settings.identity.digitalOutputs = 4;
        served = std::make_unique<host::testing::ServedDrive>(host::testing::Line::Udp, settings);
        // A save the user is asked for is cancelled in the file dialog.
        app_.SessionShell().SetSaveFileHook([](const QString&) { return QString(); });
    }
    void TearDown() override
    {
        ProgramWithForms::TearDown();
        served.reset();
    }
    void Connect() { ConnectTo(served->Channel()); }
    // A project of the served drive saved to a file.
    std::string SavedProject()
    {
        const std::string project = (folder.Path() / "project.qxf").string();
        drive::testing::RecordedEnvironment recorded(folder.Path());
        drive::HostDriveSession maker(recorded.environment);
        maker.InitPresence();
        std::string error;
        EXPECT_TRUE(maker.ConnectDrive(served->Channel(), 1, error)) << error;
        EXPECT_TRUE(maker.UploadFromDrive());
        maker.SetName(project);
        EXPECT_TRUE(maker.SaveProject());
        maker.Disconnect();
        return project;
    }
    void Command(int id)
    {
        Frame().OnCommand(id);
        Settle();
    }
    indexing::CMotionTabPanel* Panel() const
    {
        const auto panels = app_.MainFrame()->findChildren<indexing::CMotionTabPanel*>();
        return panels.size() == 1 ? panels.first() : nullptr;
    }
    // The session-save question answered with neither save nor store.
    static void KeepUnsaved(CSessionSaveDlg& dialog)
    {
        for (int id : {CSessionSaveDlg::IdSave, CSessionSaveDlg::IdStore}) {
            if (auto* box = FindControl<QAbstractButton>(&dialog, id))
                box->setChecked(false);
        }
        FindControl<QAbstractButton>(&dialog, CSessionSaveDlg::IdOk)->click();
    }

    drive::testing::TemporaryFolder folder{"qor-motion-panel-program"};
    std::unique_ptr<host::testing::ServedDrive> served;
};

TEST_F(MotionPanelProgram, AProjectOpensAfterThePanelWasShownAndHiddenAndThePanelFollowsIt)
{
    const std::string project = SavedProject();
    Connect();
    qortest::ModalAnswerer answerer;
    answerer.sessionSave = KeepUnsaved;

    // Ctrl+T shows the panel on the session; closing it only hides it.
    Command(cmd::MotionPanel);
    indexing::CMotionTabPanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(&panel->Session()->Session(), app_.CurrentSession());
    panel->close();
    Settle();
    ASSERT_FALSE(panel->isVisible());

    Command(cmd::Disconnect);
    ASSERT_NE(app_.CurrentSession(), nullptr);
    ASSERT_FALSE(app_.CurrentSession()->IsConnected());

    // Another project: the session the panel had goes, and the panel takes the new one.
    ASSERT_TRUE(app_.OpenProject(QString::fromStdString(project)));
    Settle();
    mfcext::mvc::DriveSession* opened = app_.CurrentSession();
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(Panel(), panel);
    ASSERT_NE(panel->Session(), nullptr);
    EXPECT_EQ(&panel->Session()->Session(), opened);
    // The hidden panel's pages read the new session's programs, the index list among them.
    panel->IndexPane()->Refresh();
    EXPECT_EQ(panel->IndexPane()->MotionList()->count(), 0);

    // Shown again on the opened project, and hidden again.
    Command(cmd::MotionPanel);
    EXPECT_TRUE(panel->isVisible());
    Command(cmd::MotionPanel);
    EXPECT_FALSE(panel->isVisible());
    // And closed altogether: the panel holds no session.
    ASSERT_TRUE(app_.OpenProject(QString::fromStdString(project)));
    Settle();
    ASSERT_NE(panel->Session(), nullptr);
    EXPECT_EQ(&panel->Session()->Session(), app_.CurrentSession());
}

// The panel is a window of its own: the help pane follows the focus into it with the panel's
// topic, and F1 there opens that topic's page ("motionpanel.htm").
TEST_F(MotionPanelProgram, TheHelpPaneFollowsTheFocusIntoThePanelAndF1OpensItsTopic)
{
    Connect();
    Command(cmd::MotionPanel);
    indexing::CMotionTabPanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    CDynamicHelpViewBar& help = Frame().HelpBar();
    QTreeWidgetItem* topic = help.TopicItem(indexing::CMotionTabPanel::kHelpTopic);
    ASSERT_NE(topic, nullptr);
    // From the main window's system browser (the status topic) into the panel.
    QApplication::setActiveWindow(&Frame());
    Frame().SystemBrowser().setFocus();
    Settle();
    ASSERT_NE(help.Tree().currentItem(), topic);
    QApplication::setActiveWindow(panel);
    panel->IndexPane()->MotionList()->setFocus();
    Settle();
    EXPECT_EQ(help.Tree().currentItem(), topic);

    // F1 in the panel opens the help view on its topic.
    help.ShowHelpFor(707, 707, false);
    ASSERT_EQ(app_.FindViewByDocName(QStringLiteral("Help")), nullptr);
    QTest::keyClick(panel->IndexPane()->MotionList(), Qt::Key_F1);
    Settle();
    EXPECT_EQ(help.Tree().currentItem(), topic);
    EXPECT_NE(app_.FindViewByDocName(QStringLiteral("Help")), nullptr);
}

// The whole program connected over UDP to a simulated drive whose motor moves, set up to jog; with
// `engine`, the drive has the motion engine and its digital inputs and outputs.
class MotionPanelOnAMovingDrive : public ProgramWithForms {
protected:
    explicit MotionPanelOnAMovingDrive(bool engine = false) : catalogue{DriveSettings(settings, engine), log}
    {
        indexing::PrepareForJogging(catalogue, moving);
        // The simulation keeps up with its clock, as a drive runs whether asked or not.
        time = std::thread([this] {
            while (running) {
                clock.Advance(std::chrono::milliseconds(4));
                moving.Motion().With([](motion::drivesim::MotionSimulation&) {});
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~MotionPanelOnAMovingDrive() override
    {
        running = false;
        time.join();
    }
    void SetUp() override
    {
        ProgramWithForms::SetUp();
        channel.SetAddress(0x7F000001);
        channel.SetPort(served.server.Port());
        ConnectTo(channel);
    }
    void TearDown() override
    {
        served.server.SetSilent(false);
        ProgramWithForms::TearDown();
    }
    template <class Condition>
    static bool Until(Condition condition)
    {
        return QTest::qWaitFor(condition, 30000);
    }
    double Velocity()
    {
        return moving.Motion().With([](motion::drivesim::MotionSimulation& drive) { return drive.Signals().velocity; });
    }
    motion::drivesim::Cia402StateMachine::State PowerState()
    {
        return moving.Motion().With(
            [](motion::drivesim::MotionSimulation& drive) { return drive.PowerState().Current(); });
    }

    // A motor with the bearing friction every real one has: once the quick stop has disabled the
    // bridge, a frictionless rotor would coast on at whatever speed the stop left below what its
    // standstill check sees.
    motion::drivesim::SimulationSettings settings = motion::drivesim::ShippedMotor();
    motion::drivesim::SimulatorLog log;
    motion::drivesim::ManualClock clock;
    static motion::drivesim::CatalogueDriveSettings DriveSettings(const motion::drivesim::SimulationSettings& motion,
                                                                  bool engine)
    {
        motion::drivesim::CatalogueDriveSettings drive =
            engine ? motion::testing::TunedFor(motion, 42) : motion::testing::TunedFor(motion);
        if (engine) {
            drive.identity.supportedAlgorithms = kEngineLicensed;
            drive.identity.motionEngineVersion = 0x0101;
            drive.identity.digitalInputs = 8;
            drive.identity.digitalOutputs = 4;
        }
        return drive;
    }

    motion::drivesim::CatalogueDrive catalogue;
    motion::drivesim::MovingDrive moving{catalogue, settings, clock, log};
    motion::drivesim::RunningUdpDrive served{moving.Store(), "127.0.0.1", 0};
    std::atomic<bool> running{true};
    std::thread time;
    motion::fieldbus::EthernetChannel channel;
};

// The motor jogs from the Motion Panel when the drive goes silent, as a drive whose process is
// stopped: the engineer presses Stop Motion in the main window and lets go of Forward. The window
// paints on while both wait for the drive, and once it answers again the drive is in quick stop
// and the motor stands: neither command was lost, and the jog did not outlast them.
TEST_F(MotionPanelOnAMovingDrive, StopMotionWhileTheMotorJogsOnASilentDriveLeavesItInQuickStop)
{
    using State = motion::drivesim::Cia402StateMachine::State;
    Frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    Frame().UpdateDriveStatus();
    ASSERT_TRUE(Frame().Action(cmd::EnableDrive)->isEnabled());
    Frame().Action(cmd::EnableDrive)->trigger();
    ASSERT_TRUE(Until([&] { return !Frame().DriveCommands().AnyOut(); }));
    ASSERT_EQ(PowerState(), State::OperationEnabled) << (boxes_.empty() ? "" : boxes_.front().text.toStdString());
    Frame().UpdateDriveStatus();
    ASSERT_TRUE(Frame().Action(cmd::StopMotion)->isEnabled());

    Frame().OnCommand(cmd::MotionPanel);
    const auto panels = Frame().findChildren<indexing::CMotionTabPanel*>();
    ASSERT_EQ(panels.size(), 1);
    indexing::CMotionTabPanel* panel = panels.first();
    panel->Tabs()->setCurrentIndex(indexing::CMotionTabPanel::JogPage);
    indexing::CJogExecPane* jog = panel->JogPane();
    ASSERT_TRUE(Until([&] { return jog->JogList()->count() == 2; }));
    jog->JogList()->setCurrentIndex(1);
    CPaneToolBar* toolbar = jog->ToolBar();
    ASSERT_TRUE(Until([&] { return toolbar->ActionOf(indexing::kForwardCommand)->isEnabled(); }));
    auto* forward = qobject_cast<QToolButton*>(toolbar->widgetForAction(toolbar->ActionOf(indexing::kForwardCommand)));
    ASSERT_NE(forward, nullptr);
    QTest::mousePress(forward, Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return Velocity() > 39000; }));

    const qortest::PaintProbe<CMainFrame> probe(&Frame());
    served.server.SetSilent(true);
    Frame().Action(cmd::StopMotion)->trigger();
    QTest::mouseRelease(forward, Qt::LeftButton);
    QTest::qWait(800);
    EXPECT_GT(Velocity(), 20000) << "the drive has heard nothing";
    served.server.SetSilent(false);
    ASSERT_TRUE(Until([&] { return !Frame().DriveCommands().AnyOut() && jog->Operation() == 0; }));
    // In quick stop, or past it once the motor came to rest (its bridge off).
    const State stopped = PowerState();
    EXPECT_TRUE(stopped == State::QuickStopActive || stopped == State::SwitchOnDisabled) << int(stopped);
    ASSERT_TRUE(Until([&] { return std::fabs(Velocity()) < 100; }));
    QTest::qWait(300);
    EXPECT_LT(std::fabs(Velocity()), 100) << "the motor stands";
    EXPECT_LT(probe.LongestGapMs(), qortest::kLongestUnpaintedMs);
    EXPECT_TRUE(app_.CurrentSession()->IsConnected());
    EXPECT_TRUE(boxes_.empty()) << boxes_.front().text.toStdString();
}

// The connection breaks and the engineer connects again with the Motion Panel's Jog page open: the
// drive was changed at the machine meanwhile, so the synchronise dialog asks, and the engineer takes
// a moment over it while the page polls the drive the connect reached. The connect replaced the
// session's drive objects: the page works with the new ones (nothing of it uses those that went),
// and jogs again once the drive's configuration is uploaded.
TEST_F(MotionPanelOnAMovingDrive, TheJogPageJogsAgainAfterAReconnectThatAskedWhichWayToSynchronise)
{
    drive::testing::TemporaryFolder folder{"qor-motion-panel-reconnect"};
    testing::InstallLocalConnectDialog(app_, folder.Path().string(), served.server.Port(),
                                       mfcext::mvc::DriveSession::kReadWrite, false);
    Frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    Frame().OnCommand(cmd::MotionPanel);
    const auto panels = Frame().findChildren<indexing::CMotionTabPanel*>();
    ASSERT_EQ(panels.size(), 1);
    indexing::CMotionTabPanel* panel = panels.first();
    panel->Tabs()->setCurrentIndex(indexing::CMotionTabPanel::JogPage);
    ASSERT_TRUE(Until([&] { return panel->JogPane()->JogList()->count() == 2 && panel->JogPane()->Landed() > 0; }));

    // The drive stops answering, and the session gives the connection up; meanwhile the drive's
    // second jog speed is changed at the machine, so project and drive differ.
    mfcext::mvc::DriveSession* session = app_.CurrentSession();
    served.server.SetSilent(true);
    ASSERT_TRUE(Until([&] { return !session->IsConnected(); }));
    ASSERT_TRUE(catalogue.Dictionary().WithEditor([](motion::drive::config::CacheEditor& editor) {
        return editor.setValue<double>(motion::drive::config::kJoggingConfig, 3, 30000 / indexing::kVelocityLoopRate);
    }));
    served.server.SetSilent(false);
    boxes_.clear();

    qortest::ModalAnswerer answerer;
    // The project is kept unsaved.
    answerer.sessionSave = [](CSessionSaveDlg& dialog) {
        for (int id : {CSessionSaveDlg::IdSave, CSessionSaveDlg::IdStore})
            if (auto* box = FindControl<QAbstractButton>(&dialog, id))
                box->setChecked(false);
        FindControl<QAbstractButton>(&dialog, CSessionSaveDlg::IdOk)->click();
    };
    answerer.synchronize = [](CSynchronizeDataDialog& dialog) {
        QTest::qWait(1500);  // the engineer reads the dialog
        FindControl<QAbstractButton>(&dialog, CSynchronizeDataDialog::IdUpload)->click();
    };
    Frame().OnCommand(cmd::Connect);
    Settle();
    ASSERT_TRUE(answerer.seen.contains(QStringLiteral("jov::setup::qor::CSynchronizeDataDialog")))
        << answerer.seen.join(u',').toStdString();
    ASSERT_EQ(app_.CurrentSession(), session);
    ASSERT_TRUE(session->IsConnected());

    indexing::CJogExecPane* jog = panel->JogPane();
    ASSERT_TRUE(Until([&] { return jog->JogList()->count() == 2; }));
    CPaneToolBar* toolbar = jog->ToolBar();
    Frame().OnCommand(cmd::EnableDrive);
    ASSERT_TRUE(Until([&] { return toolbar->ActionOf(indexing::kForwardCommand)->isEnabled(); }))
        << jog->JogBlockedText().toStdString();
    auto* forward = qobject_cast<QToolButton*>(toolbar->widgetForAction(toolbar->ActionOf(indexing::kForwardCommand)));
    ASSERT_NE(forward, nullptr);
    QTest::mousePress(forward, Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return Velocity() > 15000; }));
    QTest::mouseRelease(forward, Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return jog->Operation() == 0 && std::fabs(Velocity()) < 100; }));
}

// The same drive with its motion engine, the sequences written in the program's "Sequencing" view.
class EngineOnAMovingDrive : public MotionPanelOnAMovingDrive {
protected:
    EngineOnAMovingDrive() : MotionPanelOnAMovingDrive(true) {}
    void SetUp() override
    {
        MotionPanelOnAMovingDrive::SetUp();
        Frame().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    }
    void Trigger(int id)
    {
        ASSERT_TRUE(Until([&] {
            Frame().UpdateDriveStatus();
            return Frame().Action(id)->isEnabled();
        })) << Frame().Action(id)->text().toStdString();
        Frame().Action(id)->trigger();
        ASSERT_TRUE(Until([&] { return !Frame().DriveCommands().AnyOut(); }));
        Frame().UpdateDriveStatus();
    }
    // The drive enabled, sequence 0 a loop of a short relative move of index 0 as the engineer
    // writes and applies it in "Sequencing", and the engine switched on; the view stays open.
    indexing::CSeqConfigView* LoopingSequence()
    {
        Trigger(cmd::EnableDrive);
        mfcext::mvc::SetRequestedSequence(0);
        auto* view = qobject_cast<indexing::CSeqConfigView*>(app_.OpenView(form::Sequencing));
        if (view == nullptr || !guitest::TickAndLand(*view))
            return nullptr;
        auto made = motion::drive::programs::index::MakeIndex(1, motion::drive::programs::index::Index::kRelative, 0);
        auto* relative = static_cast<motion::drive::programs::index::RelativeIndex*>(made.get());
        const double radiansPerCount = 2 * std::numbers::pi / 65536;
        relative->SetDistance(4000 * radiansPerCount);
        relative->SetVelocity(20000 * radiansPerCount);
        relative->SetAcceleration(200000 * radiansPerCount);
        relative->SetDeceleration(200000 * radiansPerCount);
        auto owner = std::make_unique<motion::drive::programs::MoveStep>();
        owner->AdoptIndex(std::move(made));
        motion::drive::programs::MotionCache::ForDrive(app_.CurrentSession()->GetDriveController())
            .GetStep(0, 0)
            ->Append(std::move(owner));
        using namespace guitest::functions;
        if (!view->InsertFunction(kLabel, -1))
            return nullptr;
        guitest::Type(FindControl<QLineEdit>(view->StepPane(), 1410), QStringLiteral("Loop"));
        if (!view->InsertFunction(kIndex, -1) || !view->InsertFunction(kWaitTime, -1))
            return nullptr;
        guitest::Type(FindControl<QLineEdit>(view->StepPane(), 1149), QStringLiteral("50"));
        if (!view->InsertFunction(kJump, -1))
            return nullptr;
        view->OnApplyChanges();
        if (!view->LastApplySucceeded())
            return nullptr;
        boxes_.clear();  // the apply's question to store
        Trigger(cmd::MotionEngineRun);
        return view;
    }
    double Position()
    {
        return moving.Motion().With([](motion::drivesim::MotionSimulation& drive) { return drive.Signals().position; });
    }
    // The motor moved less than a few counts in a fifth of a second.
    bool StandsStill()
    {
        const double before = Position();
        QTest::qWait(200);
        return std::fabs(Position() - before) < 5;
    }
    // Index n of the drive's table as a relative move of `counts` at `countsPerSecond` (65536
    // counts a revolution; an index holds radians), stored to the drive as Indexing's apply does.
    void StoreIndex(int n, double counts, double countsPerSecond)
    {
        constexpr double kRadiansPerCount = 2 * std::numbers::pi / 65536;
        mfcext::mvc::DriveSession& session = *app_.CurrentSession();
        drive::MotionProgramSource* source = drive::GetMotionProgramSource(session.GetDriveController());
        ASSERT_NE(source, nullptr);
        auto index = std::make_unique<motion::drive::programs::index::RelativeIndex>(n);
        index->SetDistance(counts * kRadiansPerCount);
        ASSERT_TRUE(index->SetVelocity(countsPerSecond * kRadiansPerCount));
        ASSERT_TRUE(index->SetAcceleration(10 * countsPerSecond * kRadiansPerCount));
        ASSERT_TRUE(index->SetDeceleration(10 * countsPerSecond * kRadiansPerCount));
        auto move = std::make_unique<motion::drive::programs::MoveStep>();
        move->AdoptIndex(std::move(index));
        motion::drive::programs::MotionCache::ForDrive(session.GetDriveController())
            .GetStep(0, static_cast<unsigned>(n))
            ->Append(std::move(move));
        std::string error;
        ASSERT_TRUE(source->Store(error)) << error;
        ASSERT_TRUE(session.GetDriveController()->GetStoreExchange(2)->ExchangeModified());
    }
    QString MotionPaneText() { return Frame().StatusPanes().Pane(DriveStatusBar::MotionPane)->text(); }
    std::int32_t EngineState()
    {
        return app_.CurrentSession()->GetMotionEngineCommander()->GetMotionEngineState().state;
    }
    bool Ticked(indexing::CSeqConfigView& view)
    {
        view.Tick();
        QApplication::processEvents();
        return true;
    }
};

// The link to the drive is lost while "Sequencing" holds steps not yet applied; the engineer
// connects again and keeps the changes in the Save Changes question. Nothing reaches the drive
// while there is no link: the steps are kept in the project, the connect goes on to ask which way
// to synchronise (once), and a download puts them into the drive. Nothing says the sequences will
// execute, and nothing is asked twice.
class SequencesKeptWhileDisconnected : public EngineOnAMovingDrive {
protected:
    // "Sequencing" open on sequence 0, edited by `edit`; then the link goes.
    indexing::CSeqConfigView* EditThenLoseTheLink(const std::function<void(indexing::CSeqConfigView&)>& edit)
    {
        testing::InstallLocalConnectDialog(app_, folder.Path().string(), served.server.Port(),
                                           mfcext::mvc::DriveSession::kReadWrite, false);
        mfcext::mvc::SetRequestedSequence(0);
        auto* view = qobject_cast<indexing::CSeqConfigView*>(app_.OpenView(form::Sequencing));
        if (view == nullptr || !guitest::TickAndLand(*view))
            return nullptr;
        edit(*view);
        mfcext::mvc::DriveSession* session = app_.CurrentSession();
        served.server.SetSilent(true);
        const bool lost = Until([&] { return Ticked(*view) && !session->IsConnected(); });
        served.server.SetSilent(false);
        boxes_.clear();
        return lost ? view : nullptr;
    }
    // Connect, keeping the changes (no project file saved) and downloading the project; every
    // message box is answered `answer` (by default No: no backup of the drive's configuration
    // before the download), the Save Changes question by its button `saveButton`.
    void ConnectKeepingTheChanges(QMessageBox::StandardButton answer = QMessageBox::No,
                                  int saveButton = CSessionSaveDlg::IdOk)
    {
        qortest::ModalAnswerer answerer;
        answerer.sessionSave = [&](CSessionSaveDlg& dialog) {
            ++saveQuestions;
            if (auto* save = FindControl<QAbstractButton>(&dialog, CSessionSaveDlg::IdSave))
                save->setChecked(false);
            FindControl<QAbstractButton>(&dialog, saveButton)->click();
        };
        answerer.synchronize = [&](CSynchronizeDataDialog& dialog) {
            ++synchronizeQuestions;
            FindControl<QAbstractButton>(&dialog, CSynchronizeDataDialog::IdDownload)->click();
        };
        answer_ = answer;
        Frame().OnCommand(cmd::Connect);
        Settle();
    }
    // The steps of sequence 0 as "Sequencing" shows them from a fresh read of the drive.
    int DrivesStepCount(indexing::CSeqConfigView*& view)
    {
        if (!motion::drive::programs::ProgramPacker::Reload(app_.CurrentSession()->GetDriveController()))
            return -1;
        mfcext::mvc::SetRequestedSequence(0);
        view = qobject_cast<indexing::CSeqConfigView*>(app_.OpenView(form::Sequencing));
        return view != nullptr ? view->StepListWidget()->topLevelItemCount() : -1;
    }
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const auto& box : boxes_)
            texts << box.text;
        return texts;
    }

    drive::testing::TemporaryFolder folder{"qor-sequence-keep"};
    int saveQuestions = 0;
    int synchronizeQuestions = 0;
};

TEST_F(SequencesKeptWhileDisconnected, AKeptStepReachesTheDriveWithTheDownload)
{
    using namespace guitest::functions;
    indexing::CSeqConfigView* view = EditThenLoseTheLink([](indexing::CSeqConfigView& edited) {
        ASSERT_TRUE(edited.InsertFunction(kWaitTime, -1));
        guitest::Type(FindControl<QLineEdit>(edited.StepPane(), 1149), QStringLiteral("50"));
    });
    ASSERT_NE(view, nullptr);

    ConnectKeepingTheChanges();

    EXPECT_FALSE(BoxTexts().join(u'|').contains(QStringLiteral("will execute"))) << BoxTexts().join(u'|').toStdString();
    EXPECT_EQ(saveQuestions, 1);
    EXPECT_EQ(synchronizeQuestions, 1) << "the project holds the kept step, the drive does not";
    ASSERT_TRUE(app_.CurrentSession()->IsConnected());
    ASSERT_EQ(DrivesStepCount(view), 1);
    view->SelectRow(0);
    ASSERT_NE(view->StepPane(), nullptr);
    EXPECT_EQ(FindControl<QLineEdit>(view->StepPane(), 1149)->text(), QStringLiteral("50"));
}

// An incomplete step (a Wait For Input with no input chosen) kept all the same: the validation
// question is asked once, the connect goes on, and the drive gets the sequence.
TEST_F(SequencesKeptWhileDisconnected, AnInvalidSequenceKeptAllTheSameIsAskedAboutOnce)
{
    using namespace guitest::functions;
    indexing::CSeqConfigView* view = EditThenLoseTheLink(
        [](indexing::CSeqConfigView& edited) { ASSERT_TRUE(edited.InsertFunction(kWaitInput, -1)); });
    ASSERT_NE(view, nullptr);

    ConnectKeepingTheChanges();

    EXPECT_EQ(BoxTexts().filter(QStringLiteral("invalid steps")).size(), 1) << BoxTexts().join(u'|').toStdString();
    EXPECT_FALSE(BoxTexts().join(u'|').contains(QStringLiteral("will execute"))) << BoxTexts().join(u'|').toStdString();
    EXPECT_EQ(saveQuestions, 1);
    ASSERT_TRUE(app_.CurrentSession()->IsConnected());
    EXPECT_EQ(DrivesStepCount(view), 1);
}

// "Click YES to fix them" in the validation question that keeping an invalid sequence asks stops
// the connect, and the connect says so and why: while connected the drive stays as it was, after
// the link was lost the drive is not connected. So does Cancel in the Save Changes question.
// Nothing ends silently.
TEST_F(SequencesKeptWhileDisconnected, FixingAnInvalidSequenceFirstEndsTheConnectSayingWhy)
{
    using namespace guitest::functions;
    testing::InstallLocalConnectDialog(app_, folder.Path().string(), served.server.Port(),
                                       mfcext::mvc::DriveSession::kReadWrite, false);
    mfcext::mvc::SetRequestedSequence(0);
    auto* view = qobject_cast<indexing::CSeqConfigView*>(app_.OpenView(form::Sequencing));
    ASSERT_TRUE(view != nullptr && guitest::TickAndLand(*view));
    ASSERT_TRUE(view->InsertFunction(kWaitInput, -1));
    boxes_.clear();

    ConnectKeepingTheChanges(QMessageBox::Yes);
    ASSERT_EQ(BoxTexts().size(), 2) << BoxTexts().join(u'|').toStdString();
    EXPECT_TRUE(BoxTexts()[0].contains(QStringLiteral("invalid steps")));
    EXPECT_EQ(BoxTexts()[1].toStdString(),
              "Connect went no further; the drive stays connected as it was.\nThe changes to Sequences are still "
              "open in its form: keep or discard them, then connect again.");
    EXPECT_TRUE(app_.CurrentSession()->IsConnected());

    mfcext::mvc::DriveSession* session = app_.CurrentSession();
    served.server.SetSilent(true);
    ASSERT_TRUE(Until([&] { return Ticked(*view) && !session->IsConnected(); }));
    served.server.SetSilent(false);
    boxes_.clear();
    ConnectKeepingTheChanges(QMessageBox::Yes);
    ASSERT_EQ(BoxTexts().size(), 2) << BoxTexts().join(u'|').toStdString();
    EXPECT_EQ(BoxTexts()[1].toStdString(),
              "The drive was not connected.\nThe changes to Sequences are still open in its form: keep or discard "
              "them, then connect again.");
    EXPECT_EQ(synchronizeQuestions, 0);
    EXPECT_FALSE(app_.CurrentSession()->IsConnected());

    boxes_.clear();
    ConnectKeepingTheChanges(QMessageBox::Yes, CSessionSaveDlg::IdCancel);
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("The drive was not connected.\nThe changes to Sequences are still "
                                                     "open in its form: keep or discard them, then connect again.")});
    EXPECT_EQ(saveQuestions, 3);
    EXPECT_EQ(synchronizeQuestions, 0);
    EXPECT_FALSE(app_.CurrentSession()->IsConnected());
}

// A looping sequence runs; Stop Motion stops the motor and ends the sequence (the Sequences view
// goes idle), so Motion Ready gives the drive back its bridge and the motor stays where it stopped.
TEST_F(EngineOnAMovingDrive, StopMotionEndsALoopingSequenceSoThatMotionReadyMovesNothing)
{
    namespace SequenceState = motion::drive::model::SequenceState;
    indexing::CSeqConfigView* view = LoopingSequence();
    ASSERT_NE(view, nullptr) << (boxes_.empty() ? "" : boxes_.back().text.toStdString());
    ASSERT_TRUE(Until([&] {
        return Ticked(*view) && FindControl<QPushButton>(view, indexing::CSeqConfigView::IdRun)->isEnabled();
    })) << FindControl<QPushButton>(view, indexing::CSeqConfigView::IdRun)->toolTip().toStdString();
    const double start = Position();
    FindControl<QPushButton>(view, indexing::CSeqConfigView::IdRun)->click();
    ASSERT_TRUE(Until([&] { return Ticked(*view) && Position() - start > 12000; })) << "three rounds of the loop";

    Trigger(cmd::StopMotion);
    ASSERT_TRUE(Until([&] { return Ticked(*view) && view->GetViewState() == indexing::CSeqConfigView::kIdle; }));
    EXPECT_NE(EngineState(), SequenceState::Executing);
    ASSERT_TRUE(Until([&] { return StandsStill(); }));
    const double stopped = Position();
    EXPECT_TRUE(boxes_.empty()) << boxes_.front().text.toStdString();

    Trigger(cmd::MotionReady);
    ASSERT_TRUE(Until([&] { return PowerState() == motion::drivesim::Cia402StateMachine::State::OperationEnabled; }));
    QTest::qWait(1500);
    // The bridge takes the motor back where it stands; a round of the loop would move it 4000 counts.
    EXPECT_NEAR(Position(), stopped, 100) << "nothing moved the motor after Motion Ready";
    EXPECT_TRUE(boxes_.empty()) << boxes_.front().text.toStdString();
}

// Disable Drive leaves a looping sequence active, and with the bridge off nothing else ends it:
// Enable Drive asks before the sequence may move the motor again. Cancel leaves the drive disabled;
// Yes ends the sequence, then enables the drive, and the motor stays where it stopped.
TEST_F(EngineOnAMovingDrive, EnableDriveAsksBeforeASequenceStillActiveMovesTheMotorAgain)
{
    namespace SequenceState = motion::drive::model::SequenceState;
    indexing::CSeqConfigView* view = LoopingSequence();
    ASSERT_NE(view, nullptr) << (boxes_.empty() ? "" : boxes_.back().text.toStdString());
    ASSERT_TRUE(Until([&] {
        return Ticked(*view) && FindControl<QPushButton>(view, indexing::CSeqConfigView::IdRun)->isEnabled();
    })) << FindControl<QPushButton>(view, indexing::CSeqConfigView::IdRun)->toolTip().toStdString();
    FindControl<QPushButton>(view, indexing::CSeqConfigView::IdRun)->click();
    ASSERT_TRUE(Until([&] { return Ticked(*view) && view->GetViewState() == indexing::CSeqConfigView::kExecuting; }));
    Trigger(cmd::DisableDrive);
    ASSERT_TRUE(Until([&] { return StandsStill(); })) << "the motor coasts to rest";
    ASSERT_TRUE(Until([&] {
        Frame().UpdateDriveStatus();
        return drive_commands::ActiveProgram(*app_.CurrentSession()).has_value();
    })) << "the drive's engine runs on without its bridge";
    const double stopped = Position();

    answer_ = QMessageBox::Cancel;
    Frame().OnCommand(cmd::EnableDrive);
    Settle();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_TRUE(boxes_.front().text.contains(QStringLiteral("sequence 0 is still active")))
        << boxes_.front().text.toStdString();
    QTest::qWait(1000);
    EXPECT_NE(PowerState(), motion::drivesim::Cia402StateMachine::State::OperationEnabled);

    answer_ = QMessageBox::Yes;
    Frame().OnCommand(cmd::EnableDrive);
    ASSERT_TRUE(Until([&] { return !Frame().DriveCommands().AnyOut(); }));
    ASSERT_TRUE(Until([&] { return PowerState() == motion::drivesim::Cia402StateMachine::State::OperationEnabled; }));
    QTest::qWait(1500);
    EXPECT_NEAR(Position(), stopped, 100) << "the sequence ended before the drive was enabled";
    EXPECT_NE(EngineState(), SequenceState::Executing);
    EXPECT_EQ(boxes_.size(), 2u) << boxes_.back().text.toStdString();
}

// Cycle Motion runs index 1 forward and the reverse copy the panel stores back, each leg shorter
// than a second: the status bar's motion pane names each leg while it runs, "INDEX: 1" for the
// index of the table and "MOVE" for the stored copy (which the drive numbers 0), never index 0 of
// the table, which holds nothing.
TEST_F(EngineOnAMovingDrive, TheMotionPaneNamesEachLegOfACycleWhileItRuns)
{
    StoreIndex(1, 65536, 65536);
    Frame().Monitor(true);  // the status bar polls the drive, as after Connect
    Trigger(cmd::EnableDrive);
    Trigger(cmd::MotionEngineRun);
    Frame().OnCommand(cmd::MotionPanel);
    const auto panels = Frame().findChildren<indexing::CMotionTabPanel*>();
    ASSERT_EQ(panels.size(), 1);
    panels.first()->Tabs()->setCurrentIndex(indexing::CMotionTabPanel::IndexPage);
    indexing::CIndexExecPane* pane = panels.first()->IndexPane();
    ASSERT_TRUE(Until([&] { return pane->MotionList()->findText(QStringLiteral("Index01")) >= 0; }));
    pane->MotionList()->setCurrentIndex(pane->MotionList()->findText(QStringLiteral("Index01")));
    CPaneToolBar* toolbar = pane->ToolBar();
    ASSERT_TRUE(Until([&] { return toolbar->ActionOf(indexing::kCycleCommand)->isEnabled(); }));
    ASSERT_EQ(MotionPaneText(), QStringLiteral("READY"));

    pane->Trigger(indexing::kCycleCommand);
    // The texts the pane shows, each once in the order shown, over three rounds of the cycle.
    QStringList shown;
    int forwardLegs = 0;
    ASSERT_TRUE(Until([&] {
        const QString text = MotionPaneText();
        if (shown.isEmpty() || shown.back() != text) {
            shown << text;
            forwardLegs += text == QStringLiteral("INDEX: 1") ? 1 : 0;
        }
        return forwardLegs == 3;
    })) << shown.join(u',').toStdString();
    pane->Trigger(indexing::kHaltCommand);
    ASSERT_TRUE(Until([&] { return pane->Operation() == 0; }));

    EXPECT_FALSE(shown.contains(QStringLiteral("INDEX: 0"))) << shown.join(u',').toStdString();
    EXPECT_GE(shown.count(QStringLiteral("MOVE")), 2) << shown.join(u',').toStdString();
    EXPECT_TRUE(boxes_.empty()) << boxes_.front().text.toStdString();
}

}  // namespace
}  // namespace jov::setup::qor
