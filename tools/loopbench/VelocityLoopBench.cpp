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
    const double run = Seconds([&] {
        engine.SetRunMode(0);
        engine.Start();
        while (!engine.IsIdle())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    const std::string runError = subscriber.Error();
    AutoTuneResults results = engine.GetResults();
    std::printf("velocity loop, %d frequencies from %g to %g Hz\n", sweep.count, sweep.start, sweep.end);
    LoopGains gains;
    std::string calculationError;
    // The bandwidth a velocity loop is commonly tuned for, well below the current loop's.
    const double calculation = Seconds([&] {
        try {
            gains = engine.CalculateGains(results, 30.0, 0.7);
        } catch (const std::exception& failure) {
            calculationError = failure.what();
        }
    });
    if (!calculationError.empty()) {
        std::printf("  %-22s %8.3f s%s%s\n", "open-loop run", run,
                    runError.empty() ? "" : "  failed: ", runError.c_str());
        std::printf("  gain calculation failed: %s\n", calculationError.c_str());
    } else {
        results.gains = gains;
        const double analysis = Seconds([&] { engine.AnalyzeClosedLoop(results); });
        std::printf("  reference: the gain calculation, %.6f s\n", calculation);
        Report("open-loop run", run, calculation, runError);
        Report("gain calculation", calculation, calculation, "");
        Report("closed-loop analysis", analysis, calculation,
               subscriber.Error() == runError ? std::string() : subscriber.Error());
    }
    AutoTuneResults tuned = engine.GetResults();
    tuned.identifiedValue1 = results.identifiedValue1;
    tuned.identifiedValue2 = results.identifiedValue2;
    return tuned;
}

}  // namespace jov::motion::loopbench
