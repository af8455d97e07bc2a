#pragma once

#include "procedures/autotune/AutoTuneBase.h"
#include "procedures/autotune/AutoTuneRecords.h"
#include "procedures/autotune/FrequencySweepCommander.h"
#include "tunecore/AutoTuneDLL.h"

#include <vector>

// Conversions between the tuning procedures' vectors and the tuning library's
// records, shared by the auto-tune machines and engines. Library failures are
// std::runtime_error with a fixed text.
namespace jov::motion::host::AutoTune {

// The derivative gain and the library's derivative term are each other's reciprocal; 0 means none.
inline double Reciprocal(double value)
{
    return value == 0.0 ? 0.0 : 1.0 / value;
}

TuneRecord<AutoTuneDLL_ComplexArray> MakeComplexArray(std::uint32_t count);
TuneRecord<AutoTuneDLL_MagPhaseArray> MakeMagPhaseArray(std::uint32_t count);
TuneRecord<AutoTuneDLL_CurrentLoopID> MakeCurrentLoopID();
TuneRecord<AutoTuneDLL_VelocityLoopID> MakeVelocityLoopID();
TuneRecord<AutoTuneDLL_PositionLoopID> MakePositionLoopID();

// A library response as points of frequency, magnitude (dB) and phase
// (degrees, above 60 wrapped down by 360).
std::vector<FrequencyPoint> ToFrequencyPoints(const AutoTuneDLL_FrequencyRespData& response);

// One library record per test frequency, in ascending frequency.
std::vector<TuneRecord<AutoTuneDLL_OpenLoopData>> ToOpenLoopRecords(const SweepRecords& sweep);
// One test frequency's samples as a library record.
TuneRecord<AutoTuneDLL_OpenLoopData> ToOpenLoopRecord(double frequency,
                                                      const std::vector<Data_OpenLoopDataPoint>& samples);

// The model points at the measured frequencies, each rounded to whole hertz;
// a measured point without a model point there adds nothing.
std::vector<FrequencyPoint> PickAtMeasuredFrequencies(const std::vector<FrequencyPoint>& measured,
                                                      const std::vector<FrequencyPoint>& model);

// A simulated step of amplitude A sampled every Ts: the first point at rest
// (input 0), then one per sample with input A.
std::vector<StepPoint> ToStepPoints(const AutoTuneDLL_DoubleArray& values, double sampleTime, double amplitude);
// The simulated points at the measured times (within 1e-9 s).
std::vector<StepPoint> PickAtMeasuredTimes(const std::vector<StepPoint>& measured,
                                           const std::vector<StepPoint>& simulated);

TransferFunctionData ToTransferFunctionData(const AutoTuneDLL_TransferFunction& transferFunction);
// The shorter coefficient vector is padded with zeros to the longer's length.
TuneRecord<AutoTuneDLL_TransferFunction> ToLibraryTransferFunction(const TransferFunctionData& data);

}  // namespace jov::motion::host::AutoTune
