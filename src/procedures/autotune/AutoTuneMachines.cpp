#include "procedures/autotune/AutoTuneMachines.h"

#include "procedures/autotune/CurrentLoopSweepCommanders.h"
#include "procedures/autotune/PositionLoopCommanders.h"
#include "procedures/autotune/StepResponseCommander.h"
#include "procedures/autotune/TuneAnalysis.h"
#include "procedures/autotune/TuneDriveValues.h"
#include "procedures/autotune/VelocityLoopCommanders.h"

namespace jov::motion::host::AutoTune {

std::unique_ptr<IFrequencySweepCommander> OpenLoopCurrent_AutoTuneSM::CreateFrequencySweepCommander()
{
    return std::make_unique<OpenLoopCurrent_FrequencySweepCommander>(Settings(), SweepCallbacks(), Frequencies(),
                                                                     Drive(), Link(), Acquisition());
}

std::unique_ptr<IStepResponseCommander> OpenLoopCurrent_AutoTuneSM::CreateStepResponseCommander(double amplitude)
{
    return std::make_unique<OpenLoopCurrent_StepResponseCommander>(Settings(), StepCallbacks(), amplitude,
                                                                   Acquisition(), Drive(), Link());
}

void OpenLoopCurrent_AutoTuneSM::AnalyzeData(const SweepRecords& sweep, const std::vector<StepPoint>& step)
{
    AnalyzeOpenLoop(OpenLoopPlant::Current, sweep, step, Results());
}

void OpenLoopCurrent_AutoTuneSM::AdjustGains(LoopGains& gains)
{
    const TuneDriveValues drive = ReadTuneDriveValues(Drive());
    gains.values[0] /= drive.busVoltage;
    gains.values[1] = IntegralToDrive(gains.values[0], gains.values[1], drive.protocolIndex);
}

std::unique_ptr<IFrequencySweepCommander> ClosedLoopCurrent_AutoTuneSM::CreateFrequencySweepCommander()
{
    return std::make_unique<ClosedLoopCurrent_FrequencySweepCommander>(Settings(), SweepCallbacks(), Frequencies(),
                                                                       Drive(), Link(), Acquisition());
}

std::unique_ptr<IStepResponseCommander> ClosedLoopCurrent_AutoTuneSM::CreateStepResponseCommander(double amplitude)
{
    return std::make_unique<ClosedLoopCurrent_StepResponseCommander>(Settings(), StepCallbacks(), amplitude,
                                                                     Acquisition(), Drive(), Link());
}

void ClosedLoopCurrent_AutoTuneSM::AnalyzeData(const SweepRecords& sweep, const std::vector<StepPoint>& step)
{
    AnalyzeClosedLoop(sweep, step, Results());
}

std::unique_ptr<IFrequencySweepCommander> OpenLoopPositionAroundCurrent_AutoTuneSM::CreateFrequencySweepCommander()
{
    return std::make_unique<OpenLoopPositionAroundCurrent_FrequencySweepCommander>(
        Settings(), SweepCallbacks(), Frequencies(), Drive(), Link(), Acquisition());
}

void OpenLoopPositionAroundCurrent_AutoTuneSM::AnalyzeData(const SweepRecords& sweep, const std::vector<StepPoint>&)
{
    AnalyzeOpenLoop(OpenLoopPlant::PositionAroundCurrent, sweep, {}, Results());
}

std::unique_ptr<IFrequencySweepCommander> ClosedLoopPosition_AutoTuneSM::CreateFrequencySweepCommander()
{
    return std::make_unique<ClosedLoopPosition_FrequencySweepCommander>(Settings(), SweepCallbacks(), Frequencies(),
                                                                        Drive(), Link(), Acquisition());
}

std::unique_ptr<IStepResponseCommander> ClosedLoopPosition_AutoTuneSM::CreateStepResponseCommander(double amplitude)
{
    return std::make_unique<ClosedLoopPosition_StepResponseCommander>(Settings(), StepCallbacks(), amplitude,
                                                                      Acquisition(), Drive(), Link());
}

void ClosedLoopPosition_AutoTuneSM::AnalyzeData(const SweepRecords& sweep, const std::vector<StepPoint>& step)
{
    AnalyzeClosedLoop(sweep, step, Results());
}

std::unique_ptr<IFrequencySweepCommander> OpenLoopPositionAroundVelocity_AutoTuneSM::CreateFrequencySweepCommander()
{
    return std::make_unique<OpenLoopPositionAroundVelocity_FrequencySweepCommander>(
        Settings(), SweepCallbacks(), Frequencies(), Drive(), Link(), Acquisition());
}

void OpenLoopPositionAroundVelocity_AutoTuneSM::AnalyzeData(const SweepRecords& sweep, const std::vector<StepPoint>&)
{
    AnalyzeOpenLoopAroundVelocity(sweep, velocityLoop_, plantScale_, Results());
}

std::unique_ptr<IFrequencySweepCommander> OpenLoopVelocity_AutoTuneSM::CreateFrequencySweepCommander()
{
    return std::make_unique<OpenLoopVelocity_FrequencySweepCommander>(Settings(), SweepCallbacks(), Frequencies(),
                                                                      Drive(), Link(), Acquisition());
}

std::unique_ptr<IStepResponseCommander> OpenLoopVelocity_AutoTuneSM::CreateStepResponseCommander(double)
{
    return nullptr;
}

void OpenLoopVelocity_AutoTuneSM::AnalyzeData(const SweepRecords& sweep, const std::vector<StepPoint>&)
{
    AnalyzeOpenLoop(OpenLoopPlant::Velocity, sweep, {}, Results());
}

std::unique_ptr<IFrequencySweepCommander> ClosedLoopVelocity_AutoTuneSM::CreateFrequencySweepCommander()
{
    return std::make_unique<ClosedLoopVelocity_FrequencySweepCommander>(Settings(), SweepCallbacks(), Frequencies(),
                                                                        Drive(), Link(), Acquisition());
}

std::unique_ptr<IStepResponseCommander> ClosedLoopVelocity_AutoTuneSM::CreateStepResponseCommander(double)
{
    return std::make_unique<ClosedLoopVelocity_StepResponseCommander>(
        Settings(), StepCallbacks(), VelocityStepAmplitude(Drive(), Settings(), &Acquisition()->GetSignalScaling()),
        Acquisition(), Drive(), Link());
}

void ClosedLoopVelocity_AutoTuneSM::AnalyzeData(const SweepRecords& sweep, const std::vector<StepPoint>& step)
{
    AnalyzeClosedLoop(sweep, step, Results());
}

}  // namespace jov::motion::host::AutoTune
