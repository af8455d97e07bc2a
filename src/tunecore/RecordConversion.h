#pragma once

#include "tunecore/AutoTuneDLL.h"
#include "tunecore/FreqData.h"
#include "tunecore/TransferFunction.h"

#include <map>

// Conversions between the exported records and the internal objects. Input
// checks raise std::runtime_error with the record's message; outputs are
// refilled in place, their arrays replaced when the length changes.
namespace jov::Simulation::RecordConversion {

enum class SampleTimeRule {
    WholeMicroseconds,  // the record's seconds cut to whole microseconds
    NearestNanosecond,  // the record's seconds rounded to the nearest nanosecond
};

TF::TransferFunction transferFunctionFromRecord(const AutoTuneDLL_TransferFunction* record,
                                                SampleTimeRule rule = SampleTimeRule::WholeMicroseconds);
void writeTransferFunction(const TF::TransferFunction& transferFunction, AutoTuneDLL_TransferFunction* record);

SystemID::FreqData freqDataFromRecord(const AutoTuneDLL_FrequencyRespData& record);
void writeFreqData(const SystemID::FreqData& data, AutoTuneDLL_FrequencyRespData* record);

void writeSequence(const Sequence& values, AutoTuneDLL_DoubleArray& record);

// One stepped-sine measurement: excitation and response over time, read in
// place from the caller's record and valid as long as the record's arrays.
struct OpenLoopSeries {
    SequenceView time;
    SequenceView input;
    SequenceView output;
};

// Measurements by ascending excitation frequency.
using SteppedSineTable = std::map<double, OpenLoopSeries>;

OpenLoopSeries openLoopSeriesFromRecord(const AutoTuneDLL_OpenLoopData& record);

// Null entries are skipped; of records sharing a frequency the first one wins.
SteppedSineTable steppedSineTable(const AutoTuneDLL_OpenLoopData* const* records, std::uint32_t count);

}  // namespace jov::Simulation::RecordConversion
