#pragma once

#include "tunecore/FreqData.h"
#include "tunecore/RecordConversion.h"

namespace jov::Simulation::SystemID {

enum class NanosecondRule { Rounded, Truncated };

// The sample time of a record from its first two time stamps.
std::int64_t sampleTimeNs(SequenceView time, NanosecondRule rule);

// One point per excitation frequency, ascending: the gain and phase between
// the peaks of the excitation's auto-spectrum and of the cross-spectrum.
FreqData steppedSineResponse(const RecordConversion::SteppedSineTable& table);

// The largest coherence over the lower half of the bins of one record.
double largestCoherence(const RecordConversion::OpenLoopSeries& series);

}  // namespace jov::Simulation::SystemID
