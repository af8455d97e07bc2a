#pragma once

#include "drivesim/motion/MotorParameters.h"
#include "procedures/autotune/AutoTuneRecords.h"

// The two position-loop engines' steps, each on a simulated drive of its own
// in this process with the rotor free and the drive's first command
// configuration in the engine's operating mode: the open-loop run (sweep and,
// around the current loop, identification), the gain calculation (the
// reference) and the closed-loop analysis (gains stored, closed-loop step).
// Prints a line each; throws std::runtime_error when a drive does not connect.
namespace jov::motion::loopbench {

struct PositionSweep {
    double start = 2.0;  // Hz
    double end = 40.0;   // Hz
    int count = 6;
};

// `velocityLoop` is the velocity-loop tuning's results: its closed loop is the
// inner loop of the engine around the velocity loop, and its identified
// values that engine's scale. Without a closed loop that engine is left out.
void BenchPositionLoops(drivesim::SimulationSettings motion, const PositionSweep& sweep,
                        const host::AutoTune::AutoTuneResults& velocityLoop);

}  // namespace jov::motion::loopbench
