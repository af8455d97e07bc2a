#include "procedures/autotune/VelocityLoopCommanders.h"

#include "control/resources/HostResources.h"
#include "daq/signals/SignalFactory.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "model/status/Waveform.h"
#include "model/units/WorkingUnits.h"
#include "procedures/autotune/CommanderSupport.h"
#include "procedures/autotune/AutoTuneDataCollector.h"
#include "procedures/autotune/AutoTuneException.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace jov::motion::host::AutoTune {

namespace daq = DataAcquisition;
namespace status = drive::model::status;
using signal_id::kCurrentTarget;
using signal_id::kVelocityFeedback;

namespace {

// A sine of the target (amplitude in the drive's units), then the settle time:
// ten periods for the loop on drives that start the wave at once, else 2 s.
// Frequency 0 holds the wave at its offset (an infinite period).
void StartSine(const WaveformAccess& waveform, int target, double amplitude, double frequency)
{
    status::SineWave wave;
    wave.SetTarget(target);
    wave.SetAmplitude(amplitude);
    wave.SetOffset(0);
    wave.SetSymmetry(0.5);
    wave.SetPeriod(1 / frequency);
    WriteOrFail(waveform, wave);
    if (waveform.GetProtocolIndex() >= kFirstTenPeriodSettleIndex) {
        if (frequency > 0)
            Sleep(std::llround(10 * 1000 / frequency));
    } else {
        Sleep(2000);
    }
}

}  // namespace

double WorkingVelocityPerDriveUnit(HostResources* drive)
{
    const auto model = drive::model::GetDriveModel(drive->GetController(), drive::model::kWorkingModel);
    const auto* units = model->GetApplication().workingUnits.GetWorkingUnits();
    return units != nullptr ? units->ToUserUnits(kVelocityUnits, 1.0) : 1.0;
}

double VelocityStepAmplitude(HostResources* drive, const AutoTuneTestSettings& settings)
{
    return WorkingVelocityPerDriveUnit(drive) * settings.velocity1 / 10;
}

// ------------------------------------------------------- open-loop sweep

OpenLoopVelocity_FrequencySweepCommander::OpenLoopVelocity_FrequencySweepCommander(
    const AutoTuneTestSettings& settings, const CommanderCallbacks& callbacks,
    const FrequencySweepFrequenciesConfig& frequencies, HostResources* drive, ChannelResources* link,
    daq::IDataAcquisition* acquisition)
    : FrequencySweepCommanderBase(settings, callbacks, frequencies, drive, link, acquisition)
{
    for (const std::int32_t id : {kVelocityFeedback, signal_id::kCurrentMeasured})
        signals_.push_back(daq::CreateSignal(id, Scaling()));
}

OpenLoopVelocity_FrequencySweepCommander::~OpenLoopVelocity_FrequencySweepCommander()
{
    StopTask();
}

double OpenLoopVelocity_FrequencySweepCommander::DetermineInitialAmplitude()
{
    // A proportional gain of 0 allows any current: the test current then.
    return std::min(settings_.maxAmplitude, kLargestVoltage / gainsManager_.GetCurrentGains().values[0]);
}

void OpenLoopVelocity_FrequencySweepCommander::PrepareTest()
{
    test_ = std::make_unique<WaveformTestMode>(drive_->GetController());
    // The generator holds no current when the test mode starts.
    StartExcitation(0, 0);
    test_->Activate(status::Waveform::kCurrent);
}

bool OpenLoopVelocity_FrequencySweepCommander::IncreaseAmplitude(double& amplitude)
{
    return DoubleUpTo(settings_.maxAmplitude, amplitude);
}

void OpenLoopVelocity_FrequencySweepCommander::ConfigureCollection(AutoTuneDataCollector& collector, double, double,
                                                                   std::int32_t rateIndex)
{
    WriteCollection(collector, signals_, rateIndex, kCurrentTarget, 0.0);
}

void OpenLoopVelocity_FrequencySweepCommander::StartExcitation(double frequency, double amplitude)
{
    currentLoopSaturated_ = false;
    StartSine(Waveform(), status::Waveform::kCurrent, amplitude, frequency);
}

void OpenLoopVelocity_FrequencySweepCommander::StopExcitation()
{
    eventMonitor_.Refresh();
    if (eventMonitor_.IsCurrentLoopSaturated()) {
        ReportMessage("Current Loop Saturated is Active.");
        currentLoopSaturated_ = true;
    }
}

std::vector<Data_OpenLoopDataPoint>
OpenLoopVelocity_FrequencySweepCommander::ConvertData(const std::vector<daq::DataFilePtr>& blocks)
{
    std::vector<Data_OpenLoopDataPoint> points;
    ForEachSample(blocks, [&](const SampleView& sample) {
        points.push_back({sample.Time(), sample.Scaled(signal_id::kCurrentMeasured), sample.Raw(kVelocityFeedback)});
    });
    return points;
}

void OpenLoopVelocity_FrequencySweepCommander::CheckData(const std::vector<Data_OpenLoopDataPoint>&)
{
    eventMonitor_.Refresh();
    RefuseLimitsAndFaults(eventMonitor_, {.velocity = true}, "open");
}

void OpenLoopVelocity_FrequencySweepCommander::EndTest()
{
    if (const auto test = std::move(test_)) {
        ClearWaveform();
        test->Stop();
    }
}

// ------------------------------------------------------ closed-loop sweep

ClosedLoopVelocity_FrequencySweepCommander::ClosedLoopVelocity_FrequencySweepCommander(
    const AutoTuneTestSettings& settings, const CommanderCallbacks& callbacks,
    const FrequencySweepFrequenciesConfig& frequencies, HostResources* drive, ChannelResources* link,
    daq::IDataAcquisition* acquisition)
    : FrequencySweepCommanderBase(settings, callbacks, frequencies, drive, link, acquisition)
{
    for (const std::int32_t id : {kVelocityFeedback, signal_id::kVelocityTarget})
        signals_.push_back(daq::CreateSignal(id, Scaling()));
}

ClosedLoopVelocity_FrequencySweepCommander::~ClosedLoopVelocity_FrequencySweepCommander()
{
    StopTask();
}

double ClosedLoopVelocity_FrequencySweepCommander::TestAmplitude() const
{
    return std::max(settings_.velocity1, settings_.velocity2) * WorkingVelocityPerDriveUnit(drive_) / 10;
}

double ClosedLoopVelocity_FrequencySweepCommander::DetermineInitialAmplitude()
{
    return TestAmplitude();
}

void ClosedLoopVelocity_FrequencySweepCommander::PrepareTest()
{
    test_ = std::make_unique<WaveformTestMode>(drive_->GetController());
    ClearWaveform();
    test_->Activate(status::Waveform::kVelocity);
}

bool ClosedLoopVelocity_FrequencySweepCommander::IncreaseAmplitude(double& amplitude)
{
    return DoubleUpTo(TestAmplitude(), amplitude);
}

void ClosedLoopVelocity_FrequencySweepCommander::ConfigureCollection(AutoTuneDataCollector& collector, double, double,
                                                                     std::int32_t rateIndex)
{
    WriteCollection(collector, signals_, rateIndex, kCurrentTarget, 0.0);
}

void ClosedLoopVelocity_FrequencySweepCommander::StartExcitation(double frequency, double amplitude)
{
    StartSine(Waveform(), status::Waveform::kVelocity, amplitude * Scaling().velocityCountsPerUnit, frequency);
}

void ClosedLoopVelocity_FrequencySweepCommander::StopExcitation()
{
    eventMonitor_.Refresh();
    if (eventMonitor_.IsCurrentLoopSaturated())
        ReportMessage("Current Loop Saturated is Active.");
}

std::vector<Data_OpenLoopDataPoint>
ClosedLoopVelocity_FrequencySweepCommander::ConvertData(const std::vector<daq::DataFilePtr>& blocks)
{
    std::vector<Data_OpenLoopDataPoint> points;
    ForEachSample(blocks, [&](const SampleView& sample) {
        points.push_back({sample.Time(), sample.Scaled(signal_id::kVelocityTarget), sample.Scaled(kVelocityFeedback)});
    });
    return points;
}

void ClosedLoopVelocity_FrequencySweepCommander::CheckData(const std::vector<Data_OpenLoopDataPoint>&)
{
    eventMonitor_.Refresh();
    RefuseLimitsAndFaults(eventMonitor_, {.velocity = true}, "closed");
}

void ClosedLoopVelocity_FrequencySweepCommander::EndTest()
{
    if (const auto test = std::move(test_)) {
        ClearWaveform();
        test->Stop();
    }
}

// --------------------------------------------------------------------- step

ClosedLoopVelocity_StepResponseCommander::ClosedLoopVelocity_StepResponseCommander(
    const AutoTuneTestSettings& settings, const CommanderCallbacks& callbacks, double amplitude,
    daq::IDataAcquisition* acquisition, HostResources* drive, ChannelResources* link)
    : StepResponseCommanderBase(settings, callbacks, amplitude, acquisition, drive, link)
{
    for (const std::int32_t id : {kVelocityFeedback, signal_id::kVelocityTarget})
        signals_.push_back(daq::CreateSignal(id, Scaling()));
}

ClosedLoopVelocity_StepResponseCommander::~ClosedLoopVelocity_StepResponseCommander()
{
    StopTask();
}

void ClosedLoopVelocity_StepResponseCommander::PrepareTest()
{
    test_ = std::make_unique<WaveformTestMode>(drive_->GetController());
}

void ClosedLoopVelocity_StepResponseCommander::ConfigureCollection(AutoTuneDataCollector& collector, double amplitude)
{
    WriteCollection(collector, signals_, 2, signal_id::kVelocityTarget, 0.1 * amplitude);
}

void ClosedLoopVelocity_StepResponseCommander::StartStep(double amplitude)
{
    const double half = amplitude * Scaling().velocityCountsPerUnit * 0.5;
    status::SquareWave wave;
    wave.SetTarget(status::Waveform::kVelocity);
    wave.SetAmplitude(half);
    wave.SetOffset(half);
    wave.SetSymmetry(0.5);
    wave.SetPeriod(4);
    WriteOrFail(Waveform(), wave);
    test_->Activate(status::Waveform::kVelocity);
}

void ClosedLoopVelocity_StepResponseCommander::StopStep()
{
    ClearWaveform();
}

std::vector<StepPoint>
ClosedLoopVelocity_StepResponseCommander::ConvertData(const std::vector<daq::DataFilePtr>& blocks)
{
    std::vector<StepPoint> points;
    ForEachSample(blocks, [&](const SampleView& sample) {
        points.push_back({sample.Time(), sample.Scaled(signal_id::kVelocityTarget), sample.Scaled(kVelocityFeedback)});
    });
    return points;
}

void ClosedLoopVelocity_StepResponseCommander::EndTest()
{
    if (const auto test = std::move(test_)) {
        ClearWaveform();
        test->Stop();
    }
}

}  // namespace jov::motion::host::AutoTune
