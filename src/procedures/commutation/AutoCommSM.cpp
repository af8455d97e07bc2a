/*
 * Runs the states of a commutation run against a field commander and a scope. The work is done
 * inside state constructors and reactions, which block; their outcome is posted as an event and
 * handled only after the reaction returns. Collected files travel inside the events from
 * collecting, through the latched-position sampling when the encoder is absolute, into the
 * analysis. Acquisition callbacks reach the collecting state through two atomics and a locked file
 * list, and an abort is seen by polling a flag on the machine. The states that started the
 * commander shut it down again before the next state begins.
 */
#include "procedures/commutation/AutoCommSM.h"

#include "config/support/StringHelpers.h"
#include "daq/DataAcquisitionException.h"
#include "daq/acquisition/IDataAcquisition.h"
#include "daq/signals/SignalFactory.h"
#include "procedures/commutation/AnalysisPipeline.h"
#include "procedures/commutation/CommutationCapture.h"
#include "procedures/commutation/CommutationCommander.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <sstream>

namespace jov::motion::host::AutoComm {

namespace daq = DataAcquisition;

namespace {

constexpr std::chrono::milliseconds kPoll{10};
// 99 polls of 10 ms make 990 ms, so the commander is asked whether it is busy about once a second,
// while an abort is noticed within about 10 ms.
constexpr int kPollsPerCheck = 99;
constexpr int kFirstSampleRate = 4;  // one sample a millisecond
constexpr int kRunSignals[] = {kCumulativeCommutationPosition, kHallState, kRotorAngle, kCapturedCommutationPosition,
                               kPositionMeasured};

// Fixed notation with six decimals for the log, so 90 becomes "90.000000" and -90 becomes
// "-90.000000".
std::string Fixed6(double value)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(6) << value;
    return text.str();
}

// Best effort: with no log folder, or when the file cannot be opened, nothing is written and the
// run goes on. An existing file of the same name is replaced.
void WriteFile(const std::string& name, const std::function<void(std::ostream&)>& write)
{
    const std::filesystem::path folder = GetCommutationLogFolder();
    if (folder.empty())
        return;
    // The overload taking an error code does not throw on a file system error. The code itself is
    // not looked at, because the open below shows whether the folder is usable.
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    std::ofstream out(folder / name, std::ios::trunc);
    if (out)
        write(out);
}

}  // namespace

// ---- machine

AutoCommSM::AutoCommSM(std::unique_ptr<daq::IDataAcquisition> scope,
                       std::unique_ptr<ICommutationCommander> fieldCommander, IAutoCommSubscriber* listener,
                       ChannelResources* channel, const CommutationSettings& settings)
    : commander(std::move(fieldCommander)), acquisition(std::move(scope)), subscriber(listener), link(channel),
      expected(settings), pause([](std::chrono::milliseconds time) { std::this_thread::sleep_for(time); })
{}

// The state_machine base would end the current state only after the members of this class are
// destroyed, and the collecting state uses the acquisition in its destructor.
AutoCommSM::~AutoCommSM()
{
    // Leave the current state first: it may be subscribed to the acquisition.
    terminate();
}

void AutoCommSM::Log(const std::string& text) const
{
    if (subscriber != nullptr)
        subscriber->OnLog(text);
}

void AutoCommSM::Progress(int percent) const
{
    if (subscriber != nullptr)
        subscriber->OnProgress(percent);
}

// ---- initialising

State_InitializingAutoComm::State_InitializingAutoComm(my_context context) : my_base(context)
{
    AutoCommSM& machine = outermost_context();
    machine.Log("Entering State_InitializingAutoComm.");
    try {
        machine.commander->Initialize();
        if (!machine.commander->IsInitialized())
            throw AutoCommException("Failed to initialize commutation commander.", 100);
        // Scope failures are rethrown as AutoCommException so that the outer handler shuts the
        // commander down for them too.
        try {
            machine.signals.clear();
            daq::SignalRefs references;
            for (const int id : kRunSignals) {
                // The machine owns the signals and the scope receives plain pointers to them, so
                // the list is cleared and refilled here and then left alone for the run.
                machine.signals.push_back(daq::CreateSignal(id, machine.acquisition->GetSignalScaling()));
                references.push_back(machine.signals.back().get());
            }
            machine.acquisition->SetSampleRate(daq::E_SampleRate{kFirstSampleRate});
            machine.acquisition->SetCaptureMode(kImmediateCapture);
            machine.acquisition->SetSelectedSignals(references);
            machine.acquisition->WriteConfiguration(machine.link);
        } catch (const daq::DataAcquisitionException& failure) {
            throw AutoCommException(failure.what(), FromAcquisitionCode(failure.code));
        }
        machine.Log("Successfully completed initialization.");
        post_event(Event_AutoCommInitializationComplete());
    } catch (const AutoCommException& failure) {
        // The commander leaves the drive as it found it when it cannot start;
        // once started it must not stay on.
        try {
            // A second failure here is swallowed so that the subscriber hears of the first one,
            // which is the cause.
            machine.commander->Shutdown();
        } catch (const AutoCommException&) {}
        post_event(Event_AutoCommError(failure.what(), failure.GetCode()));
    }
}

sc::result State_InitializingAutoComm::react(const Event_AutoCommInitializationComplete& event)
{
    // Posting comes before the transition because transit destroys this state, after which its
    // members must not be touched.
    post_event(event);
    return transit<State_CollectingAutoCommData>();
}

sc::result State_InitializingAutoComm::react(const Event_AutoCommError& event)
{
    post_event(event);
    return transit<State_AutoCommError>();
}

// ---- collecting

State_CollectingAutoCommData::State_CollectingAutoCommData(my_context context) : my_base(context)
{
    outermost_context().Log("Entering State_CollectingAutoCommData");
}

// Collect normally unsubscribes already; this covers leaving the state by any path, including one
// where collection never began.
State_CollectingAutoCommData::~State_CollectingAutoCommData()
{
    outermost_context().acquisition->RemoveSubscriber(this);
}

// Reached through the event the initialising state posted again. The machine then rests in this
// state until Event_ExecuteDataCollection arrives.
sc::result State_CollectingAutoCommData::react(const Event_AutoCommInitializationComplete&)
{
    if (IAutoCommSubscriber* subscriber = outermost_context().subscriber)
        subscriber->OnReady();
    return discard_event();
}

// The reaction lasts for the whole recorded motion. Events posted meanwhile wait in the queue,
// which is why an abort during the motion has to come through the machine's flag.
sc::result State_CollectingAutoCommData::react(const Event_ExecuteDataCollection&)
{
    Collect();
    return discard_event();
}

sc::result State_CollectingAutoCommData::react(const Event_DataCollectionComplete& event)
{
    post_event(event);
    // Only an absolute encoder needs the latched positions; for other feedback the analysis
    // receives empty sample lists.
    if (outermost_context().expected.absoluteEncoder)
        return transit<State_CollectNTAData>();
    return transit<State_AnalyzingAutoCommData>();
}

sc::result State_CollectingAutoCommData::react(const Event_AutoCommError& event)
{
    post_event(event);
    return transit<State_AutoCommError>();
}

sc::result State_CollectingAutoCommData::react(const Event_AbortAutoComm&)
{
    return transit<State_AutoCommAborted>();
}

void State_CollectingAutoCommData::OnDataAvailable()
{
    // The files are fetched before the lock is taken, so lock_ is not held during the call into
    // the acquisition.
    DataFiles arrived = outermost_context().acquisition->TakeDataFiles(this);
    std::lock_guard guard(lock_);
    files_.insert(files_.end(), arrived.begin(), arrived.end());
}

void State_CollectingAutoCommData::OnDataFiles(const std::vector<daq::DataFilePtr>& files)
{
    std::lock_guard guard(lock_);
    files_.insert(files_.end(), files.begin(), files.end());
}

void State_CollectingAutoCommData::OnErrorCode(std::int32_t code)
{
    // The code is stored before the flag is raised, so a reader that sees stopped_ set also sees a
    // code belonging to it.
    stopCode_.store(code);
    stopped_.exchange(true);
}

bool State_CollectingAutoCommData::Interrupted() const
{
    return stopped_.load() || outermost_context().AbortRequested();
}

// Records one forward and backward motion, repeating it at a slower rate when the acquisition
// stops with kRetryCode. It posts complete, error or abort and then always goes on to stop the
// field, the scope and the commander. Since the posted event is handled only after this returns,
// the next state finds the commander shut down.
void State_CollectingAutoCommData::Collect()
{
    AutoCommSM& machine = outermost_context();
    daq::IDataAcquisition& acquisition = *machine.acquisition;
    try {
        int rate = acquisition.GetSampleRate().Get();
        for (;;) {
            // Cleared before subscribing, so that a stop reported in an earlier attempt does not
            // end this one.
            stopped_.store(false);
            acquisition.AddSubscriber(this);
            if (!acquisition.Start(machine.link))
                throw AutoCommException("Data Collection Error During AutoComm", 101);
            // Move returns nothing; whether it finished is read from stopped_ and the abort flag
            // below.
            Move();
            rate = acquisition.GetSampleRate().Get();
            const bool retry = stopped_.load() && stopCode_.load() == kRetryCode && rate < kSlowestSampleRate;
            if (retry) {
                // A higher rate number means slower sampling: the first retry goes from 4 to 5.
                // The acquisition is stopped before its rate is changed.
                ++rate;
                acquisition.Stop();
                acquisition.SetSampleRate(daq::E_SampleRate{rate});
                if (rate < kSlowestSampleRate)
                    continue;
            }
            if (!stopped_.load() && !machine.AbortRequested()) {
                DataFiles copy;
                // The last buffer arrives when the collection stops.
                acquisition.Stop();
                {
                    // Callbacks append to files_ under the same lock, so the copy cannot be taken
                    // halfway through an insertion.
                    std::lock_guard guard(lock_);
                    copy = files_;
                }
                post_event(Event_DataCollectionComplete(std::move(copy)));
            } else if (stopped_.load()) {
                // An acquisition error is tested before the abort, so a run that met both is
                // reported as failed.
                post_event(Event_AutoCommError("Data Collection Error During AutoComm",
                                               FromAcquisitionCode(stopCode_.load())));
            } else {
                post_event(Event_AbortAutoComm());
            }
            break;
        }
    } catch (const daq::DataAcquisitionException& failure) {
        machine.Log(std::string("Data Collection Failed. ") + failure.what());
        post_event(Event_AutoCommError(failure.what(), FromAcquisitionCode(failure.code)));
    } catch (const AutoCommException& failure) {
        machine.Log(std::string("Data Collection Failed. ") + failure.what());
        post_event(Event_AutoCommError(failure.what(), failure.GetCode()));
    }
    // Whatever happened, the field stops and the drive goes back.
    try {
        // A failure to end the field is ignored so that the scope is still stopped and the
        // commander still shut down.
        if (machine.commander->IsInitialized())
            machine.commander->End();
    } catch (const AutoCommException&) {}
    acquisition.Stop();
    acquisition.RemoveSubscriber(this);
    try {
        machine.commander->Shutdown();
    } catch (const AutoCommException& failure) {
        // This error overtakes a completion posted earlier. With complete and error queued,
        // handling complete posts it again behind the error, so the next state meets the error
        // first and the run ends as failed.
        post_event(Event_AutoCommError(failure.what(), failure.GetCode()));
    }
}

// Turns the field forward by the travel and back by the same amount, ending where it began. The
// forward wait reports progress from 0 and the backward wait from 40. An interruption during the
// forward move skips the backward one.
void State_CollectingAutoCommData::Move()
{
    AutoCommSM& machine = outermost_context();
    const double travel = AutoCommTravel(machine.expected);
    if (Interrupted())
        return;
    const auto rate = [&] { return machine.acquisition->GetSampleRate().Get(); };
    // The speed depends on the sample rate in force, so after a retry at a slower rate it is
    // worked out anew.
    double speed = AutoCommStepSpeed(travel, rate());
    machine.commander->MoveRelative(travel, speed);
    WaitForMove(travel, speed, 0);
    if (machine.AbortRequested()) {
        machine.Log("Aborting AutoComm.");
        return;
    }
    if (stopped_.load()) {
        machine.Log("Failed Clockwise move to " + drive::config::StreamedNumber(travel) + " Electrical Degrees.");
        return;
    }
    machine.Log("Completed Clockwise move to " + drive::config::StreamedNumber(travel) + " Electrical Degrees.");
    speed = AutoCommStepSpeed(travel, rate());
    machine.commander->MoveRelative(-travel, speed);
    WaitForMove(travel, speed, 40);
    if (machine.AbortRequested())
        machine.Log("Aborting AutoComm.");
    else
        machine.Log("Completed CounterClockwise move to " + drive::config::StreamedNumber(0) + " Electrical Degrees.");
}

// Returns when the commander is no longer busy or when the run is interrupted, without telling
// which; the caller checks the flags.
void State_CollectingAutoCommData::WaitForMove(double travel, double speed, int progressBase)
{
    AutoCommSM& machine = outermost_context();
    // Expected length of the move, in seconds when the speed is in degrees per second, which
    // matches count rising about once a second. With a travel of 720 and a speed of 360 it is 2,
    // so the first check reports 20 percent above the base.
    const double duration = travel / speed;
    int count = 0;
    do {
        // The wait precedes the first busy check, so even a very short move takes about a second
        // here.
        for (int poll = 0; poll < kPollsPerCheck; ++poll) {
            if (Interrupted())
                return;
            machine.Sleep(kPoll);
        }
        ++count;
        machine.Progress(progressBase + static_cast<int>(40 * count / duration));
    } while (machine.commander->IsBusy());
}

// ---- latched positions of an absolute encoder

State_CollectNTAData::State_CollectNTAData(my_context context) : my_base(context)
{
    outermost_context().Log("Entering State_CollectNTAData");
}

// Like the wait while collecting, but it reports no progress and only an abort ends it early, as
// no recording is running.
bool State_CollectNTAData::WaitIdle()
{
    AutoCommSM& machine = outermost_context();
    do {
        for (int poll = 0; poll < kPollsPerCheck; ++poll) {
            if (machine.AbortRequested())
                return false;
            machine.Sleep(kPoll);
        }
    } while (machine.commander->IsBusy());
    // Catches an abort raised after the last poll, while the commander was being asked whether it
    // is busy.
    return !machine.AbortRequested();
}

// Takes ten readings about 100 ms apart, roughly a second in total, with the field at rest. Each
// read follows its own latch, so the values are separate measurements. An abort is not looked for
// here; the caller checks afterwards.
std::vector<double> State_CollectNTAData::TakeSamples()
{
    AutoCommSM& machine = outermost_context();
    std::vector<double> samples;
    for (int sample = 0; sample < 10; ++sample) {
        machine.commander->LatchPosition();
        samples.push_back(machine.commander->ReadLatchedEncoderPosition());
        machine.Sleep(std::chrono::milliseconds(100));
    }
    return samples;
}

// Samples the latched position at electrical angle 0 after approaching it from both sides. The
// field goes 0, 90, 0 for the first ten samples, then -90, 0 for the second ten, so the two sets
// differ by the direction of arrival.
sc::result State_CollectNTAData::react(const Event_DataCollectionComplete& event)
{
    AutoCommSM& machine = outermost_context();
    ICommutationCommander& commander = *machine.commander;
    std::vector<double> positive;
    std::vector<double> negative;
    bool aborted = false;
    try {
        // Collect shut the commander down at its end, so it is started again for these moves.
        commander.Initialize();
        // Returns false on an abort, while a commander failure leaves as an exception for the
        // handler below.
        const auto relative = [&](double distance) {
            commander.MoveRelative(distance, 360);
            if (!WaitIdle())
                return false;
            machine.Log("Completed NTA relative evaluation move of " + Fixed6(distance) + " electrical degrees.");
            return true;
        };
        aborted = machine.AbortRequested();
        if (!aborted) {
            commander.MoveAbsolute(0, 360);
            aborted = !WaitIdle();
            if (!aborted)
                machine.Log("Completed NTA evaluation move to " + Fixed6(0) + " electrical degrees.");
        }
        // Once aborted is true, short-circuit evaluation skips the remaining moves, and the
        // sampling blocks are guarded by the same flag.
        aborted = aborted || !relative(90);
        if (!aborted)
            machine.Progress(80);
        aborted = aborted || !relative(-90);
        if (!aborted) {
            machine.Log("Collecting 10 samples from the positive direction.");
            positive = TakeSamples();
        }
        // Goes past 0 to -90 and back, so that the second set is taken arriving from the negative
        // side.
        aborted = aborted || machine.AbortRequested() || !relative(-90) || !relative(90);
        if (!aborted) {
            machine.Progress(90);
            negative = TakeSamples();
            machine.Log("Collecting 10 samples from the negative direction.");
        }
        aborted = aborted || machine.AbortRequested();
        if (!aborted)
            post_event(Event_NTACollectionComplete(event.files, positive, negative));
        else
            post_event(Event_AbortAutoComm());
    } catch (const AutoCommException& failure) {
        machine.Log(std::string("Auto Comm Failed. ") + failure.what());
        post_event(Event_AutoCommError(failure.what(), failure.GetCode()));
    }
    try {
        if (commander.IsInitialized())
            commander.End();
    } catch (const AutoCommException&) {}
    try {
        // Runs on success, abort and failure alike. A failure here is queued behind the result
        // and, because results are posted again on transition, is handled before the analysis gets
        // them.
        commander.Shutdown();
    } catch (const AutoCommException& failure) {
        post_event(Event_AutoCommError(failure.what(), failure.GetCode()));
    }
    return discard_event();
}

sc::result State_CollectNTAData::react(const Event_NTACollectionComplete& event)
{
    post_event(event);
    return transit<State_AnalyzingAutoCommData>();
}

sc::result State_CollectNTAData::react(const Event_AutoCommError& event)
{
    post_event(event);
    return transit<State_AutoCommError>();
}

sc::result State_CollectNTAData::react(const Event_AbortAutoComm&)
{
    return transit<State_AutoCommAborted>();
}

// ---- analysing

State_AnalyzingAutoCommData::State_AnalyzingAutoCommData(my_context context) : my_base(context)
{
    outermost_context().Log("Entering State_AnalyzingAutoCommData");
}

// Both ways into the analysis end here, with empty sample lists when no absolute encoder was
// sampled.
sc::result State_AnalyzingAutoCommData::Analyze(const DataFiles& files, std::vector<double> positive,
                                                std::vector<double> negative)
{
    AutoCommSM& machine = outermost_context();
    // Written before the analysis starts, so the recorded data is on file even when the analysis
    // fails.
    WriteFile("AutoCommTrace.txt", [&](std::ostream& out) { WriteAutoCommTrace(out, files); });
    // Declared outside the try block so that the handler can still log and save what the analysers
    // wrote before throwing.
    std::ostringstream report;
    try {
        CommutationSettings result =
            AnalyzeAutoComm(files, machine.expected, std::move(positive), std::move(negative), report);
        machine.Log(report.str());
        WriteFile("autocommdata.txt", [&](std::ostream& out) { out << report.str(); });
        post_event(Event_AutoCommAnalysisComplete(std::move(result)));
        machine.Log("Successfully analyzed AutoComm Data.");
    } catch (const AutoCommException& failure) {
        machine.Log(report.str());
        WriteFile("autocommdata.txt", [&](std::ostream& out) { out << report.str(); });
        post_event(Event_AutoCommError(failure.what(), failure.GetCode()));
    }
    return discard_event();
}

sc::result State_AnalyzingAutoCommData::react(const Event_DataCollectionComplete& event)
{
    return Analyze(event.files, {}, {});
}

sc::result State_AnalyzingAutoCommData::react(const Event_NTACollectionComplete& event)
{
    return Analyze(event.files, event.positive, event.negative);
}

sc::result State_AnalyzingAutoCommData::react(const Event_AutoCommAnalysisComplete& event)
{
    post_event(event);
    return transit<State_AutoCommComplete>();
}

sc::result State_AnalyzingAutoCommData::react(const Event_AutoCommError& event)
{
    post_event(event);
    return transit<State_AutoCommError>();
}

// ---- end states

State_AutoCommComplete::State_AutoCommComplete(my_context context) : my_base(context)
{
    outermost_context().Log("Entering State_AutoCommComplete");
}

sc::result State_AutoCommComplete::react(const Event_AutoCommAnalysisComplete& event)
{
    AutoCommSM& machine = outermost_context();
    try {
        // A failed shutdown is only logged at this point, and the measured settings are still
        // delivered.
        machine.commander->Shutdown();
    } catch (const AutoCommException& failure) {
        machine.Log(failure.what());
    }
    if (machine.subscriber != nullptr) {
        // The results go out before the 100 percent mark, so a subscriber that sees 100 here
        // already has them.
        machine.subscriber->OnResults(event.result);
        machine.subscriber->OnProgress(100);
    }
    return discard_event();
}

State_AutoCommError::State_AutoCommError(my_context context) : my_base(context)
{
    outermost_context().Log("Entering State_AutoCommError.");
}

// Passes the code and text of the failure on. The commander needs no call here, since the
// initialising and sampling paths shut it down before this state is entered.
sc::result State_AutoCommError::react(const Event_AutoCommError& event)
{
    if (IAutoCommSubscriber* subscriber = outermost_context().subscriber)
        subscriber->OnError(event.code, event.message);
    return discard_event();
}

State_AutoCommAborted::State_AutoCommAborted(my_context context) : my_base(context)
{
    outermost_context().Log("Entering State_AutoCommAborted");
    // An aborted run calls neither OnResults nor OnError; the subscriber sees the log line and the
    // progress going to 100.
    outermost_context().Progress(100);
}

void WriteAutoCommTrace(std::ostream& out, const DataFiles& files)
{
    // The channel list comes from the first file alone. With no files, or a null first one, the
    // header states 0 channels.
    const std::vector<std::int32_t> ids =
        files.empty() || !files.front() ? std::vector<std::int32_t>{} : files.front()->GetSignalIds();
    out << "Number of Channels: " << ids.size() << "\n";
    for (std::size_t item = 0; item < ids.size(); ++item)
        out << "Signal Item " << item + 1 << ": " << ids[item] << "\n";
    out << "\n";
    // The total stands ahead of the values in the text, so the records are walked once to count
    // and again to write.
    std::size_t samples = 0;
    for (const daq::DataFilePtr& file : files) {
        for (auto record = file->RecordsBegin(); record != file->RecordsEnd(); ++record)
            samples += record->signals.size();
    }
    out << "Number of datapoints: " << samples << "\n";
    // Without fixed notation this means six significant digits, so 123.4567 is written as 123.457.
    out << std::setprecision(6);
    std::size_t index = 0;
    for (const daq::DataFilePtr& file : files) {
        for (auto record = file->RecordsBegin(); record != file->RecordsEnd(); ++record) {
            for (const daq::SignalPtr& signal : record->signals) {
                // Rows are broken by the running index, not by record: with five channels a new
                // line starts before values 5, 10 and so on, counting from 0. The check for an
                // empty list avoids a modulo by zero.
                if (index > 0 && !ids.empty() && index % ids.size() == 0)
                    out << "\n";
                // A missing signal is written as 0 so that the following values keep their
                // columns.
                out << (signal ? signal->GetValue() : 0.0) << " ";
                ++index;
            }
        }
    }
    out << "\n";
}

}  // namespace jov::motion::host::AutoComm
