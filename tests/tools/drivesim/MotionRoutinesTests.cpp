#include "drivesim/motion/MotionSimulation.h"
#include "drivesim/motion/WaveformGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>

namespace jov::motion::drivesim {
namespace {

using Routine = MotionRoutines::Routine;
using HomingResult = MotionRoutines::HomingResult;
using Shape = WaveformGenerator::Shape;

TEST(WaveformGenerator, ShapesOverOnePeriod)
{
    struct Case {
        Shape shape;
        double symmetry;
        double time;  // of a 1 s period
        double expected;
    };
    // Amplitude 2 around an offset of 1.
    const Case cases[] = {
        {Shape::Square, 0.25, 0.1, 3},   {Shape::Square, 0.25, 0.3, -1},  {Shape::Square, 0.25, 1.1, 3},
        {Shape::Sawtooth, 0.5, 0.0, -1}, {Shape::Sawtooth, 0.5, 0.25, 1}, {Shape::Sawtooth, 0.5, 0.5, 3},
        {Shape::Sawtooth, 0.5, 0.75, 1}, {Shape::Sawtooth, 1.0, 0.5, 1},  {Shape::Sine, 0.1, 0.25, 3},
        {Shape::Sine, 0.1, 0.75, -1},    {Shape::Constant, 0.5, 0.3, 1},  {Shape::Off, 0.5, 0.3, 0},
    };
    for (const Case& c : cases) {
        WaveformGenerator wave;
        wave.Configure({c.shape, 1.0, c.symmetry, 2.0, 1.0});
        EXPECT_NEAR(wave.Output(c.time), c.expected, 1e-9) << "shape " << static_cast<int>(c.shape) << " at " << c.time;
    }
}

class Routines : public testing::Test {
protected:
    Routines()
    {
        settings.hardware.indexCount = 30000;  // half a turn or so from where the rotor stands
        settings.motor.coulombFriction = 0.005;
    }
    MotionSimulation& Enabled()
    {
        drive = std::make_unique<MotionSimulation>(settings);
        for (const std::uint16_t word : {Cia402StateMachine::kShutdown, Cia402StateMachine::kSwitchOnCommand,
                                         Cia402StateMachine::kEnableOperationCommand})
            drive->WriteControlword(word);
        countsPerTurn = static_cast<double>(drive->Encoder().CountsPerTurn());
        return *drive;
    }
    // Runs until done() or the time (s) is up; whether done() came true.
    template <class Done>
    bool RunUntil(Done done, double seconds)
    {
        for (int k = 0; k < static_cast<int>(seconds * 1000); ++k) {
            if (done())
                return true;
            drive->Run(static_cast<std::int64_t>(settings.hardware.currentLoopRate / 1000));
        }
        return done();
    }
    std::int64_t RawCount() const { return drive->Encoder().Count(drive->Motor().State().motorAngle); }

    SimulationSettings settings;
    std::unique_ptr<MotionSimulation> drive;
    double countsPerTurn = 0;
};

TEST_F(Routines, HomingOnTheIndexSetsThePositionThere)
{
    for (const int method : {33, 34}) {
        MotionSimulation& sim = Enabled();
        const std::int64_t start = sim.Signals().position;
        HomingSettings homing{method, 4 * countsPerTurn, 200 * countsPerTurn, 1000};
        ASSERT_TRUE(sim.Routines().StartHoming(homing, static_cast<double>(start)));
        ASSERT_TRUE(RunUntil([&] { return sim.Routines().Homing() == HomingResult::Attained; }, 3)) << method;
        // The motor stands at the index, which now reads the home offset.
        const std::int64_t turn = static_cast<std::int64_t>(countsPerTurn);
        const std::int64_t withinTurn = ((RawCount() - settings.hardware.indexCount) % turn + turn) % turn;
        EXPECT_LE(std::min(withinTurn, turn - withinTurn), 3) << method;
        EXPECT_NEAR(static_cast<double>(sim.Signals().position), 1000, 3) << method;
        // It went the method's way to find it.
        const std::int64_t travelled = RawCount() - start;  // the count read the position before homing
        EXPECT_EQ(travelled > 0, method == 34) << travelled;
        EXPECT_EQ(sim.PowerState().Current(), Cia402StateMachine::State::OperationEnabled);
        // Homing holds the motor at home until it is stopped.
        sim.Run(2000);
        EXPECT_NEAR(static_cast<double>(sim.Signals().position), 1000, 3);
        sim.Routines().Stop();
        sim.Run(100);
        EXPECT_EQ(sim.Routines().Active(), Routine::None);
    }
}

// The switch methods find home where their switch changes (with the index
// beyond a limit for methods 1 and 2), searching the method's way.
TEST_F(Routines, HomingOnTheLimitAndHomeSwitches)
{
    struct Case {
        int method;
        double homeSwitch;  // counts from the power-up position
        double edge;        // where home lies, in raw counts
        bool atIndex;
    };
    settings.hardware.negativeLimit = -20000;
    settings.hardware.positiveLimit = 25000;
    settings.hardware.indexCount = 1000;
    const Case cases[] = {
        {17, 1e18, -20000, false}, {18, 1e18, 25000, false},
        {19, 8000, 8000, false},    // the switch off at the start: forwards onto it
        {20, -8000, -8000, false},  // on at the start: backwards off it
        {1, 1e18, 0, true},         // the negative limit, then forwards to the index
        {2, 1e18, 0, true},         // the positive limit, then backwards to the index
    };
    for (const Case& c : cases) {
        settings.hardware.homeSwitch = c.homeSwitch;
        MotionSimulation& sim = Enabled();
        const std::int64_t start = sim.Signals().position;
        HomingSettings homing{c.method, 4 * countsPerTurn, 200 * countsPerTurn, 500};
        ASSERT_TRUE(sim.Routines().StartHoming(homing, static_cast<double>(start))) << c.method;
        ASSERT_TRUE(RunUntil([&] { return sim.Routines().Homing() == HomingResult::Attained; }, 5)) << c.method;
        EXPECT_NEAR(static_cast<double>(sim.Signals().position), 500, 3) << c.method;
        const std::int64_t raw = RawCount() - start;
        if (c.atIndex) {
            const auto turn = static_cast<std::int64_t>(countsPerTurn);
            const std::int64_t withinTurn = ((RawCount() - settings.hardware.indexCount) % turn + turn) % turn;
            EXPECT_LE(std::min(withinTurn, turn - withinTurn), 3) << c.method;
            // The first index beyond the switch.
            const std::int64_t limit = c.method == 1 ? -20000 : 25000;
            EXPECT_GT((raw - limit) * (c.method == 1 ? 1 : -1), 0) << c.method;
            EXPECT_LT(std::llabs(raw - limit), turn) << c.method;
        } else {
            EXPECT_NEAR(static_cast<double>(raw), c.edge, 60) << c.method;
        }
    }
}

// The methods on the home switch's edge (3 to 14 with the index beyond it, 19 to 30 without): the
// search reaches the edge from the side the method names, turning at the limit switch it names;
// a limit switch it cannot turn at ends it with a homing error, as does a limit before the index.
// The home switch is on at and above its place (raw counts); the motor starts near 0.
TEST_F(Routines, HomingOnTheHomeSwitchEdgeFromTheMethodsSide)
{
    struct Case {
        int method;
        double homeSwitch;
        std::optional<double> home;  // raw counts; none: a homing error
    };
    settings.hardware.encoderLines = 4096;  // 16384 counts a turn: indexes at -20768, -4384, 12000, 28384
    settings.hardware.indexCount = 12000;
    settings.hardware.negativeLimit = -30000;
    settings.hardware.positiveLimit = 30000;
    const Case cases[] = {
        {3, 8000, -4384},         {4, 8000, 12000},         {5, 8000, std::nullopt},  {6, 8000, std::nullopt},
        {7, 8000, -4384},         {8, 8000, 12000},         {9, 8000, std::nullopt},  {10, 8000, std::nullopt},
        {11, 8000, std::nullopt}, {12, 8000, std::nullopt}, {13, 8000, 12000},        {14, 8000, -4384},
        {3, -8000, -20768},       {4, -8000, -4384},        {23, 8000, 8000},         {24, 8000, 8000},
        {29, 8000, 8000},         {30, -8000, -8000},       {22, 8000, std::nullopt},
    };
    for (const Case& c : cases) {
        settings.hardware.homeSwitch = c.homeSwitch;
        MotionSimulation& sim = Enabled();
        const std::int64_t start = sim.Signals().position;
        HomingSettings homing{c.method, 4 * countsPerTurn, 200 * countsPerTurn, 500};
        ASSERT_TRUE(sim.Routines().StartHoming(homing, static_cast<double>(start))) << c.method;
        const HomingResult expected = c.home ? HomingResult::Attained : HomingResult::Error;
        ASSERT_TRUE(RunUntil([&] { return sim.Routines().Homing() == expected; }, 3))
            << "method " << c.method << " switch " << c.homeSwitch << ": " << static_cast<int>(sim.Routines().Homing());
        if (!c.home)
            continue;
        EXPECT_NEAR(static_cast<double>(sim.Signals().position), 500, 3) << c.method;
        EXPECT_NEAR(static_cast<double>(RawCount()), *c.home, c.method <= 14 ? 3 : 60)
            << "method " << c.method << " switch " << c.homeSwitch;
    }
}

// Hard-stop homing drives the axis onto its mechanical stop, backwards (254) or forwards (255); once
// it stands there, home lies the back-off distance back. Without a criterion to detect the stop
// the drive does not start.
TEST_F(Routines, HardStopHomingBacksOffFromTheStop)
{
    settings.hardware.negativeStop = -10000;
    settings.hardware.positiveStop = 12000;
    for (const int method : {254, 255}) {
        MotionSimulation& sim = Enabled();
        HomingSettings homing{method, 2 * countsPerTurn, 200 * countsPerTurn, 500, 2000, false};
        EXPECT_FALSE(sim.Routines().StartHoming(homing, static_cast<double>(sim.Signals().position)));
        EXPECT_EQ(sim.Routines().Homing(), HomingResult::Error);
        homing.hardStopDetection = true;
        ASSERT_TRUE(sim.Routines().StartHoming(homing, static_cast<double>(sim.Signals().position)));
        ASSERT_TRUE(RunUntil([&] { return sim.Routines().Homing() == HomingResult::Attained; }, 3)) << method;
        EXPECT_NEAR(static_cast<double>(sim.Signals().position), 500, 3) << method;
        EXPECT_NEAR(static_cast<double>(RawCount()), method == 254 ? -8000 : 10000, 3) << method;
    }
}

TEST_F(Routines, HomingHereAndHomingItCannotRun)
{
    MotionSimulation& sim = Enabled();
    ASSERT_TRUE(sim.Routines().StartHoming({35, 0, 0, -500}, static_cast<double>(sim.Signals().position)));
    sim.Run(40);
    EXPECT_EQ(sim.Routines().Homing(), HomingResult::Attained);
    EXPECT_NEAR(static_cast<double>(sim.Signals().position), -500, 2);

    // A method the drive does not run (15 is reserved); no speed to search with.
    EXPECT_FALSE(sim.Routines().StartHoming({15, countsPerTurn, 0, 0}, 0));
    EXPECT_EQ(sim.Routines().Homing(), HomingResult::Error);
    EXPECT_FALSE(sim.Routines().StartHoming({34, 0, 0, 0}, 0));

    // The bridge going off ends a search.
    ASSERT_TRUE(sim.Routines().StartHoming({34, countsPerTurn, 0, 0}, static_cast<double>(sim.Signals().position)));
    sim.Run(20);
    sim.WriteControlword(Cia402StateMachine::kDisableVoltage);
    sim.Run(2);
    EXPECT_EQ(sim.Routines().Active(), Routine::None);
    EXPECT_EQ(sim.Routines().Homing(), HomingResult::None);
}

TEST_F(Routines, JogRampsToItsSpeedAndBackToRest)
{
    MotionSimulation& sim = Enabled();
    const double speed = -10 * countsPerTurn;
    const double acceleration = 100 * countsPerTurn;  // 0.1 s to speed
    sim.Routines().StartJog(speed, acceleration, 2 * acceleration, 0);
    sim.Run(static_cast<std::int64_t>(0.05 * settings.hardware.currentLoopRate));
    EXPECT_NEAR(sim.Signals().velocity, speed / 2, 0.1 * countsPerTurn);  // half-way up the ramp
    sim.Run(static_cast<std::int64_t>(0.15 * settings.hardware.currentLoopRate));
    EXPECT_NEAR(sim.Signals().velocity, speed, 0.1 * countsPerTurn);
    EXPECT_EQ(sim.Routines().Active(), Routine::Jog);
    sim.Routines().Stop();
    sim.Run(static_cast<std::int64_t>(0.025 * settings.hardware.currentLoopRate));
    EXPECT_EQ(sim.Routines().Active(), Routine::Jog);  // still slowing down
    ASSERT_TRUE(RunUntil([&] { return sim.Routines().Active() == Routine::None; }, 0.1));
    sim.Run(static_cast<std::int64_t>(0.05 * settings.hardware.currentLoopRate));
    EXPECT_NEAR(sim.Signals().velocity, 0, 0.02 * countsPerTurn);
}

TEST_F(Routines, PositionWaveSwingsAroundItsOffset)
{
    MotionSimulation& sim = Enabled();
    const double start = static_cast<double>(sim.Signals().position);
    sim.Routines().Waveform().Configure({Shape::Square, 0.4, 0.5, 1000, start});
    sim.Routines().StartWaveform(CommandMode::Position, sim.Time());
    const auto cycles = [&](double seconds) {
        return static_cast<std::int64_t>(seconds * settings.hardware.currentLoopRate);
    };
    sim.Run(cycles(0.15));
    EXPECT_NEAR(static_cast<double>(sim.Signals().position), start + 1000, 20);
    sim.Run(cycles(0.2));
    EXPECT_NEAR(static_cast<double>(sim.Signals().position), start - 1000, 20);
    // Stopped, the host's mode (no current) takes over with the motor at rest.
    sim.Routines().Stop();
    const double stopped = static_cast<double>(sim.Signals().position);
    sim.Run(cycles(0.1));
    EXPECT_EQ(sim.Routines().Active(), Routine::None);
    EXPECT_EQ(sim.PowerState().Current(), Cia402StateMachine::State::OperationEnabled);
    EXPECT_NEAR(static_cast<double>(sim.Signals().position), stopped, 50);
}

}  // namespace
}  // namespace jov::motion::drivesim
