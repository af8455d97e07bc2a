#pragma once

#include "config/workers/WorkerBase.h"
#include "daq/acquisition/IDataAcquisition.h"
#include "procedures/autotune/AutoTuneRecords.h"
#include "procedures/autotune/CommanderSupport.h"
#include "procedures/autotune/CurrentLoopTestCommander.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace jov::motion::host {
class ChannelResources;
class HostResources;
}  // namespace jov::motion::host

namespace jov::motion::host::AutoTune {

class AutoTuneDataCollector;

// What a tuning run's state machine sees of a step recording.
class IStepResponseCommander {
public:
    virtual ~IStepResponseCommander() = default;
    virtual void Start() = 0;
    virtual bool IsBusy() = 0;
    virtual void Stop() = 0;
    virtual bool HasFailed() const = 0;
    virtual const std::string& GetErrorMessage() const = 0;
    virtual int GetErrorCode() const = 0;
    virtual std::vector<StepPoint>& GetData() = 0;
};

// Records one step response of a loop on a worker task: arms the drive's
// acquisition, applies the step, waits for the record and turns the samples
// into points. A derived class supplies the loop's test. Failures end in the
// outcome, and the test is ended on every way out.
class StepResponseCommanderBase : public IStepResponseCommander, public JOV_SHARED::PUB_SUB::WorkerBase {
public:
    static constexpr int kRecordPolls = 50;
    static constexpr int kPollMilliseconds = 100;

    StepResponseCommanderBase(const AutoTuneTestSettings& settings, const CommanderCallbacks& callbacks,
                              double amplitude, DataAcquisition::IDataAcquisition* acquisition, HostResources* drive,
                              ChannelResources* link);
    ~StepResponseCommanderBase() override;

    void Start() override { WorkerBase::Start(); }
    bool IsBusy() override { return Poll(); }
    // Waits until the recording has run to its end.
    void Stop() override { WorkerBase::Stop(); }
    bool HasFailed() const override { return failed_; }
    const std::string& GetErrorMessage() const override { return errorMessage_; }
    int GetErrorCode() const override { return errorCode_; }
    std::vector<StepPoint>& GetData() override { return data_; }

protected:
    virtual void PrepareTest() = 0;
    virtual void ConfigureCollection(AutoTuneDataCollector& collector, double amplitude) = 0;
    virtual void StartStep(double amplitude) = 0;
    virtual void StopStep() = 0;
    virtual std::vector<StepPoint> ConvertData(const std::vector<DataAcquisition::DataFilePtr>& blocks) = 0;
    // Ends the test, also after a failure; a failure to give the drive back is raised.
    virtual void EndTest() = 0;

    void ClearWaveform() const { waveform_.ClearWaveform(callbacks_.log); }
    const WaveformAccess& Waveform() const { return waveform_; }
    const DataAcquisition::SignalScaling& Scaling() const { return acquisition_->GetSignalScaling(); }
    void ReportMessage(const std::string& text) const { callbacks_.log(text); }
    // Configures and writes the acquisition with a trigger made at its level.
    void WriteCollection(AutoTuneDataCollector& collector, const std::vector<DataAcquisition::SignalPtr>& signals,
                         std::int32_t rateIndex, std::int32_t triggerId, double triggerLevel);
    // A derived destructor calls this first: the task uses the derived class.
    void StopTask() noexcept { StopForDestruction(); }

    const AutoTuneTestSettings settings_;
    const double amplitude_;
    DataAcquisition::IDataAcquisition* const acquisition_;
    HostResources* const drive_;
    ChannelResources* const link_;

private:
    void Run() override;
    // Records the step, again once when the drive's current folded back during it.
    void Record();
    void RecordOnce();
    // What the drive's events say after a failed step: the events that switched its bridge off,
    // or that it reports with an action; empty when none is, or when it cannot be asked.
    std::string WhatTheDriveDid() const noexcept;
    // Runs a step; a failure becomes the outcome unless one came before.
    void Guarded(const std::function<void()>& step);

    const CommanderCallbacks callbacks_;
    WaveformAccess waveform_;
    // Set by the commander's thread after the message and code, read by the
    // thread that waits on it: once it reads true, both are complete.
    std::atomic<bool> failed_{false};
    std::string errorMessage_;
    int errorCode_ = 0;
    std::vector<StepPoint> data_;
};

// The step of the open current loop: a held voltage from the drive's
// current-loop test generator, the current recorded against it.
class OpenLoopCurrent_StepResponseCommander : public StepResponseCommanderBase {
public:
    OpenLoopCurrent_StepResponseCommander(const AutoTuneTestSettings& settings, const CommanderCallbacks& callbacks,
                                          double amplitude, DataAcquisition::IDataAcquisition* acquisition,
                                          HostResources* drive, ChannelResources* link);
    ~OpenLoopCurrent_StepResponseCommander() override;

protected:
    void PrepareTest() override;
    void ConfigureCollection(AutoTuneDataCollector& collector, double amplitude) override;
    void StartStep(double amplitude) override;
    void StopStep() override;
    std::vector<StepPoint> ConvertData(const std::vector<DataAcquisition::DataFilePtr>& blocks) override;
    void EndTest() override;

private:
    std::vector<DataAcquisition::SignalPtr> signals_;
    std::unique_ptr<ConstFreqCurrentLoopTestCommander> test_;
};

// The step of the closed current loop: a square wave of current from the
// drive's waveform generator through the drive's own current loop.
class ClosedLoopCurrent_StepResponseCommander : public StepResponseCommanderBase {
public:
    ClosedLoopCurrent_StepResponseCommander(const AutoTuneTestSettings& settings, const CommanderCallbacks& callbacks,
                                            double amplitude, DataAcquisition::IDataAcquisition* acquisition,
                                            HostResources* drive, ChannelResources* link);
    ~ClosedLoopCurrent_StepResponseCommander() override;

protected:
    void PrepareTest() override;
    void ConfigureCollection(AutoTuneDataCollector& collector, double amplitude) override;
    void StartStep(double amplitude) override;
    void StopStep() override;
    std::vector<StepPoint> ConvertData(const std::vector<DataAcquisition::DataFilePtr>& blocks) override;
    void EndTest() override;

private:
    std::vector<DataAcquisition::SignalPtr> signals_;
    std::unique_ptr<ClosedLoopCurrentLoopTestCommander> test_;
};

}  // namespace jov::motion::host::AutoTune
