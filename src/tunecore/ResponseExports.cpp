// Exported closed loops for given gains, their frequency and step responses,
// and the conversions between complex and magnitude-phase arrays.
#include "tunecore/AutoTuneDLL.h"
#include "tunecore/CallFrame.h"
#include "tunecore/ClosedLoops.h"
#include "tunecore/RecordArrays.h"
#include "tunecore/RecordConversion.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

using namespace jov::Simulation;
using RecordConversion::SampleTimeRule;
using RecordConversion::transferFunctionFromRecord;
using RecordConversion::writeTransferFunction;

namespace {

constexpr double kRadiansPerCycle = 2.0 * std::numbers::pi;

// A frequency response holds one point per hertz of the sample rate; beyond
// this the sample time is not one of a drive.
constexpr double maxFrequencyPoints = 1e7;

// Lets the response functions refuse an unusable record with code 2 before the call frame is
// entered. The functions that build closed loops don't use it; their records go straight to
// transferFunctionFromRecord inside the frame.
bool usableTransferFunction(const AutoTuneDLL_TransferFunction* record)
{
    return record != nullptr && record->num != nullptr && record->den != nullptr && record->count != 0;
}

// The conversions write into the output's existing array and never resize it, so both counts must
// already agree. Input data may be null only when the count is zero, while the output needs an
// array even then.
template <typename Input, typename Output>
bool convertible(const Input* input, const Output* output)
{
    return input != nullptr && output != nullptr && output->data != nullptr && input->count == output->count &&
           (input->data != nullptr || input->count == 0);
}

// Evaluates the transfer function at 0, 1, 2, ... Hz, up to one below the whole-number sample
// rate. A sample time of 62500 ns gives 1e9 / 62500 = 16000 points, from 0 to 15999 Hz.
void writeFrequencyResponse(const TF::TransferFunction& tf, AutoTuneDLL_FrequencyRespData& out)
{
    // The floor drops a partial hertz: 300000 ns gives 3333 points. The division is done in
    // floating point, so a sample time of zero yields infinity, which the next test rejects,
    // instead of an integer division by zero.
    const double sampleRate = std::floor(1e9 / static_cast<double>(tf.sampleTimeNs()));
    // Bounds the memory used and keeps the cast to 32 bits in range. At 100 ns the rate is exactly
    // 1e7 and passes; at 99 ns it is 10101010 and is refused.
    if (!(tf.sampleTimeNs() > 0 && sampleRate <= maxFrequencyPoints))
        throw std::invalid_argument("The sample time is too small for a frequency response.");
    const auto count = static_cast<std::uint32_t>(sampleRate);
    auto freq = RecordArrays::allocate<double>(count);
    auto resp = RecordArrays::allocate<AutoTuneDLL_Complex>(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        freq[i] = i;
        const Complex value = tf.evaluate(freq[i]);
        resp[i] = {value.real(), value.imag()};
    }
    // The response is complete in local arrays before the record is touched, so an exception from
    // the allocations, the evaluation or the bandwidth leaves the caller's record as it was. The
    // count follows once both arrays are in place.
    out.bandwidth = tf.bandwidth();
    RecordArrays::replace(out.freq, std::move(freq));
    RecordArrays::replace(out.resp, std::move(resp));
    out.count = count;
}

// Shared by the velocity loop and the position loop around a current loop, which differ only in
// the input type they record. The gains are converted from a per-cycle to a per-radian basis: the
// integral frequency is multiplied by 2 pi, so 10 becomes about 62.83, and the derivative term is
// divided by 2 pi. kp passes unchanged.
int32_t closedLoopAroundInner(AutoTuneDLL_InputDataType type, AutoTuneDLL_TransferFunction* innerLoop,
                              AutoTuneDLL_TransferFunction* plant, double kp, double kiFrequency, double kdTerm,
                              AutoTuneDLL_TransferFunction* out)
{
    const auto describe = [&] {
        AutoTuneDLL_InputData data = CallFrame::capture(type, innerLoop, {kp, kiFrequency, kdTerm});
        // The capture call takes a single record, the inner loop, so the plant is added to the
        // second slot by hand.
        data.slot2 = plant;
        return data;
    };
    return CallFrame::run(describe, [&] {
        // Converted ahead of the plant, so when both records are bad the inner loop's error is the
        // one raised.
        const TF::TransferFunction inner = transferFunctionFromRecord(innerLoop);
        const TF::TransferFunction loop = TF::closedLoopAroundInner(
            transferFunctionFromRecord(plant), inner, kp, kRadiansPerCycle * kiFrequency, kdTerm / kRadiansPerCycle);
        writeTransferFunction(loop, out);
    });
}

}  // namespace

extern "C" {

// Only the integral frequency is scaled by 2 pi here; both other gains go through as given, and
// this loop has no derivative term.
int32_t AutoTuneDLL_CreateClosedLoopCurrentTransferFunction(AutoTuneDLL_TransferFunction* plant, double forwardGain,
                                                            double kp, double kiFrequency,
                                                            AutoTuneDLL_TransferFunction* out)
{
    const auto describe = [&] {
        return CallFrame::capture(AutoTuneDLL_InputDataType_CreateClosedLoopCurrentTransferFunction, plant,
                                  {forwardGain, kp, kiFrequency});
    };
    return CallFrame::run(describe, [&] {
        const TF::TransferFunction loop =
            TF::closedCurrentLoop(transferFunctionFromRecord(plant), forwardGain, kp, kRadiansPerCycle * kiFrequency);
        writeTransferFunction(loop, out);
    });
}

int32_t AutoTuneDLL_CreateClosedLoopVelocityTransferFunction(AutoTuneDLL_TransferFunction* innerLoop,
                                                             AutoTuneDLL_TransferFunction* plant, double kp,
                                                             double kiFrequency, double kdTerm,
                                                             AutoTuneDLL_TransferFunction* out)
{
    return closedLoopAroundInner(AutoTuneDLL_InputDataType_CreateClosedLoopVelocityTransferFunction, innerLoop, plant,
                                 kp, kiFrequency, kdTerm, out);
}

int32_t AutoTuneDLL_CreateClosedLoopPositionAroundCurrentTransferFunction(AutoTuneDLL_TransferFunction* innerLoop,
                                                                          AutoTuneDLL_TransferFunction* plant,
                                                                          double kp, double kiFrequency, double kdTerm,
                                                                          AutoTuneDLL_TransferFunction* out)
{
    return closedLoopAroundInner(AutoTuneDLL_InputDataType_CreateClosedLoopPositionAroundCurrentTransferFunction,
                                 innerLoop, plant, kp, kiFrequency, kdTerm, out);
}

// Takes no inner-loop record, only the plant, and therefore builds its own call frame instead of
// using the shared helper. The gains are scaled in the same way as there.
int32_t AutoTuneDLL_CreateClosedLoopPositionAroundVelocityTransferFunction(AutoTuneDLL_TransferFunction* plant,
                                                                           double kp, double kiFrequency, double kdTerm,
                                                                           AutoTuneDLL_TransferFunction* out)
{
    const auto describe = [&] {
        return CallFrame::capture(AutoTuneDLL_InputDataType_CreateClosedLoopPositionAroundVelocityTransferFunction,
                                  plant, {kp, kiFrequency, kdTerm});
    };
    return CallFrame::run(describe, [&] {
        const TF::TransferFunction loop = TF::closedPositionAroundVelocity(
            transferFunctionFromRecord(plant), kp, kRadiansPerCycle * kiFrequency, kdTerm / kRadiansPerCycle);
        writeTransferFunction(loop, out);
    });
}

int32_t AutoTuneDLL_CalculateFreqResp(AutoTuneDLL_TransferFunction* transferFunction,
                                      AutoTuneDLL_FrequencyRespData* out)
{
    // Refused arguments return 2 directly, without running anything in the call frame.
    if (!usableTransferFunction(transferFunction) || out == nullptr)
        return 2;
    const auto describe = [&] {
        return CallFrame::capture(AutoTuneDLL_InputDataType_CalculateFreqResp, transferFunction);
    };
    return CallFrame::run(describe, [&] {
        // Rounding to the nearest nanosecond keeps a sample time of 62.5 microseconds at 62500 ns.
        // The default rule, which the closed-loop functions use, would cut it to 62 microseconds
        // and so change the number of points.
        writeFrequencyResponse(transferFunctionFromRecord(transferFunction, SampleTimeRule::NearestNanosecond), *out);
    });
}

int32_t AutoTuneDLL_CalculateStepResp(AutoTuneDLL_TransferFunction* transferFunction, double span, double amplitude,
                                      AutoTuneDLL_DoubleArray* out)
{
    // The negated comparisons also refuse NaN, which a test such as amplitude <= 0 would let
    // through. The span must be positive even though it doesn't affect the computed response.
    if (!usableTransferFunction(transferFunction) || out == nullptr || !(amplitude > 0) || !(span > 0))
        return 2;
    const auto describe = [&] {
        return CallFrame::capture(AutoTuneDLL_InputDataType_CalculateStepResp, transferFunction, {span, amplitude});
    };
    return CallFrame::run(describe, [&] {
        const TF::TransferFunction tf = transferFunctionFromRecord(transferFunction, SampleTimeRule::NearestNanosecond);
        // The response always covers one second; the span only tells the caller's chart.
        RecordConversion::writeSequence(tf.stepResponse(1.0, amplitude), *out);
    });
}

// Uses the default units, linear magnitude and radians: 3 + 4i becomes magnitude 5 and phase of
// about 0.927. Each element is written to the same index of the caller's array.
int32_t AutoTuneDLL_ConvertToMagAndPhase(AutoTuneDLL_ComplexArray* input, AutoTuneDLL_MagPhaseArray* output)
{
    if (!convertible(input, output))
        return 2;
    const auto describe = [&] { return CallFrame::capture(AutoTuneDLL_InputDataType_ConvertToMagAndPhase, input); };
    return CallFrame::run(describe, [&] {
        for (uint32_t i = 0; i < input->count; ++i) {
            const Complex value(input->data[i].re, input->data[i].im);
            output->data[i] = {magnitude(value), phase(value)};
        }
    });
}

// The inverse of the conversion above, in the same units: magnitude 5 with phase 0.927 gives back
// about 3 + 4i. Decibels or degrees must be converted by the caller beforehand.
int32_t AutoTuneDLL_ConvertToComplex(AutoTuneDLL_MagPhaseArray* input, AutoTuneDLL_ComplexArray* output)
{
    if (!convertible(input, output))
        return 2;
    const auto describe = [&] { return CallFrame::capture(AutoTuneDLL_InputDataType_ConvertToComplex, input); };
    return CallFrame::run(describe, [&] {
        for (uint32_t i = 0; i < input->count; ++i) {
            const Complex value = fromMagnitudePhase(input->data[i].mag, input->data[i].phase);
            output->data[i] = {value.real(), value.imag()};
        }
    });
}

}  // extern "C"
