#include "procedures/autotune/StepResponseCommander.h"

#include "daq/DataAcquisitionException.h"
#include "daq/signals/SignalFactory.h"
#include "procedures/autotune/CommanderSupport.h"
#include "procedures/autotune/AutoTuneDataCollector.h"
#include "procedures/autotune/AutoTuneEventMonitor.h"
#include "procedures/autotune/AutoTuneException.h"
#include "procedures/autotune/CurrentFoldbackWatch.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace jov::motion::host::AutoTune {

namespace daq = DataAcquisition;
using namespace signal_id;

namespace {
// A step the drive's current folded back during is taken once more after a rest.
constexpr int kFoldbackAttempts = 2;
}  // namespace

StepResponseCommanderBase::StepResponseCommanderBase(const AutoTuneTestSettings& settings,
                                                     const CommanderCallbacks& callbacks, double amplitude,
                                                     daq::IDataAcquisition* acquisition, HostResources* drive,
                                                     ChannelResources* link)
    : settings_(settings), amplitude_(amplitude), acquisition_(acquisition), drive_(drive), link_(link),
      callbacks_(callbacks), waveform_(drive)
{
    if (link == nullptr || acquisition == nullptr)
        throw AutoTuneException("Channel Resources cannot be nullptr.", 2);
}

StepResponseCommanderBase::~StepResponseCommanderBase()
{
    StopForDestruction();
}

void StepResponseCommanderBase::Run()
{
    Guarded([this] {
        try {
            Record();
        } catch (const AutoTuneException& failure) {
            throw AutoTuneException(failure.what() + WhatTheDriveDid(), failure.GetCode());
        } catch (const std::exception& failure) {
            throw AutoTuneException(failure.what() + WhatTheDriveDid(), 0);
        }
    });
    // A failure may leave the scope recording; the drive has one, and others wait for it.
    Guarded([this] {
        if (acquisition_->IsCollecting())
            acquisition_->Stop();
    });
    // A test that could not be ended left the drive in its test state.
    Guarded([this] { EndTest(); });
}

void StepResponseCommanderBase::Guarded(const std::function<void()>& step)
{
    try {
        step();
    } catch (const AutoTuneException& failure) {
        if (!failed_) {
            errorMessage_ = failure.what();
            errorCode_ = failure.GetCode();
            failed_ = true;
        }
    } catch (const std::exception& failure) {
        if (!failed_) {
            errorMessage_ = failure.what();
            errorCode_ = 0;
            failed_ = true;
        }
    }
}

std::string StepResponseCommanderBase::WhatTheDriveDid() const noexcept
{
    // A drive that stopped answering has nothing to say; its loss is told elsewhere.
    try {
        AutoTuneEventMonitor events(drive_);
        events.Refresh();
        std::vector<std::int32_t> active = events.ActiveEventsWithAction();
        // A foldback has no action of its own, but limits the current the step had.
        constexpr std::int32_t kCurrentFoldback = 6;
        if (events.IsCurrentFoldedBack() && std::find(active.begin(), active.end(), kCurrentFoldback) == active.end())
            active.push_back(kCurrentFoldback);
        if (active.empty())
            return events.IsBridgeOn() ? std::string() : " The drive's bridge was off.";
        const std::string names = EventNames(callbacks_, active);
        return events.IsBridgeOn() ? " The drive reports " + names + " with its bridge on."
                                   : " The drive switched its bridge off on " + names + ".";
    } catch (const std::exception&) {
        return {};
    }
}

void StepResponseCommanderBase::Record()
{
    CurrentFoldbackWatch foldback(drive_, callbacks_, [this] { return IsRunning(); });
    for (int attempt = 1;; ++attempt) {
        foldback.AwaitPeakCurrent();
        foldback.StartStep();
        RecordOnce();
        if (!foldback.FoldedBackDuringStep())
            return;
        const std::string folded =
            "The drive's current folded back to its continuous limit during the step (" + foldback.EventName() + ")";
        if (attempt == kFoldbackAttempts)
            throw AutoTuneException(folded + ": the step shows that limit rather than the loop. Let the drive rest, "
                                             "or allow it more current, and take the step again.",
                                    kLimitOrFault);
        ReportMessage(folded + ": the step is taken again once the drive has rested.");
        EndTest();
        foldback.RestAfterFoldback();
    }
}

void StepResponseCommanderBase::RecordOnce()
{
    AutoTuneDataCollector collector(acquisition_, link_);
    PrepareTest();
    ConfigureCollection(collector, amplitude_);
    if (!acquisition_->Start(link_))
        throw AutoTuneException("Failed to start data acquisition.", 5);
    StartStep(amplitude_);
    // The record is one trigger's two buffers, taken while the step is still
    // applied, so that it ends at the step's level. The collection ends by
    // itself; its blocks may still be on their way then, so they decide.
    for (int polls = 0; polls < kRecordPolls && !collector.HasStopped() &&
                        collector.GetBlockCount() < AutoTuneDataCollector::kRecordBlocks;
         ++polls)
        Sleep(kPollMilliseconds);
    acquisition_->Stop();
    StopStep();
    const std::vector<daq::DataFilePtr> blocks = collector.TakeData();
    if (blocks.empty())
        throw AutoTuneException("Failed to collect step respones data.", 100);
    data_ = ConvertData(blocks);
}

void StepResponseCommanderBase::WriteCollection(AutoTuneDataCollector& collector,
                                                const std::vector<daq::SignalPtr>& signals, std::int32_t rateIndex,
                                                std::int32_t triggerId, double triggerLevel)
{
    collector.ConfigureAndWrite(RefsOf(signals), rateIndex, MakeTrigger(triggerId, triggerLevel, Scaling()));
}

// ---------------------------------------------------------------- open loop

OpenLoopCurrent_StepResponseCommander::OpenLoopCurrent_StepResponseCommander(
    const AutoTuneTestSettings& settings, const CommanderCallbacks& callbacks, double amplitude,
    daq::IDataAcquisition* acquisition, HostResources* drive, ChannelResources* link)
    : StepResponseCommanderBase(settings, callbacks, amplitude, acquisition, drive, link)
{
    for (const std::int32_t id : {kVoltageOutput, kBusVoltage, kCurrentMeasured})
        signals_.push_back(daq::CreateSignal(id, Scaling()));
}

OpenLoopCurrent_StepResponseCommander::~OpenLoopCurrent_StepResponseCommander()
{
    StopTask();
}

void OpenLoopCurrent_StepResponseCommander::PrepareTest()
{
    test_.reset();
    test_ = std::make_unique<ConstFreqCurrentLoopTestCommander>(settings_.busVoltage, link_);
    test_->Initialize();
}

void OpenLoopCurrent_StepResponseCommander::ConfigureCollection(AutoTuneDataCollector& collector, double amplitude)
{
    WriteCollection(collector, signals_, 2, kChirpGeneratorOutput, 0.1 * amplitude);
}

void OpenLoopCurrent_StepResponseCommander::StartStep(double amplitude)
{
    Sleep(100);
    test_->SetFrequencies(0.1, 0.1);
    test_->SetOffsetConfig(0, amplitude, 0);
    test_->Start(false);
}

void OpenLoopCurrent_StepResponseCommander::StopStep()
{
    test_->Stop();
}

std::vector<StepPoint> OpenLoopCurrent_StepResponseCommander::ConvertData(const std::vector<daq::DataFilePtr>& blocks)
{
    const double nominal = Scaling().outputVoltageFullScale;
    std::vector<StepPoint> points;
    ForEachSample(blocks, [&](const SampleView& sample) {
        points.push_back({sample.Time(), sample.Scaled(kVoltageOutput) / nominal * sample.Scaled(kBusVoltage),
                          sample.Scaled(kCurrentMeasured)});
    });
    return points;
}

void OpenLoopCurrent_StepResponseCommander::EndTest()
{
    // A test that cannot restore now tries again as it goes.
    if (const auto test = std::move(test_))
        test->RestoreInitialState();
}

// -------------------------------------------------------------- closed loop

ClosedLoopCurrent_StepResponseCommander::ClosedLoopCurrent_StepResponseCommander(
    const AutoTuneTestSettings& settings, const CommanderCallbacks& callbacks, double amplitude,
    daq::IDataAcquisition* acquisition, HostResources* drive, ChannelResources* link)
    : StepResponseCommanderBase(settings, callbacks, amplitude, acquisition, drive, link)
{
    for (const std::int32_t id : {kCurrentTarget, kCurrentMeasured})
        signals_.push_back(daq::CreateSignal(id, Scaling()));
}

ClosedLoopCurrent_StepResponseCommander::~ClosedLoopCurrent_StepResponseCommander()
{
    StopTask();
}

void ClosedLoopCurrent_StepResponseCommander::PrepareTest()
{
    ClearWaveform();
    test_.reset();
    test_ =
        std::make_unique<ClosedLoopCurrentLoopTestCommander>(Scaling().currentFullScale, settings_.busVoltage, link_);
    test_->Initialize();
}

void ClosedLoopCurrent_StepResponseCommander::ConfigureCollection(AutoTuneDataCollector& collector, double amplitude)
{
    WriteCollection(collector, signals_, 0, kCurrentTarget, 0.05 * amplitude);
}

void ClosedLoopCurrent_StepResponseCommander::StartStep(double amplitude)
{
    Sleep(2000);
    test_->frequency = 1.0;
    test_->amplitude = amplitude / 2;
    test_->offset = amplitude / 2;
    test_->waveformShape = 2;
    test_->Start(false);
}

void ClosedLoopCurrent_StepResponseCommander::StopStep()
{
    if (test_ != nullptr)
        test_->Stop();
}

std::vector<StepPoint> ClosedLoopCurrent_StepResponseCommander::ConvertData(const std::vector<daq::DataFilePtr>& blocks)
{
    std::vector<StepPoint> points;
    ForEachSample(blocks, [&](const SampleView& sample) {
        points.push_back({sample.Time(), sample.Scaled(kCurrentTarget), sample.Scaled(kCurrentMeasured)});
    });
    return points;
}

void ClosedLoopCurrent_StepResponseCommander::EndTest()
{
    ClearWaveform();
    if (const auto test = std::move(test_))
        test->RestoreInitialState();
}

}  // namespace jov::motion::host::AutoTune
