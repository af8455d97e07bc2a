#include "procedures/autotune/CurrentLoopSweepCommanders.h"

#include "comm/AutoCommException.h"
#include "control/resources/HostResources.h"
#include "daq/DataAcquisitionException.h"
#include "daq/signals/SignalFactory.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "model/electrical/Motor.h"
#include "procedures/autotune/CommanderSupport.h"
#include "procedures/autotune/AutoTuneDataCollector.h"
#include "procedures/autotune/AutoTuneException.h"
#include "procedures/commutation/CommutationCommander.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <sstream>
#include <thread>

namespace jov::motion::host::AutoTune {

namespace daq = DataAcquisition;
using namespace signal_id;

namespace {

constexpr double kLowFrequency = 100.0;  // Hz: below it the excitation rides on an offset
constexpr std::int32_t kEstimationRateIndex = 6;

// Holds the estimation's temporary current-loop gains for as long as it
// lives and gives the drive its own gains back on every way out (a stop, a
// time-out, any failure), so that the test that follows never saves the
// temporary gains as the user's.
class TemporaryCurrentGains {
public:
    TemporaryCurrentGains(AutoTuneGainsManager& manager, const LoopGains& temporary,
                          std::function<void(const std::string&)> log)
        : manager_(manager), saved_(manager.GetCurrentGains()), log_(std::move(log))
    {
        manager_.StoreCurrentGains(temporary);
    }
    ~TemporaryCurrentGains()
    {
        if (!restored_) {
            try {
                manager_.StoreCurrentGains(saved_);
            } catch (const std::exception& failure) {
                log_(std::string("Failed to restore the current-loop gains: ") + failure.what());
            }
        }
    }
    TemporaryCurrentGains(const TemporaryCurrentGains&) = delete;
    TemporaryCurrentGains& operator=(const TemporaryCurrentGains&) = delete;

    // Gives the gains back now; a failure is raised.
    void Restore()
    {
        restored_ = true;
        manager_.StoreCurrentGains(saved_);
    }

private:
    AutoTuneGainsManager& manager_;
    const LoopGains saved_;
    std::function<void(const std::string&)> log_;
    bool restored_ = false;
};

// Refuses a current record after a bridge-disabling fault or with a current above the peak limit.
void RefuseCurrentRecord(AutoTuneEventMonitor& monitor, const std::vector<Data_OpenLoopDataPoint>& points,
                         double peakCurrentLimit)
{
    monitor.Refresh();
    RefuseLimitsAndFaults(monitor, {}, "open");
    for (const auto& point : points)
        if (point.output > peakCurrentLimit)
            throw AutoTuneException("Exceeded peak current limit while collecting open loop data.", kLimitOrFault);
}

}  // namespace

// ---------------------------------------------------------------- open loop

OpenLoopCurrent_FrequencySweepCommander::OpenLoopCurrent_FrequencySweepCommander(
    const AutoTuneTestSettings& settings, const CommanderCallbacks& callbacks,
    const FrequencySweepFrequenciesConfig& frequencies, HostResources* drive, ChannelResources* link,
    daq::IDataAcquisition* acquisition)
    : FrequencySweepCommanderBase(settings, callbacks, frequencies, drive, link, acquisition)
{
    for (const std::int32_t id : {kVoltageOutput, kBusVoltage, kCurrentMeasured})
        signals_.push_back(daq::CreateSignal(id, Scaling()));
}

OpenLoopCurrent_FrequencySweepCommander::~OpenLoopCurrent_FrequencySweepCommander()
{
    StopTask();
}

double OpenLoopCurrent_FrequencySweepCommander::DetermineInitialAmplitude()
{
    try {
        return EstimateAmplitude();
    } catch (const AutoComm::AutoCommException& failure) {
        throw AutoTuneException(failure.what(), FromAutoCommCode(failure.GetCode()));
    } catch (const daq::DataAcquisitionException& failure) {
        throw AutoTuneException(failure.what(), ToAutoTuneCode(failure.code));
    }
}

double OpenLoopCurrent_FrequencySweepCommander::EstimateAmplitude()
{
    LoopGains temporary;
    temporary.values[0] = kEstimationProportionalGain;
    temporary.values[1] = kEstimationIntegralGain;
    TemporaryCurrentGains gains(gainsManager_, temporary, [this](const std::string& line) { ReportMessage(line); });

    const double fullScale = Scaling().currentFullScale;
    // A brushless motor is first aligned: the drive's commutation commander holds the current on
    // the d axis at electrical angle 0, where it makes no torque. A motor without commutation
    // (brushed, voice coil) has no commander and nothing to align: the drive's test generator holds
    // the same current through the current loop.
    std::unique_ptr<AutoComm::Post1_0CommutationCommander> commander;
    std::unique_ptr<ClosedLoopCurrentLoopTestCommander> held;
    if (MotorHasCommutation()) {
        commander = std::make_unique<AutoComm::Post1_0CommutationCommander>(fullScale, 0, 0, link_, drive_);
        commander->Initialize();
    } else {
        held = std::make_unique<ClosedLoopCurrentLoopTestCommander>(fullScale, settings_.busVoltage, link_);
        held->Initialize();
    }
    // The held current ends on every way out, a failure included.
    const auto release = [&] {
        if (commander != nullptr)
            commander->Shutdown();
        if (const auto test = std::move(held))
            test->RestoreInitialState();
    };
    try {
        AutoTuneDataCollector collector(acquisition_, link_);
        // The held current is recorded once it stands at its level: it can get there before the
        // drive has filled the record's first samples and is ready to trigger, and a rising
        // trigger would then wait for a crossing that never comes.
        WriteCollection(collector, signals_, kEstimationRateIndex, kCurrentTarget, 0.95 * settings_.maxAmplitude,
                        AutoTuneDataCollector::kAtOrAbove);
        const std::size_t before = collector.GetSampleCount();
        StartAcquisition();
        if (commander != nullptr) {
            commander->SetCurrent(settings_.maxAmplitude, fullScale / 10);
        } else {
            // A constant: no swing about the offset.
            held->frequency = 1.0;
            held->amplitude = 0;
            held->offset = settings_.maxAmplitude;
            held->waveformShape = 2;
            held->Start(false);
        }
        int polls = 0;
        // The collection ends by itself after the record, before its blocks reach
        // the collector: the first block is what the estimate needs.
        while (IsRunning()) {
            if (collector.HasStopped() || collector.GetSampleCount() > before)
                break;
            if (polls >= kRecordPolls)
                break;
            ++polls;
            Sleep(kPollMilliseconds);
            if (commander != nullptr) {
                char line[64];
                std::snprintf(line, sizeof line, "%f", commander->ReadMeasuredCurrent());
                ReportMessage(std::string("Current Measured during amplitude estimation = ") + line);
            }
        }
        if (polls >= kRecordPolls)
            throw AutoTuneException("Failed to collect data for open loop amplitude estimation.", 0);
        acquisition_->Stop();
        release();
        if (!IsRunning())
            return 0;
        gains.Restore();
        const std::vector<Data_OpenLoopDataPoint> points = ConvertData(collector.TakeData());
        if (points.empty())
            return std::numeric_limits<double>::quiet_NaN();
        double sum = 0;
        for (const auto& point : points)
            sum += point.input;
        return sum / static_cast<double>(points.size());
    } catch (...) {
        if (held != nullptr) {
            try {
                release();
            } catch (...) {}
        }
        throw;
    }
}

bool OpenLoopCurrent_FrequencySweepCommander::MotorHasCommutation() const
{
    const auto model = drive::model::GetDriveModel(drive_->GetController(), drive::model::kWorkingModel);
    // Type 0 is a brushed motor, linear (a voice coil) or not; 1 a voice coil.
    const std::int32_t type = model != nullptr ? model->GetElectrical().GetMotor().GetMotorType() : 2;
    return type != 0 && type != 1;
}

void OpenLoopCurrent_FrequencySweepCommander::PrepareTest()
{
    test_ = std::make_unique<ConstFreqCurrentLoopTestCommander>(settings_.busVoltage, link_);
    test_->Initialize();
}

bool OpenLoopCurrent_FrequencySweepCommander::IncreaseAmplitude(double& amplitude)
{
    return DoubleUpTo(0.5 * settings_.busVoltage, amplitude);
}

void OpenLoopCurrent_FrequencySweepCommander::ConfigureCollection(AutoTuneDataCollector& collector, double amplitude,
                                                                  double frequency, std::int32_t rateIndex)
{
    WriteCollection(collector, signals_, rateIndex, kChirpGeneratorOutput,
                    frequency < kLowFrequency ? 0.5 * amplitude : 0.0);
}

void OpenLoopCurrent_FrequencySweepCommander::StartExcitation(double frequency, double amplitude)
{
    test_->SetFrequencies(frequency, frequency);
    if (frequency < kLowFrequency)
        test_->SetOffsetConfig(amplitude / 2, amplitude / 2, 0);
    else
        test_->SetOffsetConfig(amplitude, 0, 0);
    test_->Start(false);
}

void OpenLoopCurrent_FrequencySweepCommander::StopExcitation()
{
    test_->Stop();
}

std::vector<Data_OpenLoopDataPoint>
OpenLoopCurrent_FrequencySweepCommander::ConvertData(const std::vector<daq::DataFilePtr>& blocks)
{
    const double nominal = Scaling().outputVoltageFullScale;
    std::vector<Data_OpenLoopDataPoint> points;
    ForEachSample(blocks, [&](const SampleView& sample) {
        points.push_back({sample.Time(), sample.Scaled(kVoltageOutput) / nominal * sample.Scaled(kBusVoltage),
                          sample.Scaled(kCurrentMeasured)});
    });
    return points;
}

void OpenLoopCurrent_FrequencySweepCommander::CheckData(const std::vector<Data_OpenLoopDataPoint>& points)
{
    RefuseCurrentRecord(eventMonitor_, points, settings_.peakCurrentLimit);
}

void OpenLoopCurrent_FrequencySweepCommander::EndTest()
{
    // A test that cannot restore now tries again as it goes.
    if (const auto test = std::move(test_))
        test->RestoreInitialState();
}

// -------------------------------------------------------------- closed loop

ClosedLoopCurrent_FrequencySweepCommander::ClosedLoopCurrent_FrequencySweepCommander(
    const AutoTuneTestSettings& settings, const CommanderCallbacks& callbacks,
    const FrequencySweepFrequenciesConfig& frequencies, HostResources* drive, ChannelResources* link,
    daq::IDataAcquisition* acquisition)
    : FrequencySweepCommanderBase(settings, callbacks, frequencies, drive, link, acquisition), saturationMonitor_(drive)
{
    for (const std::int32_t id : {kCurrentTarget, kCurrentMeasured})
        signals_.push_back(daq::CreateSignal(id, Scaling()));
}

ClosedLoopCurrent_FrequencySweepCommander::~ClosedLoopCurrent_FrequencySweepCommander()
{
    StopTask();
}

double ClosedLoopCurrent_FrequencySweepCommander::DetermineInitialAmplitude()
{
    AmplitudeSearch search;
    search.frequency = kSearchFrequency;
    search.saturated = [this] { saturationMonitor_.ClearCurrentLoopSaturated(); };
    return SearchInitialAmplitude(search);
}

void ClosedLoopCurrent_FrequencySweepCommander::PrepareTest()
{
    test_.reset();  // the old test gives the drive back before the new one saves it
    test_ =
        std::make_unique<ClosedLoopCurrentLoopTestCommander>(Scaling().currentFullScale, settings_.busVoltage, link_);
    test_->Initialize();
}

bool ClosedLoopCurrent_FrequencySweepCommander::IncreaseAmplitude(double& amplitude)
{
    return DoubleUpTo(settings_.maxAmplitude, amplitude);
}

void ClosedLoopCurrent_FrequencySweepCommander::ConfigureCollection(AutoTuneDataCollector& collector, double amplitude,
                                                                    double frequency, std::int32_t rateIndex)
{
    WriteCollection(collector, signals_, rateIndex, kCurrentTarget, frequency < kLowFrequency ? 0.25 * amplitude : 0.0);
}

void ClosedLoopCurrent_FrequencySweepCommander::StartExcitation(double frequency, double amplitude)
{
    const bool low = frequency < kLowFrequency;
    test_->frequency = frequency;
    test_->amplitude = low ? amplitude / 2 : amplitude;
    test_->waveformShape = 1;
    test_->offset = low ? amplitude / 2 : 0.0;
    test_->Configure();
    test_->Start(false);
}

void ClosedLoopCurrent_FrequencySweepCommander::StopExcitation()
{
    test_->Stop();
    test_->frequency = 1.0;
    test_->amplitude = 0;
    test_->waveformShape = 0;
    test_->offset = 0;
    test_->Configure();
    saturationMonitor_.Refresh();
    currentLoopSaturated_ = saturationMonitor_.IsCurrentLoopSaturated();
}

std::vector<Data_OpenLoopDataPoint>
ClosedLoopCurrent_FrequencySweepCommander::ConvertData(const std::vector<daq::DataFilePtr>& blocks)
{
    std::vector<Data_OpenLoopDataPoint> points;
    ForEachSample(blocks, [&](const SampleView& sample) {
        points.push_back({sample.Time(), sample.Scaled(kCurrentTarget), sample.Scaled(kCurrentMeasured)});
    });
    return points;
}

void ClosedLoopCurrent_FrequencySweepCommander::CheckData(const std::vector<Data_OpenLoopDataPoint>& points)
{
    RefuseCurrentRecord(eventMonitor_, points, settings_.peakCurrentLimit);
}

void ClosedLoopCurrent_FrequencySweepCommander::EndTest()
{
    if (test_ == nullptr)
        return;
    ClearWaveform();
    if (const auto test = std::move(test_))
        test->RestoreInitialState();
}

}  // namespace jov::motion::host::AutoTune
