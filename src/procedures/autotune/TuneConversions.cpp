#include "procedures/autotune/TuneConversions.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace jov::motion::host::AutoTune {

namespace {
constexpr double kDegreesPerRadian = 57.29577951308232;
// Phases above this are shown one turn lower, so that a lagging response does
// not jump to positive phase on the plot.
constexpr double kHighestPhase = 60.0;
constexpr double kSameValue = 1e-9;
}  // namespace

TuneRecord<AutoTuneDLL_ComplexArray> MakeComplexArray(std::uint32_t count)
{
    return MakeTuneRecord<AutoTuneDLL_ComplexArray>(AutoTuneDLL_CreateComplexArray, AutoTuneDLL_DestroyComplexArray,
                                                    count);
}
TuneRecord<AutoTuneDLL_MagPhaseArray> MakeMagPhaseArray(std::uint32_t count)
{
    return MakeTuneRecord<AutoTuneDLL_MagPhaseArray>(AutoTuneDLL_CreateMagPhaseArray, AutoTuneDLL_DestroyMagPhaseArray,
                                                     count);
}
TuneRecord<AutoTuneDLL_CurrentLoopID> MakeCurrentLoopID()
{
    return MakeTuneRecord<AutoTuneDLL_CurrentLoopID>(AutoTuneDLL_CreateCurrentLoopID, AutoTuneDLL_DestroyCurrentLoopID);
}
TuneRecord<AutoTuneDLL_VelocityLoopID> MakeVelocityLoopID()
{
    return MakeTuneRecord<AutoTuneDLL_VelocityLoopID>(AutoTuneDLL_CreateVelocityLoopID,
                                                      AutoTuneDLL_DestroyVelocityLoopID);
}
TuneRecord<AutoTuneDLL_PositionLoopID> MakePositionLoopID()
{
    return MakeTuneRecord<AutoTuneDLL_PositionLoopID>(AutoTuneDLL_CreatePositionLoopID,
                                                      AutoTuneDLL_DestroyPositionLoopID);
}

std::vector<FrequencyPoint> ToFrequencyPoints(const AutoTuneDLL_FrequencyRespData& response)
{
    const auto complex = MakeComplexArray(response.count);
    std::copy_n(response.resp, response.count, complex->data);
    const auto magPhase = MakeMagPhaseArray(response.count);
    if (AutoTuneDLL_ConvertToMagAndPhase(complex.get(), magPhase.get()) != 0)
        throw std::runtime_error("Failed to convert data to mag and phase.");
    std::vector<FrequencyPoint> points;
    points.reserve(response.count);
    for (std::uint32_t i = 0; i < response.count; ++i) {
        double phase = magPhase->data[i].phase * kDegreesPerRadian;
        if (phase > kHighestPhase)
            phase -= 360.0;
        points.push_back({response.freq[i], 20.0 * std::log10(magPhase->data[i].mag), phase});
    }
    return points;
}

TuneRecord<AutoTuneDLL_OpenLoopData> ToOpenLoopRecord(double frequency,
                                                      const std::vector<Data_OpenLoopDataPoint>& samples)
{
    auto record = MakeOpenLoopData(static_cast<std::uint32_t>(samples.size()));
    record->frequency = frequency;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        record->time[i] = samples[i].time;
        record->input[i] = samples[i].input;
        record->output[i] = samples[i].output;
    }
    return record;
}

std::vector<TuneRecord<AutoTuneDLL_OpenLoopData>> ToOpenLoopRecords(const SweepRecords& sweep)
{
    std::vector<TuneRecord<AutoTuneDLL_OpenLoopData>> records;
    records.reserve(sweep.size());
    for (const auto& [frequency, samples] : sweep)
        records.push_back(ToOpenLoopRecord(frequency, samples));
    return records;
}

std::vector<FrequencyPoint> PickAtMeasuredFrequencies(const std::vector<FrequencyPoint>& measured,
                                                      const std::vector<FrequencyPoint>& model)
{
    std::vector<FrequencyPoint> picked;
    for (const FrequencyPoint& point : measured) {
        const double wanted = std::round(point.frequency);
        const auto match = std::find_if(model.begin(), model.end(), [wanted](const FrequencyPoint& candidate) {
            return std::abs(candidate.frequency - wanted) < kSameValue;
        });
        if (match != model.end())
            picked.push_back(*match);
    }
    return picked;
}

std::vector<StepPoint> ToStepPoints(const AutoTuneDLL_DoubleArray& values, double sampleTime, double amplitude)
{
    std::vector<StepPoint> points;
    points.reserve(values.count);
    for (std::uint32_t i = 0; i < values.count; ++i)
        points.push_back({i * sampleTime, i == 0 ? 0.0 : amplitude, values.data[i]});
    return points;
}

std::vector<StepPoint> PickAtMeasuredTimes(const std::vector<StepPoint>& measured,
                                           const std::vector<StepPoint>& simulated)
{
    std::vector<StepPoint> picked;
    for (const StepPoint& point : measured) {
        const auto match = std::find_if(simulated.begin(), simulated.end(), [&point](const StepPoint& candidate) {
            return std::abs(candidate.time - point.time) < kSameValue;
        });
        if (match != simulated.end())
            picked.push_back(*match);
    }
    return picked;
}

TransferFunctionData ToTransferFunctionData(const AutoTuneDLL_TransferFunction& transferFunction)
{
    TransferFunctionData data;
    data.numerator.assign(transferFunction.num, transferFunction.num + transferFunction.count);
    data.denominator.assign(transferFunction.den, transferFunction.den + transferFunction.count);
    data.sampleTime = transferFunction.sampleTime;
    return data;
}

TuneRecord<AutoTuneDLL_TransferFunction> ToLibraryTransferFunction(const TransferFunctionData& data)
{
    const std::size_t count = std::max(data.numerator.size(), data.denominator.size());
    auto record = MakeTransferFunction(static_cast<std::uint32_t>(count));
    std::fill_n(record->num, count, 0.0);
    std::fill_n(record->den, count, 0.0);
    std::copy(data.numerator.begin(), data.numerator.end(), record->num);
    std::copy(data.denominator.begin(), data.denominator.end(), record->den);
    record->sampleTime = data.sampleTime;
    return record;
}

}  // namespace jov::motion::host::AutoTune
