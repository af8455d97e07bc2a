#include "loopbench/VelocityLoopBench.h"

#include "loopbench/BenchDrive.h"
#include "loopbench/BenchSupport.h"

#include "control/resources/HostResources.h"
#include "procedures/autotune/VelocityLoopAutoTune.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <thread>

namespace jov::motion::loopbench {

using namespace host::AutoTune;

AutoTuneResults BenchVelocityLoop(drivesim::SimulationSettings motion, const VelocitySweep& sweep,
                                  TransferFunctionData innerLoop)
{
    // The velocity loop is tuned on a turning rotor.
    motion.motor.rotorLocked = false;
    BenchDrive drive(motion);
    if (innerLoop.denominator.empty())
        innerLoop = FactoryCurrentLoop(motion.hardware.currentLoopRate);

    AutoTuneTestSettings test;
    test.busVoltage = motion.hardware.busVoltage;
    test.maxAmplitude = 0.1 * motion.hardware.currentScale;
    test.peakCurrentLimit = 0.75 * motion.hardware.currentScale;
    // Ten turns a second, stepped by a tenth of it (counts per second).
    test.velocity1 = 10.0 * 4 * motion.hardware.encoderLines;
    test.velocity2 = test.velocity1;
    const FrequencySweepFrequenciesConfig frequencies(sweep.start, sweep.end, sweep.count);

    ErrorKeeper subscriber;
    VelocityLoopAutoTune engine(&subscriber, test, frequencies, frequencies, &drive.Resources(), innerLoop, {});
    // The bandwidth a velocity loop is commonly tuned for, well below the current loop's.
    char heading[96];
    std::snprintf(heading, sizeof heading, "velocity loop, %d frequencies from %g to %g Hz", sweep.count, sweep.start,
                  sweep.end);
    const AutoTuneResults results = BenchEngineSteps(engine, subscriber, 30.0, 0.7, heading);
    AutoTuneResults tuned = engine.GetResults();
    tuned.identifiedValue1 = results.identifiedValue1;
    tuned.identifiedValue2 = results.identifiedValue2;
    return tuned;
}

}  // namespace jov::motion::loopbench
