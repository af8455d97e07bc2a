#include "drivesim/motion/ClockFollower.h"
#include "drivesim/motion/DriveMotion.h"
#include "drivesim/motion/FeedbackSensors.h"
#include "drivesim/motion/GaussianNoise.h"
#include "drivesim/motion/MotionSimulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <numbers>
#include <set>
#include <vector>

namespace jov::motion::drivesim {
namespace {

using State = Cia402StateMachine::State;
constexpr double kPi = std::numbers::pi;

void Enable(MotionSimulation& drive)
{
    drive.WriteControlword(Cia402StateMachine::kShutdown);
    drive.WriteControlword(Cia402StateMachine::kSwitchOnCommand);
    drive.WriteControlword(Cia402StateMachine::kEnableOperationCommand);
    ASSERT_EQ(drive.PowerState().Current(), State::OperationEnabled);
}

struct StepResponse {
    double riseTime = 0;   // 10 % to 90 %, seconds
    double overshoot = 0;  // of the final value
};

// Rise time and overshoot of a response to a step to `final`, sampled every `period`.
StepResponse Measure(const std::vector<double>& samples, double final, double period)
{
    auto crossing = [&](double level) {
        for (std::size_t k = 1; k < samples.size(); ++k)
            if (samples[k] >= level * final)
                return (k - 1 + (level * final - samples[k - 1]) / (samples[k] - samples[k - 1])) * period;
        return -1.0;
    };
    StepResponse response;
    response.riseTime = crossing(0.9) - crossing(0.1);
    response.overshoot = std::max(0.0, *std::max_element(samples.begin(), samples.end()) / final - 1);
    return response;
}

// The current loop on a blocked winding is a first-order RL plant under the
// drive's PI law: between two samples the current follows the RL solution
// exactly, i[k+1] = a i[k] + (1 - a)/R v[k] with a = exp(-R T / L), so the
// closed loop's step response is known without the model's integration.
std::vector<double> PredictedCurrentStep(const SimulationSettings& settings, const LoopGains& gains, double target,
                                         int cycles)
{
    const MotorParameters& motor = settings.motor;
    const DriveHardware& drive = settings.hardware;
    const double period = 1 / drive.currentLoopRate;
    const double a = std::exp(-motor.resistance * period / motor.inductanceQ);
    const double b = (1 - a) / motor.resistance;
    const double limit = 1 / std::sqrt(3.0);
    double current = 0;
    double integral = 0;
    std::vector<double> samples;
    for (int k = 0; k < cycles; ++k) {
        samples.push_back(current);
        const double error = (target - current) / drive.currentScale;
        // The cutoff is the integrator's corner in radians a cycle.
        const double next = integral + gains.currentKp * gains.currentCutoff * error;
        double out = gains.currentKp * error + next;
        if (std::fabs(out) > limit)
            out = std::copysign(limit, out);
        else
            integral = next;
        current = a * current + b * out * drive.busVoltage;
    }
    return samples;
}

TEST(MotionSimulation, CurrentStepMatchesTheRlPrediction)
{
    SimulationSettings settings;
    settings.motor.rotorLocked = true;
    const LoopGains tuned = TunedGains(settings);
    LoopGains slower = tuned;
    slower.currentKp /= 2;
    LoopGains underdamped = tuned;
    underdamped.currentCutoff *= 8;
    const double target = 5;
    const int cycles = 160;
    std::vector<double> riseTimes;
    for (const LoopGains& gains : {tuned, slower, underdamped}) {
        MotionSimulation drive(settings);
        drive.SetGains(gains);
        drive.SetMode(CommandMode::Current);
        Enable(drive);
        drive.SetCurrentTargets(target);
        std::vector<double> measured;
        for (int k = 0; k < cycles; ++k) {
            drive.Step();
            measured.push_back(drive.Signals().iq);
        }
        const StepResponse simulated = Measure(measured, target, drive.CyclePeriod());
        const StepResponse predicted =
            Measure(PredictedCurrentStep(settings, gains, target, cycles), target, drive.CyclePeriod());
        EXPECT_NEAR(simulated.riseTime, predicted.riseTime, 0.02 * predicted.riseTime);
        EXPECT_NEAR(simulated.overshoot, predicted.overshoot, 0.02);
        EXPECT_NEAR(measured.back(), target, 0.01 * target);
        riseTimes.push_back(simulated.riseTime);
    }
    // The default loop is first order at a sixteenth of the loop rate:
    // 10-90 % in ln 9 / (2 pi rate / 16), the sampling adding about half a cycle.
    EXPECT_NEAR(riseTimes[0], std::log(9.0) / (2 * kPi * settings.hardware.currentLoopRate / 16), 0.1 * riseTimes[0]);
    // Half the gain: nearly twice the rise time (less, by the half cycle the sampling adds).
    EXPECT_GT(riseTimes[1] / riseTimes[0], 1.5);
    EXPECT_LT(riseTimes[1] / riseTimes[0], 2.1);
}

TEST(MotionSimulation, VelocityStepSettles)
{
    SimulationSettings settings;
    settings.motor.coulombFriction = 0.005;
    MotionSimulation drive(settings);
    drive.SetMode(CommandMode::Velocity);
    Enable(drive);
    const double countsPerTurn = static_cast<double>(drive.Encoder().CountsPerTurn());
    const double target = 20 * countsPerTurn;  // 20 turns a second
    drive.SetVelocityTarget(target);
    const double rate = settings.hardware.currentLoopRate;
    drive.Run(static_cast<std::int64_t>(rate / 5));
    // Over the next 50 ms the motor turns at the target speed, steadily.
    const std::int64_t start = drive.Signals().position;
    double lowest = target;
    double highest = target;
    for (int cycle = 0; cycle < static_cast<int>(rate / 20); ++cycle) {
        drive.Step();
        const double speed = drive.Motor().State().motorVelocity / (2 * kPi) * countsPerTurn;
        lowest = std::min(lowest, speed);
        highest = std::max(highest, speed);
    }
    const double average = static_cast<double>(drive.Signals().position - start) / 0.05;
    EXPECT_NEAR(average, target, 0.005 * target);
    EXPECT_LT(highest - lowest, 0.02 * target);
    EXPECT_EQ(drive.PowerState().Current(), State::OperationEnabled);
}

TEST(MotionSimulation, PositionLoopMovesAndFollowingErrorFaults)
{
    SimulationSettings settings;
    MotionSimulation drive(settings);
    drive.SetMode(CommandMode::Position);
    Enable(drive);
    drive.SetPositionTarget(20000);
    drive.Run(16000);
    EXPECT_NEAR(static_cast<double>(drive.Signals().position), 20000, 20);
    // A jump beyond the window: the drive faults and lets go of the motor.
    drive.SetFollowingErrorWindow(1000);
    drive.SetPositionTarget(40000);
    drive.Run(2);
    EXPECT_EQ(drive.PowerState().Current(), State::Fault);
    EXPECT_EQ(drive.PowerState().ErrorCode(), MotionSimulation::kFollowingError);
    EXPECT_FALSE(drive.PowerState().BridgeOn());
    drive.Run(10);
    EXPECT_EQ(drive.Signals().vq, 0);
    drive.WriteControlword(Cia402StateMachine::kFaultReset);
    EXPECT_EQ(drive.PowerState().Current(), State::SwitchOnDisabled);
    EXPECT_EQ(drive.PowerState().ErrorCode(), 0);
}

// Around the current loop the position loop's PID, with the target's
// acceleration fed forward, is the current command itself: no velocity loop
// between them.
TEST(MotionSimulation, PositionLoopAroundTheCurrentLoopCommandsTheCurrent)
{
    SimulationSettings settings;
    const double scale = settings.hardware.currentScale;
    MotionSimulation drive(settings);
    LoopGains gains = drive.Gains();
    gains.positionKp = 5e-5;      // current scale per count
    gains.positionCutoff = 1e-3;  // radians a cycle
    gains.positionDerivative = 0.02;
    gains.accelerationFeedForward = 1e-3;
    drive.SetGains(gains);
    drive.SetMode(CommandMode::PositionOnCurrent);
    Enable(drive);
    const int divider = settings.hardware.velocityLoopDivider;
    drive.SetPositionTarget(10);
    drive.Run(divider);
    // The first cycle: proportional, integral, the error's change over the
    // derivative's corner and the target's acceleration.
    const double first = 5e-5 * (10 + 1e-3 * 10 + 10 / 0.02) + 1e-3 * 10;
    EXPECT_NEAR(drive.Signals().iqTarget, first * scale, 1e-9);
    EXPECT_EQ(drive.Signals().velocityTarget, 0);
    // The next: the error unchanged while the motor has not moved a count, the target decelerating.
    drive.Run(divider);
    ASSERT_EQ(drive.Signals().position, 0);
    EXPECT_NEAR(drive.Signals().iqTarget, (5e-5 * (10 + 2e-3 * 10) - 1e-3 * 10) * scale, 1e-9);
    // The loop brings the motor to the target and holds it there.
    drive.Run(40000);
    EXPECT_NEAR(static_cast<double>(drive.Signals().position), 10, 1);
    EXPECT_EQ(drive.PowerState().Current(), State::OperationEnabled);
}

TEST(MotionSimulation, OverCurrentAndNonsenseGainsFault)
{
    SimulationSettings settings;
    settings.motor.rotorLocked = true;
    {
        // 27.7 V on 1 ohm is more than 1.25 times the 20 A scale.
        MotionSimulation drive(settings);
        drive.SetMode(CommandMode::Voltage);
        drive.SetVoltageVector(settings.hardware.busVoltage / std::sqrt(3.0), 0);
        Enable(drive);
        drive.Run(160);
        EXPECT_EQ(drive.PowerState().Current(), State::Fault);
        EXPECT_EQ(drive.PowerState().ErrorCode(), MotionSimulation::kOverCurrent);
    }
    {
        MotionSimulation drive(settings);
        Enable(drive);
        const LoopGains before = drive.Gains();
        LoopGains nonsense = before;
        nonsense.velocityKp = std::nan("");
        drive.SetGains(nonsense);
        drive.Run(2);
        EXPECT_EQ(drive.PowerState().Current(), State::Fault);
        EXPECT_EQ(drive.PowerState().ErrorCode(), MotionSimulation::kParameterError);
        EXPECT_EQ(drive.Gains().velocityKp, before.velocityKp);
    }
    {
        // A motor run away from its model (faster than its step resolves): the drive faults and
        // stops the model before its readings overflow.
        MotionSimulation drive(SimulationSettings{});
        Enable(drive);
        MotorState state = drive.Motor().State();
        state.motorVelocity = 1e7;  // rad/s
        drive.Motor().SetState(state);
        drive.Run(1);
        EXPECT_EQ(drive.PowerState().ErrorCode(), MotionSimulation::kParameterError);
        EXPECT_EQ(drive.Motor().State().motorVelocity, 0);
    }
}

// A power stage that a held current heats to its board's cutoff temperature faults "Drive Over
// Temp" and switches its bridge off; an enable after a fault reset faults again while the stage
// stands above its re-enable temperature, and holds once it has cooled below it. The winding heats
// by its copper losses meanwhile.
TEST(MotionSimulation, APowerStageHeatedToItsCutoffFaultsUntilItHasCooled)
{
    SimulationSettings settings;
    settings.motor.rotorLocked = true;
    // 10 A: 7.5 W in the bridge, settling 150 K above the ambient's 25 degrees within a second.
    settings.hardware.stageThermalResistance = 20;
    settings.hardware.stageTimeConstant = 0.5;
    settings.motor.thermalTimeConstant = 1;
    MotionSimulation drive(settings);
    const auto resetAndEnable = [&drive] {
        drive.WriteControlword(Cia402StateMachine::kFaultReset);
        Enable(drive);
        drive.SetCurrentTargets(10);
    };
    Enable(drive);
    drive.SetCurrentTargets(10);
    const auto cycles = [&settings](double seconds) {
        return static_cast<std::int64_t>(seconds * settings.hardware.currentLoopRate);
    };
    drive.Run(cycles(0.2));
    EXPECT_TRUE(drive.PowerState().BridgeOn()) << drive.StageTemperature() << " degrees";
    EXPECT_GT(drive.MotorTemperature(), 25 + 0.5 * 150 * 0.3 * (1 - std::exp(-0.2)))
        << "1.5 x 1 ohm x 10 A squared on 0.3 K/W, for a fifth of its time constant";
    for (int step = 0; step < 100 && drive.PowerState().BridgeOn(); ++step)
        drive.Run(cycles(0.01));
    EXPECT_EQ(drive.PowerState().Current(), State::Fault);
    EXPECT_EQ(drive.PowerState().ErrorCode(), MotionSimulation::kDriveOverTemperature);
    EXPECT_NEAR(drive.StageTemperature(), settings.hardware.stageCutoffTemperature, 1);

    resetAndEnable();
    drive.Run(2);
    EXPECT_EQ(drive.PowerState().ErrorCode(), MotionSimulation::kDriveOverTemperature) << "still hot";
    drive.Run(cycles(0.3));
    EXPECT_LT(drive.StageTemperature(), settings.hardware.stageReEnableTemperature);
    resetAndEnable();
    drive.Run(cycles(0.01));
    EXPECT_TRUE(drive.PowerState().BridgeOn()) << "cooled: the bridge holds";
}

TEST(MotionSimulation, QuickStopBringsTheMotorToRestThenDisables)
{
    MotionSimulation drive(SimulationSettings{});
    drive.SetMode(CommandMode::Velocity);
    Enable(drive);
    drive.SetVelocityTarget(100000);
    drive.Run(3200);
    drive.WriteControlword(Cia402StateMachine::kQuickStopCommand);
    EXPECT_EQ(drive.PowerState().Current(), State::QuickStopActive);
    for (int cycle = 0; cycle < 16000 && drive.PowerState().Current() == State::QuickStopActive; ++cycle)
        drive.Step();
    EXPECT_EQ(drive.PowerState().Current(), State::SwitchOnDisabled);
    EXPECT_NEAR(drive.Motor().State().motorVelocity, 0, 0.5);
}

// The rotor lines its d axis up with a voltage vector: where the encoder
// then reads, plus the configured offset, is the vector's angle.
TEST(MotionSimulation, EncoderOffsetIsWhereTheRotorAligns)
{
    for (const double offset : {0.0, 30.0, 250.0}) {
        SimulationSettings settings;
        settings.hardware.electricalOffset = offset;
        settings.motor.viscousFriction = 2e-3;
        MotionSimulation drive(settings);
        drive.SetMode(CommandMode::Voltage);
        drive.SetVoltageVector(3, 90);
        Enable(drive);
        drive.Run(16000);
        const double countsPerTurn = static_cast<double>(drive.Encoder().CountsPerTurn());
        const double electrical =
            settings.motor.polePairs * 360 * static_cast<double>(drive.Signals().position) / countsPerTurn + offset;
        EXPECT_NEAR(std::remainder(electrical - 90, 360), 0, 0.1) << "offset " << offset;
        EXPECT_NEAR(std::remainder(drive.Signals().commutationAngle * 180 / kPi - 90, 360), 0, 0.1);
    }
}

// The open-loop current test runs its winding at 0 electrical degrees, where
// a host's commutation commander aligns the rotor's d axis first: on a free
// rotor that stands there the test's voltage drives current but no torque, so
// the rotor stays and what the test measures is the winding alone. Leaving
// the supervisor gives the loop its encoder's frame back.
TEST(MotionSimulation, TheOpenLoopCurrentTestExcitesTheAlignedRotorsDAxisAndTheRotorStays)
{
    SimulationSettings settings;
    settings.motor.viscousFriction = 2e-3;
    settings.hardware.electricalOffset = 30;
    MotionSimulation drive(settings);
    ASSERT_EQ(drive.Motor().ElectricalAngle(), 0.0) << "the rotor's d axis starts on 0 electrical degrees";
    drive.SetMode(CommandMode::Current);
    drive.SetOpenLoopTestSelected(true);
    drive.SetTorqueLoopOpen(true);
    Enable(drive);
    TestGenerator::Settings test;
    test.amplitude = 0.05;  // of the bus: a few amperes through the winding
    test.bias = 0.05;
    test.firstFrequency = test.secondFrequency = 20;
    drive.Generator().Configure(test);
    drive.Generator().Start(drive.Time());
    const std::int64_t start = drive.Signals().position;
    double largest = 0;
    for (int cycle = 0; cycle < 10000; ++cycle) {
        drive.Step();
        largest = std::max(largest, std::fabs(drive.Signals().iq));
        // The test's torque axis is the stator's 0 degrees, the rotor's d axis.
        ASSERT_NEAR(drive.Signals().iq, drive.Signals().phases.alpha, 1e-9);
        ASSERT_NEAR(drive.Signals().torque, 0.0, 1e-9);
    }
    EXPECT_GT(largest, 1.0);
    EXPECT_EQ(drive.Signals().position, start);

    drive.Generator().Stop();
    drive.SetOpenLoopTestSelected(false);
    drive.Step();
    EXPECT_NEAR(std::remainder((drive.Signals().commutationAngle - drive.Signals().electricalAngle) * 180 / kPi, 360),
                0, 0.1);
}

TEST(FeedbackSensors, HallStatesChangeEverySixtyDegreesFromTheirAngle)
{
    DriveHardware hardware;
    hardware.hallAngle = 20;
    const HallSensors halls(hardware);
    // Sensor A rises at 20 degrees of the torque axis (the d axis at -70), B
    // at 140, C at 260, each high for half a turn: six states, each 60
    // degrees wide, from A (and C still) high.
    const int expected[6] = {0b101, 0b001, 0b011, 0b010, 0b110, 0b100};
    std::set<int> seen;
    for (int sector = 0; sector < 6; ++sector) {
        const double middle = (20 - 90 + 60 * sector + 30) * kPi / 180;
        EXPECT_EQ(halls.State(middle), expected[sector]) << "sector " << sector;
        EXPECT_EQ(halls.State(middle + 2 * kPi), expected[sector]);
        seen.insert(halls.State(middle));
        // The edges lie at the sector's bounds.
        EXPECT_EQ(halls.State(middle - 29.9 * kPi / 180), expected[sector]);
        EXPECT_NE(halls.State(middle - 30.1 * kPi / 180), expected[sector]);
    }
    EXPECT_EQ(seen.size(), 6u);
    // Another order of the wires moves the bits: its name spells the input
    // (A bit 0, B bit 1, C bit 2) that sensors A, B and C are on.
    struct Wiring {
        int order;
        int aAlone;  // the state while only A is high
        int bAlone;
    };
    for (const Wiring& wiring : {Wiring{0, 0b001, 0b010}, Wiring{1, 0b001, 0b100}, Wiring{2, 0b010, 0b001},
                                 Wiring{3, 0b010, 0b100}, Wiring{4, 0b100, 0b001}, Wiring{5, 0b100, 0b010}}) {
        hardware.hallOrder = wiring.order;
        const HallSensors wired(hardware);
        EXPECT_EQ(wired.State((20 - 90 + 90) * kPi / 180), wiring.aAlone) << "order " << wiring.order;
        EXPECT_EQ(wired.State((20 - 90 + 210) * kPi / 180), wiring.bAlone) << "order " << wiring.order;
    }
}

TEST(FeedbackSensors, HallStatesAskedInTurnAgreeWithEachAskedAlone)
{
    // The sensors keep the sector they last read: a rotor that creeps, turns, jumps and turns back,
    // close to an edge or far out in its turns, reads at every angle what sensors asked just once read.
    struct Case {
        double hallAngle;
        int order;
        double from;  // rad, electrical
        double step;
        int steps;
    };
    const double edge = (20 - 90) * kPi / 180;  // where sensor A rises for a Hall angle of 20
    for (const Case& c :
         {Case{20, 0, edge - 1e-6, 1e-9, 2000}, Case{20, 3, edge - 1e-13, 1e-16, 4000}, Case{0, 5, -20, 0.013, 4000},
          Case{-45, 2, 1e6, -0.37, 300}, Case{120, 1, 3, -2.1, 50}, Case{20, 4, -1e9, 1e-3, 200}}) {
        SCOPED_TRACE(c.from);
        DriveHardware hardware;
        hardware.hallAngle = c.hallAngle;
        hardware.hallOrder = c.order;
        const HallSensors kept(hardware);
        for (int pass = 0; pass < 2; ++pass) {
            for (int k = 0; k <= c.steps; ++k) {
                const double angle = c.from + (pass == 0 ? k : c.steps - k) * c.step;
                const HallSensors fresh(hardware);
                ASSERT_EQ(kept.State(angle), fresh.State(angle)) << "at " << angle;
            }
        }
    }
}

TEST(FeedbackSensors, FixedDivisorsFloorAndWrapLikeTheArithmetic)
{
    // Powers of two take a shift and a mask, the others the division: both floor towards minus
    // infinity and wrap into 0 to divisor - 1, on either side of zero and far out.
    for (const std::int64_t divisor :
         {std::int64_t{1}, std::int64_t{2}, std::int64_t{3}, std::int64_t{7}, std::int64_t{64}, std::int64_t{10000},
          std::int64_t{65536}, std::int64_t{1} << 40, (std::int64_t{1} << 40) + 1}) {
        SCOPED_TRACE(divisor);
        const FixedDivisor fixed(divisor);
        EXPECT_EQ(fixed.Divisor(), divisor);
        for (const std::int64_t base : {std::int64_t{0}, divisor, -divisor, 5 * divisor, -7 * divisor,
                                        std::int64_t{1} << 52, -(std::int64_t{1} << 52)}) {
            for (std::int64_t offset = -3; offset <= 3; ++offset) {
                const std::int64_t n = base + offset;
                const auto floor = static_cast<std::int64_t>(
                    std::floor(static_cast<long double>(n) / static_cast<long double>(divisor)));
                ASSERT_EQ(fixed.Floor(n), floor) << n;
                ASSERT_EQ(fixed.Remainder(n), n - floor * divisor) << n;
            }
        }
    }
}

TEST(FeedbackSensors, EncoderCountsAndIndex)
{
    DriveHardware hardware;
    hardware.encoderLines = 1000;
    hardware.indexCount = 1234;
    const IncrementalEncoder encoder(hardware, 0);
    EXPECT_EQ(encoder.CountsPerTurn(), 4000);
    EXPECT_EQ(encoder.Count(2 * kPi), 4000);
    EXPECT_EQ(encoder.Count(-1e-9), -1);
    // An angle beyond any count (a model run away) reads the farthest count, never an undefined one.
    EXPECT_LT(encoder.Count(-3.7e83), -1e18);
    EXPECT_GT(encoder.Count(3.7e83), 1e18);
    EXPECT_EQ(encoder.Count(std::nan("")), 0);
    std::vector<std::int64_t> indexes;
    for (std::int64_t count = -8000; count < 8000; ++count)
        if (encoder.Index(count))
            indexes.push_back(count);
    EXPECT_EQ(indexes, (std::vector<std::int64_t>{-6766, -2766, 1234, 5234}));

    // A serial absolute encoder in its place: 2^bits a turn from its zero, no index.
    hardware.serialEncoder = 3;
    hardware.serialBits = 17;
    const IncrementalEncoder serial(hardware, 0);
    EXPECT_EQ(serial.CountsPerTurn(), 131072);
    EXPECT_EQ(serial.Count(-2 * kPi), -131072);
    for (const std::int64_t count : {0, 1234, 131072})
        EXPECT_FALSE(serial.Index(count));
    EXPECT_EQ(serial.IndexTurn(-500000), serial.IndexTurn(500000)) << "no index passes";
}

TEST(MotionSimulation, RunsAreRepeatableForASeed)
{
    auto run = [](unsigned seed) {
        SimulationSettings settings;
        settings.hardware.currentNoise = 0.05;
        settings.seed = seed;
        MotionSimulation drive(settings);
        drive.SetMode(CommandMode::Velocity);
        Enable(drive);
        drive.SetVelocityTarget(50000);
        drive.Run(1600);
        return drive.Motor().State().motorAngle;
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}

TEST(MotionSimulation, TheMeasurementNoiseIsNormalWithTheRmsAsked)
{
    // The drive's noise source: a standard normal sequence of its seed (share beyond one, two and
    // three standard deviations 31.7 %, 4.55 %, 0.27 %), none like another seed's.
    struct Case {
        std::uint64_t seed;
    };
    for (const Case& c : {Case{0}, Case{1}, Case{0xFFFFFFFFFFFFFFFF}}) {
        SCOPED_TRACE(c.seed);
        GaussianNoise noise(c.seed);
        GaussianNoise same(c.seed);
        GaussianNoise other(c.seed + 1);
        constexpr int kSamples = 200000;
        double sum = 0;
        double squares = 0;
        double lagged = 0;
        double previous = 0;
        int beyond[3] = {};
        int differing = 0;
        for (int k = 0; k < kSamples; ++k) {
            const double x = noise();
            ASSERT_EQ(x, same());
            differing += x != other() ? 1 : 0;
            sum += x;
            squares += x * x;
            lagged += x * previous;
            previous = x;
            for (int sigma = 1; sigma <= 3; ++sigma)
                beyond[sigma - 1] += std::fabs(x) > sigma ? 1 : 0;
        }
        EXPECT_NEAR(sum / kSamples, 0, 0.01);
        EXPECT_NEAR(squares / kSamples, 1, 0.01);
        EXPECT_NEAR(lagged / kSamples, 0, 0.01) << "successive numbers independent";
        EXPECT_NEAR(beyond[0] / double(kSamples), 0.3173, 0.004);
        EXPECT_NEAR(beyond[1] / double(kSamples), 0.0455, 0.0015);
        EXPECT_NEAR(beyond[2] / double(kSamples), 0.0027, 0.0004);
        EXPECT_EQ(differing, kSamples);
    }

    // On the drive's current readings: the measured currents lie off the true ones by the rms asked.
    SimulationSettings settings;
    settings.hardware.currentNoise = 0.05;
    settings.motor.rotorLocked = true;
    MotionSimulation drive(settings);
    drive.SetMode(CommandMode::Current);
    Enable(drive);
    double squares = 0;
    constexpr int kCycles = 4000;
    for (int k = 0; k < kCycles; ++k) {
        drive.Run(1);
        const DriveSignals& s = drive.Signals();
        const double c = std::cos(s.commutationAngle);
        const double n = std::sin(s.commutationAngle);
        const double id = s.phases.alpha * c + s.phases.beta * n;
        const double iq = -s.phases.alpha * n + s.phases.beta * c;
        squares += (s.id - id) * (s.id - id) + (s.iq - iq) * (s.iq - iq);
    }
    EXPECT_NEAR(std::sqrt(squares / (2 * kCycles)), 0.05, 0.003);
}

// The measurement noise is zero-mean: at a zero current command the loop drives the measured current
// to zero, so a bias of the noise would show as a steady true current that turns the motor one way.
// The rotor wanders (the torque's noise integrated, with almost no friction to hold it) but, over
// runs with other seeds, it favours no direction and the true current averages to zero.
TEST(MotionSimulation, CurrentNoiseAtAZeroCommandHasNoBias)
{
    constexpr double kNoise = 0.05;  // A rms
    constexpr int kRuns = 6;
    for (const MotorKind kind : {MotorKind::BrushedDc, MotorKind::Brushless}) {
        SCOPED_TRACE(kind == MotorKind::BrushedDc ? "brushed" : "brushless");
        double currentSum = 0;
        int cycles = 0;
        double largestCurrentMean = 0;
        for (unsigned seed = 1; seed <= kRuns; ++seed) {
            SimulationSettings settings;
            settings.motor.kind = kind;
            settings.hardware.currentNoise = kNoise;
            settings.seed = seed;
            MotionSimulation drive(settings);
            drive.SetMode(CommandMode::Current);
            Enable(drive);
            drive.SetCurrentTargets(0);
            double runSum = 0;
            const int runCycles = static_cast<int>(settings.hardware.currentLoopRate);  // a second
            for (int k = 0; k < runCycles; ++k) {
                drive.Step();
                // A brushed motor's winding current is the model's d-axis one.
                const MotorState& motor = drive.Motor().State();
                runSum += kind == MotorKind::BrushedDc ? motor.id : motor.iq;
            }
            currentSum += runSum;
            cycles += runCycles;
            largestCurrentMean = std::max(largestCurrentMean, std::fabs(runSum / runCycles));
        }
        // A bias of 2 % of the noise would give a mean of 1e-3 A in every run.
        EXPECT_LT(largestCurrentMean, 0.02 * kNoise);
        EXPECT_LT(std::fabs(currentSum / cycles), 0.005 * kNoise);
    }
}

TEST(DriveMotion, KeepsUpWithItsClockOrSkipsBeyondTheLagLimit)
{
    using std::chrono::seconds;
    ManualClock clock;
    const SimulationSettings settings;
    DriveMotion every(settings, clock);
    DriveMotion limited(settings, clock, seconds(2));
    auto cycles = [](DriveMotion& motion) {
        return motion.With([](MotionSimulation& drive) { return drive.Cycles(); });
    };
    const std::int64_t perSecond = static_cast<std::int64_t>(settings.hardware.currentLoopRate);
    clock.Advance(seconds(10));
    EXPECT_EQ(cycles(every), 10 * perSecond);
    EXPECT_EQ(cycles(limited), 2 * perSecond);
    clock.Advance(seconds(1));
    EXPECT_EQ(cycles(every), 11 * perSecond);
    EXPECT_EQ(cycles(limited), 3 * perSecond);
}

TEST(DriveMotion, TellsTheLongestItStoodStillSinceAsked)
{
    using std::chrono::milliseconds;
    ManualClock clock;
    DriveMotion motion(SimulationSettings{}, clock);
    auto access = [&motion] { motion.With([](MotionSimulation&) {}); };
    clock.Advance(milliseconds(1));
    access();
    clock.Advance(milliseconds(3));
    access();
    clock.Advance(milliseconds(2));
    access();
    EXPECT_NEAR(motion.TakeLongestCatchUp().count(), 0.003, 1e-9);
    EXPECT_EQ(motion.TakeLongestCatchUp().count(), 0.0) << "taken: counted afresh";
    clock.Advance(milliseconds(1));
    access();
    EXPECT_NEAR(motion.TakeLongestCatchUp().count(), 0.001, 1e-9);
}

TEST(ClockFollower, RunsTheMotionInRealTimeWithoutAnyAccess)
{
    std::mutex mutex;
    std::condition_variable sampledMore;
    long sampled = 0;
    WallClock wall;
    DriveMotion motion(SimulationSettings{}, wall);
    motion.With([&](MotionSimulation& drive) {
        drive.SetSampler([&](const DriveSignals&) {
            std::lock_guard lock(mutex);
            ++sampled;
            sampledMore.notify_all();
        });
    });
    ClockFollower follower(motion, std::chrono::microseconds(500));
    follower.Start();
    EXPECT_TRUE(follower.IsFollowing());
    {
        // A few milliseconds of cycles, which nothing but the follower runs.
        std::unique_lock lock(mutex);
        EXPECT_TRUE(sampledMore.wait_for(lock, std::chrono::seconds(30), [&] { return sampled >= 100; }));
    }
    follower.Stop();
    EXPECT_FALSE(follower.IsFollowing());

    // A clock a test moves stays where the test puts it.
    ManualClock manual;
    DriveMotion still(SimulationSettings{}, manual);
    ClockFollower idle(still, std::chrono::microseconds(500));
    idle.Start();
    EXPECT_FALSE(idle.IsFollowing());
}

}  // namespace
}  // namespace jov::motion::drivesim
