#include "procedures/autotune/AutoTuneBase.h"

#include "procedures/autotune/AutoTuneException.h"
#include "procedures/autotune/IAutoTuneSubscriber.h"

#include <stdexcept>

namespace jov::motion::host::AutoTune {

AutoTuneBase::AutoTuneBase(IAutoTuneSubscriber* subscriber) : subscriber_(subscriber)
{}

AutoTuneBase::~AutoTuneBase()
{
    StopForDestruction();
}

void AutoTuneBase::Run()
{
    try {
        if (runMode_ == 0)
            RunOpenLoop();
        else
            RunClosedLoop(closedLoopGains_);
    } catch (const AutoTuneException& failure) {
        ReportFailure(failure.GetCode(), failure.what());
    } catch (const std::exception& failure) {
        ReportFailure(kAnalysisFailure, failure.what());
    }
}

void AutoTuneBase::ReportFailure(std::int32_t code, const std::string& message)
{
    if (subscriber_ == nullptr)
        return;
    subscriber_->OnError(code, message);
    subscriber_->OnProgress(100);
}

bool AutoTuneBase::IsStepResponseValid(double, const std::vector<StepPoint>& points) const
{
    return AutoTune::IsStepResponseValid(points);
}

void AutoTuneBase::SetDebugMode(bool on)
{
    if (AutoTuneDLL_SetDebugMode(on ? 1 : 0) != 0)
        throw std::runtime_error(on ? "Failed to enable debug mode." : "Failed to disable debug mode.");
}

void AutoTuneBase::SetDebugDirectory(const std::string& path)
{
    if (AutoTuneDLL_SetDebugDirectory(path.c_str(), static_cast<std::int32_t>(path.size())) != 0)
        throw std::runtime_error("Failed to set output directory.");
}

TuneRecord<AutoTuneDLL_TransferFunction> MakeTransferFunction(std::uint32_t count)
{
    return MakeTuneRecord<AutoTuneDLL_TransferFunction>(AutoTuneDLL_CreateTransferFunction,
                                                        AutoTuneDLL_DestroyTransferFunction, count);
}
TuneRecord<AutoTuneDLL_FrequencyRespData> MakeFrequencyRespData(std::uint32_t count)
{
    return MakeTuneRecord<AutoTuneDLL_FrequencyRespData>(AutoTuneDLL_CreateFrequencyRespData,
                                                         AutoTuneDLL_DestroyFrequencyRespData, count);
}
TuneRecord<AutoTuneDLL_DoubleArray> MakeDoubleArray(std::uint32_t count)
{
    return MakeTuneRecord<AutoTuneDLL_DoubleArray>(AutoTuneDLL_CreateDoubleArray, AutoTuneDLL_DestroyDoubleArray,
                                                   count);
}
TuneRecord<AutoTuneDLL_OpenLoopData> MakeOpenLoopData(std::uint32_t count)
{
    return MakeTuneRecord<AutoTuneDLL_OpenLoopData>(AutoTuneDLL_CreateOpenLoopData, AutoTuneDLL_DestroyOpenLoopData,
                                                    count);
}
TuneRecord<AutoTuneDLL_CurrentLoopGains> MakeCurrentLoopGains()
{
    return MakeTuneRecord<AutoTuneDLL_CurrentLoopGains>(AutoTuneDLL_CreateCurrentLoopGains,
                                                        AutoTuneDLL_DestroyCurrentLoopGains);
}
TuneRecord<AutoTuneDLL_VelocityLoopGains> MakeVelocityLoopGains()
{
    return MakeTuneRecord<AutoTuneDLL_VelocityLoopGains>(AutoTuneDLL_CreateVelocityLoopGains,
                                                         AutoTuneDLL_DestroyVelocityLoopGains);
}
TuneRecord<AutoTuneDLL_PositionLoopGains> MakePositionLoopGains()
{
    return MakeTuneRecord<AutoTuneDLL_PositionLoopGains>(AutoTuneDLL_CreatePositionLoopGains,
                                                         AutoTuneDLL_DestroyPositionLoopGains);
}

}  // namespace jov::motion::host::AutoTune
