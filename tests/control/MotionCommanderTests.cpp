// The home and jog commanders on a simulated drive with a motor, reached over
// UDP: the commanders switch the drive's supervisors and the motor homes and
// jogs as commanded. The drive's clock is in the test's hand.

#include "control/ControlTestSupport.h"

#include "config/cache/ObjectIds.h"
#include "config/cache/CacheEditor.h"
#include "control/commanders/HomeCommander.h"
#include "control/commanders/JogCommander.h"
#include "control/modes/BridgeControllers.h"
#include "control/modes/ModeControllers.h"
#include "control/resources/DriveTransferHost.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "storage/StorageAreaRegistry.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/TransferSet.h"
#include "control/TunedDrive.h"

#include <gtest/gtest.h>

#include <chrono>

namespace jov::motion::host::control {
namespace {

using jov::motion::testing::TunedFor;

using drive::transfer::TransferSet;
using std::chrono::milliseconds;
using testing::ConnectedController;
namespace cfg = drive::config;

constexpr double kMotionTurn = 65536;          // counts
constexpr double kMotionVelocityRate = 10000;  // velocity-loop cycles a second
using jov::motion::drive::config::kActiveModeState;
using jov::motion::drive::config::kAmplifierControl;
using jov::motion::drive::config::kHomingConfig;
using jov::motion::drive::config::kJoggingConfig;
constexpr int kMotionHomeOffset = 175;

// A motor with its index, and a positive limit switch 4 turns out (on input 2) before a hard stop
// at 6 turns.
drivesim::SimulationSettings MotorWithIndex()
{
    drivesim::SimulationSettings motion;
    motion.hardware.indexCount = 20000;
    motion.hardware.positiveLimit = 4 * 65536;
    motion.hardware.positiveStop = 6 * 65536;
    return motion;
}

class MotionCommanderTest : public ::testing::Test {
protected:
    // Connected before the commanders of the fixtures below are made: the
    // transfer groups they make take the drive's cache and link then.
    MotionCommanderTest()
    {
        TransferSet::SetEnvironment(&host, &factory);
        // The drive runs position over the velocity loop (mode 4 in bits 1 to
        // 3 of its mode configuration word), where it homes and jogs.
        catalogue.Dictionary().WithEditor([](cfg::CacheEditor& editor) {
            std::uint16_t word = 0;
            return editor.getValue<std::uint16_t>(kActiveModeState, 0, word) &&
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

    // Sets values in the drive's own dictionary, as its configuration holds them.
    template <typename Edit>
    void OnDrive(Edit edit)
    {
        ASSERT_TRUE(catalogue.Dictionary().WithEditor([&](cfg::CacheEditor& editor) { return edit(editor); }));
    }
    bool EnableBridge() { return commanders.front()->GetBridgeController()->SetEnable(true); }
    // Runs the motor for a while and answers what it does then.
    drivesim::DriveSignals After(milliseconds time)
    {
        clock.Advance(time);
        return moving.Motion().With([](drivesim::MotionSimulation& simulation) { return simulation.Signals(); });
    }
    drivesim::MotionRoutines::Routine ActiveRoutine()
    {
        return moving.Motion().With(
            [](drivesim::MotionSimulation& simulation) { return simulation.Routines().Active(); });
    }
    std::uint16_t DriveAmplifierControl(int parameter)
    {
        std::uint16_t value = 0;
        catalogue.Dictionary().WithEditor([&](cfg::CacheEditor& editor) {
            return editor.getValue<std::uint16_t>(kAmplifierControl, parameter, value);
        });
        return value;
    }

    drivesim::SimulationSettings motion = MotorWithIndex();
    drivesim::SimulatorLog log;
    drivesim::ManualClock clock;
    drivesim::CatalogueDrive catalogue{TunedFor(motion), log};
    drivesim::MovingDrive moving{catalogue, motion, clock, log};
    drivesim::RunningUdpDrive served{moving.Store(), "127.0.0.1", 0};
    fieldbus::EthernetChannel channel;
    ConnectedController connected{channel};
    DriveTransferHost host;
    drive::transfer::DriveTransferFactory factory;
    std::vector<DriveCommander*> commanders;
    bool ready = false;
};

class JogCommanderTest : public MotionCommanderTest {
protected:
    void SetUp() override
    {
        MotionCommanderTest::SetUp();
        commanders.push_back(&jog);
        // Accelerations in counts per velocity-loop cycle squared, speeds in
        // counts per velocity-loop cycle.
        OnDrive([](cfg::CacheEditor& editor) {
            return editor.setValue<double>(kJoggingConfig, 0, 0.05) &&
                   editor.setValue<double>(kJoggingConfig, 1, 0.05) &&
                   editor.setValue<double>(kJoggingConfig, 3, 3 * kMotionTurn / kMotionVelocityRate);
        });
    }
    JogCommander jog{&connected.controller};
};

TEST_F(JogCommanderTest, JogsAtTheSelectedSpeedBothWaysAndStops)
{
    EXPECT_FALSE(jog.CanJog()) << "the bridge is off";
    ASSERT_TRUE(EnableBridge());
    ASSERT_TRUE(jog.CanJog());
    EXPECT_FALSE(jog.IsJogging());

    ASSERT_TRUE(jog.Start(1, false));
    EXPECT_EQ(jog.GetModeController()->GetActiveSupervisor(), supervisor::kJog);
    EXPECT_NEAR(After(milliseconds(300)).velocity, -3 * kMotionTurn, 0.05 * 3 * kMotionTurn);
    EXPECT_TRUE(jog.IsJogging());
    EXPECT_TRUE(jog.CanJog()) << "a running jog takes a new direction";

    // Already jogging: only the direction changes, the supervisor stays.
    ASSERT_TRUE(jog.Start(1, true));
    EXPECT_NEAR(After(milliseconds(600)).velocity, 3 * kMotionTurn, 0.05 * 3 * kMotionTurn);
    EXPECT_EQ((DriveAmplifierControl(2) >> 3) & 0x3, 1) << "forwards";

    // The drive refuses to leave the jog supervisor until the motor has come
    // to rest; a caller stops again once it has.
    jog.Stop();
    EXPECT_NEAR(After(milliseconds(300)).velocity, 0, 0.02 * kMotionTurn);
    EXPECT_TRUE(jog.Stop());
    EXPECT_FALSE(jog.IsJogging());
    EXPECT_EQ(jog.GetModeController()->GetActiveSupervisor(), supervisor::kNone);
    EXPECT_EQ(connected.Failures(), std::vector<std::string>{});
}

// The limit switch on input 2, given the user positive limit function, stops the jog there and
// keeps the motor from going further that way; its event reaches the host, and the way back is free.
TEST_F(JogCommanderTest, APositiveLimitSwitchStopsTheJogAndReportsItsEvent)
{
    constexpr int kInputConfig = 18;
    constexpr int kPositiveLimitFunction = 2;
    constexpr int kUserPositiveLimit = 3;
    OnDrive([](cfg::CacheEditor& editor) {
        return editor.setValue<std::uint16_t>(kInputConfig, kPositiveLimitFunction, 1u << 1);
    });
    ASSERT_TRUE(EnableBridge());
    ASSERT_TRUE(jog.Start(1, true));
    After(milliseconds(2000));  // 3 turns/s for 2 s would reach the hard stop
    const drivesim::DriveSignals stopped = After(milliseconds(300));
    EXPECT_NEAR(stopped.velocity, 0, 0.02 * kMotionTurn);
    // 3 turns/s braked at the peak current: within a tenth of a turn beyond the switch.
    EXPECT_GE(stopped.position, 4 * kMotionTurn);
    EXPECT_LT(stopped.position, 4.1 * kMotionTurn);
    EXPECT_EQ(stopped.position, After(milliseconds(500)).position) << "held at the switch";
    jog.Release();
    EXPECT_TRUE(jog.GetDriveModel()->GetStatus().events.At(kUserPositiveLimit).active);

    jog.Stop();
    After(milliseconds(100));
    ASSERT_TRUE(jog.Stop());
    ASSERT_TRUE(jog.Start(1, false));
    EXPECT_NEAR(After(milliseconds(500)).velocity, -3 * kMotionTurn, 0.05 * 3 * kMotionTurn) << "backwards is free";
    jog.Release();
    EXPECT_FALSE(jog.GetDriveModel()->GetStatus().events.At(kUserPositiveLimit).active);
    EXPECT_EQ(connected.Failures(), std::vector<std::string>{});
}

TEST_F(JogCommanderTest, RefusesWhileAnotherRoutineRunsOrAStopIsActive)
{
    ASSERT_TRUE(EnableBridge());
    ASSERT_TRUE(jog.ActivateTestMode(1, false));
    EXPECT_FALSE(jog.CanJog()) << "the drive runs the test mode";
    ASSERT_TRUE(jog.StopTestMode(false));
    ASSERT_TRUE(jog.CanJog());

    jog.GetDriveModel()->GetStatus().events.At(DriveCommander::kEventStopActive).active = true;
    EXPECT_FALSE(jog.CanJog());
}

class HomeCommanderTest : public MotionCommanderTest {
protected:
    void SetUp() override
    {
        MotionCommanderTest::SetUp();
        commanders.push_back(&home);
        // The index, searching forwards at two turns a second; home reads 5000.
        OnDrive([](cfg::CacheEditor& editor) {
            return editor.setValue<std::uint16_t>(kHomingConfig, 2, 34) &&
                   editor.setValue<double>(kHomingConfig, 1, 2 * kMotionTurn / kMotionVelocityRate) &&
                   editor.setValue<std::int32_t>(kMotionHomeOffset, 0, 5000);
        });
    }
    HomeCommander home{&connected.controller};
};

TEST_F(HomeCommanderTest, HomesTheMotorToTheHomeOffset)
{
    EXPECT_FALSE(home.CanHome()) << "the bridge is off";
    ASSERT_TRUE(EnableBridge());
    ASSERT_TRUE(home.CanHome());

    // A "Home Done" left over from before is cleared before homing starts.
    home.GetDriveModel()->GetStatus().events.At(HomeCommander::kEventHomeDone).active = true;
    ASSERT_TRUE(home.Start());
    EXPECT_FALSE(home.GetHomedFlag());
    EXPECT_EQ(home.GetModeController()->GetActiveSupervisor(), supervisor::kHoming);
    EXPECT_TRUE(home.IsHoming());
    EXPECT_FALSE(home.CanHome());

    // Starting again while homing touches nothing, the drive model included.
    home.GetDriveModel()->GetStatus().events.At(HomeCommander::kEventHomeDone).active = true;
    EXPECT_FALSE(home.Start());
    EXPECT_TRUE(home.GetHomedFlag());

    for (int k = 0; k < 300 && home.IsHoming(); ++k)
        After(milliseconds(10));
    EXPECT_FALSE(home.IsHoming());
    EXPECT_NEAR(static_cast<double>(After(milliseconds(0)).position), 5000, 3);

    EXPECT_TRUE(home.Stop());
    EXPECT_EQ(DriveAmplifierControl(0) & (1u << 5), 0u) << "the homing request is withdrawn";
    EXPECT_TRUE(home.DeactivateIfIdle());
    EXPECT_EQ(home.GetModeController()->GetActiveSupervisor(), supervisor::kNone);
    EXPECT_EQ(connected.Failures(), std::vector<std::string>{});
}

// Halted mid-search, the drive slows down at the homing acceleration and holds the axis where it
// came to rest, in its own position mode, also once the host has left the homing supervisor.
TEST_F(HomeCommanderTest, HaltInAHomingLeavesTheAxisHeld)
{
    OnDrive([](cfg::CacheEditor& editor) {
        return editor.setValue<std::uint16_t>(kHomingConfig, 2, 34) &&  // the index, forwards
               editor.setValue<double>(kHomingConfig, 1, 5 * kMotionTurn / kMotionVelocityRate) &&
               editor.setValue<double>(kHomingConfig, 3, 0.1);  // 1000 turns/s^2: 5 ms to rest
    });
    ASSERT_TRUE(EnableBridge());
    ASSERT_TRUE(home.Start());
    const drivesim::DriveSignals searching = After(milliseconds(30));
    ASSERT_EQ(ActiveRoutine(), drivesim::MotionRoutines::Routine::Homing) << "still searching";
    ASSERT_GT(searching.velocity, 4 * kMotionTurn);
    EXPECT_TRUE(home.Stop());
    EXPECT_FALSE(home.IsHoming());
    const drivesim::DriveSignals stopped = After(milliseconds(50));
    EXPECT_EQ(ActiveRoutine(), drivesim::MotionRoutines::Routine::None);
    EXPECT_NEAR(stopped.velocity, 0, 0.02 * kMotionTurn);
    // 5 turns/s braked over 5 ms: about an eighth of a turn beyond where the stop came.
    EXPECT_LT(static_cast<double>(stopped.position - searching.position), 0.3 * kMotionTurn);
    EXPECT_TRUE(home.DeactivateIfIdle());
    EXPECT_EQ(home.GetModeController()->GetActiveSupervisor(), supervisor::kNone);
    // Held: knocked off (a blow on the shaft), the axis goes back to where it stood.
    const double held = static_cast<double>(After(milliseconds(200)).position);
    moving.Motion().With([](drivesim::MotionSimulation& simulation) {
        drivesim::MotorState state = simulation.Motor().State();
        state.motorVelocity += 20;  // rad/s
        simulation.Motor().SetState(state);
    });
    EXPECT_NEAR(static_cast<double>(After(milliseconds(500)).position), held, 3);
    EXPECT_EQ(connected.Failures(), std::vector<std::string>{});
}

// What the commander base reads and writes through the drive model and its
// transfer groups.
class CommanderModelTest : public MotionCommanderTest {
protected:
    void SetUp() override
    {
        MotionCommanderTest::SetUp();
        commanders.push_back(&commander);
    }
    void SetDriveWord(int object, int parameter, std::uint16_t value)
    {
        OnDrive([&](cfg::CacheEditor& editor) { return editor.setValue<std::uint16_t>(object, parameter, value); });
    }
    std::uint16_t DriveWord(int object, int parameter)
    {
        std::uint16_t value = 0;
        catalogue.Dictionary().WithEditor(
            [&](cfg::CacheEditor& editor) { return editor.getValue<std::uint16_t>(object, parameter, value); });
        return value;
    }
    WaveformCommander commander{&connected.controller};
};

TEST_F(CommanderModelTest, ReleaseReadsTheDrivesEvents)
{
    EXPECT_FALSE(commander.IsStopActive());
    EXPECT_FALSE(commander.IsAbsolutePositionValid());
    SetDriveWord(13, 0, 1u << 2);  // "Stop Active"
    SetDriveWord(13, 6, 1u << 0);  // "Absolute Position Valid"
    commander.Release();
    EXPECT_TRUE(commander.IsStopActive());
    EXPECT_TRUE(commander.IsAbsolutePositionValid());
    SetDriveWord(13, 0, 0);
    commander.Release();
    EXPECT_FALSE(commander.IsStopActive());
}

TEST_F(CommanderModelTest, SoftwareStopClearsItsLatchedEventOnTheDrive)
{
    SetDriveWord(39, 5, 1u << 6);  // "Software Stop" latched
    commander.Release();
    ASSERT_TRUE(commander.GetDriveModel()->GetStatus().events.At(DriveCommander::kEventSoftwareStop).inHistory);
    EXPECT_TRUE(commander.SoftwareStop());
    EXPECT_EQ(DriveWord(28, 5), 1u << 6) << "the drive is asked to clear it";
    EXPECT_EQ(connected.Failures(), std::vector<std::string>{});
}

TEST_F(CommanderModelTest, PresetPositionStoresThePresetAndPulsesItsBit)
{
    ASSERT_TRUE(commander.PresetPosition(1234));
    std::int32_t preset = 0;
    catalogue.Dictionary().WithEditor(
        [&](cfg::CacheEditor& editor) { return editor.getValue<std::int32_t>(60, 0, preset); });
    EXPECT_NE(preset, 0);
    EXPECT_EQ(DriveAmplifierControl(0) & (1u << 3), 0u) << "the preset bit is left clear";
    EXPECT_EQ(connected.Failures(), std::vector<std::string>{});
}

TEST_F(CommanderModelTest, SupervisorZeroOnThePvtPathReadsAsPvt)
{
    ModeConfiguration configuration = DriveCommander::kUnreadConfiguration;
    int mode = 0;
    std::uint16_t status = 0;
    ASSERT_TRUE(commander.ReadSupervisorStatus(configuration, mode, status));
    ASSERT_EQ(mode, 0);
    auto& command = commander.GetDriveModel()->GetControl().driveConfiguration.GetConfiguration(configuration.f0);
    for (const auto& [kind, expected] : {std::pair{drive::model::control::SourceKind::PVT, 3},
                                         std::pair{drive::model::control::SourceKind::Network, 2}}) {
        command.SetSource(0, {kind, 0});
        configuration = DriveCommander::kUnreadConfiguration;
        mode = 0;
        ASSERT_TRUE(commander.ReadSupervisorStatus(configuration, mode, status));
        EXPECT_EQ(mode, expected);
    }
}

TEST(MotionCommanderWithoutDriveTest, RefusesWithoutAConnection)
{
    DriveController controller;
    JogCommander jog(&controller);
    HomeCommander home(&controller);
    EXPECT_FALSE(jog.CanJog());
    EXPECT_FALSE(jog.Start(0, true));
    EXPECT_FALSE(jog.Stop()) << "nothing reached a drive that may still jog";
    EXPECT_FALSE(home.CanHome());
    EXPECT_FALSE(home.IsHoming());
    EXPECT_FALSE(home.DeactivateIfIdle());
    EXPECT_TRUE(jog.SoftwareStop() == false) << "no events group to store";
    drive::model::ReleaseAllDriveModels();
    TransferSet::Remove(nullptr);
}

}  // namespace
}  // namespace jov::motion::host::control
