#include "procedures/autotune/AutoTuneMachines.h"

#include "procedures/autotune/TuneAnalysis.h"
#include "procedures/autotune/TuneDriveValues.h"

namespace jov::motion::host::AutoTune {

void OpenLoopCurrent_AutoTuneSM::AnalyzeData(const SweepData& sweep, const std::vector<StepPoint>& step)
{
    AnalyzeOpenLoop(OpenLoopPlant::Current, sweep, step, Results());
}

void OpenLoopCurrent_AutoTuneSM::AdjustGains(LoopGains& gains)
{
    const TuneDriveValues drive = ReadTuneDriveValues(Drive());
    gains.values[0] /= drive.busVoltage;
    gains.values[1] = IntegralToDrive(gains.values[0], gains.values[1], drive.protocolIndex);
}

void ClosedLoopCurrent_AutoTuneSM::AnalyzeData(const SweepData& sweep, const std::vector<StepPoint>& step)
{
    AnalyzeClosedLoop(sweep, step, Results());
}

void OpenLoopPositionAroundCurrent_AutoTuneSM::AnalyzeData(const SweepData& sweep, const std::vector<StepPoint>&)
{
    AnalyzeOpenLoop(OpenLoopPlant::PositionAroundCurrent, sweep, {}, Results());
}

void ClosedLoopPosition_AutoTuneSM::AnalyzeData(const SweepData& sweep, const std::vector<StepPoint>& step)
{
    AnalyzeClosedLoop(sweep, step, Results());
}

void OpenLoopPositionAroundVelocity_AutoTuneSM::AnalyzeData(const SweepData& sweep, const std::vector<StepPoint>&)
{
    AnalyzeOpenLoopAroundVelocity(sweep, velocityLoop_, plantScale_, Results());
}

void OpenLoopVelocity_AutoTuneSM::AnalyzeData(const SweepData& sweep, const std::vector<StepPoint>&)
{
    AnalyzeOpenLoop(OpenLoopPlant::Velocity, sweep, {}, Results());
}

void ClosedLoopVelocity_AutoTuneSM::AnalyzeData(const SweepData& sweep, const std::vector<StepPoint>& step)
{
    AnalyzeClosedLoop(sweep, step, Results());
}

}  // namespace jov::motion::host::AutoTune
