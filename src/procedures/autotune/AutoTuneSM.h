#pragma once

#include "daq/acquisition/IDataAcquisition.h"
#include "procedures/autotune/AutoTuneRecords.h"
#include "procedures/autotune/FrequencySweepCommander.h"
#include "procedures/autotune/StepResponseCommander.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/statechart/event.hpp>
#include <boost/statechart/state_machine.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace jov::motion::host {
class HostResources;
class ChannelResources;
}  // namespace jov::motion::host

namespace jov::motion::host::AutoTune {

namespace sc = boost::statechart;

class IAutoTuneSubscriber;

struct Event_AutoTuneSM_IntializationComplete : sc::event<Event_AutoTuneSM_IntializationComplete> {};
struct Event_AutoTuneSM_DataCollectionComplete : sc::event<Event_AutoTuneSM_DataCollectionComplete> {
    Event_AutoTuneSM_DataCollectionComplete(SweepRecords sweep, std::vector<StepPoint> step)
        : sweepData(std::move(sweep)), stepData(std::move(step))
    {}
    SweepRecords sweepData;
    std::vector<StepPoint> stepData;  // empty when the run has no step test
};
struct Event_AutoTuneSM_Error : sc::event<Event_AutoTuneSM_Error> {
    Event_AutoTuneSM_Error(std::string text, std::int32_t errorCode) : message(std::move(text)), code(errorCode) {}
    std::string message;
    std::int32_t code;
};
struct Event_AutoTuneSM_Abort : sc::event<Event_AutoTuneSM_Abort> {};

struct State_AutoTuneSM_Initializing;

// Carries one auto-tune measurement from start to report: checks that the
// drive has no active faults, runs a frequency sweep and, where the loop has
// one, a step test, analyses the records and reports progress, log lines,
// errors and the results to the subscriber. The whole run happens inside
// initiate(), on the engine's worker thread; a derived machine says which
// commanders drive the test, how the records become results and how the gains
// are finished.
//
// A subscriber sees the sweep's progress mapped to 0-75 %, then 75 after the
// sweep, 85 once collection ended (also after an error or an abort), and 100
// twice before the results. The results come also after an error or an abort,
// then holding what the engine gave the machine.
class AutoTuneSM : public sc::state_machine<AutoTuneSM, State_AutoTuneSM_Initializing> {
public:
    // The polling interval of the commanders and of the abort flag.
    static constexpr int kPollMilliseconds = 50;

    AutoTuneSM(const AutoTuneTestSettings& settings, IAutoTuneSubscriber* subscriber,
               std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition, HostResources* drive,
               const AutoTuneResults& results);
    virtual ~AutoTuneSM();
    AutoTuneSM(const AutoTuneSM&) = delete;
    AutoTuneSM& operator=(const AutoTuneSM&) = delete;

    // Runs the whole measurement (initiate); returns when the run has reached
    // Shutdown. Exceptions other than tuning exceptions raised while
    // collecting terminate the machine and leave here.
    void Run();

    // Any thread: the collection stops its commander within one poll.
    void RequestAbort() { abort_.exchange(true); }
    bool IsAbortRequested() const { return abort_.load(); }
    const AutoTuneResults& GetResults() const { return results_; }

    // True when the drive model shows no active, enabled event other than the
    // drive being disabled (event 1).
    virtual bool AreFaultsCleared();
    static bool AllowsTuning(const std::vector<std::int32_t>& activeEvents);

    // The sweep's share of the run: percentage p of the sweep is 0.75 p + 0.1,
    // rounded half away from zero.
    static std::int32_t SweepProgress(std::int32_t percent);

    // The reactions of the states.
    void Log(const std::string& line);
    void Progress(std::int32_t percent);
    boost::intrusive_ptr<const sc::event_base> CollectData();
    void ReportError(const Event_AutoTuneSM_Error& error);
    void Finish();
    void Analyze(const Event_AutoTuneSM_DataCollectionComplete& data)
    {
        AnalyzeData(data.sweepData, data.stepData);
        analyzed_ = true;
    }

protected:
    virtual std::unique_ptr<IFrequencySweepCommander> CreateFrequencySweepCommander() = 0;
    // None when the loop has no step test.
    virtual std::unique_ptr<IStepResponseCommander> CreateStepResponseCommander(double amplitude) = 0;
    virtual void AnalyzeData(const SweepRecords& sweep, const std::vector<StepPoint>& step) = 0;
    virtual void AdjustGains(LoopGains& gains) = 0;

    // The callbacks a derived machine hands its commanders: log lines go to
    // the subscriber; a sweep's progress is mapped to the run, a step's dropped.
    CommanderCallbacks SweepCallbacks();
    CommanderCallbacks StepCallbacks();

    const AutoTuneTestSettings& Settings() const { return settings_; }
    IAutoTuneSubscriber* Subscriber() const { return subscriber_; }
    HostResources* Drive() const { return drive_; }
    ChannelResources* Link() const { return link_; }
    DataAcquisition::IDataAcquisition* Acquisition() const { return acquisition_.get(); }
    AutoTuneResults& Results() { return results_; }

private:
    // Polls until the commander failed, ended or the run was aborted.
    template <typename Commander>
    void WaitFor(Commander& commander) const;

    HostResources* drive_;
    ChannelResources* link_;
    IAutoTuneSubscriber* subscriber_;
    std::atomic<bool> abort_{false};
    AutoTuneTestSettings settings_;
    std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition_;
    AutoTuneResults results_;
    // Only a run whose analysis completed adjusts the gains: an error or an
    // abort hands back the gains it was given.
    bool analyzed_ = false;
};

}  // namespace jov::motion::host::AutoTune
