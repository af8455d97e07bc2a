/*
 * Sizes the excitation of the velocity-loop tuning tests and turns the sweeps' recorded samples
 * into data points. Each constructor hands its base class a plan naming the waveform target and
 * the signals to record, and the base runs the test, calling the sweeps' overrides for the
 * amplitude, the sine and the conversion. Open-loop amplitudes are currents passed on as they are,
 * while closed-loop ones are working units that become counts only when the sine starts. The step
 * commander adds only its plan, as its amplitude comes from the caller.
 */
#include "procedures/autotune/VelocityLoopCommanders.h"

#include "control/resources/HostResources.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "model/status/Waveform.h"
#include "model/units/WorkingUnits.h"
#include "procedures/autotune/CommanderSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace jov::motion::host::AutoTune {

namespace daq = DataAcquisition;
namespace status = drive::model::status;
using signal_id::kCurrentTarget;
using signal_id::kVelocityFeedback;
using signal_id::kVelocityTarget;

double WorkingVelocityPerDriveUnit(HostResources* drive)
{
    const auto model = drive::model::GetDriveModel(drive->GetController(), drive::model::kWorkingModel);
    const auto* units = model->GetApplication().workingUnits.GetWorkingUnits();
    return units != nullptr ? units->ToUserUnits(kVelocityUnits, 1.0) : 1.0;
}

double CurrentLimitedVelocityStep(HostResources* drive, const AutoTuneTestSettings& settings)
{
    const auto model = drive::model::GetDriveModel(drive->GetController(), drive::model::kWorkingModel);
    // The velocity loop's proportional gain the drive runs, amperes per count a second.
    const double gain = model != nullptr ? model->GetControl().gainSet0.velocityGain1 : 0.0;
    // The negated comparisons also catch NaN. Infinity lets the caller's std::min keep its own
    // step.
    if (!(gain > 0) || !(settings.peakCurrentLimit > 0))
        return std::numeric_limits<double>::infinity();
    // With a peak of 10 A and a gain of 0.001 A per count a second, the step is 0.5 * 10 / 0.001 =
    // 5000 counts a second.
    return 0.5 * settings.peakCurrentLimit / gain;
}

double VelocityStepAmplitude(HostResources* drive, const AutoTuneTestSettings& settings,
                             const daq::SignalScaling* scaling)
{
    const double step = WorkingVelocityPerDriveUnit(drive) * settings.velocity1 / 10;
    if (scaling == nullptr || !(scaling->velocityCountsPerUnit > 0))
        return step;
    // The limit is in counts, so it is divided into working units and compared by magnitude;
    // copysign then restores the direction. A step of -30 units with a limit of 5000 counts a
    // second at 200 counts per unit becomes -25.
    return std::copysign(
        std::min(std::abs(step), CurrentLimitedVelocityStep(drive, settings) / scaling->velocityCountsPerUnit), step);
}

// ------------------------------------------------------- open-loop sweep

OpenLoopVelocity_FrequencySweepCommander::OpenLoopVelocity_FrequencySweepCommander(
    const AutoTuneTestSettings& settings, const CommanderCallbacks& callbacks,
    const FrequencySweepFrequenciesConfig& frequencies, HostResources* drive, ChannelResources* link,
    daq::IDataAcquisition* acquisition)
    : WaveformSweepCommander({.target = status::Waveform::kCurrent,
                              .recorded = {kVelocityFeedback, signal_id::kCurrentMeasured},
                              .trigger = kCurrentTarget,
                              .limits = {.velocity = true},
                              .record = "open"},
                             settings, callbacks, frequencies, drive, link, acquisition)
{}

OpenLoopVelocity_FrequencySweepCommander::~OpenLoopVelocity_FrequencySweepCommander()
{
    // The task must end while this class's overrides still exist: after this destructor, virtual
    // calls no longer reach them.
    StopTask();
}

// Divides the voltage bound by the current loop's proportional gain: a gain of 0.5 allows about
// 1.73, unless maxAmplitude is lower.
double OpenLoopVelocity_FrequencySweepCommander::DetermineInitialAmplitude()
{
    // A proportional gain of 0 allows any current: the test current then.
    return std::min(settings_.maxAmplitude, kLargestVoltage / gainsManager_.GetCurrentGains().values[0]);
}

bool OpenLoopVelocity_FrequencySweepCommander::IncreaseAmplitude(double& amplitude)
{
    // The same ceiling caps the first amplitude, so there is room to rise only where the gain held
    // the start below it.
    return DoubleUpTo(settings_.maxAmplitude, amplitude);
}

void OpenLoopVelocity_FrequencySweepCommander::StartExcitation(double frequency, double amplitude)
{
    // StopExcitation sets this flag but does not reset it, so each excitation has to begin with it
    // cleared.
    currentLoopSaturated_ = false;
    StartSine(frequency, amplitude);
}

std::vector<Data_OpenLoopDataPoint>
OpenLoopVelocity_FrequencySweepCommander::ConvertData(const std::vector<daq::DataFilePtr>& blocks)
{
    std::vector<Data_OpenLoopDataPoint> points;
    ForEachSample(blocks, [&](const SampleView& sample) {
        // Input first, output second. The velocity stays raw here, unlike in the closed sweep,
        // where both signals are scaled.
        points.push_back({sample.Time(), sample.Scaled(signal_id::kCurrentMeasured), sample.Raw(kVelocityFeedback)});
    });
    return points;
}

// ------------------------------------------------------ closed-loop sweep

ClosedLoopVelocity_FrequencySweepCommander::ClosedLoopVelocity_FrequencySweepCommander(
    const AutoTuneTestSettings& settings, const CommanderCallbacks& callbacks,
    const FrequencySweepFrequenciesConfig& frequencies, HostResources* drive, ChannelResources* link,
    daq::IDataAcquisition* acquisition)
    : WaveformSweepCommander({.target = status::Waveform::kVelocity,
                              .recorded = {kVelocityFeedback, kVelocityTarget},
                              .trigger = kCurrentTarget,
                              .limits = {.velocity = true},
                              .record = "closed"},
                             settings, callbacks, frequencies, drive, link, acquisition)
{}

ClosedLoopVelocity_FrequencySweepCommander::~ClosedLoopVelocity_FrequencySweepCommander()
{
    StopTask();
}

// With test velocities of 1000 and 2000 drive units and a factor of 0.06, the amplitude is 2000 *
// 0.06 / 10 = 12 working units.
double ClosedLoopVelocity_FrequencySweepCommander::TestAmplitude() const
{
    return std::max(settings_.velocity1, settings_.velocity2) * WorkingVelocityPerDriveUnit(drive_) / 10;
}

double ClosedLoopVelocity_FrequencySweepCommander::DetermineInitialAmplitude()
{
    return TestAmplitude();
}

bool ClosedLoopVelocity_FrequencySweepCommander::IncreaseAmplitude(double& amplitude)
{
    // The ceiling equals the first amplitude, which leaves nothing to double into.
    return DoubleUpTo(TestAmplitude(), amplitude);
}

void ClosedLoopVelocity_FrequencySweepCommander::StartExcitation(double frequency, double amplitude)
{
    // The generator takes counts: 12 units at 100 counts per unit are sent as 1200.
    StartSine(frequency, amplitude * Scaling().velocityCountsPerUnit);
}

std::vector<Data_OpenLoopDataPoint>
ClosedLoopVelocity_FrequencySweepCommander::ConvertData(const std::vector<daq::DataFilePtr>& blocks)
{
    std::vector<Data_OpenLoopDataPoint> points;
    ForEachSample(blocks, [&](const SampleView& sample) {
        points.push_back({sample.Time(), sample.Scaled(kVelocityTarget), sample.Scaled(kVelocityFeedback)});
    });
    return points;
}

// --------------------------------------------------------------------- step

ClosedLoopVelocity_StepResponseCommander::ClosedLoopVelocity_StepResponseCommander(
    const AutoTuneTestSettings& settings, const CommanderCallbacks& callbacks, double amplitude,
    daq::IDataAcquisition* acquisition, HostResources* drive, ChannelResources* link)
    : WaveformStepCommander(
          {.target = status::Waveform::kVelocity, .commanded = kVelocityTarget, .measured = kVelocityFeedback},
          settings, callbacks, amplitude, acquisition, drive, link)
{}

ClosedLoopVelocity_StepResponseCommander::~ClosedLoopVelocity_StepResponseCommander()
{
    StopTask();
}

}  // namespace jov::motion::host::AutoTune
