// Exported stepped-sine processing and coherence.
#include "tunecore/AutoTuneDLL.h"
#include "tunecore/CallFrame.h"
#include "tunecore/RecordConversion.h"
#include "tunecore/SpectralEstimator.h"
#include "tunecore/SteppedSine.h"

using namespace jov::Simulation;

extern "C" {

int32_t AutoTuneDLL_ProcessData(AutoTuneDLL_OpenLoopData** records, uint32_t count, AutoTuneDLL_FrequencyRespData* out)
{
    if (records == nullptr || count == 0 || records[0] == nullptr)
        return 2;
    for (uint32_t i = 0; i < count; ++i)
        if (records[i] != nullptr && records[i]->count <= welchSegmentLength)
            return CallFrame::refuse(shortRecordMessage(records[i]->count));
    const auto describe = [&] {
        AutoTuneDLL_InputData data = CallFrame::capture(AutoTuneDLL_InputDataType_ProcessData, records);
        data.slot2Count = count;
        return data;
    };
    return CallFrame::run(describe, [&] {
        const SystemID::FreqData response =
            SystemID::steppedSineResponse(RecordConversion::steppedSineTable(records, count));
        RecordConversion::writeFreqData(response, out);
    });
}

int32_t AutoTuneDLL_CalculateCoherence(AutoTuneDLL_OpenLoopData* record, double* result)
{
    if (record == nullptr || result == nullptr || record->count <= 1)
        return 2;
    if (record->count <= welchSegmentLength)
        return CallFrame::refuse(shortRecordMessage(record->count));
    const auto describe = [&] { return CallFrame::capture(AutoTuneDLL_InputDataType_CalculateCoherence, record); };
    return CallFrame::run(
        describe, [&] { *result = SystemID::largestCoherence(RecordConversion::openLoopSeriesFromRecord(*record)); });
}

}  // extern "C"
