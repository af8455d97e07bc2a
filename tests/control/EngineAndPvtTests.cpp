// The motion-engine and PVT commanders on a simulated drive with a motor,
// reached over UDP: an immediate move of the engine takes the motor to its
// target, homing runs as an engine move while the engine is on, and a PVT
// stream fed through the channel's cyclic exchange moves the motor along its
// path with the point counter wrapping. The drive's clock is in the test's hand.

#include "control/ControlTestSupport.h"

#include "config/cache/ObjectIds.h"
#include "config/cache/CacheEditor.h"
#include "control/blockstore/BlockStoreExchange.h"
#include "control/commanders/HomeCommander.h"
#include "control/commanders/MotionEngineCommander.h"
#include "control/commanders/PvtCommander.h"
#include "control/commanders/PvtPointList.h"
#include "control/controller/DriveController.h"
#include "control/modes/BridgeControllers.h"
#include "control/modes/ModeControllers.h"
#include "control/resources/DriveTransferHost.h"
#include "control/resources/HostResources.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "model/DriveModel.h"
#include "model/digital/Digital.h"
#include "model/digital/Functionality.h"
#include "model/DriveModelRegistry.h"
#include "programs/MotionCache.h"
#include "programs/Moves.h"
#include "programs/ProgramPacker.h"
#include "storage/RecordStore.h"
#include "storage/StorageAreaRegistry.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/TransferSet.h"
#include "control/TunedDrive.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

namespace jov::motion::host::control {
namespace {

using jov::motion::testing::TunedFor;

using drive::transfer::TransferSet;
using std::chrono::milliseconds;
using testing::ConnectedController;
namespace cfg = drive::config;
namespace programs = drive::programs;

using jov::motion::drive::config::kActiveModeState;
using jov::motion::drive::config::kHomingConfig;
constexpr int kHomeOffset = 175;
constexpr double kVelocityRate = 10000;  // velocity-loop cycles a second

class EngineAndPvtTest : public ::testing::Test {
protected:
    EngineAndPvtTest()
    {
        TransferSet::SetEnvironment(&host, &factory);
        // Position over the velocity loop (mode 4 in bits 1 to 3 of the mode configuration word),
        // and a motion-script area.
        catalogue.Dictionary().WithEditor([](cfg::CacheEditor& editor) {
            std::uint16_t word = 0;
            return editor.setValue<std::uint32_t>(35, 19, 4096) &&
                   editor.getValue<std::uint16_t>(kActiveModeState, 0, word) &&
                   editor.setValue<std::uint16_t>(kActiveModeState, 0,
                                                  static_cast<std::uint16_t>((word & ~0xEu) | 4u << 1));
        });
        channel.SetAddress(0x7F000001);
        channel.SetPort(served.server.Port());
        ready = connected.Connect() && connected.controller.UploadAll() == 1;
    }

    void SetUp() override { ASSERT_TRUE(ready); }
    void TearDown() override
    {
        TransferSet::Remove(nullptr);
        TransferSet::SetEnvironment(nullptr, nullptr);
        jov::persist::storagearea::StorageAreaRegistry::Remove(nullptr);
        drive::model::ReleaseAllDriveModels();
    }

    template <typename Edit>
    void OnDrive(Edit edit)
    {
        ASSERT_TRUE(catalogue.Dictionary().WithEditor([&](cfg::CacheEditor& editor) { return edit(editor); }));
    }
    drivesim::DriveSignals After(milliseconds time)
    {
        clock.Advance(time);
        return moving.Motion().With([](drivesim::MotionSimulation& simulation) { return simulation.Signals(); });
    }
    std::size_t DriveLevel()
    {
        return moving.Motion().With(
            [](drivesim::MotionSimulation& simulation) { return simulation.Routines().PvtLevel(); });
    }

    drivesim::SimulationSettings motion;
    drivesim::SimulatorLog log;
    drivesim::ManualClock clock;
    drivesim::CatalogueDrive catalogue{TunedFor(motion), log};
    drivesim::MovingDrive moving{catalogue, motion, clock, log};
    drivesim::RunningUdpDrive served{moving.Store(), "127.0.0.1", 0};
    fieldbus::EthernetChannel channel;
    ConnectedController connected{channel};
    DriveTransferHost host;
    drive::transfer::DriveTransferFactory factory;
    bool ready = false;
};

class MotionEngineTest : public EngineAndPvtTest {
protected:
    void SetUp() override
    {
        EngineAndPvtTest::SetUp();
        // Positions in counts, speeds in counts a second at the drive's loop rate.
        packer = std::make_unique<programs::ProgramPacker>(connected.controller, cache, texts,
                                                           programs::MotionScales{1.0, kVelocityRate}, 1024);
        engine.SetProgram(packer.get(), &cache);
        home.SetMotionEngine(&engine);
    }
    // Asks over and over on a thread of its own, as a page's poll does on its worker, while `edit`
    // runs on this thread, which made the commanders and owns the model.
    template <class Ask, class Edit>
    void AskWhileEditing(Ask ask, Edit edit)
    {
        std::atomic<bool> done{false};
        std::atomic<int> asked{0};
        std::thread poll([&] {
            while (!done) {
                ask();
                ++asked;
            }
        });
        EXPECT_TRUE(qortest::WaitUntil([&] { return asked > 0; }));
        edit();
        const int before = asked;
        EXPECT_TRUE(qortest::WaitUntil([&] { return asked > before; }));
        done = true;
        poll.join();
    }
    bool RunUntilIdle()
    {
        for (int k = 0; k < 400; ++k) {
            After(milliseconds(10));
            engine.Release();
            if (engine.GetMotionEngineState().state != MotionEngineCommander::kStateExecuting)
                return true;
        }
        return false;
    }

    programs::MotionCache cache;
    jov::persist::storagearea::RecordStore texts;
    std::unique_ptr<programs::ProgramPacker> packer;
    MotionEngineCommander engine{&connected.controller};
    HomeCommander home{&connected.controller};
};

// The motion pages' poll workers ask the engine commander while the user-interface thread takes the
// drive's answers into the model and the forms edit its working copy.
TEST_F(MotionEngineTest, TheEngineStateIsReadOnOneThreadWhileAnotherTakesItFromTheDrive)
{
    ASSERT_TRUE(engine.GetBridgeController()->SetEnable(true));
    std::atomic<std::int32_t> seen{-1};
    AskWhileEditing([&] { seen = engine.GetMotionEngineState().state; },
                    [&] {
                        for (int round = 0; round < 3; ++round) {
                            EXPECT_TRUE(engine.Enable(true));
                            engine.Release();
                            EXPECT_TRUE(engine.Enable(false));
                            engine.Release();
                        }
                        EXPECT_TRUE(qortest::WaitUntil([&] { return seen == MotionEngineCommander::kStateDisabled; }))
                            << "the poll sees the drive's last state";
                    });
    EXPECT_EQ(engine.GetMotionEngineState().state, MotionEngineCommander::kStateDisabled);
}

TEST_F(MotionEngineTest, TheEngineIsAskedOnOneThreadWhileAFormEditsTheCommandConfiguration)
{
    ASSERT_TRUE(engine.GetBridgeController()->SetEnable(true));
    drive::model::CommandConfiguration& command =
        engine.GetDriveModel()->GetControl().driveConfiguration.GetConfiguration(0);
    const std::int32_t mode = command.GetMode();
    ASSERT_TRUE(engine.CanEnable()) << "position over the velocity loop";
    std::atomic<bool> mayEnable{false};
    AskWhileEditing([&] { mayEnable = engine.CanEnable(); },
                    [&] {
                        for (int round = 0; round < 3; ++round) {
                            command.SetMode(mode == 3 ? 4 : 3);
                            command.SetMode(mode);
                        }
                    });
    EXPECT_TRUE(mayEnable);
}

TEST_F(MotionEngineTest, TheEngineIsAskedOnOneThreadWhetherItMayRunWhileTheDigitalModelChanges)
{
    drive::model::Digital& digital = engine.GetDriveModel()->GetDigital();
    const std::int32_t inputs = digital.GetSignalSet().GetSignalCount(drive::model::SignalSet::DigitalInputs);
    const bool mayRun = engine.CanRun();
    std::atomic<int> answers{0};
    AskWhileEditing([&] { answers += engine.CanRun() == mayRun ? 1 : 0; },
                    [&] {
                        // The signal set is read again as it stood, and a feature other than the
                        // engine's is taken away.
                        for (int round = 0; round < 3; ++round) {
                            digital.GetSignalSet().SetSignalCount(drive::model::SignalSet::DigitalInputs, inputs);
                            digital.GetFunctionality().Disable(drive::model::Feature::Capture);
                        }
                    });
    EXPECT_GT(answers, 0) << "the worker answers as the model stood when it was armed";
    EXPECT_EQ(engine.CanRun(), mayRun);
}

// A page's poll takes the events into the model on its worker while the sequence editor, on the
// user-interface thread, asks whether a run has latched and clears the latch before a step.
TEST_F(MotionEngineTest, TheEventsAreTakenOnOneThreadWhileAnotherClearsTheRunsLatch)
{
    std::atomic<int> latched{0};
    AskWhileEditing([&] { engine.Release(); },
                    [&] {
                        for (int round = 0; round < 3; ++round) {
                            latched += engine.IsExecutionLatched() ? 1 : 0;
                            // The engine is off and the drive refuses the step; the latch
                            // is cleared before it is asked.
                            static_cast<void>(engine.StepFrom(0));
                        }
                    });
    EXPECT_FALSE(engine.IsExecutionLatched()) << "nothing ran";
    EXPECT_EQ(latched, 0);
}

// A page's poll asks whether the drive may home and whether homing is done while the user-interface
// thread binds the engine to the homing commander and starts and stops a homing.
TEST_F(MotionEngineTest, HomingIsAskedOnOneThreadWhileAnotherStartsAndStopsIt)
{
    ASSERT_TRUE(engine.GetBridgeController()->SetEnable(true));
    std::atomic<int> asked{0};
    AskWhileEditing(
        [&] {
            engine.Release();
            asked += home.CanHome() || home.IsDone() ? 1 : 0;
        },
        [&] {
            for (int round = 0; round < 3; ++round) {
                home.SetMotionEngine(&engine);
                static_cast<void>(home.Start());
                EXPECT_TRUE(home.Stop());
                EXPECT_TRUE(qortest::WaitUntil([&] {
                    After(milliseconds(20));
                    return !home.IsHoming();
                }));
                EXPECT_TRUE(home.DeactivateIfIdle());
            }
        });
    EXPECT_NE(home.GetModeController()->GetActiveSupervisor(), supervisor::kHoming);
}

TEST_F(MotionEngineTest, ImmediateIndexReachesItsTarget)
{
    ASSERT_TRUE(engine.GetBridgeController()->SetEnable(true));
    ASSERT_TRUE(engine.CanEnable());
    ASSERT_TRUE(engine.Enable(true));
    EXPECT_EQ(engine.GetModeController()->GetActiveSupervisor(), supervisor::kMotionEngine);
    engine.Release();
    EXPECT_EQ(engine.GetMotionEngineState().state, MotionEngineCommander::kStateReady);
    EXPECT_TRUE(engine.IsRunning()) << "the drive is in the engine's supervisor, idle";

    programs::index::AbsoluteIndex index(0);
    index.SetTarget(30000);
    ASSERT_TRUE(index.SetVelocity(60000));
    ASSERT_TRUE(index.SetAcceleration(600000));
    ASSERT_TRUE(index.SetDeceleration(300000));
    ASSERT_TRUE(engine.DownloadIndex(index));
    ASSERT_TRUE(engine.ExecuteImmediate());
    EXPECT_EQ(engine.GetMotionEngineState().state, MotionEngineCommander::kStateExecuting);
    EXPECT_TRUE(engine.IsRunning());
    // Halfway through the profile the motor moves at no more than the index's speed.
    const drivesim::DriveSignals cruising = After(milliseconds(300));
    EXPECT_LE(std::fabs(cruising.velocity), 60000 * 1.05);
    EXPECT_GT(cruising.position, 1000);

    ASSERT_TRUE(RunUntilIdle());
    EXPECT_NEAR(static_cast<double>(After(milliseconds(0)).position), 30000, 3);
    engine.Release();
    EXPECT_EQ(engine.GetMotionEngineState().state, MotionEngineCommander::kStateReady);
    EXPECT_TRUE(engine.IsRunning()) << "the engine stays on after its move";

    // Loading takes the drive 100 ms of its time, which passes meanwhile; the drive holds
    // no program, so a run is refused (and its group closed).
    std::atomic<bool> loading{true};
    std::thread time([&] {
        // The drive's time runs about ten times as fast as the wall clock. Run as fast as the
        // machine could simulate, it raced seconds ahead between two of the host's polls, and on
        // a quiet machine the load then failed.
        while (loading) {
            After(milliseconds(20));
            std::this_thread::sleep_for(milliseconds(2));
        }
    });
    const bool loaded = engine.LoadSequence(1);
    const bool ran = engine.RunIndexTable(0);
    loading = false;
    time.join();
    EXPECT_TRUE(loaded);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(engine.ConfigureBreakpoints(0)) << "sends nothing";
    EXPECT_TRUE(engine.Enable(false));
    EXPECT_EQ(engine.GetModeController()->GetActiveSupervisor(), supervisor::kNone);
    EXPECT_FALSE(engine.IsRunning());
    engine.Release();
    EXPECT_EQ(engine.GetMotionEngineState().state, MotionEngineCommander::kStateDisabled);
}

// A host that finds the engine on (switched on before it connected) learns it from the drive's
// mode state and switches it off.
TEST_F(MotionEngineTest, AnEngineFoundOnIsSwitchedOff)
{
    ASSERT_TRUE(engine.Enable(true));
    // What a host that connects now knows: nothing of its own about the supervisor.
    engine.GetController()->GetHostResources().GetSupervisorState().activeMode = supervisor::kNone;
    ASSERT_TRUE(engine.GetModeController()->RefreshSupervisor());
    EXPECT_EQ(engine.GetModeController()->GetActiveSupervisor(), supervisor::kMotionEngine)
        << "as the drive reports it";
    EXPECT_TRUE(engine.IsRunning());
    ASSERT_TRUE(engine.Enable(false));
    EXPECT_FALSE(engine.IsRunning());
    EXPECT_EQ(engine.GetModeController()->GetActiveSupervisor(), supervisor::kNone);
}

// The index table stored in the drive's motion-script area: a start of index n
// loads the table and runs n's record, which moves and then dwells; an index the
// table does not hold is refused, and a halt ends a run at once.
TEST_F(MotionEngineTest, RunsAnIndexStoredInTheIndexTable)
{
    connected.controller.EnsureStoreExchanges();
    ASSERT_TRUE(connected.controller.GetStoreExchange(2)->Initialize());
    const auto store = [&](int number, std::unique_ptr<programs::index::Index> index) {
        ASSERT_TRUE(index->SetVelocity(50000));
        ASSERT_TRUE(index->SetAcceleration(500000));
        ASSERT_TRUE(index->SetDeceleration(500000));
        auto move = std::make_unique<programs::MoveStep>();
        move->AdoptIndex(std::move(index));
        cache.GetStep(0, static_cast<unsigned>(number))->Append(std::move(move));
    };
    auto relative = std::make_unique<programs::index::RelativeIndex>(3);
    relative->SetDistance(5000);
    ASSERT_TRUE(relative->SetDwell(0.2));
    store(3, std::move(relative));
    auto absolute = std::make_unique<programs::index::AbsoluteIndex>(5);
    absolute->SetTarget(-20000);
    store(5, std::move(absolute));
    std::string error;
    ASSERT_TRUE(packer->PackAndStore(error)) << error;
    ASSERT_TRUE(connected.controller.GetStoreExchange(2)->ExchangeModified());

    ASSERT_TRUE(engine.GetBridgeController()->SetEnable(true));
    ASSERT_TRUE(engine.Enable(true));
    // The drive's own mode holds the motor where the engine leaves it.
    moving.Motion().With(
        [](drivesim::MotionSimulation& simulation) { simulation.SetMode(drivesim::CommandMode::Position); });
    // Loading takes the drive 100 ms of its time, which passes meanwhile.
    const auto start = [&](std::uint16_t number) {
        std::atomic<bool> loading{true};
        std::thread time([&] {
            while (loading) {
                After(milliseconds(20));
                std::this_thread::sleep_for(milliseconds(2));
            }
        });
        const bool ran = engine.RunIndexTable(number);
        loading = false;
        time.join();
        return ran;
    };

    const double from = static_cast<double>(After(milliseconds(0)).position);
    ASSERT_TRUE(start(3));
    engine.Release();
    EXPECT_EQ(engine.GetMotionEngineState().state, MotionEngineCommander::kStateExecuting);
    // The engine executes until the move is in place and its dwell is over.
    double arrived = -1;
    double idle = -1;
    for (int k = 1; k <= 200 && idle < 0; ++k) {
        const drivesim::DriveSignals signals = After(milliseconds(10));
        if (arrived < 0 && std::fabs(static_cast<double>(signals.position) - (from + 5000)) <= 2)
            arrived = k * 0.01;
        engine.Release();
        if (engine.GetMotionEngineState().state != MotionEngineCommander::kStateExecuting)
            idle = k * 0.01;
    }
    ASSERT_GT(arrived, 0) << "the relative index reached its target";
    EXPECT_NEAR(idle - arrived, 0.2, 0.04) << "the dwell follows the move";
    EXPECT_NEAR(static_cast<double>(After(milliseconds(0)).position), from + 5000, 3);

    EXPECT_FALSE(start(7)) << "the table holds no index 7";

    ASSERT_TRUE(start(5));
    After(milliseconds(100));
    ASSERT_TRUE(engine.Abort());
    engine.Release();
    EXPECT_EQ(engine.GetMotionEngineState().state, MotionEngineCommander::kStateReady);
    const double halted = static_cast<double>(After(milliseconds(200)).position);
    EXPECT_GT(halted, -15000) << "the halt ended the move before its target";
    EXPECT_NEAR(static_cast<double>(After(milliseconds(300)).position), halted, 3);
}

TEST_F(MotionEngineTest, HomesAsAnEngineMoveWhileTheEngineIsOn)
{
    OnDrive([](cfg::CacheEditor& editor) {
        return editor.setValue<std::uint16_t>(kHomingConfig, 2, 35) &&
               editor.setValue<std::int32_t>(kHomeOffset, 0, 7000);
    });
    ASSERT_TRUE(engine.GetBridgeController()->SetEnable(true));
    ASSERT_TRUE(engine.Enable(true));
    engine.Release();

    HomeCommander withoutEngine{&connected.controller};
    EXPECT_FALSE(withoutEngine.CanHome()) << "homing while the engine is on needs the engine";
    ASSERT_TRUE(home.CanHome());
    ASSERT_TRUE(home.Start());
    EXPECT_EQ(home.GetModeController()->GetActiveSupervisor(), supervisor::kMotionEngine)
        << "the supervisor is not changed";
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_TRUE(home.IsDone());
    EXPECT_NEAR(static_cast<double>(After(milliseconds(20)).position), 7000, 3);
    EXPECT_TRUE(home.Stop());
    EXPECT_TRUE(home.DeactivateIfIdle());
    EXPECT_EQ(home.GetModeController()->GetActiveSupervisor(), supervisor::kMotionEngine);
    EXPECT_EQ(connected.Failures(), std::vector<std::string>{});
}

TEST_F(MotionEngineTest, EngineCommandsFailWithoutAConnection)
{
    connected.controller.GetConnector(0)->Disconnect();
    EXPECT_FALSE(engine.SendCommand(MotionEngineCommander::kAbort, 0));
    EXPECT_FALSE(engine.LoadSequence(1));
    EXPECT_FALSE(engine.IsRunning());
}

class PvtStreamTest : public EngineAndPvtTest {};

TEST_F(PvtStreamTest, PointsStreamAlongThePathWithTheCounterWrapping)
{
    std::unique_ptr<PVTCommander> made;
    try {
        made = std::make_unique<PVTCommander>(&connected.controller);
    } catch (const std::exception& e) {
        FAIL() << e.what() << " " << ::testing::PrintToString(connected.Failures());
    }
    PVTCommander& pvt = *made;
    PVTPointList points(&connected.controller, pvt.GetPointSource());

    // A sine of 20000 counts at 1 Hz in 10 ms segments: 300 points, more than the counter holds.
    constexpr double kAmplitude = 20000;
    constexpr double kOmega = 2 * std::numbers::pi;
    constexpr int kPoints = 300;
    constexpr double kSegment = 0.01;
    for (int k = 1; k <= kPoints; ++k) {
        const double t = k * kSegment;
        ASSERT_EQ(points.AddPoint(kAmplitude * std::sin(kOmega * t), kAmplitude * kOmega * std::cos(kOmega * t), 10),
                  PVTPointList::kAdded);
    }
    EXPECT_DOUBLE_EQ(pvt.GetPointSource()->GetLookAhead(), 3 * kSegment);
    EXPECT_EQ(points.AddPoint(0, 1000, 256), PVTPointList::kTimeOutOfRange) << "the point block carries a byte of ms";
    EXPECT_EQ(points.AddPoint(0, 0, 256), PVTPointList::kAdded) << "a point at rest may take any time";
    points.Clear();
    for (int k = 1; k <= kPoints; ++k) {
        const double t = k * kSegment;
        points.AddPoint(kAmplitude * std::sin(kOmega * t), kAmplitude * kOmega * std::cos(kOmega * t), 10);
    }

    ASSERT_TRUE(pvt.GetBridgeController()->SetEnable(true));
    EXPECT_FALSE(pvt.CanStart()) << "nothing queued yet";
    ASSERT_TRUE(points.Feed(pvt.GetPointSource()->GetLookAhead()));
    ASSERT_TRUE(pvt.CanStart());
    ASSERT_TRUE(pvt.Start());
    ASSERT_TRUE(pvt.Engage());

    // Each step: wait (in real time) until the exchange has topped the drive's
    // buffer up, then let the drive run for one segment's half.
    double worst = 0;
    std::size_t highest = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    double time = 0;
    while (time < kPoints * kSegment - 0.02 && std::chrono::steady_clock::now() < deadline) {
        const bool more = points.Feed(pvt.GetPointSource()->GetLookAhead());
        const auto topUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (DriveLevel() < 3 && (more || pvt.GetPointSource()->GetQueuedCount() != 0) &&
               std::chrono::steady_clock::now() < topUp)
            std::this_thread::sleep_for(milliseconds(1));
        highest = std::max(highest, DriveLevel());
        const drivesim::DriveSignals signals = After(milliseconds(5));
        time += 0.005;
        if (time > 0.1)
            worst = std::max(worst,
                             std::fabs(static_cast<double>(signals.position) - kAmplitude * std::sin(kOmega * time)));
    }
    EXPECT_GE(time, kPoints * kSegment - 0.02) << "the stream kept up";
    EXPECT_LE(highest, drivesim::MotionRoutines::kPvtBufferPoints);
    EXPECT_EQ(moving.PvtStream().CounterErrors(), 0);
    EXPECT_EQ(moving.PvtStream().PointsTaken(), kPoints);
    EXPECT_GE(moving.PvtStream().CounterWraps(), 1) << "the buffer never ran dry, so the counter went past 255";
    // The motor follows the path to within 1% of its amplitude.
    EXPECT_LT(worst, 0.01 * kAmplitude);

    // The last point reached, the stream ends and the supervisor is left.
    After(milliseconds(100));
    EXPECT_FALSE(points.Feed(pvt.GetPointSource()->GetLookAhead()));
    EXPECT_NEAR(static_cast<double>(After(milliseconds(50)).position),
                kAmplitude * std::sin(kOmega * kPoints * kSegment), 20);
    EXPECT_TRUE(pvt.Stop());
    EXPECT_NE(pvt.GetModeController()->GetActiveSupervisor(), supervisor::kPvt);
}

TEST_F(PvtStreamTest, PointListFeedsAndLoopsFromTheSecondPoint)
{
    comm::JOVPVTSpooler spooler(22, nullptr, 0, 8, 10000.0, true);
    PVTPointList points(&connected.controller, &spooler);
    EXPECT_FALSE(points.IsClosed());
    ASSERT_EQ(points.AddPoint(0, 0, 10), PVTPointList::kAdded);
    ASSERT_EQ(points.AddPoint(100, 0, 40), PVTPointList::kAdded);
    ASSERT_EQ(points.AddPoint(0, 0, 20), PVTPointList::kAdded);
    EXPECT_DOUBLE_EQ(spooler.GetLookAhead(), 0.12) << "three times the longest segment";
    EXPECT_TRUE(points.IsClosed());
    EXPECT_EQ(points.AddPoint(3e9, 0, 10), PVTPointList::kPositionOutOfRange);
    EXPECT_EQ(points.AddPoint(0, 4e8, 10), PVTPointList::kVelocityOutOfRange);
    EXPECT_EQ(points.AddPoint(std::nan(""), 0, 10), PVTPointList::kPositionOutOfRange);
    EXPECT_EQ(points.AddPoint(0, std::nan(""), 10), PVTPointList::kVelocityOutOfRange);
    EXPECT_EQ(points.Size(), 3u);

    // Without the loop the three points go once, then there is nothing to feed.
    ASSERT_TRUE(points.Feed(spooler.GetLookAhead()));
    EXPECT_EQ(spooler.GetQueuedCount(), 3);
    EXPECT_FALSE(points.Feed(spooler.GetLookAhead()));

    // With it the stream goes on from the second point: 0, 100, 0, 100, 0, ...
    spooler.Clear();
    points.Clear();
    points.SetLoop(true);
    for (const double position : {0.0, 100.0, 0.0})
        points.AddPoint(position, 0, 20);
    ASSERT_TRUE(points.Feed(spooler.GetLookAhead()));
    std::vector<double> fed;
    spooler.BeginOutputs();
    // The queue is locked from here to EndOutputs: the blocks are taken until none is left.
    for (std::array<std::uint8_t, 16> block{}; fed.size() < 100;) {
        int written = 0;
        if (!spooler.FillOutput(nullptr, comm::JOVPVTSpooler::kPointKind, block.data(), 16, &written))
            break;
        fed.push_back(static_cast<double>(block[0] | block[1] << 8));
        spooler.OnCycleDone();
    }
    spooler.EndOutputs();
    ASSERT_GE(fed.size(), 5u);
    EXPECT_EQ(std::vector<double>(fed.begin(), fed.begin() + 5), (std::vector<double>{0, 100, 0, 100, 0}));
}

}  // namespace
}  // namespace jov::motion::host::control
