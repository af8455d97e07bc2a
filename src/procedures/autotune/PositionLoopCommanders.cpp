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

// The position loop's state; its first parameter is the measured position (counts).
using jov::motion::drive::config::kPositionLoopState;
constexpr int kMeasuredParameter = 0;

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
    : WaveformSweepCommander({.target = status::Waveform::kCurrent,
                              .recorded = {kPositionMeasured, kCurrentTarget},
                              .trigger = kCurrentTarget,
                              .limits = {.position = true, .velocity = true},
                              .record = "open"},
                             settings, callbacks, frequencies, drive, link, acquisition)
{}

OpenLoopPositionAroundCurrent_FrequencySweepCommander::~OpenLoopPositionAroundCurrent_FrequencySweepCommander()
{
    StopTask();
}

double OpenLoopPositionAroundCurrent_FrequencySweepCommander::DetermineInitialAmplitude()
{
    if (GetFrequencies().empty())
        throw AutoTuneException("The sweep has no test frequency to find its amplitude at.", 2);
    AmplitudeSearch search;
    search.frequency = GetFrequencies().front();
    search.recorded = [this] { CheckLimits("open"); };
    search.clearWaveform = true;
    return SearchInitialAmplitude(search);
}

bool OpenLoopPositionAroundCurrent_FrequencySweepCommander::IncreaseAmplitude(double& amplitude)
{
    return DoubleUpTo(settings_.maxAmplitude, amplitude);
}

void OpenLoopPositionAroundCurrent_FrequencySweepCommander::StartExcitation(double frequency, double amplitude)
{
    currentLoopSaturated_ = false;
    StartSine(frequency, amplitude);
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

// ------------------------------------------------------ closed-loop position

ClosedLoopPosition_FrequencySweepCommander::ClosedLoopPosition_FrequencySweepCommander(
    const AutoTuneTestSettings& settings, const CommanderCallbacks& callbacks,
    const FrequencySweepFrequenciesConfig& frequencies, HostResources* drive, ChannelResources* link,
    daq::IDataAcquisition* acquisition)
    : WaveformSweepCommander({.target = kPositionWave,
                              .recorded = {kPositionMeasured, kPositionTarget},
                              .trigger = kPositionTarget,
                              .limits = {.position = true},
                              .record = "closed"},
                             settings, callbacks, frequencies, drive, link, acquisition)
{}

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
    WaveformSweepCommander::PrepareTest();
}

bool ClosedLoopPosition_FrequencySweepCommander::IncreaseAmplitude(double&)
{
    return false;
}

double ClosedLoopPosition_FrequencySweepCommander::TriggerLevel() const
{
    return startPosition_ / Scaling().positionCountsPerUnit;
}

void ClosedLoopPosition_FrequencySweepCommander::StartExcitation(double frequency, double amplitude)
{
    StartSine(frequency, amplitude * Scaling().positionCountsPerUnit, startPosition_);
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

// ------------------------------------------------ open loop around velocity

OpenLoopPositionAroundVelocity_FrequencySweepCommander::OpenLoopPositionAroundVelocity_FrequencySweepCommander(
    const AutoTuneTestSettings& settings, const CommanderCallbacks& callbacks,
    const FrequencySweepFrequenciesConfig& frequencies, HostResources* drive, ChannelResources* link,
    daq::IDataAcquisition* acquisition)
    : WaveformSweepCommander({.target = status::Waveform::kVelocity,
                              .recorded = {kVelocityTarget, kPositionMeasured},
                              .trigger = kVelocityTarget,
                              .limits = {.position = true, .velocity = true},
                              .record = "open"},
                             settings, callbacks, frequencies, drive, link, acquisition)
{}

OpenLoopPositionAroundVelocity_FrequencySweepCommander::~OpenLoopPositionAroundVelocity_FrequencySweepCommander()
{
    StopTask();
}

double OpenLoopPositionAroundVelocity_FrequencySweepCommander::DetermineInitialAmplitude()
{
    return TestVelocityAmplitude(GetDriveModel(), settings_);
}

bool OpenLoopPositionAroundVelocity_FrequencySweepCommander::IncreaseAmplitude(double& amplitude)
{
    return DoubleUpTo(TestVelocityAmplitude(GetDriveModel(), settings_), amplitude);
}

void OpenLoopPositionAroundVelocity_FrequencySweepCommander::StartExcitation(double frequency, double amplitude)
{
    StartSine(frequency, amplitude * Scaling().velocityCountsPerUnit);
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

// --------------------------------------------------------------------- step

ClosedLoopPosition_StepResponseCommander::ClosedLoopPosition_StepResponseCommander(
    const AutoTuneTestSettings& settings, const CommanderCallbacks& callbacks, double amplitude,
    daq::IDataAcquisition* acquisition, HostResources* drive, ChannelResources* link)
    : WaveformStepCommander({.target = kPositionWave, .commanded = kPositionTarget, .measured = kPositionMeasured},
                            settings, callbacks, amplitude, acquisition, drive, link)
{}

ClosedLoopPosition_StepResponseCommander::~ClosedLoopPosition_StepResponseCommander()
{
    StopTask();
}

void ClosedLoopPosition_StepResponseCommander::PrepareTest()
{
    if (!ReadPositionMeasured(*link_, *drive_, startCounts_))
        throw AutoTuneException("Failed to setup ClosedLoopPosition_StepResponseCommander.", 5);
    RenewTest();
    // Read again through the drive's own link: the step starts where the motor stands now.
    ChannelResources* driveLink = drive_->GetLink(drive_->SelectLink(0));
    if (driveLink == nullptr || !ReadPositionMeasured(*driveLink, *drive_, startCounts_))
        throw AutoTuneException("Failed to read position measured.", 0);
    // The test before let the motor go, and it may still drift: a step from where it stood a
    // moment ago would start with the drift's error, on a stiff loop as large as the step the
    // current limit allows. The loop holds it there first.
    HoldWhereTheMotorStands();
}

}  // namespace jov::motion::host::AutoTune
