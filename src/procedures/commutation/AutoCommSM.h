/*
 * Declares the events, the machine and the states of a commutation run. The machine owns the
 * commander, the scope and the settings, and the states reach them through outermost_context(),
 * since a state object lives only from its entry to its exit. Data that must pass from one state
 * to the next therefore travels inside the events. An event missing from a state's reaction list
 * is dropped there, so those lists decide when an error or abort takes effect.
 */
#pragma once

#include "daq/collect/IDataCollectionSubscriber.h"
#include "daq/data/IDataFile.h"
#include "daq/trigger/ITriggerConfig.h"
#include "procedures/commutation/AutoCommutation.h"
#include "procedures/commutation/CommutationSettings.h"

#include <boost/mpl/list.hpp>
#include <boost/statechart/custom_reaction.hpp>
#include <boost/statechart/event.hpp>
#include <boost/statechart/state.hpp>
#include <boost/statechart/state_machine.hpp>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

// The machine that carries an automatic-commutation run: initialise the
// commander and the scope, record the motion, sample the latched position of
// an absolute encoder, analyse, and end complete, failed or aborted. An event
// is passed on by posting it again before the transition, so the next state
// handles the same event after its entry.

namespace jov::motion::host {
class ChannelResources;
}

namespace jov::motion::host::AutoComm {

namespace sc = boost::statechart;
using DataFiles = std::vector<DataAcquisition::DataFilePtr>;

struct Event_AutoCommInitializationComplete : sc::event<Event_AutoCommInitializationComplete> {};
// Starts the recording. Only the collecting state reacts to it, so it is lost if sent before the
// subscriber has been told the machine is ready.
struct Event_ExecuteDataCollection : sc::event<Event_ExecuteDataCollection> {};
struct Event_DataCollectionComplete : sc::event<Event_DataCollectionComplete> {
    explicit Event_DataCollectionComplete(DataFiles data) : files(std::move(data)) {}
    DataFiles files;
};
// Carries the recorded files along with the two sample sets, because the analysis needs both and
// the collecting state is gone by then.
struct Event_NTACollectionComplete : sc::event<Event_NTACollectionComplete> {
    Event_NTACollectionComplete(DataFiles data, std::vector<double> positiveSamples,
                                std::vector<double> negativeSamples)
        : files(std::move(data)), positive(std::move(positiveSamples)), negative(std::move(negativeSamples))
    {}
    DataFiles files;
    std::vector<double> positive;
    std::vector<double> negative;
};
struct Event_AutoCommAnalysisComplete : sc::event<Event_AutoCommAnalysisComplete> {
    explicit Event_AutoCommAnalysisComplete(CommutationSettings measured) : result(std::move(measured)) {}
    CommutationSettings result;
};
// Has an effect while collecting or sampling latched positions; the analysing state does not react
// to it.
struct Event_AbortAutoComm : sc::event<Event_AbortAutoComm> {};
// The code is either one carried by an AutoCommException or one translated from an acquisition
// code.
struct Event_AutoCommError : sc::event<Event_AutoCommError> {
    Event_AutoCommError(std::string text, int errorCode) : message(std::move(text)), code(errorCode) {}
    std::string message;
    int code;
};

// Declared ahead because the machine names its initial state as a template argument.
struct State_InitializingAutoComm;

// Holds what must outlive the single states. Its destructor ends the current state while these
// members still exist.
struct AutoCommSM : sc::state_machine<AutoCommSM, State_InitializingAutoComm> {
    AutoCommSM(std::unique_ptr<DataAcquisition::IDataAcquisition> scope,
               std::unique_ptr<ICommutationCommander> fieldCommander, IAutoCommSubscriber* listener,
               ChannelResources* channel, const CommutationSettings& settings);
    ~AutoCommSM();

    void Log(const std::string& text) const;
    void Progress(int percent) const;
    // Polled by the waiting loops, since an event cannot be handled while a reaction is blocking.
    bool AbortRequested() const { return abort.load(); }
    void Sleep(std::chrono::milliseconds time) const { pause(time); }

    std::unique_ptr<ICommutationCommander> commander;
    std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition;
    // Not owned and may be null, in which case logs, progress and results go nowhere. A subscriber
    // that is set must outlive the machine.
    IAutoCommSubscriber* subscriber;
    // Not owned; handed to the acquisition when it is configured and started.
    ChannelResources* link;
    // A copy of the settings the caller expects. It decides the travel and whether latched
    // positions are sampled, and the analysis is given it as well.
    CommutationSettings expected;
    // Atomic so that another thread can set it while a reaction is running.
    std::atomic<bool> abort{false};
    // Used for every wait of the states; the constructor sets it to a real thread sleep, and
    // replacing it changes the timing of the whole run.
    AutoCommutation::Pause pause;
    // The scope signals of a run, kept while the acquisition refers to them.
    DataAcquisition::SignalList signals;
};

// Does its work in the constructor and posts the outcome, so the machine leaves this state as part
// of being initiated.
struct State_InitializingAutoComm : sc::state<State_InitializingAutoComm, AutoCommSM> {
    using reactions = boost::mpl::list<sc::custom_reaction<Event_AutoCommInitializationComplete>,
                                       sc::custom_reaction<Event_AutoCommError>>;
    explicit State_InitializingAutoComm(my_context context);
    sc::result react(const Event_AutoCommInitializationComplete& event);
    sc::result react(const Event_AutoCommError& event);
};

// Also the subscriber of the acquisition, so its address is registered there while it records, and
// it must be removed before the state is destroyed.
struct State_CollectingAutoCommData : sc::state<State_CollectingAutoCommData, AutoCommSM>,
                                      DataAcquisition::IDataCollectionSubscriber {
    using reactions =
        boost::mpl::list<sc::custom_reaction<Event_AutoCommInitializationComplete>,
                         sc::custom_reaction<Event_ExecuteDataCollection>,
                         sc::custom_reaction<Event_DataCollectionComplete>, sc::custom_reaction<Event_AutoCommError>,
                         sc::custom_reaction<Event_AbortAutoComm>>;
    explicit State_CollectingAutoCommData(my_context context);
    ~State_CollectingAutoCommData();
    sc::result react(const Event_AutoCommInitializationComplete& event);
    sc::result react(const Event_ExecuteDataCollection& event);
    sc::result react(const Event_DataCollectionComplete& event);
    sc::result react(const Event_AutoCommError& event);
    sc::result react(const Event_AbortAutoComm& event);

    // The callbacks only store what they receive and raise flags; the reaction thread does the
    // rest, so no events are posted from them.
    void OnDataAvailable() override;
    void OnErrorCode(std::int32_t code) override;
    void OnDataFiles(const std::vector<DataAcquisition::DataFilePtr>& files) override;
    void OnDebugMessage(const std::string&) override {}

private:
    void Collect();
    void Move();
    void WaitForMove(double travel, double speed, int progressBase);
    bool Interrupted() const;

    // Guards files_, which the callbacks fill and Collect copies.
    std::mutex lock_;
    DataFiles files_;
    std::atomic<bool> stopped_{false};
    // Meaningful only while stopped_ is true; it is not reset between attempts.
    std::atomic<int> stopCode_{0};
};

// Entered only for absolute encoders. Its completion event goes back through its own queue to
// itself before the transition to the analysis.
struct State_CollectNTAData : sc::state<State_CollectNTAData, AutoCommSM> {
    using reactions =
        boost::mpl::list<sc::custom_reaction<Event_DataCollectionComplete>,
                         sc::custom_reaction<Event_NTACollectionComplete>, sc::custom_reaction<Event_AutoCommError>,
                         sc::custom_reaction<Event_AbortAutoComm>>;
    explicit State_CollectNTAData(my_context context);
    sc::result react(const Event_DataCollectionComplete& event);
    sc::result react(const Event_NTACollectionComplete& event);
    sc::result react(const Event_AutoCommError& event);
    sc::result react(const Event_AbortAutoComm& event);

private:
    // False when an abort was requested while waiting.
    bool WaitIdle();
    std::vector<double> TakeSamples();
};

// Accepts recorded files with or without latched samples, and needs neither the commander nor the
// scope.
struct State_AnalyzingAutoCommData : sc::state<State_AnalyzingAutoCommData, AutoCommSM> {
    using reactions =
        boost::mpl::list<sc::custom_reaction<Event_DataCollectionComplete>,
                         sc::custom_reaction<Event_NTACollectionComplete>,
                         sc::custom_reaction<Event_AutoCommAnalysisComplete>, sc::custom_reaction<Event_AutoCommError>>;
    explicit State_AnalyzingAutoCommData(my_context context);
    sc::result react(const Event_DataCollectionComplete& event);
    sc::result react(const Event_NTACollectionComplete& event);
    sc::result react(const Event_AutoCommAnalysisComplete& event);
    sc::result react(const Event_AutoCommError& event);

private:
    sc::result Analyze(const DataFiles& files, std::vector<double> positive, std::vector<double> negative);
};

// Entered with the result event still queued, so the subscriber is told from the reaction and not
// from the constructor.
struct State_AutoCommComplete : sc::state<State_AutoCommComplete, AutoCommSM> {
    using reactions = sc::custom_reaction<Event_AutoCommAnalysisComplete>;
    explicit State_AutoCommComplete(my_context context);
    sc::result react(const Event_AutoCommAnalysisComplete& event);
};

struct State_AutoCommError : sc::state<State_AutoCommError, AutoCommSM> {
    using reactions = sc::custom_reaction<Event_AutoCommError>;
    explicit State_AutoCommError(my_context context);
    sc::result react(const Event_AutoCommError& event);
};

// Has no reactions, so whatever is still queued, such as a late shutdown error, is dropped.
struct State_AutoCommAborted : sc::state<State_AutoCommAborted, AutoCommSM> {
    explicit State_AutoCommAborted(my_context context);
};

// The trace of a run in the text form the trace files use.
void WriteAutoCommTrace(std::ostream& out, const DataFiles& files);

}  // namespace jov::motion::host::AutoComm
