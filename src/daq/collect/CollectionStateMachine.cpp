// The collection machine: five states and five events on Boost.Statechart,
// run on the collector's worker. Every reaction posts the next event or ends
// in State_Shutdown, so the machine's queue runs dry only when the capture is
// over. Four mode machines decide when a buffer is ready, where the next
// file's time axis starts, whether a skipped frame is an error, whether to go
// on and how fast to cycle.

#include "daq/collect/CollectionStateMachine.h"

#include "comm/AcquisitionModuleMessages.h"
#include "comm/DataAcquisitionFile.h"
#include "comm/FileTransferMessages.h"
#include "comm/IMessageExecutor.h"
#include "config/support/DebugLog.h"
#include "daq/AcquisitionEnums.h"
#include "daq/DataAcquisitionException.h"
#include "daq/collect/RealDataCollector.h"
#include "daq/data/DataFile.h"
#include "daq/signals/SignalCatalogue.h"

#include <boost/mpl/list.hpp>
#include <boost/statechart/custom_reaction.hpp>
#include <boost/statechart/event.hpp>
#include <boost/statechart/state.hpp>
#include <boost/statechart/state_machine.hpp>
#include <boost/statechart/transition.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace jov::motion::host::DataAcquisition {
// A named namespace, not an anonymous one: Boost.Statechart's transitions need events with linkage.
namespace collection_machine {

namespace sc = boost::statechart;
namespace mpl = boost::mpl;
namespace msg = Messages;
using Messages::IMessage;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

constexpr std::int64_t kSlowBufferMicroseconds = 20000;  // from here on, poll every 10 ms
// Fast buffers: a poll every millisecond until a buffer's full moment can be
// foreseen, then polls this fraction of a fill time apart around it.
constexpr std::int64_t kCloseStepsPerBuffer = 40;
constexpr std::int64_t kShortestStepMicroseconds = 100;
constexpr int kStepsBeforeDue = 2;
// How long the link polls for the collector before it gives the poll back, so
// that the polls' debug messages go out and a long wait for a trigger keeps
// no growing list.
constexpr std::int64_t kStandingPollMicroseconds = 100000;
constexpr std::int64_t kCycleMicroseconds = 250000;  // auto and normal modes cycle no faster
constexpr int kResetTimeoutMs = 1000;
constexpr int kResetStepMs = 10;
constexpr int kTransferTimeoutMs = 100;
constexpr int kTransferStepMs = 5;

struct Event_WaitForBuffer : sc::event<Event_WaitForBuffer> {};
struct Event_BufferReady : sc::event<Event_BufferReady> {};
struct Event_BufferEmptied : sc::event<Event_BufferEmptied> {};
struct Event_Shutdown : sc::event<Event_Shutdown> {};
struct Event_DataAcquisitionError : sc::event<Event_DataAcquisitionError> {
    Event_DataAcquisitionError(std::int32_t errorCode, std::string errorText)
        : code(errorCode), text(std::move(errorText))
    {}
    std::int32_t code;
    std::string text;
};

struct State_Initialize;
struct State_WaitForBufferReady;
struct State_EmptyBuffer;
struct State_Shutdown;
struct State_DataAcquisitionError;

// The file-transfer system's state, with its text for the messages.
struct TransferStatus {
    msg::E_FileTransferStatus value;
    std::string text;
};

// The enumerator a range-checked field holds.
template <class Field>
typename Field::EnumType ValueOf(const Field& field)
{
    return static_cast<typename Field::EnumType>(field.Get());
}

bool IsRunningMode(msg::E_RuntimeMode mode)
{
    return mode >= msg::E_RuntimeMode::ArmedForTrigger && mode <= msg::E_RuntimeMode::PostCapture;
}

bool IsFull(msg::E_BufferStatus status)
{
    return status == msg::E_BufferStatus::Full;
}

// One buffer's read, handed to the link in one go: the read command, the
// file-transfer status after it and, when that status says the drive has the
// block ready, the block. Steps the link did not get to stay unread.
struct BufferRead {
    msg::RW_FileTransferCommand command{msg::E_FileTransferAction::ReadFromExternalFile,
                                        msg::E_FileTransferFileType::DataAcquisitionFile,
                                        msg::E_FileTransferTransferType::ScopeDeepTraceData};
    msg::RO_FileTransferStatus status;
    msg::RO_DataAcquisitionFile block;
    std::size_t stepsDone = 0;  // 1: command sent, 2: status read, 3: block read

    // The batch steps of the read: the status only after a sent command, the
    // block only once the status says the transfer is complete.
    std::array<comm::BatchMessage, 3> Steps()
    {
        return {comm::BatchMessage{&command, {}}, comm::BatchMessage{&status, {}},
                comm::BatchMessage{&block, [](const IMessage& previous) {
                                       const auto& transfer = static_cast<const msg::RO_FileTransferStatus&>(previous);
                                       return ValueOf(transfer.GetStatus()) ==
                                              msg::E_FileTransferStatus::ReadTransferComplete;
                                   }}};
    }
};

// One poll of the module status handed to the link, with the buffer read it
// may begin.
struct PollRound {
    msg::RO_ModuleStatus status;
    BufferRead read;
    // The status of every poll before the last, for the debug messages.
    std::vector<std::string> sleeping;
    // When the last poll went out (or was due to).
    SteadyClock::time_point polled = SteadyClock::now();
    std::unique_ptr<comm::PendingBatch> pending;
};

class DataCollectorSM : public sc::state_machine<DataCollectorSM, State_Initialize> {
public:
    explicit DataCollectorSM(RealDataCollectorBase& collector)
        : collector_(collector), bufferFillTime_(collector.GetBufferFillTime())
    {}
    virtual ~DataCollectorSM() = default;
    DataCollectorSM(const DataCollectorSM&) = delete;
    DataCollectorSM& operator=(const DataCollectorSM&) = delete;

    virtual bool KeepRunning() { return collector_.IsRunning(); }
    virtual bool IsFrameMissed(std::uint16_t /*current*/, std::int64_t /*last*/) { return false; }
    virtual bool IsBufferReady(msg::E_BufferStatus first, msg::E_BufferStatus second)
    {
        return IsFull(first) || IsFull(second);
    }
    virtual double NextBufferStartTime() { return 0.0; }
    // What the auto and normal modes wait after a delivered file.
    virtual void CycleWait() {}
    // Whether the next poll may go to the link as soon as a buffer has been
    // read, while this thread still works on it: only where nothing that
    // decides the polling changes with the buffers read.
    virtual bool PollsWhileReading() { return false; }

    void Debug(const std::string& text) { collector_.PushDebugMessage(text); }
    void PostError(std::int32_t code, const std::string& text)
    {
        post_event(Event_DataAcquisitionError(code, text.empty() ? "Unknown exception" : text));
    }

    // Ends a poll the link still runs for the machine, at the poll's next
    // turn, and waits for it; before the machine goes, as the poll asks the
    // machine's own functions.
    void EndPolls()
    {
        pollsWanted_ = false;
        nextPoll_.reset();
    }

    void ResetFileTransfer();
    void PollModuleStatus();
    void OnBufferReady();
    void ReportError(const Event_DataAcquisitionError& error);

protected:
    double SamplePeriod() const { return DecimationToSampleRate(collector_.GetDecimationRate()).GetPeriodSeconds(); }
    // The continuous time axis of the immediate and single modes.
    double ContinuedStartTime() const { return buffersEmptied_ == 0 ? 0.0 : SamplePeriod() + lastRecordTime_; }
    void WaitOneCycle() const
    {
        if (bufferFillTime_ < kCycleMicroseconds)
            std::this_thread::sleep_for(milliseconds(250 - bufferFillTime_ / 1000));
    }

    RealDataCollectorBase& collector_;
    std::int64_t lastFrameNumber_ = -1;
    int buffersEmptied_ = 0;
    double lastRecordTime_ = 0.0;
    std::int64_t bufferFillTime_;

private:
    TransferStatus ReadTransferStatus();
    std::unique_ptr<IDataFile> ReadBuffer();
    microseconds PollInterval(SteadyClock::time_point now) const;
    static std::string Describe(const msg::RO_ModuleStatus& status);
    // Whether a poll's status calls for another poll: the capture runs, no
    // buffer is ready yet and the collector goes on.
    bool KeepPolling(const msg::RO_ModuleStatus& status);
    // Whether a poll's status leads to reading a buffer: the poll loop would
    // end on it and find a buffer full, and the capture goes on.
    bool WillReadBuffer(const msg::RO_ModuleStatus& status);
    // Hands the link a poll of the module status that goes on until it shows
    // a buffer ready, the capture no longer running or a stop, or until the
    // link gives the poll back; when it shows a buffer to read, the same
    // hand-off also sends that buffer's read.
    std::unique_ptr<PollRound> StartPoll();
    // Waits for the poll, passes on its debug messages and keeps a read it
    // began for ReadBuffer; throws as ExecuteBatch does.
    void FinishPoll(PollRound& round);

    // When a poll last found a buffer full (the poll's start: the buffer was full by then).
    std::optional<SteadyClock::time_point> lastFullSeen_;
    // The poll whose read the last poll began.
    std::unique_ptr<PollRound> startedRead_;
    // The poll the link already runs for the next buffer.
    std::unique_ptr<PollRound> nextPoll_;
    // Cleared when the machine goes: a poll the link still runs ends.
    std::atomic<bool> pollsWanted_{true};
};

struct State_Initialize : sc::state<State_Initialize, DataCollectorSM> {
    using reactions =
        mpl::list<sc::custom_reaction<Event_WaitForBuffer>, sc::custom_reaction<Event_DataAcquisitionError>>;

    explicit State_Initialize(my_context context) : my_base(context)
    {
        outermost_context().Debug("Entering State_Initialize");
        outermost_context().ResetFileTransfer();
    }
    sc::result react(const Event_WaitForBuffer& event)
    {
        post_event(event);
        return transit<State_WaitForBufferReady>();
    }
    sc::result react(const Event_DataAcquisitionError& event)
    {
        post_event(event);
        return transit<State_DataAcquisitionError>();
    }
};

struct State_WaitForBufferReady : sc::state<State_WaitForBufferReady, DataCollectorSM> {
    using reactions =
        mpl::list<sc::custom_reaction<Event_WaitForBuffer>, sc::custom_reaction<Event_BufferReady>,
                  sc::custom_reaction<Event_DataAcquisitionError>, sc::transition<Event_Shutdown, State_Shutdown>>;

    explicit State_WaitForBufferReady(my_context context) : my_base(context)
    {
        outermost_context().Debug("Entering State_WaitForBufferReady");
    }
    sc::result react(const Event_WaitForBuffer&)
    {
        outermost_context().PollModuleStatus();
        return discard_event();
    }
    sc::result react(const Event_BufferReady& event)
    {
        post_event(event);
        return transit<State_EmptyBuffer>();
    }
    sc::result react(const Event_DataAcquisitionError& event)
    {
        post_event(event);
        return transit<State_DataAcquisitionError>();
    }
};

struct State_EmptyBuffer : sc::state<State_EmptyBuffer, DataCollectorSM> {
    using reactions =
        mpl::list<sc::custom_reaction<Event_BufferReady>, sc::custom_reaction<Event_BufferEmptied>,
                  sc::custom_reaction<Event_DataAcquisitionError>, sc::transition<Event_Shutdown, State_Shutdown>>;

    explicit State_EmptyBuffer(my_context context) : my_base(context)
    {
        outermost_context().Debug("Entering State_EmptyBuffer");
    }
    sc::result react(const Event_BufferReady&)
    {
        outermost_context().OnBufferReady();
        return discard_event();
    }
    sc::result react(const Event_BufferEmptied&)
    {
        DataCollectorSM& machine = outermost_context();
        machine.CycleWait();
        if (machine.KeepRunning()) {
            post_event(Event_WaitForBuffer());
            return transit<State_WaitForBufferReady>();
        }
        return transit<State_Shutdown>();
    }
    sc::result react(const Event_DataAcquisitionError& event)
    {
        post_event(event);
        return transit<State_DataAcquisitionError>();
    }
};

struct State_DataAcquisitionError : sc::state<State_DataAcquisitionError, DataCollectorSM> {
    using reactions = sc::custom_reaction<Event_DataAcquisitionError>;

    explicit State_DataAcquisitionError(my_context context) : my_base(context)
    {
        outermost_context().Debug("Entering State_DataAcquisitionError");
    }
    sc::result react(const Event_DataAcquisitionError& event)
    {
        outermost_context().ReportError(event);
        return transit<State_Shutdown>();
    }
};

// Reacts to nothing: every event that still arrives is discarded.
struct State_Shutdown : sc::state<State_Shutdown, DataCollectorSM> {
    explicit State_Shutdown(my_context context) : my_base(context)
    {
        outermost_context().Debug("Entering State_Shutdown");
    }
};

TransferStatus DataCollectorSM::ReadTransferStatus()
{
    msg::RO_FileTransferStatus status;
    collector_.Execute(status);
    return {ValueOf(status.GetStatus()), status.GetStatus().ToString()};
}

void DataCollectorSM::ResetFileTransfer()
{
    msg::RW_FileTransferCommand reset(msg::E_FileTransferAction::ResetFileTransferSystem,
                                      msg::E_FileTransferFileType::NoFile,
                                      msg::E_FileTransferTransferType::TransferSize16Words);
    collector_.Execute(reset);
    TransferStatus status = ReadTransferStatus();
    for (int elapsed = 0; status.value == msg::E_FileTransferStatus::ResetPending && elapsed < kResetTimeoutMs;
         elapsed += kResetStepMs) {
        std::this_thread::sleep_for(milliseconds(kResetStepMs));
        status = ReadTransferStatus();
    }
    if (status.value != msg::E_FileTransferStatus::TransferSystemIdle)
        throw DataAcquisitionException(
            "Failed to initialize file transfer system. Current File Transfer State = " + status.text, 104);
    post_event(Event_WaitForBuffer());
    Debug("Successfully Reset File Transfer System.");
}

std::string DataCollectorSM::Describe(const msg::RO_ModuleStatus& status)
{
    return "Buffer 1 Status = " + status.GetFirstBufferStatus().ToString() +
           ", Buffer 2 Status = " + status.GetSecondBufferStatus().ToString() +
           ", DAQ Module Status = " + status.GetRuntimeMode().ToString();
}

void DataCollectorSM::PollModuleStatus()
{
    try {
        startedRead_.reset();
        std::unique_ptr<PollRound> round = nextPoll_ != nullptr ? std::move(nextPoll_) : StartPoll();
        FinishPoll(*round);
        const auto running = [&round] { return IsRunningMode(ValueOf(round->status.GetRuntimeMode())); };
        const auto ready = [this, &round] {
            return IsBufferReady(ValueOf(round->status.GetFirstBufferStatus()),
                                 ValueOf(round->status.GetSecondBufferStatus()));
        };
        // Polls the link gave back before a buffer was ready.
        while (running() && !ready() && KeepRunning()) {
            Debug("Sleeping: " + Describe(round->status));
            std::this_thread::sleep_for(PollInterval(SteadyClock::now()));
            round = StartPoll();
            FinishPoll(*round);
        }
        if (!KeepRunning()) {
            post_event(Event_Shutdown());
            return;
        }
        const msg::RO_ModuleStatus& status = round->status;
        if (!running() && !ready()) {
            const std::string mode = status.GetRuntimeMode().ToString();
            if (ValueOf(status.GetRuntimeMode()) == msg::E_RuntimeMode::Idle)
                PostError(100, "Data Acquisition Module idle, but buffers are not ready. Most likely missed a buffer. "
                               "Runtime Mode = " +
                                   mode);
            else
                PostError(6, "Data Acquisition Module no longer running, but buffers are not ready. Runtime Mode = " +
                                 mode);
            return;
        }
        if (IsFull(ValueOf(status.GetFirstBufferStatus())) || IsFull(ValueOf(status.GetSecondBufferStatus()))) {
            lastFullSeen_ = round->polled;
            Debug("Buffer Ready: " + Describe(status));
            const bool blockIn = round->read.stepsDone == 3;
            if (round->read.stepsDone > 0)
                startedRead_ = std::move(round);
            // With the block in, the link can look for the next buffer while
            // this thread works on this one.
            if (blockIn && PollsWhileReading())
                nextPoll_ = StartPoll();
            post_event(Event_BufferReady());
        } else {
            PostError(6, "Expected one buffer to be full but neither were.");
        }
    } catch (const DataAcquisitionException& error) {
        PostError(error.code, error.what());
    }
}

bool DataCollectorSM::KeepPolling(const msg::RO_ModuleStatus& status)
{
    return pollsWanted_ && IsRunningMode(ValueOf(status.GetRuntimeMode())) &&
           !IsBufferReady(ValueOf(status.GetFirstBufferStatus()), ValueOf(status.GetSecondBufferStatus())) &&
           KeepRunning();
}

bool DataCollectorSM::WillReadBuffer(const msg::RO_ModuleStatus& status)
{
    const msg::E_BufferStatus first = ValueOf(status.GetFirstBufferStatus());
    const msg::E_BufferStatus second = ValueOf(status.GetSecondBufferStatus());
    const bool endsPolling = !IsRunningMode(ValueOf(status.GetRuntimeMode())) || IsBufferReady(first, second);
    return pollsWanted_ && endsPolling && (IsFull(first) || IsFull(second)) && KeepRunning();
}

// A buffer must be taken before the drive has filled the other one, and every
// turn of the collector's thread between a buffer's full moment and its read
// command is a chance for a loaded machine to keep that thread waiting. So the
// link's worker itself polls the status at the collector's pace, serving the
// link's other requests between two polls, and sends the buffer's read as soon
// as a status shows it full; the collector's thread waits until then (or until
// kStandingPollMicroseconds have passed, to pass on the polls' debug messages)
// and finds the read begun.
std::unique_ptr<PollRound> DataCollectorSM::StartPoll()
{
    auto round = std::make_unique<PollRound>();
    PollRound* const polling = round.get();
    const std::array<comm::BatchMessage, 3> readSteps = round->read.Steps();
    const SteadyClock::time_point giveBack = round->polled + microseconds(kStandingPollMicroseconds);
    comm::BatchMessage poll{&round->status};
    // On the link's thread: it looks only at the round and at what no thread
    // changes while the round runs.
    poll.pollAgainAt = [this, polling, giveBack](const IMessage& reply) -> std::optional<SteadyClock::time_point> {
        const auto& seen = static_cast<const msg::RO_ModuleStatus&>(reply);
        const SteadyClock::time_point now = SteadyClock::now();
        if (!KeepPolling(seen) || now >= giveBack)
            return std::nullopt;
        polling->sleeping.push_back(Describe(seen));
        polling->polled = now + PollInterval(now);
        return polling->polled;
    };
    const std::array<comm::BatchMessage, 4> batch = {
        poll,
        comm::BatchMessage{readSteps[0].message,
                           [this](const IMessage& previous) {
                               return WillReadBuffer(static_cast<const msg::RO_ModuleStatus&>(previous));
                           }},
        readSteps[1], readSteps[2]};
    round->pending = collector_.StartBatch(batch);
    return round;
}

void DataCollectorSM::FinishPoll(PollRound& round)
{
    const auto tellSleeping = [this, &round] {
        for (const std::string& text : round.sleeping)
            Debug("Sleeping: " + text);
        round.sleeping.clear();
    };
    std::size_t executed = 0;
    try {
        executed = collector_.FinishBatch(*round.pending);
    } catch (...) {
        tellSleeping();
        throw;
    }
    tellSleeping();
    round.read.stepsDone = executed > 1 ? executed - 1 : 0;
}

// Slow buffers are polled every 10 ms, fast ones every millisecond; but a
// buffer that fills in a few milliseconds leaves the collector too little of
// its fill time to take the other buffer before the drive needs it again.
// While buffers follow one another (the next one due a fill time after the
// last was seen full), the poll therefore sleeps until shortly before that
// moment and then looks in short steps, so a full buffer is seen within a
// fortieth of its fill time. Starting the steps a little early keeps the
// estimate from drifting late. Waits for a trigger, and the auto and normal
// modes' cycles, fall back to the millisecond.
microseconds DataCollectorSM::PollInterval(SteadyClock::time_point now) const
{
    if (bufferFillTime_ >= kSlowBufferMicroseconds)
        return milliseconds(10);
    const microseconds fill(bufferFillTime_);
    const microseconds step(std::max(kShortestStepMicroseconds, bufferFillTime_ / kCloseStepsPerBuffer));
    if (!lastFullSeen_ || step >= milliseconds(1))
        return milliseconds(1);
    const SteadyClock::time_point due = *lastFullSeen_ + fill;
    if (now > due + fill)
        return milliseconds(1);  // no buffer came when due: a trigger or a cycle wait
    const auto untilSteps = std::chrono::duration_cast<microseconds>(due - kStepsBeforeDue * step - now);
    return std::clamp(untilSteps, step, fill);
}

std::unique_ptr<IDataFile> DataCollectorSM::ReadBuffer()
{
    try {
        // Begun by the poll that found the buffer full, or begun here.
        const std::unique_ptr<PollRound> round = std::move(startedRead_);
        std::unique_ptr<BufferRead> ownRead;
        BufferRead* read = round != nullptr ? &round->read : nullptr;
        if (read == nullptr) {
            ownRead = std::make_unique<BufferRead>();
            read = ownRead.get();
            read->stepsDone = collector_.ExecuteBatch(read->Steps());
        }
        TransferStatus status = {ValueOf(read->status.GetStatus()), read->status.GetStatus().ToString()};
        for (int elapsed = 0;
             status.value == msg::E_FileTransferStatus::ReadTransferInProgress && elapsed < kTransferTimeoutMs;
             elapsed += kTransferStepMs) {
            Debug("Sleeping: File Transfer tatus = " + status.text);
            std::this_thread::sleep_for(milliseconds(kTransferStepMs));
            status = ReadTransferStatus();
        }
        if (status.value != msg::E_FileTransferStatus::ReadTransferComplete) {
            Debug("Expected File Transfer Status = Read Transfer Complete, but instead File Transfer Status = " +
                  status.text);
            PostError(5, "Reading data acquisition file failed.");
            return nullptr;
        }

        msg::RO_DataAcquisitionFile& block = read->block;
        if (read->stepsDone < 3)
            collector_.Execute(block);
        const auto& channels = block.GetChannels();
        const SignalList& trace = collector_.GetTraceSignals();
        const auto used = std::count_if(channels.begin(), channels.end(), [](const auto& channel) {
            return channel.signal.Get() != 0 && channel.sampleSize != 0;
        });
        if (static_cast<std::size_t>(used) != trace.size()) {
            PostError(5, "Received wrong number of signals. Expected " + std::to_string(trace.size()) +
                             ", but received " + std::to_string(used));
            return nullptr;
        }
        int traceBytes = 0;
        for (const auto& signal : trace)
            traceBytes += signal->GetSampleSize();
        int blockBytes = 0;
        for (const auto& channel : channels)
            blockBytes += channel.sampleSize;
        if (traceBytes != blockBytes) {
            PostError(5, "Signal Size Mismatch. Expected " + std::to_string(traceBytes) +
                             " bytes of data, but received " + std::to_string(blockBytes) + " bytes of data.");
            return nullptr;
        }
        for (std::size_t i = 0; i < trace.size(); ++i) {
            const std::int32_t received = channels[i].signal.Get();
            if (trace[i]->GetId() != received) {
                PostError(5, "Signal mismatch. Expected " + trace[i]->GetName() + ", but received " +
                                 HiResSignalText(received));
                return nullptr;
            }
        }
        if (lastFrameNumber_ >= 0 && IsFrameMissed(block.GetFrameNumber(), lastFrameNumber_)) {
            PostError(100, "Appeared to miss a frame, Current Frame Number: " + std::to_string(block.GetFrameNumber()) +
                               "Last Frame Number: " + std::to_string(lastFrameNumber_));
            return nullptr;
        }

        std::vector<std::int32_t> ids;
        for (const auto& signal : trace)
            ids.push_back(signal->GetId());
        auto file = std::make_unique<DataFile>(block.GetFrameNumber(), block.GetRecordCount(), std::move(ids),
                                               block.GetRecords(), collector_.GetScaling(), NextBufferStartTime());
        ++buffersEmptied_;
        lastFrameNumber_ = block.GetFrameNumber();
        if (file->RecordsBegin() != file->RecordsEnd())
            lastRecordTime_ = std::prev(file->RecordsEnd())->time;
        return file;
    } catch (const DataAcquisitionException& error) {
        PostError(error.code, error.what());
        return nullptr;
    }
}

void DataCollectorSM::OnBufferReady()
{
    std::unique_ptr<IDataFile> file = ReadBuffer();
    if (!file)
        return;
    try {
        const std::size_t signals =
            file->RecordsBegin() == file->RecordsEnd() ? 0 : file->RecordsBegin()->signals.size();
        Debug("Successfully read " + std::to_string(file->GetRecordCount()) + " records, with " +
              std::to_string(signals) + " signals in each record.");
        collector_.DeliverFile(std::move(file));
        post_event(Event_BufferEmptied());
    } catch (const DataAcquisitionException& error) {
        PostError(error.code, error.what());
    }
}

void DataCollectorSM::ReportError(const Event_DataAcquisitionError& error)
{
    if (!collector_.PushDebugMessage(error.text) || !collector_.PushErrorCode(error.code))
        drive::config::debugLog("Failed pushing error - Code = " + std::to_string(error.code) +
                                ", Message = " + error.text + "\n");
}

class AutoModeSM : public DataCollectorSM {
public:
    using DataCollectorSM::DataCollectorSM;
    void CycleWait() override { WaitOneCycle(); }
};

class NormalModeSM : public DataCollectorSM {
public:
    using DataCollectorSM::DataCollectorSM;
    void CycleWait() override { WaitOneCycle(); }
};

class ImmediateModeSM : public DataCollectorSM {
public:
    using DataCollectorSM::DataCollectorSM;
    bool IsFrameMissed(std::uint16_t current, std::int64_t last) override
    {
        return current != 0 && current != last + 1;
    }
    double NextBufferStartTime() override { return ContinuedStartTime(); }
    bool PollsWhileReading() override { return true; }
};

class SingleModeSM : public DataCollectorSM {
public:
    using DataCollectorSM::DataCollectorSM;
    bool KeepRunning() override { return collector_.IsRunning() && buffersEmptied_ < collector_.GetBuffersWanted(); }
    // The first file waits for both buffers: the capture around the trigger.
    bool IsBufferReady(msg::E_BufferStatus first, msg::E_BufferStatus second) override
    {
        return buffersEmptied_ == 0 ? IsFull(first) && IsFull(second) : IsFull(first) || IsFull(second);
    }
    double NextBufferStartTime() override { return ContinuedStartTime(); }
};

template <class Machine>
class MachineRunner : public CollectionMachine {
public:
    explicit MachineRunner(RealDataCollectorBase& collector) : machine_(collector) {}
    ~MachineRunner() override { machine_.EndPolls(); }
    MachineRunner(const MachineRunner&) = delete;
    MachineRunner& operator=(const MachineRunner&) = delete;
    void Run() override
    {
        machine_.initiate();  // the whole capture runs inside the initiation
        machine_.terminate();
    }

private:
    Machine machine_;
};

}  // namespace collection_machine

std::unique_ptr<CollectionMachine> CreateModeMachine(RealDataCollectorBase& collector, std::uint16_t mode)
{
    using namespace collection_machine;
    switch (mode) {
        case 1: return std::make_unique<MachineRunner<AutoModeSM>>(collector);
        case 2: return std::make_unique<MachineRunner<ImmediateModeSM>>(collector);
        case 3: return std::make_unique<MachineRunner<NormalModeSM>>(collector);
        case 4: return std::make_unique<MachineRunner<SingleModeSM>>(collector);
        default: return nullptr;
    }
}

}  // namespace jov::motion::host::DataAcquisition
