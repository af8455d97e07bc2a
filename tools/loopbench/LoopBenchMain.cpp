// loopbench: the wall time of each loop-tuning engine's steps on the
// simulated drive, served in this process over the loopback: the open-loop
// run (sweep, step and identification), the gain calculation and the
// closed-loop analysis (gains stored, closed-loop step). The reference
// measured in the same run is the gain calculation, the engine's pure
// computation; the ratios show how much of a tuning is spent with the drive.
//
// The current loop is tuned on a held rotor, then the velocity loop around it
// on a drive of its own whose rotor turns, then the position loop around the
// current loop and around that velocity loop, each on a drive of its own. A
// measurement, not a test: it is built with the tools and run by hand.

#include "control/resources/HostResources.h"
#include "drivesim/motion/MotorParameters.h"
#include "loopbench/BenchDrive.h"
#include "loopbench/BenchSupport.h"
#include "loopbench/PositionLoopBench.h"
#include "loopbench/VelocityLoopBench.h"
#include "procedures/autotune/CurrentLoopAutoTune.h"

#include <boost/program_options.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

namespace po = boost::program_options;
using namespace jov::motion;
using namespace jov::motion::host::AutoTune;
using namespace jov::motion::loopbench;

}  // namespace

int main(int argc, char** argv)
{
    std::string motorFile;
    int frequencies = 30;
    double start = 10.0;
    double end = 2000.0;
    loopbench::VelocitySweep velocitySweep;
    loopbench::PositionSweep positionSweep;
    po::options_description options("loopbench: wall time of the loop-tuning engines on the simulated drive");
    options.add_options()("help", "this text")("motor", po::value(&motorFile), "motor file of the simulated drive")(
        "frequencies", po::value(&frequencies)->default_value(30),
        "sweep frequencies")("start", po::value(&start)->default_value(10.0), "first sweep frequency, Hz")(
        "end", po::value(&end)->default_value(2000.0), "last sweep frequency, Hz");
    options.add_options()("velocity-frequencies", po::value(&velocitySweep.count)->default_value(12),
                          "velocity sweep frequencies")(
        "velocity-start", po::value(&velocitySweep.start)->default_value(2.0), "first velocity sweep frequency, Hz")(
        "velocity-end", po::value(&velocitySweep.end)->default_value(100.0), "last velocity sweep frequency, Hz");
    options.add_options()("position-frequencies", po::value(&positionSweep.count)->default_value(6),
                          "position sweep frequencies")(
        "position-start", po::value(&positionSweep.start)->default_value(2.0), "first position sweep frequency, Hz")(
        "position-end", po::value(&positionSweep.end)->default_value(40.0), "last position sweep frequency, Hz");
    po::variables_map values;
    try {
        po::store(po::parse_command_line(argc, argv, options), values);
        po::notify(values);
    } catch (const po::error& error) {
        std::cerr << "loopbench: " << error.what() << "\n" << options;
        return 2;
    }
    if (values.count("help") != 0 || frequencies < 2 || !(start > 0) || !(end > start) || velocitySweep.count < 2 ||
        !(velocitySweep.start > 0) || !(velocitySweep.end > velocitySweep.start) || positionSweep.count < 2 ||
        !(positionSweep.start > 0) || !(positionSweep.end > positionSweep.start)) {
        std::cout << options;
        return values.count("help") != 0 ? 0 : 2;
    }

    try {
        drivesim::SimulationSettings motion;
        if (!motorFile.empty()) {
            std::ifstream file(motorFile);
            if (!file)
                throw std::runtime_error("cannot open " + motorFile);
            motion = drivesim::ReadMotorFile(file, motorFile);
        }
        // The current loop is tuned on a held rotor.
        motion.motor.rotorLocked = true;
        TransferFunctionData currentLoop;
        {
            BenchDrive drive(motion);
            AutoTuneTestSettings test;
            test.busVoltage = motion.hardware.busVoltage;
            test.maxAmplitude = 0.1 * motion.hardware.currentScale;
            test.peakCurrentLimit = 0.75 * motion.hardware.currentScale;
            const FrequencySweepFrequenciesConfig sweep(start, end, frequencies);
            host::HostResources& resources = drive.Resources();

            ErrorKeeper subscriber;
            CurrentLoopAutoTune engine(&subscriber, test, sweep, &resources, {});
            char heading[96];
            std::snprintf(heading, sizeof heading, "current loop, %d frequencies from %g to %g Hz", frequencies, start,
                          end);
            BenchEngineSteps(engine, subscriber, 0.0, 0.0, heading);
            currentLoop = engine.GetResults().closedLoopModel;
        }
        // The velocity loop is tuned around the current loop this tuning gave,
        // the position loops around the current loop and around that velocity loop.
        const AutoTuneResults velocityLoop = loopbench::BenchVelocityLoop(motion, velocitySweep, currentLoop);
        loopbench::BenchPositionLoops(motion, positionSweep, velocityLoop);
    } catch (const std::exception& error) {
        std::cerr << "loopbench: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
