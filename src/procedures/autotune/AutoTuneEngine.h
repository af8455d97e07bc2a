#pragma once

#include "procedures/autotune/AutoTuneBase.h"
#include "procedures/autotune/AutoTuneSM.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct AutoTuneDLL_TransferFunction;

namespace jov::motion::host::AutoTune {

// The run frame the four loop engines share: a run builds one state machine
// on the worker's task, runs it to its end, copies its results back and
// destroys it, also when the run fails, so that the drive's data acquisition
// is free for the next run. Abort ends a run within one polling interval of
// the machine plus the time its commander needs to stop.
class AutoTuneEngine : public AutoTuneBase {
public:
    AutoTuneEngine(IAutoTuneSubscriber* subscriber, const AutoTuneTestSettings& settings, HostResources* drive,
                   const AutoTuneResults& results);
    ~AutoTuneEngine() override;

    // Does nothing while no machine runs.
    void Abort() override;
    const AutoTuneResults& GetResults() const override { return results_; }
    // Refuses while a run is in progress (AutoTuneException code 0), then stores the gains of the
    // source and analyses them; a failure of the analysis reaches the subscriber.
    void AnalyzeClosedLoop(const AutoTuneResults& source) override;

protected:
    using MachineFactory = std::function<std::unique_ptr<AutoTuneSM>(
        std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition, const AutoTuneResults& results)>;

    // Creates the drive's data acquisition, builds the machine through the
    // factory, runs it and copies its results back. A tuning exception that
    // leaves the machine reaches the subscriber.
    void RunMachine(const MachineFactory& makeMachine);
    bool HasMachine() const;
    // OnError alone, for the failures of an analysis on the caller's thread.
    void ReportError(std::int32_t code, const std::string& message);
    // The drive's single data acquisition for one run or analysis.
    virtual std::unique_ptr<DataAcquisition::IDataAcquisition> CreateAcquisition();

    void OnStopRequested() override;

    // The loop's analysis of the gains in the results; every failure is the caller's to report.
    virtual void AnalyzeStoredGains(const AutoTuneResults& source) = 0;
    // The callbacks of a step commander the analysis runs: its log lines go to the subscriber.
    CommanderCallbacks StepCallbacks() const;
    // Waits for the started closed-loop step to end and gives its record; a failed step, or one
    // that recorded nothing, is an AutoTuneException with the step's code or kNoStepRecorded.
    static const std::vector<StepPoint>& AwaitClosedLoopStep(IStepResponseCommander& step);
    // Keeps the measured step and the closed-loop model's step at the measured times.
    void KeepClosedLoopSteps(AutoTuneDLL_TransferFunction& closedLoop, const std::vector<StepPoint>& measured);
    // Keeps the closed-loop model, its bandwidth and its response at the measured frequencies.
    void KeepClosedLoopModel(AutoTuneDLL_TransferFunction& closedLoop);
    // Waits for the started closed-loop step, keeps it and reports the results. A failed step is
    // reported as the error and the results go without a step; with checkModelStep a model step
    // that runs away is dropped (it says nothing about the loop), the measured step stays.
    void ReportClosedLoopStep(AutoTuneDLL_TransferFunction& closedLoop, IStepResponseCommander& step,
                              bool checkModelStep);
    // As ReportClosedLoopStep without reporting the results of a step that succeeded; false when
    // the step failed (its error and the results are reported then).
    bool RecordClosedLoopStep(AutoTuneDLL_TransferFunction& closedLoop, IStepResponseCommander& step,
                              bool checkModelStep);
    // OnResults with the results, when there is a subscriber.
    void ReportResults();

    HostResources* Drive() const { return drive_; }
    const AutoTuneTestSettings& Settings() const { return settings_; }
    AutoTuneResults& Results() { return results_; }

private:
    HostResources* drive_;
    AutoTuneTestSettings settings_;
    AutoTuneResults results_;
    // Guards the pointer, not the machine: Abort may come while the task ends the run.
    mutable std::mutex machineLock_;
    std::unique_ptr<AutoTuneSM> machine_;
};

}  // namespace jov::motion::host::AutoTune
