// The motion panel: the status texts and the PVT file without a drive; on a simulated drive whose
// motor moves, its index, dynamic, jog and PVT pages with real widgets. The drive's clock runs
// in the test's hand, a few times as fast as the wall clock, so that the user-interface thread's
// drive exchanges (which wait for the engine's loading) see the drive's time pass.

#include "app/FormSession.h"
#include "app/session/SessionTestSupport.h"
#include "app/controls/CPaneToolBar.h"
#include "app/frame/CStatus.h"
#include "app/frame/DriveCommands.h"
#include "app/frame/DriveStatusBar.h"
#include "app/frame/FloatingPanelPlace.h"
#include "app/session/CUserUnitsTranslation.h"
#include "channel/EthernetChannel.h"
#include "comm/IDriveConnector.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ObjectIds.h"
#include "config/units/UnitCatalogue.h"
#include "control/TunedDrive.h"
#include "control/blockstore/BlockStoreExchange.h"
#include "control/commanders/MotionEngineCommander.h"
#include "control/controller/DriveController.h"
#include "control/modes/BridgeControllers.h"
#include "control/resources/DriveTransferHost.h"
#include "drivesim/RunningDrive.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "files/PvtFile.h"
#include "framework/FormTestSupport.h"
#include "gui/FormDriveFixture.h"
#include "gui/motion/DrivePoll.h"
#include "gui/motion/ExecutionStatusPane.h"
#include "gui/motion/JogExecPane.h"
#include "gui/motion/MotionCommandQueue.h"
#include "gui/motion/MotionExecPanes.h"
#include "gui/motion/MotionPages.h"
#include "gui/motion/MotionProgramSource.h"
#include "gui/motion/MotionTabPanel.h"
#include "gui/motion/MotionTestSupport.h"
#include "gui/motion/MoveConfigViews.h"
#include "gui/motion/MoveSource.h"
#include "gui/motion/MovePanes.h"
#include "gui/driveconfig/units/CUserUnitsView.h"
#include "drivesim/motion/MotorParameters.h"
#include "gui/motion/PvtExecPane.h"
#include "programs/MotionCache.h"
#include "programs/Moves.h"
#include "model/DriveModel.h"
#include "storage/StorageAreaRegistry.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QComboBox>
#include <QToolTip>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <functional>
#include <mutex>
#include <numbers>
#include <sstream>
#include <thread>

#include "WaitUntil.h"
#include "app/PaintProbe.h"

namespace jov::setup::qor::indexing {
namespace {

namespace drivesim = motion::drivesim;
namespace transfer = motion::drive::transfer;
namespace cfg = motion::drive::config;
namespace programs = motion::drive::programs;
using motion::host::control::MotionEngineCommander;

// The default motor's encoder counts 65536 a revolution; the drive's working units are rev.
constexpr double kCountsPerRevolution = 65536;
constexpr double kRadiansPerCount = 2 * std::numbers::pi / kCountsPerRevolution;

// ---- Without a drive --------------------------------------------------------------------------

TEST(MotionStatusText, PositionsAndEngineStatesShowAsTheStatusListWritesThem)
{
    const struct {
        double value;
        const char* text;
    } positions[] = {{12.345678, "12.35"}, {999.4, "999.4"}, {999.6, "1000"}, {-1000.4, "-1000"}, {123456.7, "123457"}};
    for (const auto& row : positions)
        EXPECT_EQ(FormatStatusPosition(row.value).toStdString(), row.text) << row.value;
    const struct {
        int state;
        const char* name;
    } states[] = {{0, "Disabled"}, {2, "Executing"}, {6, "Bad Function"}, {10, "Bad Function"},
                  {14, "Faulted"}, {15, "Aborted"},  {16, "Unknown"},     {-1, "Unknown"}};
    for (const auto& row : states)
        EXPECT_EQ(EngineStateName(row.state).toStdString(), row.name) << row.state;
}

// The panel opens beside the main window, below its toolbars (at 0,0, without a window manager,
// it covered the toolbar's Disconnect), like the multimeters, and stays on the screen; later it
// opens where the user left it.
TEST(MotionPanelPlace, OpensBesideTheMainWindowBelowItsToolbarsThenWhereItWasLeft)
{
    qortest::EnsureApplication();
    QWidget main;
    main.setGeometry(0, 0, 700, 560);
    const QRect screen = main.screen()->availableGeometry();
    const QRect multimeter = FloatingPanelRect(&main, QSize(270, 240));
    EXPECT_EQ(multimeter.topLeft(), QPoint(699 - 270 - 40, 197));
    const QRect tall = FloatingPanelRect(&main, QSize(300, screen.height() - 100));
    EXPECT_TRUE(screen.contains(tall)) << "moved up to stay on the screen";

    CMotionTabPanel panel(&main);
    panel.Toggle();
    ASSERT_TRUE(panel.isVisible());
    const QRect shown = panel.geometry();
    EXPECT_EQ(shown, FloatingPanelRect(&main, shown.size()));
    EXPECT_GT(shown.center().x(), main.geometry().center().x()) << "at the main window's right";
    EXPECT_GT(shown.top(), 60) << "below the menu and the toolbar";
    panel.move(30, 80);
    panel.Toggle();
    EXPECT_FALSE(panel.isVisible());
    panel.Toggle();
    EXPECT_EQ(panel.pos(), QPoint(30, 80));
}

TEST(DrivePollTest, AReadOutWhenThePageCommandsTheDriveLandsNotAndIsReadAgain)
{
    qortest::EnsureApplication();
    std::atomic<int> reads{0};
    std::atomic<int> lastRead{0};
    std::atomic<bool> holdFirst{true};
    std::vector<int> landed;
    DrivePoll poll(
        60000,
        [&] {
            const int read = ++reads;
            while (read == 1 && holdFirst)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            lastRead = read;
        },
        [&] { landed.push_back(lastRead); });
    const auto landedCount = [&](unsigned count) {
        return qortest::WaitUntil([&] {
            QApplication::processEvents();
            return poll.Landed() == count;
        });
    };

    // The first read is on the worker when the page commands the drive: what it read is dropped.
    poll.Poll();
    ASSERT_TRUE(qortest::WaitUntil([&] { return reads == 1; }));
    poll.Supersede();
    holdFirst = false;
    ASSERT_TRUE(landedCount(1));
    EXPECT_EQ(landed, std::vector<int>{2}) << "only the read made after the command lands";

    // With no read out a command supersedes nothing.
    poll.Supersede();
    poll.Poll();
    ASSERT_TRUE(landedCount(2));
    EXPECT_EQ(landed, (std::vector<int>{2, 3}));
}

// The panel's commands run in the order given, except that a halt goes ahead of the moves still
// waiting, which it drops; a move already on the worker is not broken off. They land in the order
// they ended. A queue that ends (its session going) drops its waiting moves and still runs its halts.
TEST(MotionCommandQueueTest, AHaltGoesAheadOfTheWaitingMovesAndDropsThem)
{
    using Kind = MotionCommandQueue::Kind;
    using Outcome = MotionCommandQueue::Outcome;
    qortest::EnsureApplication();
    std::atomic<bool> hold{true};
    std::atomic<bool> pressed{false};
    std::mutex lock;
    std::vector<std::string> ran;
    std::vector<std::string> landed;
    const auto post = [&](MotionCommandQueue& queue, Kind kind, const std::string& name, bool answer = true) {
        queue.Post(
            kind,
            [&, name, answer] {
                pressed = true;
                while (name == "press" && hold)  // a drive that does not answer yet
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                const std::lock_guard guard(lock);
                ran.push_back(name);
                return answer;
            },
            [&, name](Outcome outcome) {
                landed.push_back(name + (outcome == Outcome::Done     ? ""
                                         : outcome == Outcome::Failed ? " failed"
                                                                      : " dropped"));
            });
    };
    {
        MotionCommandQueue queue;
        post(queue, Kind::Move, "press");
        ASSERT_TRUE(qortest::WaitUntil([&] { return pressed.load(); }));
        post(queue, Kind::Move, "feed");
        post(queue, Kind::Move, "start");
        post(queue, Kind::Halt, "release", false);
        post(queue, Kind::Move, "press again");
        EXPECT_EQ(queue.Out(), 5u);
        hold = false;
        ASSERT_TRUE(qortest::WaitUntil([&] {
            QApplication::processEvents();
            return queue.Out() == 0;
        }));
        EXPECT_EQ(ran, (std::vector<std::string>{"press", "release", "press again"}));
        EXPECT_EQ(landed, (std::vector<std::string>{"feed dropped", "start dropped", "press", "release failed",
                                                    "press again"}));
        EXPECT_EQ(queue.Landed(), 5u);
    }

    hold = true;
    pressed = false;
    ran.clear();
    landed.clear();
    std::thread answer;
    {
        MotionCommandQueue queue;
        post(queue, Kind::Move, "press");
        ASSERT_TRUE(qortest::WaitUntil([&] { return pressed.load(); }));
        post(queue, Kind::Halt, "halt");
        post(queue, Kind::Move, "start");
        // The drive answers only once the queue is ending.
        answer = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            hold = false;
        });
    }
    answer.join();
    EXPECT_EQ(ran, (std::vector<std::string>{"press", "halt"}));
    QApplication::processEvents();
    EXPECT_TRUE(landed.empty()) << "nothing lands once the queue has ended";
}

TEST(PvtFileRead, PointsAndErrorsByLine)
{
    namespace pvt = motion::persist::pvt_file;
    const struct {
        const char* text;
        std::size_t points;
        int errorLine;  // 0: no error
        const char* error;
    } cases[] = {
        {"0;0;10\n5;1.5;20\n", 2, 0, ""},
        {"0;0;10\r\n5;1.5;20.9\r\n", 2, 0, ""},  // a file written on another system
        {"10\n", 0, 1, "field 2 is missing"},    // a line that ends early names what it lacks
        {"0;0;10\n5;1.5\n", 1, 2, "field 3 is missing"},
        {"1;1;1\n\n2;2;2\n", 1, 0, ""},  // an empty line ends the data
        {"\n5;5;5\n", 0, 0, ""},
        {" +7;1;1\n", 1, 0, ""},
        {"1;1;1\n10;;5\n", 1, 2, "field 2 is empty"},  // no doubled separator taken for one
        {"10;5;\n", 0, 1, "field 3 is empty"},
        {"10;5;abc\n", 0, 1, "field 3 is not a number"},
        {"10 ;5;5\n", 0, 1, "field 1 is not a number"},  // a trailing blank
        {"1;1;1e12\n", 0, 1, "the time is out of range"},
        {"1;1;nan\n", 0, 1, "the time is out of range"},
    };
    for (const auto& row : cases) {
        std::istringstream in(row.text);
        const pvt::Contents contents = pvt::Read(in);
        EXPECT_EQ(contents.points.size(), row.points) << row.text;
        EXPECT_EQ(contents.errorLine, row.errorLine) << row.text;
        EXPECT_EQ(contents.error, row.error) << row.text;
    }
    std::istringstream in("0;0;10\n5;1.5;20.9\n");
    const pvt::Contents contents = pvt::Read(in);
    ASSERT_EQ(contents.points.size(), 2u);
    EXPECT_DOUBLE_EQ(contents.points[1].position, 5);
    EXPECT_DOUBLE_EQ(contents.points[1].velocity, 1.5);
    EXPECT_EQ(contents.points[1].time, 20) << "the integer part of the milliseconds";
    EXPECT_EQ(contents.lines, (std::vector<int>{1, 2}));
}

// ---- On a simulated drive ---------------------------------------------------------------------

class MotionPanelDrive : public ::testing::Test {
protected:
    explicit MotionPanelDrive(drivesim::SimulationSettings settings = {}) : motion(std::move(settings))
    {
        PrepareForJogging(catalogue, moving);
        // The simulation is kept up with its clock here, as a drive runs whether asked or not: left
        // to catch up on the next request, a second or two in which nobody asked (the test
        // sleeping) made that request wait past the link's time-out under the sanitizer's slowdown.
        time = std::thread([this] {
            while (running) {
                clock.Advance(std::chrono::milliseconds(4));
                moving.Motion().With([](drivesim::MotionSimulation&) {});
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~MotionPanelDrive() override
    {
        running = false;
        time.join();
    }
    void SetUp() override
    {
        // The units the user's translation names (a program that ran before in this process may
        // have released them).
        cfg::UnitCatalogue::Register();
        transfer::TransferSet::SetEnvironment(&transferHost, &transferFactory);
        channel.SetAddress(0x7F000001);
        channel.SetPort(served.server.Port());
        session = std::make_unique<drive::HostDriveSession>(recorded.environment);
        session->InitPresence();
        std::string error;
        ASSERT_TRUE(session->ConnectDrive(channel, 1, error)) << error;
        ASSERT_TRUE(session->SetAccessMode(mfcext::mvc::DriveSession::kReadWrite));
        ASSERT_TRUE(session->UploadFromDrive());
        formSession = std::make_unique<FormSession>(*session);
        app.SetCurrentFormSession(formSession.get());
        qor::drive::CreateMotionProgramSourceRegistry();
        RegisterUserUnitsTranslations();
        app.boxAnswer = QMessageBox::Ok;
    }
    void TearDown() override
    {
        delete panel;
        panel = nullptr;
        qor::drive::DestroyMotionProgramSourceRegistry();
        programs::MotionCache::ReleaseAll();
        ReleaseUserUnitsTranslations();
        jov::persist::storagearea::StorageAreaRegistry::Remove(nullptr);
        app.SetCurrentFormSession(nullptr);
        formSession.reset();
        if (session != nullptr) {
            transfer::TransferSet::Remove(session->GetDriveController());
            session->Disconnect();
        }
        transfer::TransferSet::SetEnvironment(nullptr, nullptr);
    }

    MotionEngineCommander& Engine() { return *session->GetMotionEngineCommander(); }
    // The bridge on and the engine switched on by the program's Run command.
    void EngineOn()
    {
        ASSERT_TRUE(Engine().GetBridgeController()->SetEnable(true));
        bool on = false;
        ASSERT_TRUE(drive_commands::SwitchMotionEngine(*session, on));
        ASSERT_TRUE(on);
    }
    // Stores a relative index of `distance` counts at place n of the drive's index table.
    // Distance and speed in the encoder's counts (65536 a revolution); an index holds radians.
    void StoreIndex(int n, double counts, double countsPerSecond)
    {
        const double distance = counts * kRadiansPerCount;
        const double speed = countsPerSecond * kRadiansPerCount;
        // The source reads the drive's programs when it is made: first, then the index joins them.
        qor::drive::MotionProgramSource* source = qor::drive::GetMotionProgramSource(session->GetDriveController());
        ASSERT_NE(source, nullptr);
        auto index = std::make_unique<programs::index::RelativeIndex>(n);
        index->SetDistance(distance);
        ASSERT_TRUE(index->SetVelocity(speed));
        ASSERT_TRUE(index->SetAcceleration(10 * speed));
        ASSERT_TRUE(index->SetDeceleration(10 * speed));
        auto move = std::make_unique<programs::MoveStep>();
        move->AdoptIndex(std::move(index));
        auto& cache = programs::MotionCache::ForDrive(session->GetDriveController());
        cache.GetStep(0, static_cast<unsigned>(n))->Append(std::move(move));
        std::string error;
        ASSERT_TRUE(source->Store(error)) << error;
        // The program's store keeps the area on the host until the drive's store sends its blocks.
        ASSERT_TRUE(session->GetDriveController()->GetStoreExchange(2)->ExchangeModified());
    }
    // The Indexing form, shown in the frame.
    CIndexOnlyConfigView* OpenIndexing(QWidget& frame)
    {
        auto* view = new CIndexOnlyConfigView(formSession.get());
        (new QVBoxLayout(&frame))->addWidget(view);
        view->OnInitialUpdate();
        qortest::ShowActive(frame);
        return view;
    }
    void OpenPanel(int page)
    {
        panel = new CMotionTabPanel;
        panel->SetSession(formSession.get());
        panel->Tabs()->setCurrentIndex(page);
        qortest::ShowActive(*panel);
    }
    double Position()
    {
        return static_cast<double>(
            moving.Motion().With([](drivesim::MotionSimulation& drive) { return drive.Signals().position; }));
    }
    double Velocity()
    {
        return moving.Motion().With([](drivesim::MotionSimulation& drive) { return drive.Signals().velocity; });
    }
    bool EngineExecutes()
    {
        return moving.Motion().With([](drivesim::MotionSimulation& drive) { return drive.Routines().ByEngine(); });
    }
    template <class Condition>
    bool Until(Condition condition)
    {
        return qortest::WaitUntil([&] {
            QApplication::processEvents();
            return condition();
        });
    }
    static bool Enabled(const CPaneToolBar* toolbar, int command) { return toolbar->ActionOf(command)->isEnabled(); }
    // A read of the page's poll takes the drive's state now and lands only after what the test
    // does next: on a slow host a poll's read may come back just after the page commanded the drive.
    template <class Pane>
    void ReadNowLandLater(Pane* pane)
    {
        const DrivePoll& poll = pane->Poller();
        ASSERT_TRUE(Until([&] { return !poll.IsReading(); }));
        const unsigned finished = poll.ReadsFinished();
        pane->Poll();
        ASSERT_TRUE(qortest::WaitUntil([&] { return poll.ReadsFinished() > finished; }));
    }
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const auto& box : app.boxes)
            texts << box.text;
        return texts;
    }

    QApplication& qtApp = qortest::EnsureApplication();
    drivesim::SimulationSettings motion;
    drivesim::SimulatorLog log;
    drivesim::ManualClock clock;
    drivesim::CatalogueDrive catalogue{[this] {
                                           // A drive licensed for the motion engine, with the inputs and
                                           // outputs it is started and reports through.
                                           auto settings = motion::testing::TunedFor(motion);
                                           settings.identity.supportedAlgorithms = 0x800025FAu | 1u << 12;
                                           settings.identity.digitalInputs = 8;
                                           settings.identity.digitalOutputs = 4;
                                           return settings;
                                       }(),
                                       log};
    drivesim::MovingDrive moving{catalogue, motion, clock, log};
    drivesim::RunningUdpDrive served{moving.Store(), "127.0.0.1", 0};
    std::atomic<bool> running{true};
    std::thread time;
    motion::fieldbus::EthernetChannel channel;
    motion::host::DriveTransferHost transferHost;
    transfer::DriveTransferFactory transferFactory;
    drive::testing::TemporaryFolder folder{"qor-gui-motion-panel"};
    drive::testing::RecordedEnvironment recorded{folder.Path()};
    std::unique_ptr<drive::HostDriveSession> session;
    std::unique_ptr<FormSession> formSession;
    qortest::RecordingApp app;
    CMotionTabPanel* panel = nullptr;
};

TEST_F(MotionPanelDrive, TheIndexPageRunsAStoredIndexAndSaysWhenTheDriveRefusesIt)
{
    StoreIndex(3, 1000, 20000);
    EngineOn();
    OpenPanel(CMotionTabPanel::IndexPage);
    CIndexExecPane* pane = panel->IndexPane();
    QComboBox* list = pane->MotionList();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->itemText(0).toStdString(), "Index03");
    list->setCurrentIndex(0);
    EXPECT_EQ(pane->TypeText().toStdString(), "Relative");
    ASSERT_TRUE(Until([&] { return Enabled(pane->ToolBar(), kForwardCommand); }));
    EXPECT_TRUE(Enabled(pane->ToolBar(), kCycleCommand)) << "a relative index may run both ways";

    const double from = Position();
    ReadNowLandLater(pane);  // its "ready" predates the start: the index has not run yet
    pane->Trigger(kForwardCommand);
    EXPECT_EQ(pane->Operation(), kForwardCommand);
    EXPECT_FALSE(list->isEnabled()) << "no other index is chosen while one runs";
    ASSERT_TRUE(Until([&] { return pane->Operation() == 0; }));
    EXPECT_NEAR(Position(), from + 1000, 3);
    EXPECT_TRUE(list->isEnabled());
    EXPECT_TRUE(app.boxes.empty()) << BoxTexts().join('|').toStdString();

    // The drive loses its program (its script area is gone): the start it refuses is reported.
    catalogue.Dictionary().WithEditor(
        [](cfg::CacheEditor& editor) { return editor.setValue<std::uint32_t>(cfg::kControlBoardConfig, 19, 0); });
    ASSERT_TRUE(Until([&] { return Enabled(pane->ToolBar(), kForwardCommand); }));
    pane->Trigger(kForwardCommand);
    EXPECT_TRUE(Enabled(pane->ToolBar(), kHaltCommand)) << "running until the drive's answer lands";
    ASSERT_TRUE(Until([&] { return pane->Operation() == 0 && !app.boxes.empty(); }));
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Index start failed.")});
    EXPECT_TRUE(session->IsConnected()) << "the drive answered: a refused command leaves the link up";
    EXPECT_TRUE(recorded.Texts().empty());
}

// Choosing an index shows its box and grows the panel: a panel near the screen's bottom moves up
// so that all of it stays on the screen.
TEST_F(MotionPanelDrive, ThePanelStaysOnItsScreenWhenTheIndexPageGrows)
{
    StoreIndex(3, 1000, 20000);
    OpenPanel(CMotionTabPanel::IndexPage);
    ASSERT_NE(panel->screen(), nullptr);
    const QRect available = panel->screen()->availableGeometry();
    panel->move(panel->x(), available.bottom() - panel->frameGeometry().height() - 2);
    ASSERT_TRUE(Until([&] { return panel->frameGeometry().bottom() <= available.bottom(); }));
    const int before = panel->height();
    panel->IndexPane()->MotionList()->setCurrentIndex(0);
    ASSERT_TRUE(Until([&] { return panel->height() > before; })) << "the index's box grows the panel";
    EXPECT_LE(panel->frameGeometry().bottom(), available.bottom());
    EXPECT_GE(panel->frameGeometry().top(), available.top());
}

TEST_F(MotionPanelDrive, TheDynamicPageCyclesARelativeMoveUntilHalt)
{
    EngineOn();
    OpenPanel(CMotionTabPanel::DynamicPage);
    CDynOpExecPane* pane = panel->DynamicPane();
    guitest::Choose(pane->TypeList(), QStringLiteral("Relative"));
    EXPECT_FALSE(Enabled(pane->ToolBar(), kForwardCommand)) << "a relative move of no distance";
    const struct {
        int id;
        const char* text;
    } fields[] = {{CDynMoveEditPane::IdDistance, "0.25"},  // rev: 16384 counts
                  {CDynMoveEditPane::IdVelocity, "5"},
                  {CDynMoveEditPane::IdAcceleration, "50"},
                  {CDynMoveEditPane::IdDeceleration, "50"}};
    for (const auto& field : fields)
        guitest::Type(mfcext::mvc::FindControl<QLineEdit>(pane->MovePane(), field.id), QString::fromLatin1(field.text));
    ASSERT_TRUE(Until([&] { return Enabled(pane->ToolBar(), kCycleCommand); }));

    const double from = Position();
    pane->Trigger(kCycleCommand);
    ASSERT_EQ(pane->Operation(), kCycleCommand);
    EXPECT_FALSE(pane->TypeList()->isEnabled()) << "the move is not edited while it runs";
    // The status list's velocity while the motor moves, in the user's units (at most the move's 5 rps).
    CExecutionStatusPane* status = panel->StatusPane(CMotionTabPanel::DynamicPage);
    double fastest = 0.0;
    QElapsedTimer sinceRead;
    sinceRead.start();
    const auto watched = [&](bool reached) {
        fastest = std::max(fastest, std::abs(status->ValueText(CExecutionStatusPane::Velocity).toDouble()));
        if (sinceRead.elapsed() >= 20) {  // the list's own timer reads less often than a cycle lasts
            status->Poll();
            sinceRead.restart();
        }
        return reached;
    };
    // Forward a quarter revolution, back, and forward again: the cycle goes on until Halt.
    const double distance = 0.25 * kCountsPerRevolution;
    ASSERT_TRUE(Until([&] { return watched(Position() > from + distance - 10); }));
    ASSERT_TRUE(Until([&] { return watched(Position() < from + 10); }));
    ASSERT_TRUE(Until([&] { return watched(Position() > from + distance / 2); }));
    EXPECT_EQ(status->UnitText(CExecutionStatusPane::Velocity).toStdString(), "rps");
    EXPECT_GT(fastest, 0.5) << "the status read the motor moving (" << status->Landed() << " reads)";
    EXPECT_LE(fastest, 5.5) << "rps: the move's velocity is 5";
    EXPECT_EQ(pane->Operation(), kCycleCommand);
    EXPECT_TRUE(Enabled(pane->ToolBar(), kHaltCommand));
    pane->Trigger(kHaltCommand);
    ASSERT_TRUE(Until([&] { return pane->Operation() == 0; }));
    EXPECT_FALSE(EngineExecutes());
    const double halted = Position();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_NEAR(Position(), halted, 3) << "the motor stands";
    EXPECT_TRUE(app.boxes.empty()) << BoxTexts().join('|').toStdString();
}

// A move the drive cannot follow trips its following error: the drive disables its bridge and the
// page says that the move ended on that event; the next start, refused by the faulted drive, names
// the reason as well.
TEST_F(MotionPanelDrive, AMoveEndedByAFollowingErrorSaysSoAndTheRefusedNextStartNamesWhy)
{
    EngineOn();
    // A drive set up with a tight following-error window.
    moving.Motion().With([](drivesim::MotionSimulation& drive) { drive.SetFollowingErrorWindow(200); });
    OpenPanel(CMotionTabPanel::DynamicPage);
    CDynOpExecPane* pane = panel->DynamicPane();
    guitest::Choose(pane->TypeList(), QStringLiteral("Relative"));
    const struct {
        int id;
        const char* text;
    } fields[] = {{CDynMoveEditPane::IdDistance, "20"},
                  {CDynMoveEditPane::IdVelocity, "40"},
                  {CDynMoveEditPane::IdAcceleration, "4000"},
                  {CDynMoveEditPane::IdDeceleration, "4000"}};
    for (const auto& field : fields)
        guitest::Type(mfcext::mvc::FindControl<QLineEdit>(pane->MovePane(), field.id), QString::fromLatin1(field.text));
    ASSERT_TRUE(Until([&] { return Enabled(pane->ToolBar(), kForwardCommand); }));

    pane->Trigger(kForwardCommand);
    ASSERT_TRUE(Until([&] { return pane->Operation() == 0 && !app.boxes.empty(); }));
    ASSERT_EQ(app.boxes.size(), 1u) << BoxTexts().join('|').toStdString();
    const QString ended = app.boxes.front().text;
    EXPECT_EQ(ended.toStdString(), "\"Forward\" ended on Position Following Error: the drive's bridge is disabled.");

    app.boxes.clear();
    ASSERT_TRUE(Until([&] { return Enabled(pane->ToolBar(), kForwardCommand); }));
    pane->Trigger(kForwardCommand);
    ASSERT_TRUE(Until([&] { return pane->Operation() == 0 && !app.boxes.empty(); }));
    EXPECT_EQ(BoxTexts().join('|').toStdString(),
              "Index start failed: the drive's bridge is disabled (Position Following Error).");
}

// The link is lost while a cycle runs, as when an exchange fails and the session disconnects. The
// user reads each box while the polls go on landing: one warning says that the halt could not be
// sent, and the operation ends, since nothing reaches the drive any more.
TEST_F(MotionPanelDrive, ALinkLostDuringACycleIsWarnedOfOnce)
{
    app.SetMessageBoxHook([this](const mfcext::mvc::MessageBoxRequest& request) {
        app.boxes.push_back(request);
        QElapsedTimer reading;
        reading.start();
        while (reading.elapsed() < 1000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return QMessageBox::Ok;
    });
    EngineOn();
    OpenPanel(CMotionTabPanel::DynamicPage);
    CDynOpExecPane* pane = panel->DynamicPane();
    guitest::Choose(pane->TypeList(), QStringLiteral("Relative"));
    // 200000 counts at 20000 counts a second, typed in rev.
    for (const auto& [id, counts] :
         {std::pair{CDynMoveEditPane::IdDistance, 200000.0}, std::pair{CDynMoveEditPane::IdVelocity, 20000.0},
          std::pair{CDynMoveEditPane::IdAcceleration, 200000.0}, std::pair{CDynMoveEditPane::IdDeceleration, 200000.0}})
        guitest::Type(mfcext::mvc::FindControl<QLineEdit>(pane->MovePane(), id),
                      QString::number(counts / kCountsPerRevolution, 'g', 10));
    ASSERT_TRUE(Until([&] { return Enabled(pane->ToolBar(), kCycleCommand); }));
    pane->Trigger(kCycleCommand);
    ASSERT_TRUE(Until([&] { return Velocity() > 10000; }));

    motion::drive::IDriveConnector* connector = session->GetDriveController()->GetActiveConnector(1);
    ASSERT_NE(connector, nullptr);
    connector->Disconnect();
    ASSERT_TRUE(Until([&] { return pane->Operation() == 0 && !app.boxes.empty(); }));
    const unsigned landed = pane->Landed();
    Until([&] { return pane->Landed() >= landed + 3; });
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("\"Halt\" did not reach the drive: the connection to the drive "
                                                     "was lost.\nThe motor may still be moving: stop it at the "
                                                     "machine.")});
    EXPECT_FALSE(Enabled(pane->ToolBar(), kHaltCommand));
}

TEST_F(MotionPanelDrive, HidingThePanelHaltsTheMoveItsPageRuns)
{
    EngineOn();
    OpenPanel(CMotionTabPanel::DynamicPage);
    CDynOpExecPane* pane = panel->DynamicPane();
    guitest::Choose(pane->TypeList(), QStringLiteral("Relative"));
    guitest::Type(mfcext::mvc::FindControl<QLineEdit>(pane->MovePane(), CDynMoveEditPane::IdDistance),
                  QStringLiteral("3"));  // rev: 196608 counts
    guitest::Type(mfcext::mvc::FindControl<QLineEdit>(pane->MovePane(), CDynMoveEditPane::IdVelocity),
                  QStringLiteral("0.3"));
    guitest::Type(mfcext::mvc::FindControl<QLineEdit>(pane->MovePane(), CDynMoveEditPane::IdAcceleration),
                  QStringLiteral("3"));
    guitest::Type(mfcext::mvc::FindControl<QLineEdit>(pane->MovePane(), CDynMoveEditPane::IdDeceleration),
                  QStringLiteral("3"));
    ASSERT_TRUE(Until([&] { return Enabled(pane->ToolBar(), kForwardCommand); }));
    const double from = Position();
    pane->Trigger(kForwardCommand);
    ASSERT_TRUE(Until([&] { return Position() > from + 2000; }));
    panel->close();  // the panel only hides
    EXPECT_FALSE(panel->isVisible());
    ASSERT_TRUE(Until([&] { return !EngineExecutes() && pane->Operation() == 0; }));
    EXPECT_LT(Position(), from + 100000);
}

// The Jog page opens on the drive's first jog, chosen: Forward is offered once the drive may jog,
// with no key pressed; while greyed it says why. A speed applied in "Jog" shows at once.
TEST_F(MotionPanelDrive, TheJogPageChoosesTheFirstJogFollowsTheJogFormAndSaysWhyItIsGreyed)
{
    OpenPanel(CMotionTabPanel::JogPage);
    CJogExecPane* pane = panel->JogPane();
    ASSERT_EQ(pane->JogList()->count(), 2);
    EXPECT_EQ(pane->JogList()->currentIndex(), 0);
    auto* velocity = mfcext::mvc::FindControl<QLineEdit>(pane->MovePane(), CDynMoveEditPane::IdVelocity);
    ASSERT_NE(velocity, nullptr);
    EXPECT_FALSE(velocity->text().isEmpty()) << "the chosen jog's speed";
    const auto says = [&](const char* part) {
        return Until([&] {
            return pane->JogBlockedText().contains(QString::fromLatin1(part)) &&
                   pane->ToolBar()->ActionOf(kForwardCommand)->toolTip().contains(pane->JogBlockedText());
        });
    };
    EXPECT_TRUE(says("The drive is disabled")) << pane->JogBlockedText().toStdString();
    EXPECT_FALSE(Enabled(pane->ToolBar(), kForwardCommand));
    ASSERT_TRUE(Engine().GetBridgeController()->SetEnable(true));
    ASSERT_TRUE(Until([&] { return Enabled(pane->ToolBar(), kForwardCommand); }));
    EXPECT_TRUE(pane->JogBlockedText().isEmpty()) << pane->JogBlockedText().toStdString();

    // The second jog's speed edited in the Jog form: the page shows it, greyed until it is applied.
    pane->JogList()->setCurrentIndex(1);
    QWidget frame;
    auto* view = new CJogOnlyConfigView(formSession.get());
    (new QVBoxLayout(&frame))->addWidget(view);
    view->OnInitialUpdate();
    qortest::ShowActive(frame);
    guitest::Type(mfcext::mvc::FindControl<QLineEdit>(view, CJogEditPane::IdSpeed1), QStringLiteral("0.5"));
    view->OnApplyChanges();
    ASSERT_TRUE(view->LastApplySucceeded()) << BoxTexts().join('|').toStdString();
    ASSERT_TRUE(Until([&] { return velocity->text() == QStringLiteral("0.5"); })) << velocity->text().toStdString();
    EXPECT_EQ(pane->JogList()->currentText().toStdString(), "1") << "the chosen jog stays chosen";
    ASSERT_TRUE(Until([&] { return Enabled(pane->ToolBar(), kForwardCommand); }));
    view->close();
}

class MotionPanelJog : public MotionPanelDrive {
protected:
    explicit MotionPanelJog(drivesim::SimulationSettings settings = {}) : MotionPanelDrive(std::move(settings)) {}
    // The bridge on, the jog page shown at the faster of its two speeds, Forward offered.
    void SetUp() override
    {
        MotionPanelDrive::SetUp();
        ASSERT_TRUE(Engine().GetBridgeController()->SetEnable(true));
        OpenPanel(CMotionTabPanel::JogPage);
        pane = panel->JogPane();
        ASSERT_EQ(pane->JogList()->count(), 2);
        pane->JogList()->setCurrentIndex(1);
        ASSERT_TRUE(Until([&] { return Enabled(pane->ToolBar(), kForwardCommand); }));
        forward =
            qobject_cast<QToolButton*>(pane->ToolBar()->widgetForAction(pane->ToolBar()->ActionOf(kForwardCommand)));
        ASSERT_NE(forward, nullptr);
    }

    CJogExecPane* pane = nullptr;
    QToolButton* forward = nullptr;
};

TEST_F(MotionPanelJog, TheJogPageJogsWhileForwardIsHeld)
{
    // Held: the motor jogs forward at the chosen speed; released: it stops.
    QTest::mousePress(forward, Qt::LeftButton);
    EXPECT_EQ(pane->Operation(), kForwardCommand);
    ASSERT_TRUE(Until([&] { return Velocity() > 39000; }));
    bool on = false;
    EXPECT_FALSE(drive_commands::SwitchMotionEngine(*session, on)) << "Run does not take the drive from a jog";
    EXPECT_TRUE(on);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    QApplication::processEvents();
    EXPECT_EQ(pane->Operation(), kForwardCommand) << "the polls leave a held jog alone";
    // The measured speed comes in whole counts a velocity-loop cycle: one sample may read 30000.
    EXPECT_TRUE(Until([&] { return Velocity() > 39000; })) << "still jogging at its speed";
    QTest::mouseRelease(forward, Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return std::fabs(Velocity()) < 100; }));
    ASSERT_TRUE(Until([&] { return pane->Operation() == 0; })) << "the drive left its jog once at rest";

    // Held again, then the window loses the focus: the jog stops as on a release.
    ASSERT_TRUE(Until([&] { return Enabled(pane->ToolBar(), kForwardCommand); }));
    QTest::mousePress(forward, Qt::LeftButton);
    ASSERT_EQ(pane->Operation(), kForwardCommand);
    ASSERT_TRUE(Until([&] { return Velocity() > 39000; }));
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(pane, &deactivate);
    EXPECT_EQ(pane->ToolBar()->HeldCommand(), 0);
    ASSERT_TRUE(Until([&] { return std::fabs(Velocity()) < 100; }));
    ASSERT_TRUE(Until([&] { return pane->Operation() == 0; }));
    QTest::mouseRelease(forward, Qt::LeftButton);
    EXPECT_TRUE(app.boxes.empty()) << BoxTexts().join('|').toStdString();
}

// The jog page shows the acceleration and deceleration the drive jogs with: applied in the "Jog"
// form while the page is shown, they are shown at once (the page kept the values it opened with).
TEST_F(MotionPanelJog, TheJogPageShowsTheJogAccelerationsAppliedMeanwhile)
{
    const auto shown = [&](int id) { return pane->MovePane()->Controls().GetControlText(id).toDouble(); };
    const double acceleration = shown(CDynMoveEditPane::IdAcceleration);
    const double deceleration = shown(CDynMoveEditPane::IdDeceleration);
    ASSERT_GT(acceleration, 0.0);
    QWidget frame;
    auto* form = new CJogOnlyConfigView(formSession.get());
    (new QVBoxLayout(&frame))->addWidget(form);
    form->OnInitialUpdate();
    qortest::ShowActive(frame);
    guitest::Type(mfcext::mvc::FindControl<QLineEdit>(form, CJogEditPane::IdAcceleration),
                  QString::number(acceleration * 25));
    guitest::Type(mfcext::mvc::FindControl<QLineEdit>(form, CJogEditPane::IdDeceleration),
                  QString::number(deceleration * 25));
    form->OnApplyChanges();
    ASSERT_TRUE(form->LastApplySucceeded()) << BoxTexts().join('|').toStdString();
    EXPECT_TRUE(Until([&] {
        return std::fabs(shown(CDynMoveEditPane::IdAcceleration) - acceleration * 25) < acceleration;
    })) << shown(CDynMoveEditPane::IdAcceleration);
    EXPECT_NEAR(shown(CDynMoveEditPane::IdDeceleration), deceleration * 25, deceleration);
    // Edited but not applied, the values are not the drive's: the page keeps showing the drive's.
    guitest::Type(mfcext::mvc::FindControl<QLineEdit>(form, CJogEditPane::IdAcceleration),
                  QString::number(acceleration));
    pane->Refresh();
    EXPECT_NEAR(shown(CDynMoveEditPane::IdAcceleration), acceleration * 25, acceleration);
    EXPECT_FALSE(pane->CanJog()) << "not while the jog settings are being edited";
    form->DiscardChanges();
}

TEST_F(MotionPanelJog, AJogTheDriveCanNoLongerBeToldToStopIsWarnedOfAndStoppedOnceItCanBe)
{
    QTest::mousePress(forward, Qt::LeftButton);
    ASSERT_EQ(pane->Operation(), kForwardCommand);
    ASSERT_TRUE(Until([&] { return Velocity() > 39000; }));
    // The link is lost while the button is held, as when an exchange fails and the session
    // disconnects: the release reaches no drive.
    motion::drive::IDriveConnector* connector = session->GetDriveController()->GetActiveConnector(1);
    ASSERT_NE(connector, nullptr);
    connector->Disconnect();
    QTest::mouseRelease(forward, Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return !app.boxes.empty(); }));
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("\"Stop Jog\" did not reach the drive: the connection to the "
                                                     "drive was lost.\nThe motor may still be moving: stop it at "
                                                     "the machine.")});
    EXPECT_EQ(pane->Operation(), kForwardCommand) << "the jog is not taken for stopped";
    EXPECT_TRUE(Enabled(pane->ToolBar(), kHaltCommand));
    EXPECT_FALSE(Enabled(pane->ToolBar(), kForwardCommand));
    // The polls go on trying; the warning is given once.
    const unsigned landed = pane->Landed();
    ASSERT_TRUE(Until([&] { return pane->Landed() >= landed + 2; }));
    EXPECT_EQ(pane->Operation(), kForwardCommand);
    EXPECT_EQ(app.boxes.size(), 1u);
    // A sample reads whole counts a velocity-loop cycle (30000 at times); a stopped motor reads 0.
    EXPECT_GT(Velocity(), 20000) << "the simulated drive jogs on: nothing reached it";

    // Connected again, the next poll's stop reaches the drive.
    std::string error;
    ASSERT_TRUE(session->ConnectDrive(channel, 1, error)) << error;
    ASSERT_TRUE(session->SetAccessMode(mfcext::mvc::DriveSession::kReadWrite));
    ASSERT_TRUE(Until([&] { return std::fabs(Velocity()) < 100; }));
    ASSERT_TRUE(Until([&] { return pane->Operation() == 0; }));
    EXPECT_EQ(app.boxes.size(), 1u);
}

// The drive goes silent while the motor jogs, as a drive whose process is stopped: the release
// waits for the drive off the user-interface thread, so the panel keeps painting; no press is
// taken meanwhile, and the jog stops once the drive answers again. A press and its release both
// given to the silent drive reach it in their order: the motor ends standing.
TEST_F(MotionPanelJog, AJogReleasedToASilentDriveStopsOnceItAnswersAndNothingOvertakesTheRelease)
{
    const qortest::PaintProbe<CMotionTabPanel> probe(panel);
    QTest::mousePress(forward, Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return Velocity() > 39000; }));
    served.server.SetSilent(true);
    QTest::mouseRelease(forward, Qt::LeftButton);
    EXPECT_EQ(pane->Operation(), kForwardCommand) << "jogging until the stop has landed";
    EXPECT_FALSE(Enabled(pane->ToolBar(), kForwardCommand)) << "no press while the stop is on its way";
    QTest::mousePress(forward, Qt::LeftButton);
    QTest::mouseRelease(forward, Qt::LeftButton);
    QTest::qWait(800);
    EXPECT_GT(Velocity(), 20000) << "the drive has not heard the stop";
    served.server.SetSilent(false);
    ASSERT_TRUE(Until([&] { return std::fabs(Velocity()) < 100 && pane->Operation() == 0; }));

    ASSERT_TRUE(Until([&] { return Enabled(pane->ToolBar(), kForwardCommand); }));
    served.server.SetSilent(true);
    QTest::mousePress(forward, Qt::LeftButton);
    ASSERT_EQ(pane->Operation(), kForwardCommand);
    QTest::qWait(100);
    QTest::mouseRelease(forward, Qt::LeftButton);
    QTest::qWait(500);
    served.server.SetSilent(false);
    ASSERT_TRUE(Until([&] { return pane->Operation() == 0; }));
    ASSERT_TRUE(Until([&] { return std::fabs(Velocity()) < 100; }));
    // One velocity sample is one velocity-loop cycle's count difference: a motor settling at rest
    // may read a count's worth (10000) in one. A press landing after its release would jog on
    // at tens of thousands of counts a second.
    const double rest = Position();
    QTest::qWait(300);
    EXPECT_NEAR(Position(), rest, 50) << "the press did not come after its release";
    EXPECT_LT(probe.LongestGapMs(), qortest::kLongestUnpaintedMs);
    EXPECT_TRUE(app.boxes.empty()) << BoxTexts().join('|').toStdString();
}

// Halt given while a move runs on a drive gone silent for good: the panel keeps painting, the halt
// never reaches the drive, and the panel says so and that the motor may still be moving.
TEST_F(MotionPanelDrive, AHaltThatNeverReachesASilentDriveSaysSoAndThePanelPaintsOn)
{
    EngineOn();
    OpenPanel(CMotionTabPanel::DynamicPage);
    CDynOpExecPane* pane = panel->DynamicPane();
    guitest::Choose(pane->TypeList(), QStringLiteral("Relative"));
    for (const auto& [id, text] :
         {std::pair{CDynMoveEditPane::IdDistance, "30"}, std::pair{CDynMoveEditPane::IdVelocity, "0.3"},
          std::pair{CDynMoveEditPane::IdAcceleration, "3"}, std::pair{CDynMoveEditPane::IdDeceleration, "3"}})
        guitest::Type(mfcext::mvc::FindControl<QLineEdit>(pane->MovePane(), id), QString::fromLatin1(text));
    ASSERT_TRUE(Until([&] { return Enabled(pane->ToolBar(), kForwardCommand); }));
    const double from = Position();
    pane->Trigger(kForwardCommand);
    ASSERT_TRUE(Until([&] { return Position() > from + 2000; }));

    const qortest::PaintProbe<CMotionTabPanel> probe(panel);
    served.server.SetSilent(true);
    pane->Trigger(kHaltCommand);
    EXPECT_TRUE(pane->IsHalting());
    ASSERT_TRUE(Until([&] { return !app.boxes.empty() && pane->Operation() == 0; }));
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("\"Halt\" did not reach the drive: the connection to the drive "
                                                     "was lost.\nThe motor may still be moving: stop it at the "
                                                     "machine.")});
    EXPECT_TRUE(EngineExecutes()) << "the drive never heard the halt";
    EXPECT_FALSE(session->IsConnected());
    EXPECT_LT(probe.LongestGapMs(), qortest::kLongestUnpaintedMs);
    served.server.SetSilent(false);
}

TEST_F(MotionPanelDrive, ThePvtPageStreamsAFileAndTheMotorFollows)
{
    ASSERT_TRUE(Engine().GetBridgeController()->SetEnable(true));
    OpenPanel(CMotionTabPanel::PvtPage);
    CPVTExecPane* pane = panel->PvtPane();
    const std::string broken = (folder.Path() / "broken.pvt").string();
    std::ofstream(broken) << "0;0;10\n10;;5\n";
    EXPECT_FALSE(pane->ReadFile(QString::fromStdString(broken)));
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_TRUE(app.boxes.front().text.startsWith(QStringLiteral("Error reading PVT data from file.")));
    EXPECT_TRUE(app.boxes.front().text.contains(QStringLiteral("Line 2"))) << app.boxes.front().text.toStdString();
    EXPECT_TRUE(pane->FileName().isEmpty());
    EXPECT_FALSE(pane->ReadFile(QString::fromStdString((folder.Path() / "missing.pvt").string())));
    app.boxes.clear();

    // Out 4000 counts and back in 20 ms segments along a half sine; the file holds rev and rev/s.
    const std::string path = (folder.Path() / "there-and-back.pvt").string();
    {
        std::ofstream file(path);
        const int segments = 40;
        for (int k = 0; k <= segments; ++k) {
            const double phase = 2 * 3.14159265358979 * k / segments;
            file << 2000 * (1 - std::cos(phase)) / kCountsPerRevolution << ';'
                 << 2000 * std::sin(phase) * 2 * 3.14159265358979 / 0.8 / kCountsPerRevolution << ";20\n";
        }
    }
    ASSERT_TRUE(pane->ReadFile(QString::fromStdString(path)));
    EXPECT_EQ(pane->FileName().toStdString(), "there-and-back.pvt");
    EXPECT_EQ(pane->PointCount(), 41u);
    EXPECT_EQ(pane->FeedPeriodMs(), 20) << "one segment: the spooler holds three";
    ASSERT_TRUE(Until([&] { return Enabled(pane->ToolBar(), kRunCommand); }));
    EXPECT_TRUE(Enabled(pane->ToolBar(), kRepeatCommand)) << "the profile ends where it starts";

    const double from = Position();
    double farthest = from;
    ReadNowLandLater(pane);  // its "not running" predates the start
    pane->Trigger(kRunCommand);
    ASSERT_EQ(pane->Operation(), kRunCommand);
    ASSERT_TRUE(Until([&] {
        farthest = std::max(farthest, Position());
        return pane->Operation() == 0;
    }));
    EXPECT_NEAR(farthest - from, 4000, 200) << "the motor went out along the profile";
    EXPECT_NEAR(Position(), from, 50) << "and came back";
    EXPECT_TRUE(app.boxes.empty()) << BoxTexts().join('|').toStdString();
}

// A greyed Run says why, in the pane and in the button's tooltip, as the user meets each reason:
// no file, the drive disabled, the Motion Engine on; once the engine is off Run is offered and
// nothing is said.
TEST_F(MotionPanelDrive, ThePvtPageSaysWhyItsRunIsGreyed)
{
    OpenPanel(CMotionTabPanel::PvtPage);
    CPVTExecPane* pane = panel->PvtPane();
    const auto says = [&](const QString& part) {
        return Until([&] {
            return pane->RunBlockedText().contains(part) &&
                   pane->ToolBar()->ActionOf(kRunCommand)->toolTip().contains(pane->RunBlockedText());
        });
    };
    EXPECT_TRUE(says(QStringLiteral("Open a PVT file"))) << pane->RunBlockedText().toStdString();

    const std::string path = (folder.Path() / "short.pvt").string();
    std::ofstream(path) << "0;0;100\n0.01;0;100\n";
    ASSERT_TRUE(pane->ReadFile(QString::fromStdString(path)));
    struct Case {
        const char* what;
        std::function<void()> reach;
        QString said;
    };
    const Case cases[] = {
        {"the drive disabled", [] {}, QStringLiteral("The drive is disabled")},
        {"the engine on", [&] { EngineOn(); }, QStringLiteral("The Motion Engine is on")},
        {"the engine switched off again",
         [&] {
             bool on = true;
             ASSERT_TRUE(drive_commands::SwitchMotionEngine(*session, on));
             ASSERT_FALSE(on);
             ASSERT_TRUE(Engine().GetBridgeController()->SetEnable(true));
         },
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.reach();
        pane->Poll();
        if (c.said.isEmpty()) {
            EXPECT_TRUE(Until([&] { return Enabled(pane->ToolBar(), kRunCommand); }));
            EXPECT_TRUE(pane->RunBlockedText().isEmpty()) << pane->RunBlockedText().toStdString();
            EXPECT_EQ(pane->ToolBar()->ActionOf(kRunCommand)->toolTip(), QStringLiteral("Run\nExecute Profile"));
        } else {
            EXPECT_TRUE(says(c.said)) << pane->RunBlockedText().toStdString();
            EXPECT_FALSE(Enabled(pane->ToolBar(), kRunCommand));
        }
    }
    EXPECT_TRUE(app.boxes.empty()) << BoxTexts().join('|').toStdString();
}

// A greyed Home on the index page says why: a drive disabled, or a loop configuration that closes
// no position loop (a factory drive's current loop); in a position loop Home is offered, unsaid.
TEST_F(MotionPanelDrive, AGreyedHomeSaysWhyAndNamesThePositionLoopItNeeds)
{
    OpenPanel(CMotionTabPanel::IndexPage);
    CIndexExecPane* pane = panel->IndexPane();
    const auto* why = pane->findChild<QLabel*>(QStringLiteral("HomeBlocked"));
    ASSERT_NE(why, nullptr);
    // The loops of the drive's active configuration (bits 1 to 3 of its mode word), as the
    // Configuration 0 form sets them.
    const auto loops = [&](std::uint16_t mode, drivesim::CommandMode simulated) {
        catalogue.Dictionary().WithEditor([mode](cfg::CacheEditor& editor) {
            std::uint16_t word = 0;
            return editor.getValue<std::uint16_t>(cfg::kActiveModeState, 0, word) &&
                   editor.setValue<std::uint16_t>(cfg::kActiveModeState, 0,
                                                  static_cast<std::uint16_t>((word & ~0xEu) | mode << 1));
        });
        moving.Motion().With([simulated](drivesim::MotionSimulation& drive) { drive.SetMode(simulated); });
    };
    struct Case {
        const char* what;
        std::function<void()> reach;
        QString said;
    };
    const Case cases[] = {
        {"the drive disabled", [] {}, QStringLiteral("The drive is disabled: enable it to home.")},
        {"a current loop",
         [&] {
             loops(1, drivesim::CommandMode::Current);
             ASSERT_TRUE(Engine().GetBridgeController()->SetEnable(true));
         },
         QStringLiteral("Homing needs a position loop configuration: Configuration 0 runs a current loop.")},
        {"a velocity loop", [&] { loops(2, drivesim::CommandMode::Velocity); },
         QStringLiteral("Homing needs a position loop configuration: Configuration 0 runs a velocity loop.")},
        {"position over velocity", [&] { loops(4, drivesim::CommandMode::Position); }, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.reach();
        pane->Poll();
        if (c.said.isEmpty()) {
            EXPECT_TRUE(Until([&] { return Enabled(pane->ToolBar(), kHomeCommand); }));
            EXPECT_TRUE(why->isHidden()) << why->text().toStdString();
            EXPECT_EQ(pane->ToolBar()->ActionOf(kHomeCommand)->toolTip(),
                      QStringLiteral("Home\nExecute the Home Method"));
        } else {
            EXPECT_TRUE(Until([&] { return why->text() == c.said && !why->isHidden(); })) << why->text().toStdString();
            EXPECT_FALSE(Enabled(pane->ToolBar(), kHomeCommand));
            EXPECT_TRUE(pane->ToolBar()->ActionOf(kHomeCommand)->toolTip().endsWith(c.said));
        }
    }
    EXPECT_TRUE(app.boxes.empty()) << BoxTexts().join('|').toStdString();
}

// The whole profile is streamed, the drive's buffer of points kept fed, and the motor ends at the
// last point; the profile is queued again for another run.
TEST_F(MotionPanelDrive, ThePvtPageStreamsAProfileLongerThanTheDrivesBufferToItsLastPoint)
{
    // The drive's in-position window (its position limits' parameter 5), in counts.
    static constexpr std::int32_t kInPositionWindow = 20;
    catalogue.Dictionary().WithEditor([](cfg::CacheEditor& editor) {
        return editor.setValue<std::int32_t>(cfg::kPositionLimitsConfig, 5, kInPositionWindow);
    });
    ASSERT_TRUE(Engine().GetBridgeController()->SetEnable(true));
    OpenPanel(CMotionTabPanel::PvtPage);
    CPVTExecPane* pane = panel->PvtPane();
    // 21 points 100 ms apart along half a cosine, 20000 counts out (the file in rev): more than the
    // drive buffers.
    const std::string path = (folder.Path() / "out.pvt").string();
    const double distance = 20000;
    const int segments = 20;
    {
        std::ofstream file(path);
        for (int k = 0; k <= segments; ++k) {
            const double phase = 3.14159265358979 * k / segments;
            file << distance * (1 - std::cos(phase)) / 2 / kCountsPerRevolution << ';'
                 << distance * 3.14159265358979 / (2 * 0.1 * segments) * std::sin(phase) / kCountsPerRevolution
                 << ";100\n";
        }
    }
    ASSERT_TRUE(pane->ReadFile(QString::fromStdString(path)));
    ASSERT_EQ(pane->PointCount(), 21u);
    ASSERT_TRUE(Until([&] { return Enabled(pane->ToolBar(), kRunCommand); }));
    const double from = Position();
    pane->Trigger(kRunCommand);
    ASSERT_EQ(pane->Operation(), kRunCommand);
    ASSERT_TRUE(Until([&] { return pane->Operation() == 0; }));
    EXPECT_NEAR(Position(), from + distance, kInPositionWindow)
        << "the motor stands at the profile's last point, within the drive's position window";
    EXPECT_TRUE(app.boxes.empty()) << BoxTexts().join('|').toStdString();
    EXPECT_TRUE(Until([&] { return Enabled(pane->ToolBar(), kRunCommand); })) << "the profile may run again";

    // The stream ended with the PVT supervisor: the engine moves the motor next.
    EngineOn();
    panel->Tabs()->setCurrentIndex(CMotionTabPanel::DynamicPage);
    CDynOpExecPane* dynamic = panel->DynamicPane();
    guitest::Choose(dynamic->TypeList(), QStringLiteral("Relative"));
    // A quarter revolution (16384 counts), in rev.
    for (const auto& [id, text] :
         {std::pair{CDynMoveEditPane::IdDistance, "0.25"}, std::pair{CDynMoveEditPane::IdVelocity, "5"},
          std::pair{CDynMoveEditPane::IdAcceleration, "50"}, std::pair{CDynMoveEditPane::IdDeceleration, "50"}})
        guitest::Type(mfcext::mvc::FindControl<QLineEdit>(dynamic->MovePane(), id), QString::fromLatin1(text));
    ASSERT_TRUE(Until([&] { return Enabled(dynamic->ToolBar(), kForwardCommand); }));
    const double there = Position();
    dynamic->Trigger(kForwardCommand);
    ASSERT_TRUE(Until([&] { return dynamic->Operation() == 0; }));
    EXPECT_NEAR(Position(), there + 0.25 * kCountsPerRevolution, 3);
    EXPECT_TRUE(app.boxes.empty()) << BoxTexts().join('|').toStdString();
    EXPECT_TRUE(session->IsConnected());
}

// Home on each page that offers it ends once the drive has homed, with the panel the only window
// reading the drive: each page's poll takes in the events that tell it (the jog and PVT pages
// stayed "homing" before).
TEST_F(MotionPanelDrive, HomeHomesThroughTheEngine)
{
    // Home where the motor stands, which then reads the home offset.
    catalogue.Dictionary().WithEditor([](cfg::CacheEditor& editor) {
        return editor.setValue<std::uint16_t>(cfg::kHomingConfig, 2, 35) &&
               editor.setValue<std::int32_t>(cfg::kHomeOffsetConfig, 0, 7000);
    });
    EngineOn();
    const struct {
        const char* name;
        int page;
        std::function<const CPaneToolBar*()> toolbar;
        std::function<void()> home;
        std::function<int()> operation;
    } pages[] = {
        {"index", CMotionTabPanel::IndexPage, [&] { return panel->IndexPane()->ToolBar(); },
         [&] { panel->IndexPane()->Trigger(kHomeCommand); }, [&] { return panel->IndexPane()->Operation(); }},
        {"jog", CMotionTabPanel::JogPage, [&] { return panel->JogPane()->ToolBar(); },
         [&] { panel->JogPane()->Home(); }, [&] { return panel->JogPane()->Operation(); }},
        {"PVT", CMotionTabPanel::PvtPage, [&] { return panel->PvtPane()->ToolBar(); },
         [&] { panel->PvtPane()->Trigger(kHomeCommand); }, [&] { return panel->PvtPane()->Operation(); }},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        // A panel opened on the page: no other page polls the drive meanwhile.
        delete panel;
        OpenPanel(page.page);
        ASSERT_TRUE(Until([&] { return Enabled(page.toolbar(), kHomeCommand); }));
        page.home();
        EXPECT_EQ(page.operation(), kHomeCommand);
        ASSERT_TRUE(Until([&] { return page.operation() == 0; }));
        EXPECT_NEAR(Position(), 7000, 3);
    }
    EXPECT_TRUE(app.boxes.empty()) << BoxTexts().join('|').toStdString();
}

// The jog page on a motor whose encoder has an index pulse.
class MotionPanelJogOnIndex : public MotionPanelJog {
protected:
    MotionPanelJogOnIndex()
        : MotionPanelJog([] {
              drivesim::SimulationSettings settings;
              settings.hardware.indexCount = 20000;
              return settings;
          }())
    {}
};

// A homing the drive ends without finding home, nobody having stopped it, is said with what ended
// it, and Home is offered again (the page stayed "homing" for ever before, only Halt offered): a
// method the drive refuses to run, then a search a following error ends.
TEST_F(MotionPanelJogOnIndex, AHomingTheDriveEndsWithoutFindingHomeIsSaidAndHomeIsOfferedAgain)
{
    // Homing forwards to a hard stop with no criterion to detect the stop by: the drive refuses it.
    ASSERT_TRUE(catalogue.Dictionary().WithEditor(
        [](cfg::CacheEditor& editor) { return editor.setValue<std::uint16_t>(cfg::kHomingConfig, 2, 255); }));
    ASSERT_TRUE(Until([&] { return Enabled(pane->ToolBar(), kHomeCommand); }));
    pane->Home();
    EXPECT_EQ(pane->Operation(), kHomeCommand);
    ASSERT_TRUE(Until([&] { return pane->Operation() == 0 && !app.boxes.empty(); }));
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Homing ended without finding home.")});
    EXPECT_TRUE(Until([&] { return Enabled(pane->ToolBar(), kHomeCommand); })) << "the bridge is still on";
    app.boxes.clear();

    // The index searched forwards at a turn a second on an axis held to 5 counts of its target.
    ASSERT_TRUE(catalogue.Dictionary().WithEditor([](cfg::CacheEditor& editor) {
        return editor.setValue<std::uint16_t>(cfg::kHomingConfig, 2, 34) &&
               editor.setValue<double>(cfg::kHomingConfig, 1, kCountsPerRevolution / kVelocityLoopRate);
    }));
    moving.Motion().With([](drivesim::MotionSimulation& drive) { drive.SetFollowingErrorWindow(5); });
    pane->Home();
    ASSERT_TRUE(Until([&] { return pane->Operation() == 0 && !app.boxes.empty(); }));
    ASSERT_EQ(BoxTexts().size(), 1);
    EXPECT_EQ(BoxTexts().front().toStdString(),
              "Homing ended without finding home: the drive disabled its bridge (Position Following Error).");
    EXPECT_FALSE(Enabled(pane->ToolBar(), kHaltCommand));
}

TEST_F(MotionPanelDrive, IndexingOnlyShowsTheIndexesWhileTheEngineRunsAProgram)
{
    StoreIndex(4, 200000, 20000);
    EngineOn();
    QWidget frame;
    CIndexOnlyConfigView* view = OpenIndexing(frame);
    CIndexEditDlg* dialog = view->IndexDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsPaneEnabled());

    ASSERT_TRUE(Engine().RunIndexTable(4));
    ASSERT_TRUE(Until([&] {
        view->PollEngine();
        return !dialog->IsPaneEnabled();
    }));
    EXPECT_FALSE(dialog->DynamicsPane()->IsPaneEnabled());
    ASSERT_TRUE(Engine().Abort());
    ASSERT_TRUE(Until([&] {
        view->PollEngine();
        return dialog->IsPaneEnabled();
    })) << "editable again once the engine stands";
    view->close();
}

// An index's velocity is bounded by the drive's velocity limits (the factory's 90 % of the
// motor's no-load speed), not by the far larger number the index record could hold: a faster
// velocity is refused with a range that names the limit, in the field's unit; the limit is taken.
TEST_F(MotionPanelDrive, AnIndexVelocityBeyondTheDrivesVelocityLimitIsRefusedWithThatLimit)
{
    QWidget frame;
    CIndexOnlyConfigView* view = OpenIndexing(frame);
    auto* motionList = mfcext::mvc::FindControl<QComboBox>(view, CIndexEditDlg::IdMotion);
    guitest::ChooseWithMouse(motionList, QStringLiteral("Index01"));
    CDynMoveEditPane* pane = view->IndexDialog()->DynamicsPane();
    auto* velocity = mfcext::mvc::FindControl<QLineEdit>(pane, CDynMoveEditPane::IdVelocity);
    const QString unit = mfcext::mvc::FindControl<QLabel>(pane, CDynMoveEditPane::IdVelocityUnits)->text();
    ASSERT_EQ(unit, QStringLiteral("rps"));
    const double limit = 0.9 * drivesim::NoLoadSpeedRpm(motion) / 60.0;
    const QString shownLimit = QString::number(std::floor(limit * 1000.0) / 1000.0);

    guitest::Type(velocity, QString::number(limit * 1.01, 'f', 3));
    EXPECT_TRUE(velocity->text().isEmpty()) << velocity->text().toStdString();
    EXPECT_EQ(pane->Controls().LastBalloon().text.toStdString(),
              QStringLiteral("Velocity must be between 0.001 and %1 rps.").arg(shownLimit).toStdString());
    guitest::Type(velocity, shownLimit);
    EXPECT_EQ(velocity->text(), shownLimit);
    view->close();
}

// A leadscrew of 5 mm a revolution set in User Units: 1 rev = 5 mm for positions beside the
// velocity ratio left at 1 rps = 1 m/s would show velocities 200 times too fast. The form says
// which velocity ratio follows; once it is typed, nothing more is said.
TEST_F(MotionPanelDrive, UserUnitsSayWhenTheVelocityRatioDoesNotFollowThePositionRatio)
{
    QWidget frame;
    auto* view = new CUserUnitsView(formSession.get());
    (new QVBoxLayout(&frame))->addWidget(view);
    view->OnInitialUpdate();
    qortest::ShowActive(frame);
    const auto choose = [&](int id, const char* text) {
        guitest::Choose(mfcext::mvc::FindControl<QComboBox>(view, id), QString::fromLatin1(text));
    };
    // The balloon the entry brought up; empty for none.
    const auto type = [&](int id, const char* text) {
        QTest::qWait(300);  // read before moving on (leaving at once brings the balloon's field back)
        QToolTip::hideText();
        const auto before = view->Controls().LastBalloon().shown;
        guitest::Type(mfcext::mvc::FindControl<QLineEdit>(view, id), QString::fromLatin1(text));
        const auto& balloon = view->Controls().LastBalloon();
        return balloon.shown != before ? balloon.text.toStdString() : std::string();
    };
    choose(CUserUnitsView::IdFeedbackPositionUnit, "rev");
    choose(CUserUnitsView::IdFeedbackVelocityUnit, "rps");
    choose(CUserUnitsView::IdUnitSystem, "Linear");
    choose(CUserUnitsView::IdLoadPositionUnit, "mm");
    choose(CUserUnitsView::IdLoadVelocityUnit, "m/s");

    EXPECT_EQ(type(CUserUnitsView::IdLoadPositionAmount, "5"),
              "The velocity ratio does not follow the position ratio: 1 rps = 0.005 m/s would.");
    EXPECT_EQ(type(CUserUnitsView::IdLoadVelocityAmount, "0.005"), "");
}

// The page's poll takes the drive's events and the engine's state into the drive model on its
// worker while, on this thread, the Indexing form, the status bar and the drive menu's facts read
// the same parts: each sees the move, and under ThreadSanitizer (scripts/test --tsan) every read is
// checked against the worker's writes.
TEST_F(MotionPanelDrive, APagesPollRunsBesideAFormReadingTheSameParts)
{
    StoreIndex(3, 40000, 40000);
    EngineOn();
    QWidget frame;
    CIndexOnlyConfigView* view = OpenIndexing(frame);
    CIndexEditDlg* dialog = view->IndexDialog();
    ASSERT_NE(dialog, nullptr);
    QStatusBar bar;
    DriveStatusBar status(bar, {[this]() -> mfcext::mvc::DriveSession* { return session.get(); },
                                [] { return QStringLiteral("F4"); }, [] { return false; }, [] { return QString(); }});
    // The main window's list of the drive's events.
    CStatus events;
    events.SetSession(session.get());
    OpenPanel(CMotionTabPanel::IndexPage);
    CIndexExecPane* pane = panel->IndexPane();
    pane->MotionList()->setCurrentIndex(0);
    ASSERT_TRUE(Until([&] { return Enabled(pane->ToolBar(), kForwardCommand); }));

    const double from = Position();
    const unsigned landed = pane->Landed();
    ReadNowLandLater(pane);
    pane->Trigger(kForwardCommand);
    ASSERT_EQ(pane->Operation(), kForwardCommand);
    bool formLocked = false;
    bool barShowedIndex = false;
    bool menuSawBridge = true;
    ASSERT_TRUE(Until([&] {
        view->PollEngine();
        status.UpdateDriveStatus();
        // As often as the toolbar's and menu's updates ask them.
        for (int update = 0; update < 200; ++update) {
            const DriveFacts facts = drive_commands::ReadFacts(session.get(), true, {});
            menuSawBridge = menuSawBridge && facts.connected && !facts.softwareDisable;
        }
        formLocked = formLocked || !dialog->IsPaneEnabled();
        // As often as the framework asks the form whether the user may edit, and the events list
        // refreshes.
        for (int update = 0; update < 200; ++update)
            formLocked = !view->IsEditable() || formLocked;
        for (int update = 0; update < 20; ++update)
            events.Refresh();
        barShowedIndex =
            barShowedIndex || status.Pane(DriveStatusBar::MotionPane)->text() == QStringLiteral("INDEX: 3");
        return pane->Operation() == 0;
    }));
    EXPECT_NEAR(Position(), from + 40000, 3);
    EXPECT_GT(pane->Landed(), landed + 1) << "the page polled through the move";
    EXPECT_TRUE(formLocked) << "the form saw the engine execute";
    EXPECT_TRUE(barShowedIndex) << "the status bar saw the index run";
    EXPECT_TRUE(menuSawBridge);
    EXPECT_TRUE(Until([&] {
        view->PollEngine();
        return dialog->IsPaneEnabled();
    })) << "editable again once the engine stands";
    EXPECT_TRUE(app.boxes.empty()) << BoxTexts().join('|').toStdString();
    view->close();
}

// The index and jog pages follow the session's access (a session without full access commands
// nothing there); the dynamic page leaves its pane's enabling to the pane.
TEST_F(MotionPanelDrive, ThePagesOfASessionWithoutFullAccessDisableTheIndexAndJogPanes)
{
    ASSERT_TRUE(session->SetAccessMode(mfcext::mvc::DriveSession::kReadOnly));
    OpenPanel(CMotionTabPanel::IndexPage);
    EXPECT_FALSE(panel->IndexPane()->IsPaneEnabled());
    EXPECT_FALSE(panel->JogPane()->IsPaneEnabled());
    EXPECT_TRUE(panel->DynamicPane()->IsPaneEnabled());
    ASSERT_TRUE(session->SetAccessMode(mfcext::mvc::DriveSession::kReadWrite));
    panel->SetSession(formSession.get());
    EXPECT_TRUE(panel->IndexPane()->IsPaneEnabled());
    EXPECT_TRUE(panel->JogPane()->IsPaneEnabled());
    EXPECT_NE(dynamic_cast<MotionIndexPage*>(panel->PageAt(CMotionTabPanel::IndexPage)), nullptr);
    EXPECT_EQ(panel->StatusPane(CMotionTabPanel::IndexPage), panel->PageAt(CMotionTabPanel::IndexPage)->StatusPane());
}

TEST_F(MotionPanelDrive, TheStatusPaneShowsTheDriveInTheUsersUnits)
{
    EngineOn();
    OpenPanel(CMotionTabPanel::IndexPage);
    CExecutionStatusPane* status = panel->StatusPane(CMotionTabPanel::IndexPage);
    ASSERT_TRUE(
        Until([&] { return status->Landed() >= 1 && !status->ValueText(CExecutionStatusPane::Engine).isEmpty(); }));
    EXPECT_EQ(status->ValueText(CExecutionStatusPane::Engine).toStdString(), "Ready");
    EXPECT_EQ(status->UnitText(CExecutionStatusPane::Torque).toStdString(), "%");
    EXPECT_FALSE(status->ValueText(CExecutionStatusPane::Position).isEmpty());
    EXPECT_FALSE(panel->StatusPane(CMotionTabPanel::JogPage)->IsPolling()) << "only the page shown polls";
}

// The program's Run command switches the engine on and off; the main window's status bar shows
// the engine ready, then the index it runs, and the pages follow what it shows.
TEST_F(MotionPanelDrive, RunSwitchesTheEngineAndTheStatusBarAndPagesFollow)
{
    StoreIndex(3, 200000, 20000);
    ASSERT_TRUE(Engine().GetBridgeController()->SetEnable(true));
    QStatusBar bar;
    DriveStatusBar status(bar, {[this]() -> mfcext::mvc::DriveSession* { return session.get(); },
                                [] { return QStringLiteral("F4"); }, [] { return false; }, [] { return QString(); }});
    const auto motionPane = [&] { return status.Pane(DriveStatusBar::MotionPane)->text().toStdString(); };
    OpenPanel(CMotionTabPanel::IndexPage);
    panel->SetEngineReadySource([&] { return status.MotionEngineReady(); });
    CIndexExecPane* pane = panel->IndexPane();
    CExecutionStatusPane* statusPane = panel->StatusPane(CMotionTabPanel::IndexPage);
    QSignalSpy refreshes(statusPane, &CExecutionStatusPane::RefreshPage);
    pane->MotionList()->setCurrentIndex(0);
    status.UpdateDriveStatus();
    EXPECT_EQ(motionPane(), "CONFIG 0");
    EXPECT_FALSE(status.Engine().running);
    EXPECT_TRUE(status.Engine().canSwitchOn);
    const unsigned landed = pane->Landed();
    ASSERT_TRUE(Until([&] { return pane->Landed() > landed; }));
    EXPECT_FALSE(Enabled(pane->ToolBar(), kForwardCommand)) << "the engine is off";

    bool on = false;
    ASSERT_TRUE(drive_commands::SwitchMotionEngine(*session, on));
    EXPECT_TRUE(on);
    status.UpdateDriveStatus();
    EXPECT_EQ(motionPane(), "READY");
    EXPECT_TRUE(status.MotionEngineReady());
    EXPECT_TRUE(status.Engine().running);
    refreshes.clear();
    ASSERT_TRUE(Until([&] { return !refreshes.isEmpty(); })) << "the status pane saw the engine ready";
    ASSERT_TRUE(Until([&] { return Enabled(pane->ToolBar(), kForwardCommand); }));
    EXPECT_EQ(statusPane->ValueText(CExecutionStatusPane::Engine).toStdString(), "Ready");

    pane->Trigger(kForwardCommand);
    ASSERT_EQ(pane->Operation(), kForwardCommand);
    ASSERT_TRUE(Until([&] { return EngineExecutes(); }));
    status.UpdateDriveStatus();
    EXPECT_EQ(motionPane(), "INDEX: 3");
    EXPECT_EQ(status.Pane(DriveStatusBar::MotionPane)->toolTip().toStdString(), "Index: 3 is Active");
    EXPECT_FALSE(status.MotionEngineReady());
    pane->Trigger(kHaltCommand);
    ASSERT_TRUE(Until([&] { return pane->Operation() == 0; }));
    status.UpdateDriveStatus();
    EXPECT_EQ(motionPane(), "READY") << "the engine stays on after its move";

    ASSERT_TRUE(drive_commands::SwitchMotionEngine(*session, on));
    EXPECT_FALSE(on) << "a second Run switches it off";
    status.UpdateDriveStatus();
    EXPECT_EQ(motionPane(), "CONFIG 0");
    EXPECT_FALSE(status.MotionEngineReady());
    EXPECT_FALSE(status.Engine().running);
    ASSERT_TRUE(Until([&] { return !Enabled(pane->ToolBar(), kForwardCommand); }));
    ASSERT_TRUE(
        Until([&] { return statusPane->ValueText(CExecutionStatusPane::Engine) == QStringLiteral("Disabled"); }));
    EXPECT_TRUE(app.boxes.empty()) << BoxTexts().join('|').toStdString();
}

// The index page hears the motion programs: an index renamed where it is edited shows its new
// name, and programs read again from the drive fill the list afresh.
TEST_F(MotionPanelDrive, TheIndexPageFollowsMovesEditedElsewhere)
{
    StoreIndex(3, 1000, 20000);
    OpenPanel(CMotionTabPanel::IndexPage);
    CIndexExecPane* pane = panel->IndexPane();
    ASSERT_EQ(pane->MotionList()->count(), 1);
    pane->MotionList()->setCurrentIndex(0);
    auto* move = dynamic_cast<programs::MoveStep*>(
        programs::MotionCache::ForDrive(session->GetDriveController()).GetStep(0, 3)->Items().front().get());
    ASSERT_NE(move, nullptr);
    programs::index::Index* index = move->GetIndex();

    MoveSource editor;  // a window that edits the index
    RegisterMoveSource(&editor);
    index->SetName("Feed");
    editor.SetMove(index);
    EXPECT_EQ(pane->NameText().toStdString(), "Feed");
    UnregisterMoveSource(&editor);

    // Stored elsewhere and read back: the list holds both, the selection stays on index 3.
    StoreIndex(5, 2000, 20000);
    EXPECT_EQ(pane->MotionList()->count(), 1) << "nothing told the page yet";
    ASSERT_TRUE(qor::drive::GetMotionProgramSource(session->GetDriveController())->Reload());
    ASSERT_EQ(pane->MotionList()->count(), 2);
    EXPECT_EQ(pane->MotionList()->currentData().toInt(), 3);
    EXPECT_EQ(pane->NameText().toStdString(), "Feed");
}

// A change of the user's units reaches the unit labels of the pages while the panel is open.
TEST_F(MotionPanelDrive, ThePagesTakeTheUsersUnitsWhenTheyAreStored)
{
    OpenPanel(CMotionTabPanel::DynamicPage);
    guitest::Choose(panel->DynamicPane()->TypeList(), QStringLiteral("Relative"));
    const auto label = [](QWidget* pane, int id) {
        return mfcext::mvc::FindControl<QLabel>(pane, id)->text().toStdString();
    };
    auto model = session->GetDriveModel1();
    auto* units = model->GetApplication().workingUnits.GetWorkingUnits();
    ASSERT_NE(units, nullptr);
    units->SetUserScalingOn(true);
    ASSERT_TRUE(units->SetUserRatio(motion::drive::model::WorkingUnits::kPositionSet, "mm", 1, 1));
    ASSERT_TRUE(units->SetUserRatio(motion::drive::model::WorkingUnits::kVelocitySet, "mm/s", 1, 1));
    auto* transfers = session->GetTransferSet();
    ASSERT_TRUE(transfers->TransferToCache(transfer::kWorkingUnitsGroup, true, true));
    transfers->TransferFromCache(transfer::kWorkingUnitsGroup, 0);
    ASSERT_TRUE(
        Until([&] { return label(panel->DynamicPane()->MovePane(), CDynMoveEditPane::IdDistanceUnits) == "mm"; }));
    EXPECT_EQ(label(panel->DynamicPane()->MovePane(), CDynMoveEditPane::IdVelocityUnits), "mm/s");
    EXPECT_EQ(label(panel->IndexPane()->MovePane(), CDynMoveEditPane::IdDistanceUnits), "mm");
    EXPECT_EQ(label(panel->JogPane()->MovePane(), CDynMoveEditPane::IdVelocityUnits), "mm/s");
}

// A serial absolute encoder of 17 bits a turn, whose counts the drive's feedback calibrates: the
// user's revolutions reach the drive as counts once, not scaled by the calibration twice.
class MotionPanelOnSerialEncoder : public MotionPanelDrive {
protected:
    MotionPanelOnSerialEncoder() : MotionPanelDrive(motion::testing::WithSerialEncoder(17)) {}
};

TEST_F(MotionPanelOnSerialEncoder, TheDynamicPageMovesTheDistanceTypedInRevolutions)
{
    EngineOn();
    OpenPanel(CMotionTabPanel::DynamicPage);
    CDynOpExecPane* pane = panel->DynamicPane();
    guitest::Choose(pane->TypeList(), QStringLiteral("Relative"));
    ASSERT_EQ(
        mfcext::mvc::FindControl<QLabel>(pane->MovePane(), CDynMoveEditPane::IdDistanceUnits)->text().toStdString(),
        "rev");
    const struct {
        int id;
        const char* text;
    } fields[] = {{CDynMoveEditPane::IdDistance, "0.25"},
                  {CDynMoveEditPane::IdVelocity, "0.5"},
                  {CDynMoveEditPane::IdAcceleration, "5"},
                  {CDynMoveEditPane::IdDeceleration, "5"}};
    for (const auto& field : fields) {
        auto* edit = mfcext::mvc::FindControl<QLineEdit>(pane->MovePane(), field.id);
        guitest::Type(edit, QString::fromLatin1(field.text));
        EXPECT_EQ(edit->text().toStdString(), field.text) << "shown as typed";
    }
    EXPECT_TRUE(app.boxes.empty()) << BoxTexts().join('|').toStdString();
    ASSERT_TRUE(Until([&] { return Enabled(pane->ToolBar(), kForwardCommand); }));
    const double from = Position();
    pane->Trigger(kForwardCommand);
    ASSERT_TRUE(Until([&] { return pane->Operation() == 0; }));
    EXPECT_NEAR(Position() - from, 0.25 * 131072, 3) << "a quarter turn of 2^17 counts";
    // The status list shows where the motor stands in revolutions as well.
    CExecutionStatusPane* status = panel->StatusPane(CMotionTabPanel::DynamicPage);
    const double shown = Position() / 131072;
    EXPECT_TRUE(Until([&] {
        return std::fabs(status->ValueText(CExecutionStatusPane::Position).toDouble() - shown) < 0.002;
    })) << status->ValueText(CExecutionStatusPane::Position).toStdString()
        << " for " << shown;
}

// The status list shows the measured speed in the user's units too: revolutions a second of the
// encoder's 2^17 counts a turn.
TEST_F(MotionPanelOnSerialEncoder, TheStatusListShowsTheSpeedOfAMoveInTheUsersUnits)
{
    EngineOn();
    OpenPanel(CMotionTabPanel::DynamicPage);
    CDynOpExecPane* pane = panel->DynamicPane();
    guitest::Choose(pane->TypeList(), QStringLiteral("Relative"));
    // 80000 counts a second: 8 counts a velocity-loop cycle, whose samples read whole counts.
    const double speed = 80000.0 / 131072;
    const struct {
        int id;
        QString text;
    } fields[] = {{CDynMoveEditPane::IdDistance, QStringLiteral("3")},
                  {CDynMoveEditPane::IdVelocity, QString::number(speed, 'g', 10)},
                  {CDynMoveEditPane::IdAcceleration, QStringLiteral("5")},
                  {CDynMoveEditPane::IdDeceleration, QStringLiteral("5")}};
    for (const auto& field : fields)
        guitest::Type(mfcext::mvc::FindControl<QLineEdit>(pane->MovePane(), field.id), field.text);
    ASSERT_TRUE(Until([&] { return Enabled(pane->ToolBar(), kForwardCommand); }));
    CExecutionStatusPane* status = panel->StatusPane(CMotionTabPanel::DynamicPage);
    EXPECT_EQ(status->UnitText(CExecutionStatusPane::Velocity).toStdString(), "rps");
    pane->Trigger(kForwardCommand);
    ASSERT_TRUE(Until([&] { return Velocity() > 70000; }));
    // What the list shows while the motor runs at its speed, until the move ends.
    QString shown;
    Until([&] {
        const QString text = status->ValueText(CExecutionStatusPane::Velocity);
        if (Velocity() > 70000 && !text.isEmpty())
            shown = text;
        return std::fabs(shown.toDouble() - speed) < 0.2 * speed || pane->Operation() == 0;
    });
    EXPECT_NEAR(shown.toDouble(), speed, 0.2 * speed) << shown.toStdString();
    pane->Trigger(kHaltCommand);
    ASSERT_TRUE(Until([&] { return pane->Operation() == 0; }));
}

}  // namespace
}  // namespace jov::setup::qor::indexing
