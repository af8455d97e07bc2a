#include "loopbench/PositionLoopBench.h"

#include "loopbench/BenchDrive.h"
#include "loopbench/BenchSupport.h"

#include "control/resources/HostResources.h"
#include "model/control/CommandConfiguration.h"
#include "procedures/autotune/AutoTuneGainsManager.h"
#include "procedures/autotune/PositionLoopAutoTune.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace jov::motion::loopbench {

namespace {

using namespace host::AutoTune;

AutoTuneTestSettings TestSettings(const drivesim::SimulationSettings& motion)
{
    AutoTuneTestSettings test;
    test.busVoltage = motion.hardware.busVoltage;
    test.maxAmplitude = 0.05 * motion.hardware.currentScale;
    test.peakCurrentLimit = 0.75 * motion.hardware.currentScale;
    // A turn a second, for the sweep around the velocity loop (counts per second).
    test.velocity1 = 4.0 * motion.hardware.encoderLines;
    test.velocity2 = test.velocity1;
    return test;
}

}  // namespace

void BenchPositionLoops(drivesim::SimulationSettings motion, const PositionSweep& sweep,
                        const AutoTuneResults& velocityLoop)
{
    motion.motor.rotorLocked = false;
    const FrequencySweepFrequenciesConfig frequencies(sweep.start, sweep.end, sweep.count);
    // The closed position loop is checked well inside its bandwidth.
    const FrequencySweepFrequenciesConfig closedLoop(1.0, 10.0, 3);
    {
        BenchDrive drive(motion);
        drive.LoadMotorAndFeedback();
        drive.SetOperatingMode(drive::model::OperatingMode::PositionOverCurrent);
        ErrorKeeper subscriber;
        // Its drive's current loop is the factory's.
        PositionAroundCurrentAutoTune engine(&subscriber, TestSettings(motion), closedLoop, frequencies,
                                             &drive.Resources(), FactoryCurrentLoop(motion.hardware.currentLoopRate),
                                             {});
        std::printf("position loop around the current loop, %d frequencies from %g to %g Hz\n", sweep.count,
                    sweep.start, sweep.end);
        // The gains for 20 Hz at damping 1.
        BenchEngineSteps(engine, subscriber, 20.0, 1.0);
    }
    if (velocityLoop.closedLoopModel.denominator.empty()) {
        std::printf("position loop around the velocity loop: left out, the velocity loop has no closed loop\n");
        return;
    }
    BenchDrive drive(motion);
    drive.LoadMotorAndFeedback();
    drive.SetOperatingMode(drive::model::OperatingMode::PositionOverVelocity);
    // The drive runs the velocity loop the inner loop describes.
    AutoTuneGainsManager(&drive.Resources(), drive.Resources().GetLink(0)).StoreVelocityGains(velocityLoop.gains);
    ErrorKeeper subscriber;
    // The velocity loop's raw target is in 1/65536 count a velocity-loop
    // cycle; the plant scale turns it into counts.
    const double velocityRate = motion.hardware.currentLoopRate / motion.hardware.velocityLoopDivider;
    PositionAroundVelocityAutoTune engine(&subscriber, TestSettings(motion), closedLoop, frequencies,
                                          &drive.Resources(), velocityLoop.closedLoopModel, 65536.0 / velocityRate,
                                          velocityLoop.identifiedValue1, velocityLoop.identifiedValue2, {});
    std::printf("position loop around the velocity loop, %d frequencies from %g to %g Hz\n", sweep.count, sweep.start,
                sweep.end);
    BenchEngineSteps(engine, subscriber, 20.0, 1.0);
}

}  // namespace jov::motion::loopbench
