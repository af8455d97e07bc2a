/*
 * Drives one auto-tune run as a chain of Boost.Statechart states that choose what comes next while
 * the machine's methods do the work. The first state hands over to data collection, which blocks
 * in CollectData while the sweep and the optional step test run; the analysis then turns the
 * records into results, and Shutdown delivers them. Failures pass through the error state first,
 * and Shutdown calls Finish on an Abort event, after a successful run too. RequestAbort only sets
 * a flag, which CollectData polls and turns into that event.
 */
#include "procedures/autotune/AutoTuneSM.h"

#include "control/resources/HostResources.h"
#include "daq/acquisition/IDataAcquisition.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "procedures/autotune/AutoTuneBase.h"
#include "procedures/autotune/AutoTuneException.h"
#include "procedures/autotune/IAutoTuneSubscriber.h"

#include <boost/mpl/list.hpp>
#include <boost/statechart/custom_reaction.hpp>
#include <boost/statechart/state.hpp>

#include <chrono>
#include <cmath>
#include <thread>

namespace jov::motion::host::AutoTune {

// Every transition posts its event again and then transits, so that the
// target state handles the same event in its own reaction.

struct State_AutoTuneSM_CollectingData;
struct State_AutoTuneSM_AnalyzingData;
struct State_AutoTuneSM_Error;
struct State_AutoTuneSM_Shutdown;

// A state that works on the run: an error passes on to the error state, an abort to the shutdown.
template <class State>
struct WorkingState : sc::state<State, AutoTuneSM> {
    using Base = sc::state<State, AutoTuneSM>;
    explicit WorkingState(typename Base::my_context context) : Base(context) {}
    sc::result react(const Event_AutoTuneSM_Error& event)
    {
        // Queued before the transition, because transit destroys this state object and nothing may
        // touch it afterwards. The target state is entered before the event is handled.
        this->post_event(event);
        return this->template transit<State_AutoTuneSM_Error>();
    }
    sc::result react(const Event_AutoTuneSM_Abort& event)
    {
        this->post_event(event);
        return this->template transit<State_AutoTuneSM_Shutdown>();
    }
};

struct State_AutoTuneSM_Initializing : sc::state<State_AutoTuneSM_Initializing, AutoTuneSM> {
    using reactions = sc::custom_reaction<Event_AutoTuneSM_IntializationComplete>;
    explicit State_AutoTuneSM_Initializing(my_context context) : my_base(context)
    {
        // An event posted during entry waits in the queue until the state is entered, so
        // initiate() carries the run on from here without any event from outside.
        post_event(Event_AutoTuneSM_IntializationComplete());
        outermost_context().Log("Entering State_AutoTuneSM_Initializing.");
    }
    sc::result react(const Event_AutoTuneSM_IntializationComplete& event)
    {
        post_event(event);
        return transit<State_AutoTuneSM_CollectingData>();
    }
};

// The using-declaration keeps WorkingState's react overloads visible beside the ones declared
// here. Without it they would be hidden, and the Error and Abort entries of the reaction list
// would have no handler.
struct State_AutoTuneSM_CollectingData : WorkingState<State_AutoTuneSM_CollectingData> {
    using reactions =
        boost::mpl::list<sc::custom_reaction<Event_AutoTuneSM_IntializationComplete>,
                         sc::custom_reaction<Event_AutoTuneSM_DataCollectionComplete>,
                         sc::custom_reaction<Event_AutoTuneSM_Error>, sc::custom_reaction<Event_AutoTuneSM_Abort>>;
    using WorkingState::react;
    explicit State_AutoTuneSM_CollectingData(my_context context) : WorkingState(context)
    {
        outermost_context().Log("Entering State_AutoTuneSM_CollectingData.");
    }
    sc::result react(const Event_AutoTuneSM_DataCollectionComplete& event)
    {
        post_event(event);
        return transit<State_AutoTuneSM_AnalyzingData>();
    }
    sc::result react(const Event_AutoTuneSM_IntializationComplete&)
    {
        // CollectData blocks for the whole measurement and returns the event that ends it. That
        // event is only queued here, so the 85 below is reported before the analysis or the error
        // handling begins.
        post_event(outermost_context().CollectData());
        outermost_context().Progress(85);
        return discard_event();
    }
};

struct State_AutoTuneSM_AnalyzingData : WorkingState<State_AutoTuneSM_AnalyzingData> {
    using reactions =
        boost::mpl::list<sc::custom_reaction<Event_AutoTuneSM_DataCollectionComplete>,
                         sc::custom_reaction<Event_AutoTuneSM_Error>, sc::custom_reaction<Event_AutoTuneSM_Abort>>;
    using WorkingState::react;
    explicit State_AutoTuneSM_AnalyzingData(my_context context) : WorkingState(context)
    {
        outermost_context().Log("Entering State_AutoTuneSM_AnalyzingData.");
    }
    // The abort flag is not consulted here: an analysis runs to its end.
    sc::result react(const Event_AutoTuneSM_DataCollectionComplete& event)
    {
        try {
            // analyzed_ is set only once AnalyzeData has returned, so after a throw Finish leaves
            // the gains alone.
            outermost_context().Analyze(event);
            // Abort is also the regular way on to Shutdown and does not mark the run as failed.
            post_event(Event_AutoTuneSM_Abort());
        } catch (const std::exception& failure) {
            post_event(Event_AutoTuneSM_Error(failure.what(), AutoTuneBase::kAnalysisFailure));
        }
        return discard_event();
    }
};

struct State_AutoTuneSM_Error : sc::state<State_AutoTuneSM_Error, AutoTuneSM> {
    using reactions =
        boost::mpl::list<sc::custom_reaction<Event_AutoTuneSM_Error>, sc::custom_reaction<Event_AutoTuneSM_Abort>>;
    explicit State_AutoTuneSM_Error(my_context context) : my_base(context)
    {
        outermost_context().Log("Entering State_AutoTuneSM_Error.");
    }
    sc::result react(const Event_AutoTuneSM_Error& event)
    {
        outermost_context().ReportError(event);
        // Reporting does not end the run: this Abort leads to Shutdown, where Finish still hands
        // out the results.
        post_event(Event_AutoTuneSM_Abort());
        return discard_event();
    }
    sc::result react(const Event_AutoTuneSM_Abort& event)
    {
        post_event(event);
        return transit<State_AutoTuneSM_Shutdown>();
    }
};

// Terminal: every event but Abort is dropped.
struct State_AutoTuneSM_Shutdown : sc::state<State_AutoTuneSM_Shutdown, AutoTuneSM> {
    using reactions = sc::custom_reaction<Event_AutoTuneSM_Abort>;
    explicit State_AutoTuneSM_Shutdown(my_context context) : my_base(context)
    {
        outermost_context().Log("Entering State_AutoTuneSM_Shutdown.");
    }
    sc::result react(const Event_AutoTuneSM_Abort&)
    {
        // No further event is posted, so the queue runs empty and initiate() returns.
        outermost_context().Finish();
        return discard_event();
    }
};

// Takes ownership of the acquisition and copies settings and results, but keeps drive and
// subscriber as plain pointers that must outlive the run. A null drive is accepted here and gives
// a null link; AreFaultsCleared then refuses it with code 2.
AutoTuneSM::AutoTuneSM(const AutoTuneTestSettings& settings, IAutoTuneSubscriber* subscriber,
                       std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition, HostResources* drive,
                       const AutoTuneResults& results)
    : drive_(drive), link_(drive != nullptr ? drive->GetLink(drive->SelectLink(0)) : nullptr), subscriber_(subscriber),
      settings_(settings), acquisition_(std::move(acquisition)), results_(results)
{}

AutoTuneSM::~AutoTuneSM() = default;

void AutoTuneSM::Run()
{
    initiate();
}

void AutoTuneSM::Progress(std::int32_t percent)
{
    if (subscriber_ != nullptr)
        subscriber_->OnProgress(percent);
}

void AutoTuneSM::Log(const std::string& line)
{
    if (subscriber_ != nullptr)
        subscriber_->OnLog(line);
}

bool AutoTuneSM::AllowsTuning(const std::vector<std::int32_t>& activeEvents)
{
    // An empty list and {1} pass; {6} and {1, 6} do not, since a disabled drive excuses no second
    // event.
    constexpr std::int32_t kDriveDisabled = 1;
    return activeEvents.empty() || (activeEvents.size() == 1 && activeEvents.front() == kDriveDisabled);
}

bool AutoTuneSM::AreFaultsCleared()
{
    if (drive_ == nullptr)
        throw AutoTuneException("Drive controller cannot be nullptr.", 2);
    const auto model = drive::model::GetDriveModel(drive_->GetController(), drive::model::kWorkingModel);
    std::vector<std::int32_t> events;
    model->GetStatus().ListEnabledEvents(events);
    return AllowsTuning(events);
}

std::int32_t AutoTuneSM::SweepProgress(std::int32_t percent)
{
    // 50 gives 37.6 and so 38; 100 gives 75.1 and so 75, the value CollectData reports after the
    // sweep.
    return static_cast<std::int32_t>(std::lround(0.75 * percent + 0.1));
}

CommanderCallbacks AutoTuneSM::SweepCallbacks()
{
    // The lambdas hold this, so the machine must outlive the commander that gets them. The empty
    // third member makes EventNames fall back to event numbers.
    return {[this](const std::string& line) { Log(line); },
            [this](std::int32_t percent) { Progress(SweepProgress(percent)); },
            {}};
}

CommanderCallbacks AutoTuneSM::StepCallbacks()
{
    // The progress callback must be callable even though the step's percentages are dropped, hence
    // the empty lambda. The run stays at 75 until collection has ended.
    return {[this](const std::string& line) { Log(line); }, [](std::int32_t) {}, EventNamer(subscriber_)};
}

template <typename Commander>
void AutoTuneSM::WaitFor(Commander& commander) const
{
    // Returning does not tell why the wait ended and stops nothing. The caller has to test for
    // abort and failure itself and call Stop.
    while (!commander.HasFailed() && commander.IsBusy() && !IsAbortRequested())
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
}

boost::intrusive_ptr<const sc::event_base> AutoTuneSM::CollectData()
{
    boost::intrusive_ptr<const sc::event_base> outcome;
    try {
        if (!AreFaultsCleared())
            throw AutoTuneException("All faults must be cleared to start autotune.", 3);
        std::unique_ptr<IFrequencySweepCommander> sweep = CreateFrequencySweepCommander();
        sweep->Start();
        WaitFor(*sweep);
        // Tested before the failure, so an abort wins when both hold. It also applies when the
        // sweep finished by itself just before; its data is then discarded.
        if (IsAbortRequested()) {
            sweep->Stop();
            return new Event_AutoTuneSM_Abort();
        }
        // A commander that failed and ended at once counts as failed.
        if (sweep->HasFailed()) {
            // Message and code are taken into the event before Stop and before the commander is
            // destroyed on return.
            outcome = new Event_AutoTuneSM_Error(sweep->GetErrorMessage(), sweep->GetErrorCode());
            sweep->Stop();
            return outcome;
        }
        Progress(75);
        // Caps the step amplitude at 1: an initial amplitude of 0.4 is kept, 2.5 becomes 1.
        const double initial = sweep->GetInitialAmplitude();
        // Also when the amplitude is not a number.
        const double amplitude = initial < 1.0 ? initial : 1.0;
        std::unique_ptr<IStepResponseCommander> step = CreateStepResponseCommander(amplitude);
        if (!step)
            return new Event_AutoTuneSM_DataCollectionComplete(sweep->GetData(), {});
        step->Start();
        WaitFor(*step);
        if (IsAbortRequested()) {
            step->Stop();
            outcome = new Event_AutoTuneSM_Abort();
        } else if (step->HasFailed()) {
            outcome = new Event_AutoTuneSM_Error(step->GetErrorMessage(), step->GetErrorCode());
            step->Stop();
        } else {
            // The sweep commander is kept alive through the step test because its data is fetched
            // only here.
            outcome = new Event_AutoTuneSM_DataCollectionComplete(sweep->GetData(), step->GetData());
        }
        // The step commander goes before the sweep commander.
        step.reset();
        return outcome;
    } catch (const AutoTuneException& failure) {
        // The refusals raised above with codes 2 and 3 also end here, so a run that never started
        // a commander is still reported and still reaches Finish.
        return new Event_AutoTuneSM_Error(failure.what(), failure.GetCode());
    }
}

void AutoTuneSM::ReportError(const Event_AutoTuneSM_Error& error)
{
    Log("Error Message = " + error.message);
    if (subscriber_ != nullptr)
        subscriber_->OnError(error.code, error.message);
}

void AutoTuneSM::Finish()
{
    Progress(100);
    Progress(100);
    // Changes results_ in place, so it has to come before OnResults hands them over.
    if (analyzed_)
        AdjustGains(results_.gains);
    if (subscriber_ != nullptr)
        subscriber_->OnResults(results_);
}

}  // namespace jov::motion::host::AutoTune
