#pragma once

#include "drivesim/motion/MotorParameters.h"
#include "procedures/autotune/AutoTuneRecords.h"

// The velocity-loop engine's steps on a simulated drive of its own, in this
// process, with the rotor free: the open-loop run (sweep and identification),
// the gain calculation (the reference) and the closed-loop analysis (gains
// stored, closed-loop step). Prints a line each and returns the analysis's
// results (the tuned closed loop, the identified values); throws
// std::runtime_error when the drive does not connect.
namespace jov::motion::loopbench {

struct VelocitySweep {
    double start = 2.0;  // Hz
    double end = 100.0;  // Hz
    int count = 12;
};

// `innerLoop` is the closed current loop the velocity loop is tuned around
// (the current-loop tuning's model); without one, a first-order loop of a
// sixteenth of the current-loop rate, as the drive's factory tuning closes it.
host::AutoTune::AutoTuneResults BenchVelocityLoop(drivesim::SimulationSettings motion, const VelocitySweep& sweep,
                                                  host::AutoTune::TransferFunctionData innerLoop);

}  // namespace jov::motion::loopbench
