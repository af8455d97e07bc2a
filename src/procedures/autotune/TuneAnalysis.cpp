#include "procedures/autotune/TuneAnalysis.h"

#include "procedures/autotune/TuneConversions.h"

#include <stdexcept>

namespace jov::motion::host::AutoTune {

namespace {

TuneRecord<AutoTuneDLL_FrequencyRespData> MeasuredResponse(const SweepRecords& sweep)
{
    const auto records = ToOpenLoopRecords(sweep);
    std::vector<AutoTuneDLL_OpenLoopData*> pointers;
    pointers.reserve(records.size());
    for (const auto& record : records)
        pointers.push_back(record.get());
    auto response = MakeFrequencyRespData(0);
    if (AutoTuneDLL_ProcessData(pointers.data(), static_cast<std::uint32_t>(pointers.size()), response.get()) != 0)
        throw std::runtime_error("Failed to process raw data.");
    return response;
}

// The identified plant with its ID record's gain and time constant, where the plant has them.
struct Identified {
    TuneRecord<AutoTuneDLL_TransferFunction> plant;
    bool hasValues = false;
    double value1 = 0;
    double value2 = 0;
};

Identified Identify(OpenLoopPlant kind, AutoTuneDLL_FrequencyRespData& measured)
{
    Identified identified{MakeTransferFunction(0)};
    switch (kind) {
        case OpenLoopPlant::Current: {
            const auto id = MakeCurrentLoopID();
            if (AutoTuneDLL_IdentifyCurrentLoop(&measured, id.get(), identified.plant.get()) != 0)
                throw std::runtime_error("Failed to identify current loop.");
            break;
        }
        case OpenLoopPlant::Velocity: {
            const auto id = MakeVelocityLoopID();
            if (AutoTuneDLL_IdentifyVelocityLoop(&measured, id.get(), identified.plant.get()) != 0)
                throw std::runtime_error("Failed to identify velocity loop.");
            identified = {identified.plant, true, id->gain, id->timeConstant};
            break;
        }
        case OpenLoopPlant::PositionAroundCurrent: {
            const auto id = MakePositionLoopID();
            if (AutoTuneDLL_IdentifyPositionLoop(&measured, id.get(), identified.plant.get()) != 0)
                throw std::runtime_error("Failed to identify position loop.");
            identified = {identified.plant, true, id->gain, id->timeConstant};
            break;
        }
    }
    return identified;
}

std::vector<FrequencyPoint> ModelResponse(AutoTuneDLL_TransferFunction& model)
{
    const auto response = MakeFrequencyRespData(0);
    if (AutoTuneDLL_CalculateFreqResp(&model, response.get()) != 0)
        throw std::runtime_error("Failed to calculate freq response.");
    return ToFrequencyPoints(*response);
}

std::vector<StepPoint> ModelStep(AutoTuneDLL_TransferFunction& model, const std::vector<StepPoint>& measured)
{
    const double duration = measured.back().time;
    const double amplitude = measured.back().input;
    const auto values = MakeDoubleArray(0);
    if (AutoTuneDLL_CalculateStepResp(&model, duration, amplitude, values.get()) != 0)
        throw std::runtime_error("Failed to calculate step response.");
    return PickAtMeasuredTimes(measured, ToStepPoints(*values, model.sampleTime, amplitude));
}

}  // namespace

void AnalyzeOpenLoop(OpenLoopPlant kind, const SweepRecords& sweep, const std::vector<StepPoint>& step,
                     AutoTuneResults& results)
{
    const auto measured = MeasuredResponse(sweep);
    // Identification replaces the measured record's arrays by equal ones, so
    // the measured points can be taken afterwards.
    const Identified identified = Identify(kind, *measured);
    const std::vector<FrequencyPoint> model = ModelResponse(*identified.plant);
    results.measuredResponse = ToFrequencyPoints(*measured);
    results.modelResponse = PickAtMeasuredFrequencies(results.measuredResponse, model);
    // Only the current loop records a step in its open-loop run.
    if (kind == OpenLoopPlant::Current && !step.empty())
        results.modelStep = ModelStep(*identified.plant, step);
    results.measuredStep = kind == OpenLoopPlant::Current ? step : std::vector<StepPoint>{};
    results.plantModel = ToTransferFunctionData(*identified.plant);
    if (identified.hasValues) {
        results.identifiedValue1 = identified.value1;
        results.identifiedValue2 = identified.value2;
    }
}

void AnalyzeOpenLoopAroundVelocity(const SweepRecords& sweep, const TransferFunctionData& velocityLoop, double scale,
                                   AutoTuneResults& results)
{
    const auto measured = MeasuredResponse(sweep);
    const auto loop = ToLibraryTransferFunction(velocityLoop);
    const auto plant = MakeTransferFunction(0);
    if (AutoTuneDLL_IdentifyPositionAroundVelLoop(loop.get(), scale, plant.get()) != 0)
        throw std::runtime_error("Failed to identify position loop.");
    const std::vector<FrequencyPoint> model = ModelResponse(*plant);
    results.measuredResponse = ToFrequencyPoints(*measured);
    results.modelResponse = PickAtMeasuredFrequencies(results.measuredResponse, model);
    results.measuredStep.clear();
    results.plantModel = ToTransferFunctionData(*plant);
}

void AnalyzeClosedLoop(const SweepRecords& sweep, const std::vector<StepPoint>& step, AutoTuneResults& results)
{
    const auto measured = MeasuredResponse(sweep);
    results.measuredClosedLoopResponse = ToFrequencyPoints(*measured);
    results.measuredClosedLoopStep = step;
}

}  // namespace jov::motion::host::AutoTune
