#include "procedures/autotune/VelocityLoopAutoTune.h"

#include "control/resources/HostResources.h"
#include "procedures/autotune/AutoTuneException.h"
#include "procedures/autotune/AutoTuneGainsManager.h"
#include "procedures/autotune/AutoTuneMachines.h"
#include "procedures/autotune/IAutoTuneSubscriber.h"
#include "procedures/autotune/TuneConversions.h"
#include "procedures/autotune/TuneDriveValues.h"
#include "procedures/autotune/VelocityLoopCommanders.h"

#include <stdexcept>

namespace jov::motion::host::AutoTune {

VelocityLoopAutoTune::VelocityLoopAutoTune(IAutoTuneSubscriber* subscriber, const AutoTuneTestSettings& settings,
                                           const FrequencySweepFrequenciesConfig& closedLoopFrequencies,
                                           const FrequencySweepFrequenciesConfig& openLoopFrequencies,
                                           HostResources* drive, TransferFunctionData innerLoop,
                                           const AutoTuneResults& results)
    : AutoTuneEngine(subscriber, settings, drive, results), closedLoopFrequencies_(closedLoopFrequencies),
      openLoopFrequencies_(openLoopFrequencies), innerLoop_(std::move(innerLoop))
{}

VelocityLoopAutoTune::~VelocityLoopAutoTune()
{
    StopForDestruction();
}

bool VelocityLoopAutoTune::IsIdle()
{
    return !Poll();
}

LoopGains VelocityLoopAutoTune::GainsToDrive(const AutoTuneDLL_VelocityLoopGains& gains, int protocolIndex,
                                             double velocityLoopRate)
{
    const double perCountPerSecond = RawVelocityPerCountPerSecond(velocityLoopRate);
    LoopGains answer;
    answer.values[0] = gains.kp * perCountPerSecond;
    answer.values[1] = IntegralToDrive(answer.values[0], gains.kiFrequency, protocolIndex);
    answer.values[2] = Reciprocal(gains.kdTerm);
    answer.values[3] = gains.bandwidthLimit;
    answer.values[4] = gains.scaleRatio * perCountPerSecond;
    return answer;
}

LoopGains VelocityLoopAutoTune::GainsFromDrive(const LoopGains& gains, int protocolIndex, double velocityLoopRate)
{
    const double perCountPerSecond = RawVelocityPerCountPerSecond(velocityLoopRate);
    LoopGains terms = gains;
    terms.values[0] = gains.values[0] / perCountPerSecond;
    terms.values[1] = IntegralFromDrive(gains.values[0], gains.values[1], protocolIndex);
    terms.values[2] = Reciprocal(gains.values[2]);
    terms.values[4] = gains.values[4] / perCountPerSecond;
    return terms;
}

std::unique_ptr<AutoTuneSM>
VelocityLoopAutoTune::CreateOpenLoopMachine(const FrequencySweepFrequenciesConfig& frequencies,
                                            std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition,
                                            const AutoTuneResults& results)
{
    return std::make_unique<OpenLoopVelocity_AutoTuneSM>(frequencies, Settings(), Subscriber(), std::move(acquisition),
                                                         Drive(), results);
}

std::unique_ptr<AutoTuneSM>
VelocityLoopAutoTune::CreateClosedLoopMachine(const FrequencySweepFrequenciesConfig& frequencies,
                                              std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition,
                                              const AutoTuneResults& results)
{
    return std::make_unique<ClosedLoopVelocity_AutoTuneSM>(frequencies, Settings(), Subscriber(),
                                                           std::move(acquisition), Drive(), results);
}

std::unique_ptr<IStepResponseCommander>
VelocityLoopAutoTune::CreateClosedLoopStepCommander(const CommanderCallbacks& callbacks, double amplitude,
                                                    DataAcquisition::IDataAcquisition* acquisition)
{
    return std::make_unique<ClosedLoopVelocity_StepResponseCommander>(
        Settings(), callbacks, amplitude, acquisition, Drive(), Drive()->GetLink(Drive()->SelectLink(0)));
}

void VelocityLoopAutoTune::RunOpenLoop()
{
    RunMachine([this](std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition, const AutoTuneResults& results) {
        return CreateOpenLoopMachine(openLoopFrequencies_, std::move(acquisition), results);
    });
}

void VelocityLoopAutoTune::RunClosedLoop(const LoopGains&)
{
    RunMachine([this](std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition, const AutoTuneResults& results) {
        return CreateClosedLoopMachine(closedLoopFrequencies_, std::move(acquisition), results);
    });
}

LoopGains VelocityLoopAutoTune::CalculateGains(const AutoTuneResults& source, double bandwidth, double damping)
{
    const TuneDriveValues drive = ReadTuneDriveValues(Drive());
    const auto plant = ToLibraryTransferFunction(source.plantModel);
    const auto inner = ToLibraryTransferFunction(innerLoop_);
    const auto gains = MakeVelocityLoopGains();
    const auto closedLoop = MakeTransferFunction(0);
    if (AutoTuneDLL_CalculateVelocityLoopGains(plant.get(), source.identifiedValue2, source.identifiedValue1,
                                               inner.get(), damping, bandwidth, gains.get(), closedLoop.get()) != 0)
        throw std::runtime_error("Failed to calculate velocity loop gains.");
    LoopGains answer = GainsToDrive(*gains, drive.protocolIndex, drive.velocityLoopRate);
    answer.closedLoop = ToTransferFunctionData(*closedLoop);
    return answer;
}

void VelocityLoopAutoTune::AnalyzeStoredGains(const AutoTuneResults& source)
{
    AutoTuneGainsManager gainsManager(Drive(), Drive()->GetLink(Drive()->SelectLink(0)));
    gainsManager.StoreVelocityGains(Results().gains);

    const TuneDriveValues drive = ReadTuneDriveValues(Drive());
    const LoopGains terms = GainsFromDrive(Results().gains, drive.protocolIndex, drive.velocityLoopRate);
    const auto inner = ToLibraryTransferFunction(innerLoop_);
    const auto plant = ToLibraryTransferFunction(source.plantModel);
    const auto closedLoop = MakeTransferFunction(0);
    if (AutoTuneDLL_CreateClosedLoopVelocityTransferFunction(inner.get(), plant.get(), terms.values[0], terms.values[1],
                                                             terms.values[2], closedLoop.get()) != 0)
        throw std::runtime_error("Failed to create closed loop transfer function.");
    KeepClosedLoopModel(*closedLoop);
    CompareClosedLoopStep(*closedLoop);
}

void VelocityLoopAutoTune::CompareClosedLoopStep(AutoTuneDLL_TransferFunction& closedLoop)
{
    const std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition = CreateAcquisition();
    const double amplitude =
        VelocityStepAmplitude(Drive(), Settings(), acquisition != nullptr ? &acquisition->GetSignalScaling() : nullptr);
    const std::unique_ptr<IStepResponseCommander> step =
        CreateClosedLoopStepCommander(StepCallbacks(), amplitude, acquisition.get());
    step->Start();
    ReportClosedLoopStep(closedLoop, *step, true);
}

}  // namespace jov::motion::host::AutoTune
