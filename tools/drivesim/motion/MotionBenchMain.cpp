// drivesimbench: how many simulated seconds the moving drive runs per wall
// second, in process, with the loops closed; and, measured in the same run as
// the reference, the bare motor model's speed over the same cycles. A
// measurement run by hand, not a test.
//
//   drivesimbench [simulated seconds (10)] [current-loop rate in Hz (the drive's, 20000)]

#include "drivesim/motion/MotionSimulation.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace jov::motion::drivesim;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const double simulated = argc > 1 ? std::atof(argv[1]) : 10.0;
    SimulationSettings settings;
    if (argc > 2)
        settings.hardware.currentLoopRate = std::atof(argv[2]);
    settings.motor.coulombFriction = 0.005;
    settings.motor.loadInertia = 2e-4;
    settings.motor.shaftStiffness = 50;
    settings.hardware.currentNoise = 0.01;
    if (!(simulated > 0) || !SettingsProblems(settings).empty()) {
        std::fprintf(stderr, "usage: drivesimbench [simulated seconds > 0] [current-loop rate 1000 to 200000 Hz]\n");
        return 2;
    }
    const auto cycles = static_cast<std::int64_t>(simulated * settings.hardware.currentLoopRate);

    // The drive: velocity loop, reversing every half second.
    MotionSimulation drive(settings);
    drive.SetMode(CommandMode::Velocity);
    for (const std::uint16_t word : {0x06, 0x07, 0x0F})
        drive.WriteControlword(word);
    const std::int64_t half = static_cast<std::int64_t>(settings.hardware.currentLoopRate / 2);
    const Clock::time_point driveStart = Clock::now();
    for (std::int64_t cycle = 0; cycle < cycles; cycle += half) {
        drive.SetVelocityTarget((cycle / half) % 2 == 0 ? 300000 : -300000);
        drive.Run(std::min(half, cycles - cycle));
    }
    const double driveWall = Seconds(driveStart);

    // The reference: the motor model alone, the same cycles, a fixed voltage.
    MotorModel motor(settings.motor);
    const double period = 1 / settings.hardware.currentLoopRate;
    const Clock::time_point modelStart = Clock::now();
    for (std::int64_t cycle = 0; cycle < cycles; ++cycle)
        motor.Step(2.0, 1.0, period);
    const double modelWall = Seconds(modelStart);

    const double driveSpeed = simulated / driveWall;
    const double modelSpeed = simulated / modelWall;
    std::printf("current-loop rate        %.0f Hz, %.1f simulated s (%lld cycles)\n", settings.hardware.currentLoopRate,
                simulated, static_cast<long long>(cycles));
    std::printf("moving drive             %.1f simulated s per wall s\n", driveSpeed);
    std::printf("motor model alone        %.1f simulated s per wall s\n", modelSpeed);
    std::printf("ratio drive / model      %.3f\n", driveSpeed / modelSpeed);
    // What the end-to-end tests need to run beside one another on a two-processor machine.
    constexpr double goal = 200;
    std::printf("goal: %.0f simulated s per wall s: %s\n", goal, driveSpeed >= goal ? "reached" : "not reached");
    // Keeps the reference's result alive.
    return motor.State().motorAngle == 12345.0 ? 1 : 0;
}
