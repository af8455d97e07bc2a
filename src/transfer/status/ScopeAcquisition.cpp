/*
 * Runs a worker thread that records drive traces: it writes changed settings, polls the status,
 * requests the data once it is ready, then collects and converts the samples and tells the
 * subscribers. Loop decides whether to wait or act; Step runs one state, with currentStep_ the
 * state last run and nextStep_ the one to follow. Pause, Resume, Run and SetRunning change flags
 * under stateMutex_ and signal wake_. The worker gives up that mutex just while waiting on wake_,
 * so these calls can block until the work in progress ends. A failed step pauses the loop until
 * Resume.
 */
#include "transfer/status/ScopeAcquisition.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "config/cache/ValueCache.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "transfer/TransferSet.h"
#include "transfer/status/ScopeTransfer.h"
#include "transfer/status/SignalTable.h"
#include "transfer/status/TraceBlock.h"
#include "transfer/status/TraceTransfer.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <system_error>

namespace jov::motion::drive::transfer::status {

namespace {

constexpr auto kSetupRetryPause = std::chrono::milliseconds(20);
// A mode other than these three is handled as repeated capture: it takes the capture path like
// single mode, but Loop does not stop for a new Run after each collection.
constexpr std::int32_t kSingleMode = 1;
constexpr std::int32_t kStreamMode = 3;
constexpr std::int32_t kStopMode = 4;
constexpr std::uint16_t kCaptureComplete = 0;
constexpr std::uint16_t kStreaming = 2;

enum StepNumber { kWaitForCapture = 0, kWaitForStream = 1, kRequestData = 2, kCollect = 3 };

model::status::Trace& TraceOf(DriveController* drive, int copy)
{
    return model::GetDriveModel(drive, copy)->GetStatus().trace;
}

// The thread asks for the highest priority it may have; without the right to real-time
// scheduling it runs on as it is.
void RaisePriority(std::thread& thread)
{
    // This is the lowest SCHED_RR level, which still runs ahead of threads under the normal
    // policy. The result of the request is ignored, so a refusal leaves the thread at its old
    // priority.
    sched_param parameters{};
    parameters.sched_priority = sched_get_priority_min(SCHED_RR);
    pthread_setschedparam(thread.native_handle(), SCHED_RR, &parameters);
}

}  // namespace

ScopeAcquisition::ScopeAcquisition(DriveController* drive, std::unique_ptr<IScopeTransfer> scopeTransfer,
                                   ITransferHost* host, std::chrono::milliseconds pollPeriod)
    : drive_(drive), host_(host), scope_(std::move(scopeTransfer)), pollPeriod_(pollPeriod),
      applied_(TraceOf(drive, 0)), edited_(TraceOf(drive, 1))
{
    if (TransferSet* set = TransferSet::Get(drive))
        set->EnsureTransfer(kTraceGroup);
}

ScopeAcquisition::~ScopeAcquisition()
{
    Stop();
}

void ScopeAcquisition::Start()
{
    Lock lock(stateMutex_);
    if (worker_.joinable())
        return;
    stopRequested_ = false;
    worker_ = std::thread(&ScopeAcquisition::Loop, this);
    // Loop begins by taking stateMutex_, which is held here until the return, so the priority
    // request is made before the first drive access.
    RaisePriority(worker_);
}

bool ScopeAcquisition::IsActive() const
{
    // Tells whether a stop was requested, not whether the thread is busy: a paused loop counts as
    // active, and the answer turns false before the worker has ended.
    return !stopRequested_;
}

void ScopeAcquisition::ClearStreamedSamples()
{
    // Finished captures of the other modes are kept. Callers hold stateMutex_.
    if (applied_.GetMode() == kStreamMode)
        applied_.ClearSamples();
}

void ScopeAcquisition::Pause()
{
    {
        Lock lock(stateMutex_);
        paused_ = true;
        ClearStreamedSamples();
        running_ = false;
    }
    wake_.notify_one();
}

bool ScopeAcquisition::IsPaused() const
{
    Lock lock(stateMutex_);
    return paused_;
}

void ScopeAcquisition::Resume()
{
    {
        Lock lock(stateMutex_);
        paused_ = false;
    }
    wake_.notify_one();
}

void ScopeAcquisition::Stop()
{
    // The request is seen by the thread between drive requests, before the lock is free.
    if (!stopRequested_.exchange(true)) {
        Lock lock(stateMutex_);
        // Taking the lock after setting the flag means the worker either sees the flag or is
        // already waiting when the notification comes, so the wake-up is not lost. Pause and Halt
        // have already cleared streamed samples and running_, so a paused loop needs just its flag
        // reset.
        if (paused_) {
            paused_ = false;
        } else {
            ClearStreamedSamples();
            running_ = false;
        }
    }
    wake_.notify_all();
    if (!worker_.joinable())
        return;
    // A thread cannot join itself, so a call from the worker is refused with an exception.
    if (worker_.get_id() == std::this_thread::get_id())
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
    worker_.join();
    worker_ = std::thread();
}

void ScopeAcquisition::SetRunning(bool running)
{
    {
        Lock lock(stateMutex_);
        // Clearing on start as well as on stop lets a new stream begin empty; Run, by contrast,
        // keeps the samples already gathered.
        ClearStreamedSamples();
        running_ = running;
    }
    wake_.notify_one();
}

void ScopeAcquisition::Run()
{
    {
        Lock lock(stateMutex_);
        running_ = true;
    }
    wake_.notify_one();
}

void ScopeAcquisition::Subscribe(ITraceSubscriber* subscriber)
{
    std::lock_guard lock(subscriberMutex_);
    // A second entry would deliver each notification twice to the same subscriber.
    if (std::find(subscribers_.begin(), subscribers_.end(), subscriber) == subscribers_.end())
        subscribers_.push_back(subscriber);
}

void ScopeAcquisition::Unsubscribe(ITraceSubscriber* subscriber)
{
    std::lock_guard lock(subscriberMutex_);
    std::erase(subscribers_, subscriber);
}

void ScopeAcquisition::Rearm()
{
    if (scope_ == nullptr)
        return;
    scope_->WriteSetup();
    scope_->ReadStatus();
}

template <class Call>
void ScopeAcquisition::Notify(Call call)
{
    // The mutex is held during the calls, so once Unsubscribe has returned on another thread, no
    // call to that subscriber is still running. A slow subscriber holds up the acquisition, since
    // the worker also keeps stateMutex_ meanwhile.
    std::lock_guard lock(subscriberMutex_);
    for (ITraceSubscriber* subscriber : subscribers_)
        call(*subscriber);
}

void ScopeAcquisition::Halt()
{
    // Runs on the worker with stateMutex_ held. Step may call it and then return false, upon which
    // Loop calls it again; the repeat changes nothing.
    paused_ = true;
    ClearStreamedSamples();
    running_ = false;
    wake_.notify_one();
}

void ScopeAcquisition::Loop()
{
    Lock lock(stateMutex_);
    while (!stopRequested_) {
        if (paused_) {
            wake_.wait(lock);
            // Pause and Halt clear running_, so the set-up is sent here just when Run or
            // SetRunning(true) has set it again before the loop leaves the pause. Resume alone
            // sends nothing.
            if (running_ && !paused_ && !stopRequested_)
                scope_->WriteSetup();
            continue;
        }
        if (applied_.GetMode() == kSingleMode) {
            if (currentStep_ == kWaitForCapture && !running_) {
                Notify([](ITraceSubscriber& s) { s.OnTraceIdle(); });
                wake_.wait(lock);
            }
            // A single capture ends here: the loop reports idle and sleeps until woken, then polls
            // for the next capture.
            if (currentStep_ == kCollect) {
                Notify([](ITraceSubscriber& s) { s.OnTraceIdle(); });
                wake_.wait(lock);
                nextStep_ = kWaitForCapture;
                if (running_)
                    Notify([](ITraceSubscriber& s) { s.OnTraceRunning(); });
            }
            // Pause or Stop may have been what ended the waits above, so both flags are tested
            // again before the drive is used.
            if (stopRequested_ || paused_)
                continue;
        }
        // Woken without Run after a finished single capture, the loop does no step and returns to
        // idle on the next pass.
        const bool skip = applied_.GetMode() == kSingleMode && currentStep_ == kCollect && !running_;
        if (!skip && !Step(lock)) {
            Halt();
            continue;
        }
        // Data found ready is read and handed over without a pause: only the polls wait.
        if (!skip && (nextStep_ == kRequestData || nextStep_ == kCollect))
            continue;
        // Waiting frees the mutex for the control calls, and a notification ends the wait early.
        // The request and collect steps skip this point, so the mutex stays held from the poll
        // that finds data until its samples are handed over.
        wake_.wait_for(lock, pollPeriod_);
    }
}

bool ScopeAcquisition::WriteSettings(Lock&)
{
    TransferSet* set = TransferSet::Get(drive_);
    if (set == nullptr)
        return false;
    // The lock parameter stands for the caller's hold on stateMutex_, which is kept during the
    // pauses too. Stop sets its flag before taking that mutex, so it can end the retries early.
    for (int attempt = 0; attempt < kSetupWriteAttempts && !stopRequested_; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(kSetupRetryPause);
        if (set->TransferToCache(kTraceGroup, false, true))
            return true;
    }
    return false;
}

bool ScopeAcquisition::Step(Lock& lock)
{
    if (scope_ == nullptr)
        return false;
    std::int32_t mode = 0;
    if (!(applied_ == edited_)) {
        if (!WriteSettings(lock))
            return false;
        // Blocks requested under the old settings have to go before the rows are read with the new
        // signal list.
        scope_->DiscardBlocks();
        mode = applied_.GetMode();
        Notify([](ITraceSubscriber& s) { s.OnTraceRestarted(); });
        // For stop mode, writing the settings is the whole job; returning false leaves the loop
        // paused.
        if (mode == kStopMode) {
            Halt();
            return false;
        }
        // The settings write leaves the drive stopped, its mode word armed in the cache only:
        // every recording mode sends it now. Repeated captures would otherwise wait for a
        // capture a stopped drive never completes (their re-arm follows a collected capture).
        scope_->WriteSetup();
        scope_->ReadStatus();
        currentStep_ = mode == kStreamMode ? kWaitForStream : kWaitForCapture;
    } else {
        mode = applied_.GetMode();
        // Just the two waiting states read the status; the request step relies on the word count
        // from the last poll. A failed read is reported but does not halt the loop.
        if ((nextStep_ == kWaitForCapture || nextStep_ == kWaitForStream) && !scope_->ReadStatus())
            Notify([](ITraceSubscriber& s) { s.OnTraceFault(); });
        currentStep_ = nextStep_;
    }

    const unsigned rowWords = applied_.GetTotalSignalWidth();
    switch (currentStep_) {
        case kWaitForCapture:
            nextStep_ = scope_->GetStatusCode() == kCaptureComplete ? kRequestData : kWaitForCapture;
            return true;
        case kWaitForStream:
            // A row holds one value of each signal. With rows of 4 words, 3 available words keep
            // the loop polling and 4 start a request.
            if (scope_->GetAvailableWords() >= rowWords) {
                nextStep_ = kRequestData;
            } else {
                nextStep_ = kWaitForStream;
                if (scope_->GetStatusCode() != kStreaming)
                    Notify([](ITraceSubscriber& s) { s.OnTraceFault(); });
            }
            return true;
        case kRequestData:
            if (mode == kStreamMode) {
                const unsigned available = scope_->GetAvailableWords();
                if (available < rowWords) {
                    nextStep_ = kWaitForStream;
                    return true;
                }
                scope_->RequestBlocks(available, rowWords);
            } else {
                // A negative total would turn into a huge unsigned count (-1 into 4294967295), so
                // it is raised to 0 first.
                scope_->RequestBlocks(static_cast<unsigned>(std::max(applied_.GetTotalSamples(), 0)), rowWords);
            }
            nextStep_ = kCollect;
            return true;
        case kCollect: return Collect();
        default: return true;
    }
}

bool ScopeAcquisition::Collect()
{
    config::CacheEditor* editor = host_ != nullptr ? host_->GetCacheEditor(drive_) : nullptr;
    if (editor == nullptr)
        return false;
    config::ValueCache& cache = editor->GetValueCache();
    const SignalTable table = SignalTable::ForProtocol(editor->GetConfigVersion().GetProtocolIndex());
    const std::vector<model::status::TracedSignal>& signals = applied_.GetSignals();
    // The range test guards the table index; a signal number outside the table counts as unsigned.
    const auto isSigned = [&](int id) {
        return id >= 0 && id < SignalTable::kSignalCount && table[id][SignalTable::Signed] != 0;
    };

    std::vector<double> values;
    while (scope_->HasPendingBlocks()) {
        // Failing here drops the values parsed from earlier blocks of this collection, as they are
        // appended after the loop.
        if (!scope_->TakeBlock(cache))
            return false;
        const unsigned count = scope_->GetBlockWordCount();
        std::span<std::uint16_t> object;
        if (count == 0 || !cache.locateObject(kScopeTraceObject, object))
            continue;
        // TakeBlock has made sure the words lie within the object.
        const auto lock = cache.LockWords();
        ParseTraceBlock(object.subspan(kScopeBlockHeaderWords, count), signals, isSigned, values);
    }

    if (converter_ != nullptr && !signals.empty() && !values.empty()) {
        // The conversion is a factor per signal: looked up once per collection, not per sample.
        std::vector<double> factors;
        factors.reserve(signals.size());
        for (const auto& signal : signals)
            factors.push_back(converter_->ConvertToUserUnits(signal.number, 1.0));
        // Values lie row by row in signal order, so the index modulo the signal count picks the
        // factor: with 3 signals, value 7 takes factor 1, that of the second signal.
        for (std::size_t j = 0; j < values.size(); ++j)
            values[j] *= factors[j % factors.size()];
    }
    applied_.AppendSamples(values.data(), static_cast<std::uint32_t>(values.size()));
    // Samples that arrive during a stop are still stored but not announced.
    if (!stopRequested_ && !values.empty())
        Notify([](ITraceSubscriber& s) { s.OnTraceData(0); });
    scope_->DiscardBlocks();

    if (applied_.GetMode() == kStreamMode) {
        nextStep_ = kWaitForStream;
    } else {
        // A stream runs on by itself, while a collected capture needs the set-up sent again to arm
        // the next one. In single mode Loop still idles before polling for it.
        nextStep_ = kWaitForCapture;
        if (!paused_)
            scope_->WriteSetup();
    }
    return true;
}

}  // namespace jov::motion::drive::transfer::status
