/*
 * Turns the tuning library's answers for a position loop into drive gains, and checks stored gains
 * against a step recorded on the drive. The base class holds the shared path: it hands machine
 * factories to the engine, converts gains between library and drive form, and steps the closed
 * loop. The two derived engines differ in the plant, the library calls and the limits on the check
 * step. Gains leave through CalculateGains and DriveGains; AnalyzeStoredGains later reads the same
 * slots back with the inverse conversions, so the two must agree on slot order and units. Each
 * destructor stops the worker task before its own level of the object goes away.
 */
#include "procedures/autotune/PositionLoopAutoTune.h"

#include "control/resources/HostResources.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "procedures/autotune/AutoTuneException.h"
#include "procedures/autotune/AutoTuneGainsManager.h"
#include "procedures/autotune/AutoTuneMachines.h"
#include "procedures/autotune/CommanderSupport.h"
#include "procedures/autotune/IAutoTuneSubscriber.h"
#include "procedures/autotune/PositionLoopCommanders.h"
#include "procedures/autotune/TuneConversions.h"
#include "procedures/autotune/TuneDriveValues.h"
#include "procedures/autotune/VelocityLoopCommanders.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace jov::motion::host::AutoTune {

// --------------------------------------------------------------------- base

PositionLoopAutoTune::PositionLoopAutoTune(IAutoTuneSubscriber* subscriber, const AutoTuneTestSettings& settings,
                                           const FrequencySweepFrequenciesConfig& closedLoopFrequencies,
                                           const FrequencySweepFrequenciesConfig& openLoopFrequencies,
                                           HostResources* drive, const TransferFunctionData& innerLoop,
                                           const AutoTuneResults& results, int integralAsFrequencyFrom)
    : AutoTuneEngine(subscriber, settings, drive, results), closedLoopFrequencies_(closedLoopFrequencies),
      openLoopFrequencies_(openLoopFrequencies), innerLoop_(innerLoop),
      integralAsFrequencyFrom_(integralAsFrequencyFrom)
{}

PositionLoopAutoTune::~PositionLoopAutoTune()
{
    // The factories passed to RunMachine capture this object and read its frequency lists, so the
    // task has to end before these members are destroyed.
    StopForDestruction();
}

bool PositionLoopAutoTune::IsIdle()
{
    // Poll is true while the task runs, so idle is its negation.
    return !Poll();
}

std::unique_ptr<AutoTuneSM>
PositionLoopAutoTune::CreateClosedLoopMachine(const FrequencySweepFrequenciesConfig& frequencies,
                                              std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition,
                                              const AutoTuneResults& results)
{
    return std::make_unique<ClosedLoopPosition_AutoTuneSM>(frequencies, Settings(), Subscriber(),
                                                           std::move(acquisition), Drive(), results);
}

std::unique_ptr<IStepResponseCommander>
PositionLoopAutoTune::CreateClosedLoopStepCommander(const CommanderCallbacks& callbacks, double amplitude,
                                                    DataAcquisition::IDataAcquisition* acquisition)
{
    // The commander gets a bare pointer to the acquisition, unlike the machines, which take
    // ownership. The caller keeps the acquisition alive until the commander is gone.
    return std::make_unique<ClosedLoopPosition_StepResponseCommander>(
        Settings(), callbacks, amplitude, acquisition, Drive(), Drive()->GetLink(Drive()->SelectLink(0)));
}

// Gives the unlimited check step in working units: the scaling's counts per unit convert half an
// electrical cycle. A missing model or acquisition ends here with code 2, before either is
// dereferenced.
double PositionLoopAutoTune::StepAmplitude(DataAcquisition::IDataAcquisition* acquisition)
{
    const auto model = drive::model::GetDriveModel(Drive()->GetController(), drive::model::kWorkingModel);
    if (model == nullptr || acquisition == nullptr)
        throw AutoTuneException("Drive controller cannot be nullptr.", 2);
    return HalfElectricalCycle(*model, acquisition->GetSignalScaling().positionCountsPerUnit);
}

void PositionLoopAutoTune::RunOpenLoop()
{
    // The machine is built only when RunMachine calls this factory with an acquisition, which then
    // passes into the machine's ownership. The factory reaches the derived class through a virtual
    // call, so the whole object must still exist at that moment.
    RunMachine([this](std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition, const AutoTuneResults& results) {
        return CreateOpenLoopMachine(openLoopFrequencies_, std::move(acquisition), results);
    });
}

void PositionLoopAutoTune::RunClosedLoop(const LoopGains&)
{
    RunMachine([this](std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition, const AutoTuneResults& results) {
        return CreateClosedLoopMachine(closedLoopFrequencies_, std::move(acquisition), results);
    });
}

// Fills the slots in a fixed order: proportional, integral, derivative, low-pass, scale ratio,
// velocity feed-forward. The integral slot depends on the protocol index of the connected drive,
// so the same library answer can give different numbers on two drives. A derivative term of 4 is
// stored as 0.25. AnalyzeStoredGains undoes slots 1 and 2, so a change of form here needs the same
// change there.
LoopGains PositionLoopAutoTune::DriveGains(const AutoTuneDLL_PositionLoopGains& gains, double lowPass,
                                           double velocityFeedForward,
                                           const AutoTuneDLL_TransferFunction& closedLoop) const
{
    const TuneDriveValues drive = ReadTuneDriveValues(Drive());
    LoopGains answer;
    answer.values[0] = gains.kp;
    answer.values[1] = IntegralToDrive(gains.kp, gains.kiFrequency, drive.protocolIndex, integralAsFrequencyFrom_);
    answer.values[2] = Reciprocal(gains.kdTerm);
    answer.values[3] = lowPass;
    answer.values[4] = gains.scaleRatio;
    answer.values[5] = velocityFeedForward;
    answer.closedLoop = ToTransferFunctionData(closedLoop);
    return answer;
}

void PositionLoopAutoTune::AnalyzeStoredGains(const AutoTuneResults& source)
{
    AutoTuneGainsManager gainsManager(Drive(), Drive()->GetLink(Drive()->SelectLink(0)));
    // The gains are stored before any step is taken, because the recorded step is to show the loop
    // running with exactly these gains.
    gainsManager.StorePositionGains(Results().gains);

    const TuneDriveValues drive = ReadTuneDriveValues(Drive());
    const auto& g = Results().gains.values;
    // Back from the drive's form to the library's: the integral gain becomes a corner frequency
    // again, using the proportional gain and the same protocol threshold as DriveGains, and the
    // derivative gain becomes its reciprocal. The gains come from Results(), while the source
    // supplies the plant.
    const double kiFrequency = IntegralFromDrive(g[0], g[1], drive.protocolIndex, integralAsFrequencyFrom_);
    const auto closedLoop = BuildClosedLoop(source, g[0], kiFrequency, Reciprocal(g[2]));
    KeepClosedLoopModel(*closedLoop);

    // Declared outside the loop so that it serves every attempt and outlives each commander that
    // points to it.
    const std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition = CreateAcquisition();
    double amplitude = StepAmplitude(acquisition.get());
    // The base StepAmplitude throws on a null acquisition, so this test matters for an override
    // that accepts one. Around the current loop the limiting step returns the amplitude unchanged.
    if (acquisition != nullptr)
        amplitude = LimitedStepAmplitude(amplitude, g[0], acquisition->GetSignalScaling());
    // A step that meets a limit the model does not know (the peak current, a velocity limit) rings
    // far from the model: where the engine says so, a smaller one is taken, and what departs still
    // is left for the page to flag.
    for (int smaller = 0;; ++smaller) {
        // The amplitude is fixed when a commander is made, so each attempt needs a new one. The
        // previous commander is destroyed at the end of its pass, before the next is created on
        // the same acquisition.
        const std::unique_ptr<IStepResponseCommander> step =
            CreateClosedLoopStepCommander(StepCallbacks(), amplitude, acquisition.get());
        step->Start();
        // On false the analysis ends at once: there is no smaller step, and the ReportResults
        // after the loop is not reached.
        if (!RecordClosedLoopStep(*closedLoop, *step, ChecksModelStep()))
            return;
        const double departure = StepDeparture(Results().measuredClosedLoopStep, Results().modelClosedLoopStep);
        // The departure is a fraction, as the log's factor of 100 shows. With two smaller steps
        // allowed, a first step of 0.8 can be followed by 0.2 and then 0.05, three records at
        // most; with none allowed the first record stands whatever its departure. The last record
        // is kept even if it still departs.
        if (departure <= kStepDepartureLimit || smaller >= SmallerStepsOnDeparture())
            break;
        if (Subscriber() != nullptr)
            Subscriber()->OnLog("The position step of " + std::to_string(amplitude) + " departed " +
                                std::to_string(departure * 100) + " % from the model: a step of a quarter follows.");
        // Reduced only after the log line, which names the amplitude that departed.
        amplitude /= 4;
    }
    // Reached both when a step matched the model and when the smaller steps ran out.
    ReportResults();
}

double PositionAroundVelocityAutoTune::LimitedStepAmplitude(double amplitude, double kp,
                                                            const DataAcquisition::SignalScaling& scaling) const
{
    const auto model = drive::model::GetDriveModel(Drive()->GetController(), drive::model::kWorkingModel);
    // The settings may carry a sign, so magnitudes are compared and the tighter one holds.
    const double limit = std::min(std::abs(Settings().velocity1), std::abs(Settings().velocity2));
    // Without a usable limit, gain or scaling the amplitude passes through unchanged, which also
    // keeps the divisions below from dividing by zero. The negated comparisons catch a NaN gain or
    // scaling too.
    if (model == nullptr || !(limit > 0) || !(kp > 0) || !(scaling.positionCountsPerUnit > 0))
        return amplitude;
    // The limit in the working units of velocity (as the velocity test takes it), then in counts a
    // second; the step in counts.
    const auto* units = model->GetApplication().workingUnits.GetWorkingUnits();
    // Without working units the limit is taken as already being in the unit the scaling expects.
    const double perUnit = units != nullptr ? units->ToUserUnits(kVelocityUnits, 1.0) : 1.0;
    const double countsPerSecond = limit * perUnit * scaling.velocityCountsPerUnit;
    // Both bounds are compared in counts a second, so the current-limited velocity must be in that
    // unit as well.
    const double velocity = std::min(0.5 * countsPerSecond, CurrentLimitedVelocityStep(Drive(), Settings()));
    return std::min(amplitude, velocity / kp / scaling.positionCountsPerUnit);
}

// ------------------------------------------------------------ around current

PositionAroundCurrentAutoTune::PositionAroundCurrentAutoTune(
    IAutoTuneSubscriber* subscriber, const AutoTuneTestSettings& settings,
    const FrequencySweepFrequenciesConfig& closedLoopFrequencies,
    const FrequencySweepFrequenciesConfig& openLoopFrequencies, HostResources* drive,
    const TransferFunctionData& innerLoop, const AutoTuneResults& results)
    : PositionLoopAutoTune(subscriber, settings, closedLoopFrequencies, openLoopFrequencies, drive, innerLoop, results,
                           kIntegralAsFrequency)
{}

PositionAroundCurrentAutoTune::~PositionAroundCurrentAutoTune()
{
    // The task can call CreateOpenLoopMachine and BuildClosedLoop, which are pure in the base.
    // Once this destructor's body ends, such a call would no longer reach this class, so stopping
    // in the base destructor alone would be too late.
    StopForDestruction();
}

std::unique_ptr<AutoTuneSM>
PositionAroundCurrentAutoTune::CreateOpenLoopMachine(const FrequencySweepFrequenciesConfig& frequencies,
                                                     std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition,
                                                     const AutoTuneResults& results)
{
    return std::make_unique<OpenLoopPositionAroundCurrent_AutoTuneSM>(frequencies, Settings(), Subscriber(),
                                                                      std::move(acquisition), Drive(), results);
}

LoopGains PositionAroundCurrentAutoTune::CalculateGains(const AutoTuneResults& source, double bandwidth, double damping)
{
    const auto plant = ToLibraryTransferFunction(source.plantModel);
    const auto inner = ToLibraryTransferFunction(InnerLoop());
    const auto gains = MakePositionLoopGains();
    const auto closedLoop = MakeTransferFunction(0);
    // The second identified value goes before the first, and both are plain numbers, so the
    // compiler would not notice a swap. The damping is scaled first: a request of 0.7 reaches the
    // library as 0.56. Any nonzero return counts as failure.
    if (AutoTuneDLL_CalculatePositionAroundCurrentLoopGains(
            plant.get(), source.identifiedValue2, source.identifiedValue1, inner.get(), kDampingShare * damping,
            bandwidth, gains.get(), closedLoop.get()) != 0)
        throw std::runtime_error("Failed to calculate position around current loop gains.");
    // The inner bandwidth the library returns becomes the low-pass slot, and no velocity is fed
    // forward.
    return DriveGains(*gains, gains->innerBandwidth, 0.0, *closedLoop);
}

TuneRecord<AutoTuneDLL_TransferFunction> PositionAroundCurrentAutoTune::BuildClosedLoop(const AutoTuneResults& source,
                                                                                        double kp, double kiFrequency,
                                                                                        double kdTerm)
{
    const auto inner = ToLibraryTransferFunction(InnerLoop());
    const auto plant = ToLibraryTransferFunction(source.plantModel);
    auto closedLoop = MakeTransferFunction(0);
    // The inner loop comes before the plant here, the reverse of the gain calculation above; both
    // have the same type, so the order must be kept by hand.
    if (AutoTuneDLL_CreateClosedLoopPositionAroundCurrentTransferFunction(inner.get(), plant.get(), kp, kiFrequency,
                                                                          kdTerm, closedLoop.get()) != 0)
        throw std::runtime_error("Failed to create closed loop transfer function.");
    return closedLoop;
}

// ----------------------------------------------------------- around velocity

PositionAroundVelocityAutoTune::PositionAroundVelocityAutoTune(
    IAutoTuneSubscriber* subscriber, const AutoTuneTestSettings& settings,
    const FrequencySweepFrequenciesConfig& closedLoopFrequencies,
    const FrequencySweepFrequenciesConfig& openLoopFrequencies, HostResources* drive,
    const TransferFunctionData& innerLoop, double plantScale, double velocityValue1, double velocityValue2,
    const AutoTuneResults& results)
    : PositionLoopAutoTune(subscriber, settings, closedLoopFrequencies, openLoopFrequencies, drive, innerLoop, results,
                           kIntegralAsFrequencyAroundVelocity),
      plantScale_(plantScale), velocityValue1_(velocityValue1), velocityValue2_(velocityValue2)
{}

PositionAroundVelocityAutoTune::~PositionAroundVelocityAutoTune()
{
    // Stops the task while this class's overrides and its plant scale can still be used.
    StopForDestruction();
}

std::unique_ptr<AutoTuneSM>
PositionAroundVelocityAutoTune::CreateOpenLoopMachine(const FrequencySweepFrequenciesConfig& frequencies,
                                                      std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition,
                                                      const AutoTuneResults& results)
{
    // Besides the usual arguments this machine takes the inner loop and the plant scale, the same
    // two inputs from which CalculateGains derives the plant.
    return std::make_unique<OpenLoopPositionAroundVelocity_AutoTuneSM>(
        frequencies, Settings(), Subscriber(), std::move(acquisition), Drive(), results, InnerLoop(), plantScale_);
}

LoopGains PositionAroundVelocityAutoTune::CalculateGains(const AutoTuneResults&, double bandwidth, double damping)
{
    const auto inner = ToLibraryTransferFunction(InnerLoop());
    const auto plant = MakeTransferFunction(0);
    // The plant is derived anew on each call, so gains can be calculated without an earlier
    // open-loop run. It must succeed before the gain calculation, which reads the plant.
    if (AutoTuneDLL_IdentifyPositionAroundVelLoop(inner.get(), plantScale_, plant.get()) != 0)
        throw std::runtime_error("Failed to identify position loop.");
    const auto gains = MakePositionLoopGains();
    const auto closedLoop = MakeTransferFunction(0);
    // The damping goes in whole here, without the share applied around the current loop. The
    // velocity values are again passed second first.
    if (AutoTuneDLL_CalculatePositionAroundVelocityLoopGains(plant.get(), inner.get(), velocityValue2_, velocityValue1_,
                                                             damping, bandwidth, gains.get(), closedLoop.get()) != 0)
        throw std::runtime_error("Failed to calculate position around velocity loop gains.");
    // No low-pass on the position loop, and the velocity target fed forward whole.
    return DriveGains(*gains, 0.0, 1.0, *closedLoop);
}

TuneRecord<AutoTuneDLL_TransferFunction> PositionAroundVelocityAutoTune::BuildClosedLoop(const AutoTuneResults& source,
                                                                                         double kp, double kiFrequency,
                                                                                         double kdTerm)
{
    // The plant comes from the source, not from a new derivation as in CalculateGains, so the
    // source must already hold one. It contains the closed velocity loop, which is why no inner
    // loop is passed.
    const auto plant = ToLibraryTransferFunction(source.plantModel);
    auto closedLoop = MakeTransferFunction(0);
    if (AutoTuneDLL_CreateClosedLoopPositionAroundVelocityTransferFunction(plant.get(), kp, kiFrequency, kdTerm,
                                                                           closedLoop.get()) != 0)
        throw std::runtime_error("Failed to create closed loop transfer function.");
    return closedLoop;
}

}  // namespace jov::motion::host::AutoTune
