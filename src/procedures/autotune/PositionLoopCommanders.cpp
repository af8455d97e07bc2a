#include "procedures/autotune/PositionLoopCommanders.h"

#include "config/cache/ObjectIds.h"
#include "config/cache/CacheEditor.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/HostResources.h"
#include "daq/DataAcquisitionException.h"
#include "daq/signals/SignalFactory.h"
#include "model/DriveModel.h"
#include "model/devices/FeedbackDevices.h"
#include "model/status/Waveform.h"
#include "model/units/WorkingUnits.h"
#include "procedures/autotune/CommanderSupport.h"
#include "procedures/autotune/AutoTuneDataCollector.h"
#include "procedures/autotune/AutoTuneException.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>
#include <thread>

namespace jov::motion::host::AutoTune {

namespace daq = DataAcquisition;
namespace status = drive::model::status;
using namespace signal_id;

namespace {

constexpr int kPositionWave = status::Waveform::kPosition;
constexpr int kPositionFeedbackSlot = 6;
constexpr std::int32_t kSearchRateIndex = 4;
constexpr std::int32_t kStepRateIndex = 2;
constexpr double kStepPeriod = 4.0;  // s: each level held for half of it

// The position loop's state; its first parameter is the measured position (counts).
using jov::motion::drive::config::kPositionLoopState;
constexpr int kMeasuredParameter = 0;

// A sine of one loop's command; a zero frequency is no wave at all (a period
// of 0 holds the offset), where an infinite period would reach the drive as
// whatever its largest period is.
void StartSine(const WaveformAccess& waveform, int target, double frequency, double amplitude, double offset)
{
    status::SineWave wave;
    wave.SetTarget(target);
    wave.SetAmplitude(amplitude);
    wave.SetOffset(offset);
    wave.SetSymmetry(0.5);
    wave.SetPeriod(frequency > 0 ? 1 / frequency : 0.0);
    WriteOrFail(waveform, wave);
    // Ten periods for the loop to settle on drives that start the wave at once.
    if (waveform.GetProtocolIndex() >= kFirstTenPeriodSettleIndex) {
        if (frequency > 0)
            Sleep(std::llround(10 * 1000 / frequency));
    } else {
        Sleep(2000);
    }
}

// The position the drive measures, read into the cache through the requester
// of a link; false when the drive does not answer.
bool ReadPositionMeasured(ChannelResources& link, HostResources& drive, std::int32_t& position)
{
    comm::ObjectRequester requester = link.CreateRequester();
    if (!requester.TransferParameter(kPositionLoopState, kMeasuredParameter, true, true))
        return false;
    const drive::config::CacheEditor* editor = drive.GetCacheEditor();
    return editor != nullptr && editor->getValue<std::int32_t>(kPositionLoopState, kMeasuredParameter, position);
}

// The raw position of every sample, less their mean: the position's swing
// without where the motor happened to stand.
std::vector<double> CenteredPositions(const std::vector<daq::DataFilePtr>& blocks)
{
    std::vector<double> positions;
    ForEachSample(blocks, [&](const SampleView& sample) { positions.push_back(sample.Raw(kPositionMeasured)); });
    double mean = 0;
    for (const double position : positions)
        mean += position;
    if (!positions.empty())
        mean /= static_cast<double>(positions.size());
    for (double& position : positions)
        position -= mean;
    return positions;
}

// Replaces a test that runs with a new one: the old one gives the drive back first.
void RenewTest(std::unique_ptr<WaveformTestMode>& test, HostResources* drive)
{
    if (const auto old = std::move(test))
        old->Stop();
    test = std::make_unique<WaveformTestMode>(drive->GetController());
}

void EndWaveformTest(std::unique_ptr<WaveformTestMode>& test, const std::function<void()>& clearWaveform)
{
    if (const auto ending = std::move(test)) {
        clearWaveform();
        ending->Stop();
    }
}

}  // namespace

double HalfElectricalCycle(const drive::model::DriveModel& model, double positionCountsPerUnit)
{
    const auto* feedback = dynamic_cast<const drive::model::Device_Feedback*>(
        model.GetDevice(kPositionFeedbackSlot, drive::model::DriveModel::kDriveLevel));
    if (feedback == nullptr)
        throw AutoTuneException("No feedback device serves the position loop: the size of the position test is "
                                "unknown.",
                                2);
    const double poles = model.GetElectrical().GetMotor().poles;
    const double perRevolution = feedback->GetPositionCountsPerUnit();
    if (!(poles > 0) || !(perRevolution > 0) || !(positionCountsPerUnit > 0))
        throw AutoTuneException("The motor's poles or the feedback's counts are not set: the size of the position "
                                "test is unknown.",
                                2);
    return 0.5 * (perRevolution / poles) / positionCountsPerUnit;
}

double TestVelocityAmplitude(const drive::model::DriveModel& model, const AutoTuneTestSettings& settings)
{
    const auto* units = model.GetApplication().workingUnits.GetWorkingUnits();
    const double perUnit = units != nullptr ? units->ToUserUnits(kVelocityUnits, 1.0) : 1.0;
    return std::max(settings.velocity1, settings.velocity2) * perUnit / 10;
}

// ------------------------------------------------- open loop around current

OpenLoopPositionAroundCurrent_FrequencySweepCommander::OpenLoopPositionAroundCurrent_FrequencySweepCommander(
    const AutoTuneTestSettings& settings, const CommanderCallbacks& callbacks,
    const FrequencySweepFrequenciesConfig& frequencies, HostResources* drive, ChannelResources* link,
    daq::IDataAcquisition* acquisition)
    : FrequencySweepCommanderBase(settings, callbacks, frequencies, drive, link, acquisition)
{
    for (const std::int32_t id : {kPositionMeasured, kCurrentTarget})
        signals_.push_back(daq::CreateSignal(id, Scaling()));
}

OpenLoopPositionAroundCurrent_FrequencySweepCommander::~OpenLoopPositionAroundCurrent_FrequencySweepCommander()
{
    StopTask();
}

double OpenLoopPositionAroundCurrent_FrequencySweepCommander::DetermineInitialAmplitude()
{
    if (GetFrequencies().empty())
        throw AutoTuneException("The sweep has no test frequency to find its amplitude at.", 2);
    const double frequency = GetFrequencies().front();
    const double noise = MeasureCurrentNoise();
    const double step = settings_.maxAmplitude / 10;
    double amplitude = noise;
    if (!eventMonitor_.ClearCurrentLoopSaturated())
        throw AutoTuneException("Failed to clear current loop saturated event.", 6);
    PrepareTest();
    AutoTuneDataCollector collector(acquisition_, link_);
    ConfigureCollection(collector, amplitude, frequency, kSearchRateIndex);
    currentLoopSaturated_ = false;
    while (!currentLoopSaturated_) {
        if (!IsRunning() || collector.HasStopped())
            break;
        StartExcitation(frequency, amplitude);
        const std::size_t before = collector.GetBlockCount();
        StartAcquisition();
        WaitForRecord(collector, before);
        acquisition_->Stop();
        StopExcitation();
        collector.TakeData();
        if (currentLoopSaturated_) {
            amplitude -= step;
            if (noise > amplitude)
                throw AutoTuneException("Failed to find a valid open loop amplitude.", 104);
        } else {
            ReportMessage("Did not experience current loop saturated. Increasing amplitude.");
            amplitude += step;
            if (settings_.maxAmplitude <= amplitude)
                break;
        }
        RefuseLimitsAndFaults("open");
    }
    if (!IsRunning())
        return 0;
    if (collector.HasStopped())
        throw AutoTuneException("Failed calculate open loop amplitude.", 104);
    ClearWaveform();
    if (!eventMonitor_.ClearCurrentLoopSaturated())
        throw AutoTuneException("Failed to clear current loop saturated event.", 6);
    std::ostringstream line;
    line << "Calculated an initial open loop amplitude of " << amplitude << " Amps.";
    ReportMessage(line.str());
    return amplitude;
}

void OpenLoopPositionAroundCurrent_FrequencySweepCommander::RefuseLimitsAndFaults(const char* collecting)
{
    eventMonitor_.Refresh();
    AutoTune::RefuseLimitsAndFaults(eventMonitor_, {.position = true, .velocity = true}, collecting);
}

void OpenLoopPositionAroundCurrent_FrequencySweepCommander::PrepareTest()
{
    RenewTest(test_, drive_);
    // No excitation until the first frequency: the current test mode starts on nothing.
    StartExcitation(0, 0);
    test_->Activate(status::Waveform::kCurrent);
}

bool OpenLoopPositionAroundCurrent_FrequencySweepCommander::IncreaseAmplitude(double& amplitude)
{
    return DoubleUpTo(settings_.maxAmplitude, amplitude);
}

void OpenLoopPositionAroundCurrent_FrequencySweepCommander::ConfigureCollection(AutoTuneDataCollector& collector,
                                                                                double, double, std::int32_t rateIndex)
{
    WriteCollection(collector, signals_, rateIndex, kCurrentTarget, 0.0);
}

void OpenLoopPositionAroundCurrent_FrequencySweepCommander::StartExcitation(double frequency, double amplitude)
{
    currentLoopSaturated_ = false;
    StartSine(Waveform(), status::Waveform::kCurrent, frequency, amplitude, 0);
}

void OpenLoopPositionAroundCurrent_FrequencySweepCommander::StopExcitation()
{
    eventMonitor_.Refresh();
    if (eventMonitor_.IsCurrentLoopSaturated()) {
        ReportMessage("Current Loop Saturated is Active.");
        currentLoopSaturated_ = true;
    }
}

std::vector<Data_OpenLoopDataPoint>
OpenLoopPositionAroundCurrent_FrequencySweepCommander::ConvertData(const std::vector<daq::DataFilePtr>& blocks)
{
    const std::vector<double> positions = CenteredPositions(blocks);
    std::vector<Data_OpenLoopDataPoint> points;
    ForEachSample(blocks, [&](const SampleView& sample) {
        points.push_back({sample.Time(), sample.Scaled(kCurrentTarget), positions[points.size()]});
    });
    return points;
}

void OpenLoopPositionAroundCurrent_FrequencySweepCommander::CheckData(const std::vector<Data_OpenLoopDataPoint>&)
{
    RefuseLimitsAndFaults("open");
}

void OpenLoopPositionAroundCurrent_FrequencySweepCommander::EndTest()
{
    EndWaveformTest(test_, [this] { ClearWaveform(); });
}

// ------------------------------------------------------ closed-loop position

ClosedLoopPosition_FrequencySweepCommander::ClosedLoopPosition_FrequencySweepCommander(
    const AutoTuneTestSettings& settings, const CommanderCallbacks& callbacks,
    const FrequencySweepFrequenciesConfig& frequencies, HostResources* drive, ChannelResources* link,
    daq::IDataAcquisition* acquisition)
    : FrequencySweepCommanderBase(settings, callbacks, frequencies, drive, link, acquisition)
{
    for (const std::int32_t id : {kPositionMeasured, kPositionTarget})
        signals_.push_back(daq::CreateSignal(id, Scaling()));
}

ClosedLoopPosition_FrequencySweepCommander::~ClosedLoopPosition_FrequencySweepCommander()
{
    StopTask();
}

double ClosedLoopPosition_FrequencySweepCommander::DetermineInitialAmplitude()
{
    return HalfElectricalCycle(GetDriveModel(), Scaling().positionCountsPerUnit);
}

void ClosedLoopPosition_FrequencySweepCommander::PrepareTest()
{
    if (!ReadPositionMeasured(*link_, *drive_, startPosition_))
        throw AutoTuneException("Failed to setup ClosedLoopPosition_FrequencySweepCommander.", 5);
    RenewTest(test_, drive_);
    ClearWaveform();
    test_->Activate(kPositionWave);
}

bool ClosedLoopPosition_FrequencySweepCommander::IncreaseAmplitude(double&)
{
    return false;
}

void ClosedLoopPosition_FrequencySweepCommander::ConfigureCollection(AutoTuneDataCollector& collector, double, double,
                                                                     std::int32_t rateIndex)
{
    WriteCollection(collector, signals_, rateIndex, kPositionTarget, startPosition_ / Scaling().positionCountsPerUnit);
}

void ClosedLoopPosition_FrequencySweepCommander::StartExcitation(double frequency, double amplitude)
{
    StartSine(Waveform(), kPositionWave, frequency, amplitude * Scaling().positionCountsPerUnit, startPosition_);
}

void ClosedLoopPosition_FrequencySweepCommander::StopExcitation()
{
    eventMonitor_.Refresh();
    if (eventMonitor_.IsCurrentLoopSaturated())
        ReportMessage("Current Loop Saturated is Active.");
}

std::vector<Data_OpenLoopDataPoint>
ClosedLoopPosition_FrequencySweepCommander::ConvertData(const std::vector<daq::DataFilePtr>& blocks)
{
    std::vector<Data_OpenLoopDataPoint> points;
    ForEachSample(blocks, [&](const SampleView& sample) {
        points.push_back({sample.Time(), sample.Scaled(kPositionTarget), sample.Scaled(kPositionMeasured)});
    });
    return points;
}

void ClosedLoopPosition_FrequencySweepCommander::CheckData(const std::vector<Data_OpenLoopDataPoint>&)
{
    eventMonitor_.Refresh();
    RefuseLimitsAndFaults(eventMonitor_, {.position = true}, "closed");
}

void ClosedLoopPosition_FrequencySweepCommander::EndTest()
{
    EndWaveformTest(test_, [this] { ClearWaveform(); });
}

// ------------------------------------------------ open loop around velocity

OpenLoopPositionAroundVelocity_FrequencySweepCommander::OpenLoopPositionAroundVelocity_FrequencySweepCommander(
    const AutoTuneTestSettings& settings, const CommanderCallbacks& callbacks,
    const FrequencySweepFrequenciesConfig& frequencies, HostResources* drive, ChannelResources* link,
    daq::IDataAcquisition* acquisition)
    : FrequencySweepCommanderBase(settings, callbacks, frequencies, drive, link, acquisition)
{
    for (const std::int32_t id : {kVelocityTarget, kPositionMeasured})
        signals_.push_back(daq::CreateSignal(id, Scaling()));
}

OpenLoopPositionAroundVelocity_FrequencySweepCommander::~OpenLoopPositionAroundVelocity_FrequencySweepCommander()
{
    StopTask();
}

double OpenLoopPositionAroundVelocity_FrequencySweepCommander::DetermineInitialAmplitude()
{
    return TestVelocityAmplitude(GetDriveModel(), settings_);
}

void OpenLoopPositionAroundVelocity_FrequencySweepCommander::PrepareTest()
{
    RenewTest(test_, drive_);
    ClearWaveform();
    test_->Activate(status::Waveform::kVelocity);
}

bool OpenLoopPositionAroundVelocity_FrequencySweepCommander::IncreaseAmplitude(double& amplitude)
{
    return DoubleUpTo(TestVelocityAmplitude(GetDriveModel(), settings_), amplitude);
}

void OpenLoopPositionAroundVelocity_FrequencySweepCommander::ConfigureCollection(AutoTuneDataCollector& collector,
                                                                                 double, double, std::int32_t rateIndex)
{
    WriteCollection(collector, signals_, rateIndex, kVelocityTarget, 0.0);
}

void OpenLoopPositionAroundVelocity_FrequencySweepCommander::StartExcitation(double frequency, double amplitude)
{
    StartSine(Waveform(), status::Waveform::kVelocity, frequency, amplitude * Scaling().velocityCountsPerUnit, 0);
}

void OpenLoopPositionAroundVelocity_FrequencySweepCommander::StopExcitation()
{
    eventMonitor_.Refresh();
    if (eventMonitor_.IsCurrentLoopSaturated())
        ReportMessage("Current Loop Saturated is Active.");
}

std::vector<Data_OpenLoopDataPoint>
OpenLoopPositionAroundVelocity_FrequencySweepCommander::ConvertData(const std::vector<daq::DataFilePtr>& blocks)
{
    const std::vector<double> positions = CenteredPositions(blocks);
    std::vector<Data_OpenLoopDataPoint> points;
    ForEachSample(blocks, [&](const SampleView& sample) {
        points.push_back({sample.Time(), sample.Raw(kVelocityTarget), positions[points.size()]});
    });
    return points;
}

void OpenLoopPositionAroundVelocity_FrequencySweepCommander::CheckData(const std::vector<Data_OpenLoopDataPoint>&)
{
    eventMonitor_.Refresh();
    RefuseLimitsAndFaults(eventMonitor_, {.position = true, .velocity = true}, "open");
}

void OpenLoopPositionAroundVelocity_FrequencySweepCommander::EndTest()
{
    EndWaveformTest(test_, [this] { ClearWaveform(); });
}

// --------------------------------------------------------------------- step

ClosedLoopPosition_StepResponseCommander::ClosedLoopPosition_StepResponseCommander(
    const AutoTuneTestSettings& settings, const CommanderCallbacks& callbacks, double amplitude,
    daq::IDataAcquisition* acquisition, HostResources* drive, ChannelResources* link)
    : StepResponseCommanderBase(settings, callbacks, amplitude, acquisition, drive, link)
{
    for (const std::int32_t id : {kPositionMeasured, kPositionTarget})
        signals_.push_back(daq::CreateSignal(id, Scaling()));
}

ClosedLoopPosition_StepResponseCommander::~ClosedLoopPosition_StepResponseCommander()
{
    StopTask();
}

double ClosedLoopPosition_StepResponseCommander::StartInUnits() const
{
    return startPosition_ / Scaling().positionCountsPerUnit;
}

void ClosedLoopPosition_StepResponseCommander::PrepareTest()
{
    if (!ReadPositionMeasured(*link_, *drive_, startPosition_))
        throw AutoTuneException("Failed to setup ClosedLoopPosition_StepResponseCommander.", 5);
    RenewTest(test_, drive_);
    // Read again through the drive's own link: the step starts where the motor stands now.
    ChannelResources* driveLink = drive_->GetLink(drive_->SelectLink(0));
    if (driveLink == nullptr || !ReadPositionMeasured(*driveLink, *drive_, startPosition_))
        throw AutoTuneException("Failed to read position measured.", 0);
}

void ClosedLoopPosition_StepResponseCommander::ConfigureCollection(AutoTuneDataCollector& collector, double amplitude)
{
    WriteCollection(collector, signals_, kStepRateIndex, kPositionTarget, 0.1 * amplitude + StartInUnits());
}

void ClosedLoopPosition_StepResponseCommander::StartStep(double amplitude)
{
    const double half = amplitude * Scaling().positionCountsPerUnit * 0.5;
    status::SquareWave wave;
    wave.SetTarget(kPositionWave);
    wave.SetAmplitude(half);
    wave.SetOffset(startPosition_ + half);
    wave.SetSymmetry(0.5);
    wave.SetPeriod(kStepPeriod);
    WriteOrFail(Waveform(), wave);
    test_->Activate(kPositionWave);
}

void ClosedLoopPosition_StepResponseCommander::StopStep()
{
    ClearWaveform();
}

std::vector<StepPoint>
ClosedLoopPosition_StepResponseCommander::ConvertData(const std::vector<daq::DataFilePtr>& blocks)
{
    const double start = StartInUnits();
    std::vector<StepPoint> points;
    ForEachSample(blocks, [&](const SampleView& sample) {
        points.push_back(
            {sample.Time(), sample.Scaled(kPositionTarget) - start, sample.Scaled(kPositionMeasured) - start});
    });
    return points;
}

void ClosedLoopPosition_StepResponseCommander::EndTest()
{
    EndWaveformTest(test_, [this] { ClearWaveform(); });
}

}  // namespace jov::motion::host::AutoTune
