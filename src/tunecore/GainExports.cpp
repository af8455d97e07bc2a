// Exported gain calculation for the current, velocity and position loops.
#include "tunecore/AutoTuneDLL.h"
#include "tunecore/CallFrame.h"
#include "tunecore/ClosedLoops.h"
#include "tunecore/GainCalculation.h"
#include "tunecore/RecordConversion.h"

#include <numbers>

using namespace jov::Simulation;
using RecordConversion::transferFunctionFromRecord;
using RecordConversion::writeTransferFunction;

namespace {

constexpr double twoPi = 2.0 * std::numbers::pi;
constexpr double smallestDamping = 1e-9;

bool usableDamping(double damping)
{
    return damping >= smallestDamping;
}

double scaleRatio(double scaleNumerator, double scaleDenominator)
{
    return 0.5 * scaleNumerator / scaleDenominator;
}

// The capture of the velocity loop and of the position loop around the current loop.
AutoTuneDLL_InputData outerLoopCapture(AutoTuneDLL_InputDataType type, AutoTuneDLL_TransferFunction* plant,
                                       double scaleNumerator, double scaleDenominator,
                                       AutoTuneDLL_TransferFunction* innerLoop, double damping, double bandwidth)
{
    AutoTuneDLL_InputData data = CallFrame::capture(type, plant, {scaleNumerator, scaleDenominator});
    data.slot5Pointer = innerLoop;
    data.slot6 = damping;
    data.slot7 = bandwidth;
    return data;
}

}  // namespace

extern "C" {

int32_t AutoTuneDLL_CalculateCurrentLoopGains(AutoTuneDLL_TransferFunction* plant, double forwardGain,
                                              double dampingTarget, AutoTuneDLL_CurrentLoopGains* gains,
                                              AutoTuneDLL_TransferFunction* closedLoop)
{
    if (plant == nullptr || gains == nullptr || closedLoop == nullptr || !(forwardGain > 0.0) ||
        !usableDamping(dampingTarget))
        return 2;
    const auto describe = [&] {
        return CallFrame::capture(AutoTuneDLL_InputDataType_CalculateCurrentLoopGains, plant,
                                  {forwardGain, dampingTarget});
    };
    return CallFrame::run(describe, [&] {
        const TF::TransferFunction tf = transferFunctionFromRecord(plant);
        const SystemID::PIDGains pid = SystemID::CalculateCLGains(tf, forwardGain, dampingTarget);
        gains->kp = pid.kp;
        gains->kiFrequency = pid.ki / twoPi;
        writeTransferFunction(TF::closedCurrentLoop(tf, forwardGain, pid.kp, pid.ki), closedLoop);
    });
}

int32_t AutoTuneDLL_CalculateVelocityLoopGains(AutoTuneDLL_TransferFunction* plant, double scaleNumerator,
                                               double scaleDenominator, AutoTuneDLL_TransferFunction* innerLoop,
                                               double damping, double bandwidth, AutoTuneDLL_VelocityLoopGains* gains,
                                               AutoTuneDLL_TransferFunction* closedLoop)
{
    if (plant == nullptr || innerLoop == nullptr || gains == nullptr || closedLoop == nullptr ||
        !usableDamping(damping))
        return 2;
    const auto describe = [&] {
        return outerLoopCapture(AutoTuneDLL_InputDataType_CalculateVelocityLoopGains, plant, scaleNumerator,
                                scaleDenominator, innerLoop, damping, bandwidth);
    };
    return CallFrame::run(describe, [&] {
        const TF::TransferFunction tf = transferFunctionFromRecord(plant);
        const TF::TransferFunction inner = transferFunctionFromRecord(innerLoop);
        const SystemID::PIDGains pid = SystemID::CalculateVLGains(tf, inner, damping, bandwidth);
        const TF::TransferFunction loop = TF::closedLoopAroundInner(tf, inner, pid.kp, pid.ki, pid.kd);
        writeTransferFunction(loop, closedLoop);
        gains->kp = pid.kp;
        gains->kiFrequency = pid.ki / twoPi;
        gains->kdTerm = pid.kd * twoPi;
        gains->scaleRatio = scaleRatio(scaleNumerator, scaleDenominator);
        gains->bandwidthLimit = 4.0 * loop.bandwidth();
    });
}

int32_t AutoTuneDLL_CalculatePositionAroundCurrentLoopGains(AutoTuneDLL_TransferFunction* plant, double scaleNumerator,
                                                            double scaleDenominator,
                                                            AutoTuneDLL_TransferFunction* innerLoop, double damping,
                                                            double bandwidth, AutoTuneDLL_PositionLoopGains* gains,
                                                            AutoTuneDLL_TransferFunction* closedLoop)
{
    if (plant == nullptr || innerLoop == nullptr || gains == nullptr || closedLoop == nullptr ||
        !usableDamping(damping))
        return 2;
    const auto describe = [&] {
        return outerLoopCapture(AutoTuneDLL_InputDataType_CalculatePositionAroundCurrentLoopGains, plant,
                                scaleNumerator, scaleDenominator, innerLoop, damping, bandwidth);
    };
    return CallFrame::run(describe, [&] {
        const TF::TransferFunction tf = transferFunctionFromRecord(plant);
        const TF::TransferFunction inner = transferFunctionFromRecord(innerLoop);
        const SystemID::PIDGains pid = SystemID::CalculatePosAroundCurGains(tf, inner, damping, bandwidth);
        writeTransferFunction(TF::closedLoopAroundInner(tf, inner, pid.kp, pid.ki, pid.kd), closedLoop);
        gains->kp = pid.kp;
        gains->kiFrequency = pid.ki / twoPi;
        // The drive takes this loop's derivative term at a quarter of the scale.
        gains->kdTerm = pid.kd * twoPi / 4.0;
        gains->scaleRatio = scaleRatio(scaleNumerator, scaleDenominator);
        gains->innerBandwidth = inner.bandwidth();
    });
}

int32_t AutoTuneDLL_CalculatePositionAroundVelocityLoopGains(AutoTuneDLL_TransferFunction* plant,
                                                             AutoTuneDLL_TransferFunction* innerLoop,
                                                             double scaleNumerator, double scaleDenominator,
                                                             double damping, double bandwidth,
                                                             AutoTuneDLL_PositionLoopGains* gains,
                                                             AutoTuneDLL_TransferFunction* closedLoop)
{
    if (plant == nullptr || gains == nullptr || closedLoop == nullptr || !usableDamping(damping))
        return 2;
    const auto describe = [&] {
        return CallFrame::capture(AutoTuneDLL_InputDataType_CalculatePositionAroundVelocityLoopGains, plant,
                                  {scaleNumerator, scaleDenominator, damping, bandwidth});
    };
    return CallFrame::run(describe, [&] {
        const TF::TransferFunction tf = transferFunctionFromRecord(plant);
        const TF::TransferFunction inner = transferFunctionFromRecord(innerLoop);
        const SystemID::PIDGains pid = SystemID::CalculatePosAroundVeLGains(tf, inner, damping, bandwidth);
        writeTransferFunction(TF::closedPositionAroundVelocity(tf, pid.kp, pid.ki, pid.kd), closedLoop);
        gains->kp = pid.kp;
        gains->kiFrequency = pid.ki / twoPi;
        gains->kdTerm = pid.kd * twoPi;
        gains->scaleRatio = scaleRatio(scaleNumerator, scaleDenominator);
        gains->innerBandwidth = 0.0;
    });
}

}  // extern "C"
