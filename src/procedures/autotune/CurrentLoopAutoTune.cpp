/*
 * Runs the current loop's tuning on top of AutoTuneEngine, which supplies the settings, the drive,
 * the shared results and the running of the machines. An open-loop run and a closed-loop run both
 * hand RunMachine a factory that builds the sweep's state machine around an acquisition it is
 * given. Between them, CalculateGains turns an identified plant model into drive gains, and
 * AnalyzeStoredGains writes the gains held in Results() to the drive, predicts the closed loop and
 * measures a real step against it. Gains must therefore be in Results() before the analysis
 * starts.
 */
#include "procedures/autotune/CurrentLoopAutoTune.h"

#include "control/resources/HostResources.h"
#include "procedures/autotune/AutoTuneException.h"
#include "procedures/autotune/AutoTuneGainsManager.h"
#include "procedures/autotune/AutoTuneMachines.h"
#include "procedures/autotune/IAutoTuneSubscriber.h"
#include "procedures/autotune/TuneConversions.h"
#include "procedures/autotune/TuneDriveValues.h"

#include <stdexcept>

namespace jov::motion::host::AutoTune {

namespace {
constexpr double kDampingTarget = 1.0;
}  // namespace

CurrentLoopAutoTune::CurrentLoopAutoTune(IAutoTuneSubscriber* subscriber, const AutoTuneTestSettings& settings,
                                         const FrequencySweepFrequenciesConfig& frequencies, HostResources* drive,
                                         const AutoTuneResults& results)
    : AutoTuneEngine(subscriber, settings, drive, results), frequencies_(frequencies)
{}

CurrentLoopAutoTune::~CurrentLoopAutoTune()
{
    // Has to happen in this destructor: once the base destructor runs, frequencies_ and this
    // class's overrides are gone.
    StopForDestruction();
}

bool CurrentLoopAutoTune::IsIdle()
{
    // The short circuit matters: Poll is called only when no machine exists.
    return !HasMachine() && !Poll();
}

double CurrentLoopAutoTune::LimitProportionalGain(double kp, double busVoltage, double fullScaleCurrent)
{
    // With a 48 V bus and 40 A full scale, Kp 10 scales to 8.3 and is returned as it is, while Kp
    // 100 scales to 83.3 and becomes 48 x 64 / 40 = 76.8. At a positive bus voltage, a full scale
    // of zero scales to 0 and returns Kp, so the second division is not reached.
    return kp * fullScaleCurrent / busVoltage < kLargestScaledGain ? kp
                                                                   : busVoltage * kLargestScaledGain / fullScaleCurrent;
}

FrequencySweepFrequenciesConfig
CurrentLoopAutoTune::ClosedLoopFrequencies(const FrequencySweepFrequenciesConfig& openLoop)
{
    // Works on a copy, so the open-loop range stays intact for another run. An end of 5000 Hz
    // becomes 2000 and one of 1500 stays; the other fields are not touched.
    FrequencySweepFrequenciesConfig closedLoop = openLoop;
    if (closedLoop.endFrequency > kHighestClosedLoopFrequency)
        closedLoop.endFrequency = kHighestClosedLoopFrequency;
    return closedLoop;
}

std::unique_ptr<AutoTuneSM>
CurrentLoopAutoTune::CreateOpenLoopMachine(const FrequencySweepFrequenciesConfig& frequencies,
                                           std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition,
                                           const AutoTuneResults& results)
{
    return std::make_unique<OpenLoopCurrent_AutoTuneSM>(frequencies, Settings(), Subscriber(), std::move(acquisition),
                                                        Drive(), results);
}

std::unique_ptr<AutoTuneSM>
CurrentLoopAutoTune::CreateClosedLoopMachine(const FrequencySweepFrequenciesConfig& frequencies,
                                             std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition,
                                             const AutoTuneResults& results)
{
    return std::make_unique<ClosedLoopCurrent_AutoTuneSM>(frequencies, Settings(), Subscriber(), std::move(acquisition),
                                                          Drive(), results);
}

// The commander gets a plain pointer, so the caller keeps ownership of the acquisition and must
// keep it alive as long as the commander.
std::unique_ptr<IStepResponseCommander>
CurrentLoopAutoTune::CreateClosedLoopStepCommander(const CommanderCallbacks& callbacks, double amplitude,
                                                   DataAcquisition::IDataAcquisition* acquisition)
{
    return std::make_unique<ClosedLoopCurrent_StepResponseCommander>(Settings(), callbacks, amplitude, acquisition,
                                                                     Drive(), Drive()->GetLink(Drive()->SelectLink(0)));
}

void CurrentLoopAutoTune::RunOpenLoop()
{
    RunMachine([this](std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition, const AutoTuneResults& results) {
        return CreateOpenLoopMachine(frequencies_, std::move(acquisition), results);
    });
}

void CurrentLoopAutoTune::RunClosedLoop(const LoopGains& gains)
{
    const TuneDriveValues drive = ReadTuneDriveValues(Drive());
    // The limit uses the bus voltage and full scale just read from the drive. Only the
    // proportional gain is limited; the integral gain passes through unchanged.
    Results().gains.values[0] = LimitProportionalGain(gains.values[0], drive.busVoltage, drive.fullScaleCurrent);
    Results().gains.values[1] = gains.values[1];
    const FrequencySweepFrequenciesConfig frequencies = ClosedLoopFrequencies(frequencies_);
    RunMachine([&](std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition, const AutoTuneResults& results) {
        return CreateClosedLoopMachine(frequencies, std::move(acquisition), results);
    });
}

LoopGains CurrentLoopAutoTune::CalculateGains(const AutoTuneResults& source, double, double)
{
    const TuneDriveValues drive = ReadTuneDriveValues(Drive());
    const auto plant = ToLibraryTransferFunction(source.plantModel);
    const auto gains = MakeCurrentLoopGains();
    const auto closedLoop = MakeTransferFunction(0);
    if (AutoTuneDLL_CalculateCurrentLoopGains(plant.get(), drive.busVoltage, kDampingTarget, gains.get(),
                                              closedLoop.get()) != 0)
        throw std::runtime_error("Failed to calculate current loop gains.");
    LoopGains answer;
    answer.values[0] = gains->kp;
    // The library gives the integral part as a frequency, while the drive's form depends on Kp and
    // the protocol. AnalyzeStoredGains converts it back with the same two values.
    answer.values[1] = IntegralToDrive(gains->kp, gains->kiFrequency, drive.protocolIndex);
    answer.closedLoop = ToTransferFunctionData(*closedLoop);
    return answer;
}

void CurrentLoopAutoTune::AnalyzeStoredGains(const AutoTuneResults& source)
{
    AutoTuneGainsManager gainsManager(Drive(), Drive()->GetLink(Drive()->SelectLink(0)));
    // The gains go to the drive first, because the step below runs through the drive's own current
    // loop.
    gainsManager.StoreCurrentGains(Results().gains);

    const TuneDriveValues drive = ReadTuneDriveValues(Drive());
    const double kp = Results().gains.values[0];
    const double kiFrequency = IntegralFromDrive(kp, Results().gains.values[1], drive.protocolIndex);
    // Only the plant comes from source; the gains come from Results().
    const auto plant = ToLibraryTransferFunction(source.plantModel);
    const auto closedLoop = MakeTransferFunction(1);
    if (AutoTuneDLL_CreateClosedLoopCurrentTransferFunction(plant.get(), drive.busVoltage, kp, kiFrequency,
                                                            closedLoop.get()) != 0)
        throw std::runtime_error("Failed to create closed loop transfer function.");
    // Kept before the step, so the model is already recorded if the step throws.
    KeepClosedLoopModel(*closedLoop);

    // Declared before the step commander, which holds a plain pointer to it: locals are destroyed
    // in reverse order, so the commander goes first.
    const std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition = CreateAcquisition();
    const std::unique_ptr<IStepResponseCommander> step =
        CreateClosedLoopStepCommander(StepCallbacks(), Settings().maxAmplitude, acquisition.get());
    step->Start();
    // The wait finishes before the steps are kept; an exception from it skips both that and the
    // report.
    KeepClosedLoopSteps(*closedLoop, AwaitClosedLoopStep(*step));
    ReportResults();
}

}  // namespace jov::motion::host::AutoTune
