#pragma once

#include "procedures/autotune/AutoTuneRecords.h"
#include "procedures/autotune/FrequencySweepCommander.h"

#include <vector>

// What the auto-tune machines do with a run's records: the measured
// frequency response through the tuning library, the identified plant and its
// model responses, written field by field into the results (a failure part
// way leaves the earlier fields written). Library failures are
// std::runtime_error with a fixed text.
namespace jov::motion::host::AutoTune {

enum class OpenLoopPlant { Current, Velocity, PositionAroundCurrent };

// The sweep as a measured response, identification of the plant, the model's
// response at the measured frequencies and, when a step was recorded, the
// model's step at the measured times. Velocity and position plants also fill
// the identified values (gain and time constant).
void AnalyzeOpenLoop(OpenLoopPlant plant, const SweepRecords& sweep, const std::vector<StepPoint>& step,
                     AutoTuneResults& results);

// The position plant around a closed velocity loop is derived from that loop
// (an integrator and 1 / scale), not fitted; the measured response is shown
// beside it.
void AnalyzeOpenLoopAroundVelocity(const SweepRecords& sweep, const TransferFunctionData& velocityLoop, double scale,
                                   AutoTuneResults& results);

// The measured closed-loop response and step.
void AnalyzeClosedLoop(const SweepRecords& sweep, const std::vector<StepPoint>& step, AutoTuneResults& results);

}  // namespace jov::motion::host::AutoTune
