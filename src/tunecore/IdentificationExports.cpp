// Exported identification of the current, velocity and position plants.
#include "tunecore/AutoTuneDLL.h"
#include "tunecore/CallFrame.h"
#include "tunecore/Identification.h"
#include "tunecore/LoopBlocks.h"
#include "tunecore/RecordConversion.h"

using namespace jov::Simulation;

namespace {

// The fits take their sample time from these constants, not from the measured record: 50'000 ns is
// 50 us, or 20 kHz, and the velocity and position fits use 100 us, or 10 kHz.
constexpr std::int64_t currentLoopSampleTimeNs = 50'000;
constexpr std::int64_t outerLoopSampleTimeNs = 100'000;

// Fits a model to the measured record and writes the plant, the
// identification record and the measured record (rebuilt from its data).
template <typename Record, typename Identify, typename Fill>
int32_t identify(AutoTuneDLL_InputDataType type, AutoTuneDLL_FrequencyRespData* measured, Record* id,
                 AutoTuneDLL_TransferFunction* plant, Identify identifyPlant, Fill fillRecord)
{
    // An empty record gets the same code as a null pointer, and it is turned away before the
    // capture or the conversion reads it.
    if (id == nullptr || plant == nullptr || measured == nullptr || measured->count == 0)
        return 2;
    // Handed to CallFrame::run as a callable, so the arguments are captured when run invokes it
    // and not here. It refers to the parameters by reference and must not outlive this call.
    const auto describe = [&] { return CallFrame::capture(type, measured); };
    return CallFrame::run(describe, [&] {
        // The data is a copy in magnitude and phase form, so the arrays of the measured record can
        // be replaced below while the data is still in use.
        const SystemID::FreqData data = RecordConversion::freqDataFromRecord(*measured);
        const auto result = identifyPlant(data);
        // The writes start here, after conversion and fit have succeeded; an exception from either
        // of them comes before this code has changed a record.
        fillRecord(result, *id);
        RecordConversion::writeTransferFunction(result.transferFunction, plant);
        // This frees the record's old freq and resp arrays and installs new ones, so pointers a
        // caller kept into them are invalid after a successful call. The old arrays must come from
        // the library's own new[].
        RecordConversion::writeFreqData(data, measured);
    });
}

// The record type is left open because the velocity and position records are distinct types that
// share the field names gain and timeConstant.
void fillFirstOrder(const SystemID::FirstOrderID& result, auto& record)
{
    record.gain = result.K;
    record.timeConstant = result.tau;
}

}  // namespace

extern "C" {

int32_t AutoTuneDLL_IdentifyCurrentLoop(AutoTuneDLL_FrequencyRespData* measured, AutoTuneDLL_CurrentLoopID* id,
                                        AutoTuneDLL_TransferFunction* plant)
{
    return identify(
        AutoTuneDLL_InputDataType_IdentifyCurrentLoop, measured, id, plant,
        [](const SystemID::FreqData& data) { return SystemID::IdentifyCurrent(data, currentLoopSampleTimeNs); },
        [](const SystemID::CurrentID& result, AutoTuneDLL_CurrentLoopID& record) {
            record.naturalFrequency = result.f0;
            record.damping = result.zeta;
            record.gain = result.K;
            record.inverseGain = 1.0 / result.K;
            // The frequency enters in Hz, with no factor of 2 pi. With K = 4, f0 = 100 and zeta =
            // 0.5 the inverse gain is 0.25 and this term is 2 * 0.5 * 100 / 4 = 25.
            record.dampingTerm = 2.0 * result.zeta * result.f0 / result.K;
        });
}

int32_t AutoTuneDLL_IdentifyVelocityLoop(AutoTuneDLL_FrequencyRespData* measured, AutoTuneDLL_VelocityLoopID* id,
                                         AutoTuneDLL_TransferFunction* plant)
{
    return identify(
        AutoTuneDLL_InputDataType_IdentifyVelocityLoop, measured, id, plant,
        [](const SystemID::FreqData& data) { return SystemID::IdentifyVelocity(data, outerLoopSampleTimeNs); },
        [](const SystemID::VelocityID& result, AutoTuneDLL_VelocityLoopID& record) { fillFirstOrder(result, record); });
}

int32_t AutoTuneDLL_IdentifyPositionLoop(AutoTuneDLL_FrequencyRespData* measured, AutoTuneDLL_PositionLoopID* id,
                                         AutoTuneDLL_TransferFunction* plant)
{
    return identify(
        AutoTuneDLL_InputDataType_IdentifyPositionLoop, measured, id, plant,
        [](const SystemID::FreqData& data) { return SystemID::IdentifyPosition(data, outerLoopSampleTimeNs); },
        [](const SystemID::PositionID& result, AutoTuneDLL_PositionLoopID& record) { fillFirstOrder(result, record); });
}

int32_t AutoTuneDLL_IdentifyPositionAroundVelLoop(AutoTuneDLL_TransferFunction* velocityLoop, double scale,
                                                  AutoTuneDLL_TransferFunction* out)
{
    if (velocityLoop == nullptr || out == nullptr)
        return 2;
    const auto describe = [&] {
        return CallFrame::capture(AutoTuneDLL_InputDataType_IdentifyPositionAroundVelLoop, velocityLoop, {scale});
    };
    return CallFrame::run(describe, [&] {
        // The loop is converted to its own object before anything is written, so `out` may be the
        // same record as `velocityLoop`. The result keeps the sample time of that loop.
        const TF::TransferFunction loop = RecordConversion::transferFunctionFromRecord(velocityLoop);
        RecordConversion::writeTransferFunction(TF::positionFromVelocity(loop, scale), out);
    });
}

}  // extern "C"
