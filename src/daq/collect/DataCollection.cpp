/*
 * Runs one capture at a time and passes what its collector reports on to the subscribers. Start
 * brings up the subscribers' workers and then a new collector, which calls back into the On...
 * methods; these post messages to the workers, so subscriber code runs on worker threads. Files
 * wait in a queue per subscriber until TakeDataFiles fetches them or OnDataFiles hands them over.
 * Stop ends the collector before the workers. The drive and simulated collections differ in the
 * collector they make and in where mode and decimation are stored.
 */
#include "daq/collect/DataCollection.h"

#include "comm/AcquisitionModuleMessages.h"
#include "comm/ErrorMessage.h"
#include "comm/IMessageExecutor.h"
#include "config/support/DebugLog.h"
#include "config/workers/PubSubMessage.h"
#include "config/workers/SubscriberWorker.h"
#include "daq/DataAcquisitionException.h"
#include "daq/collect/MockDataCollector.h"
#include "daq/collect/RealDataCollector.h"

#include <string>

namespace jov::motion::host::DataAcquisition {
namespace {

void RequireSubscriber(const IDataCollectionSubscriber* subscriber)
{
    if (subscriber == nullptr)
        throw DataAcquisitionException("pSubscriber == nullptr", 2);
}

// Makes a lambda a message a subscriber worker runs.
template <class Call>
std::unique_ptr<JOV_SHARED::PUB_SUB::IPubSubMessage> MessageOf(Call call)
{
    return std::make_unique<JOV_SHARED::PUB_SUB::PubSubMessage<Call>>(std::move(call));
}

}  // namespace

DataCollectionBase::DataCollectionBase(std::int32_t type) : type_(type)
{}

DataCollectionBase::~DataCollectionBase()
{
    try {
        if (IsCollecting())
            Stop();
        std::map<IDataCollectionSubscriber*, std::unique_ptr<Worker>> workers;
        {
            // Same order as in OnDataAvailable: queue lock first, worker lock inside it. The
            // workers are swapped into a local map so that their last messages can still take
            // either lock while they drain.
            TimedLockGuard queues(queueLock_);
            TimedLockGuard guard(workerLock_);
            workers.swap(workers_);
            queues_.clear();
        }
        workers.clear();  // each worker drains and stops, outside the locks
    } catch (const DataAcquisitionException& error) {
        drive::config::debugLog(std::string("Caught DataAcquisitionException during destruction. Error = ") +
                                error.what() + "\n");
    }
    // Outside the try block, so the collector goes away even when a lock above timed out.
    collector_.reset();
}

void DataCollectionBase::StopForDestruction() noexcept
{
    try {
        Stop();
    } catch (const std::exception& error) {
        drive::config::debugLog(
            std::string("Caught exception while stopping data collection during destruction. Error = ") + error.what() +
            "\n");
    }
}

// Needs the worker lock held by the caller, as the lookup reads workers_. A subscriber without a
// worker is skipped silently.
template <class Call>
void DataCollectionBase::PostTo(IDataCollectionSubscriber* subscriber, Call call)
{
    if (const auto worker = workers_.find(subscriber); worker != workers_.end())
        worker->second->Post(MessageOf(std::move(call)));
}

template <class Call>
void DataCollectionBase::PostToAll(Call call, bool wakeNow)
{
    const Worker::Wake wake = wakeNow ? Worker::Wake::Now : Worker::Wake::AtNextTurn;
    // Every message gets its own copy of the call and the raw subscriber pointer, because it runs
    // later, after the caller's arguments may be gone.
    for (auto& [subscriber, worker] : workers_)
        worker->Post(MessageOf([call, subscriber = subscriber] { call(*subscriber); }), wake);
}

bool DataCollectionBase::IsCollecting()
{
    // A collector that has finished by itself still exists but no longer counts as collecting,
    // which lets Start replace it.
    return collector_ && !collector_->IsFinished();
}

bool DataCollectionBase::Start(const ITriggerConfig* trigger, const RequesterFactory& requesters)
{
    // During a capture the arguments are ignored, even a null trigger, and the running capture
    // goes on.
    if (IsCollecting())
        return true;
    if (trigger == nullptr)
        throw DataAcquisitionException("pTriggerConfig == nullptr", 2);
    {
        TimedLockGuard guard(workerLock_);
        for (auto& [subscriber, worker] : workers_)
            worker->Start();
    }
    // A collector that cannot be made leaves the previous one in place.
    std::unique_ptr<IDataCollector> collector = CreateCollector(*trigger, requesters);
    // Stored before it is started, because OnDataAvailable fetches the files through collector_
    // and may be called as soon as the capture runs.
    collector_ = std::move(collector);
    collector_->Start();
    return true;
}

void DataCollectionBase::Stop()
{
    if (!IsCollecting())
        return;  // a collector that finished by itself stays until the next Start
    // The collector is stopped without holding the worker lock, since its last reports need that
    // lock to be posted. The workers follow afterwards, so that those reports still find them
    // running.
    collector_->Stop();
    collector_.reset();
    TimedLockGuard guard(workerLock_);
    for (auto& [subscriber, worker] : workers_)
        worker->Stop();
}

void DataCollectionBase::SetSignalScaling(const SignalScaling& scaling)
{
    // GetSignalScaling hands out a reference to scaling_, so a change in mid-capture would show
    // through to whoever holds it.
    if (IsCollecting())
        throw DataAcquisitionException("Cannot update unit conversion dependencies while collecting data.", 3);
    scaling_ = scaling;
}

void DataCollectionBase::AddSubscriber(IDataCollectionSubscriber* subscriber)
{
    RequireSubscriber(subscriber);
    {
        TimedLockGuard guard(queueLock_);
        // Adding a subscriber twice keeps its existing queue with the files in it, and its
        // existing worker below. The two locks are taken one after the other, never nested.
        queues_.try_emplace(subscriber);
    }
    TimedLockGuard guard(workerLock_);
    if (!workers_.contains(subscriber))
        workers_.emplace(subscriber, std::make_unique<Worker>());  // started by Start
}

// The queue goes first, so no new files are stored for the subscriber while its worker is taken
// out; files still waiting are dropped. The subscriber object must outlive this call, as messages
// already posted hold its raw pointer.
void DataCollectionBase::RemoveSubscriber(IDataCollectionSubscriber* subscriber)
{
    RequireSubscriber(subscriber);
    {
        TimedLockGuard guard(queueLock_);
        queues_.erase(subscriber);
    }
    std::unique_ptr<Worker> worker;
    {
        TimedLockGuard guard(workerLock_);
        if (const auto found = workers_.find(subscriber); found != workers_.end()) {
            worker = std::move(found->second);
            workers_.erase(found);
        }
    }
    // The worker drains and stops outside the lock: its last messages may publish.
}

// True when both the queue and the worker exist, so a subscriber halfway through being added or
// removed counts as not subscribed. Null gives false instead of throwing.
bool DataCollectionBase::IsSubscribed(IDataCollectionSubscriber* subscriber)
{
    {
        TimedLockGuard guard(queueLock_);
        if (!queues_.contains(subscriber))
            return false;
    }
    TimedLockGuard guard(workerLock_);
    return workers_.contains(subscriber);
}

// Empties the subscriber's queue, oldest file first. An unknown subscriber gets an empty list, not
// an error.
std::vector<DataFilePtr> DataCollectionBase::TakeDataFiles(IDataCollectionSubscriber* subscriber)
{
    RequireSubscriber(subscriber);
    TimedLockGuard guard(queueLock_);
    std::vector<DataFilePtr> files;
    if (const auto queue = queues_.find(subscriber); queue != queues_.end()) {
        files.assign(queue->second.begin(), queue->second.end());
        queue->second.clear();
    }
    return files;
}

void DataCollectionBase::OnDataAvailable()
{
    const std::vector<DataFilePtr> files = collector_ ? collector_->TakeDataFiles() : std::vector<DataFilePtr>{};
    {
        TimedLockGuard queues(queueLock_);
        for (const DataFilePtr& file : files) {
            for (auto& [subscriber, queue] : queues_) {
                // Checked for each file before it is added: with 20 files waiting, a batch of
                // three fills the queue to 21, then drops the oldest twice and posts code 105
                // twice. The queue ends at 21 again.
                if (queue.size() >= kQueueLimit) {
                    // A subscriber that does not keep up loses its oldest file and is told so.
                    TimedLockGuard workers(workerLock_);
                    PostTo(subscriber, [subscriber = subscriber] { subscriber->OnErrorCode(105); });
                    queue.pop_front();
                }
                queue.push_back(file);
            }
        }
    }
    TimedLockGuard guard(workerLock_);
    // One notice per call, however many files came in. It is posted after the queues are filled,
    // so a subscriber that reacts with TakeDataFiles finds them.
    PostToAll([](IDataCollectionSubscriber& subscriber) { subscriber.OnDataAvailable(); });
}

void DataCollectionBase::OnErrorCode(std::int32_t code)
{
    TimedLockGuard guard(workerLock_);
    PostToAll([code](IDataCollectionSubscriber& subscriber) { subscriber.OnErrorCode(code); });
}

void DataCollectionBase::OnDebugMessage(const std::string& text)
{
    // A collector sends one at every poll, five to seven a buffer at the fastest rates: they go
    // with the next file or error, or at the subscriber's next turn, each one no wake-up of its
    // own on a machine the capture shares.
    TimedLockGuard guard(workerLock_);
    PostToAll([text](IDataCollectionSubscriber& subscriber) { subscriber.OnDebugMessage(text); }, false);
}

void DataCollectionBase::OnDataFiles(const std::vector<DataFilePtr>& files)
{
    TimedLockGuard guard(workerLock_);
    for (auto& [subscriber, worker] : workers_) {
        std::vector<DataFilePtr> delivery = files;
        try {
            // Takes the queue lock inside the worker lock. The files passed in come first and the
            // queued ones after them: A passed with B and C pending is delivered as A, B, C.
            const std::vector<DataFilePtr> pending = TakeDataFiles(subscriber);
            delivery.insert(delivery.end(), pending.begin(), pending.end());
        } catch (const DataAcquisitionException& error) {
            // On code 106 the pending files stay in their queue for a later fetch, and the files
            // passed in are still delivered.
            if (error.code != 106)
                throw;  // a lock that was not obtained counts as nothing pending
        }
        worker->Post(MessageOf([subscriber = subscriber, delivery = std::move(delivery)] {
            // Asked on the worker when the message runs, not when it is posted, so the answer at
            // that moment decides.
            if (subscriber->WantsDataFiles())
                subscriber->OnDataFiles(delivery);
        }));
    }
}

std::unique_ptr<IDataCollector> RealDataCollection::CreateCollector(const ITriggerConfig& trigger,
                                                                    const RequesterFactory& requesters)
{
    if (!requesters)
        throw DataAcquisitionException("pChannelResources cannot be nullptr.", 2);
    // The collection is passed twice, as the source of the settings and as the subscriber to
    // report to. The factory is called anew for each capture.
    return std::make_unique<RealDataCollectorBase>(*this, trigger, *this, requesters());
}

void RealDataCollection::ReadConfig(comm::IMessageExecutor* requester)
{
    if (requester == nullptr)
        throw DataAcquisitionException("pChannelResources cannot be nullptr.", 2);
    Messages::RW_AcquisitionModeConfig config;
    // Execute returns an error object on failure and null on success. Throwing here, before the
    // setters, leaves the current mode and rate untouched.
    if (const auto error = requester->Execute(&config))
        throw DataAcquisitionException("Failed to Read Acquisition Mode Config: " + error->GetText(), 5);
    SetOperationalMode(static_cast<E_DataAqOperationalMode>(config.GetOperationalMode().Get()));
    SetDecimationRate(static_cast<E_DataAqDecimationRate>(config.GetDecimationRate().Get()));
}

void RealDataCollection::WriteConfig(comm::IMessageExecutor* requester)
{
    if (requester == nullptr)
        throw DataAcquisitionException("pChannelResources cannot be nullptr.", 2);
    // The message takes the decimation rate first and the mode second.
    Messages::RW_AcquisitionModeConfig config(GetDecimationRate(), GetOperationalMode());
    if (const auto error = requester->Execute(&config))
        throw DataAcquisitionException("Failed to Write Acquisition Mode Config: " + error->GetText(), 5);
}

std::unique_ptr<IDataCollector> MockDataCollection::CreateCollector(const ITriggerConfig& trigger,
                                                                    const RequesterFactory& /*requesters*/)
{
    return CreateMockDataCollector(*this, trigger, *this);
}

void MockDataCollection::ReadConfig(comm::IMessageExecutor* /*requester*/)
{
    // Settings changed but not yet written are overwritten: after SetDecimationRate without
    // WriteConfig, this brings back the last stored rate.
    SetDecimationRate(storedRate_);
    SetOperationalMode(storedMode_);
}

void MockDataCollection::WriteConfig(comm::IMessageExecutor* /*requester*/)
{
    if (IsCollecting())
        throw DataAcquisitionException("Cannot write configuration while data acquisition is in progress.", 3);
    storedRate_ = GetDecimationRate();
    storedMode_ = GetOperationalMode();
}

}  // namespace jov::motion::host::DataAcquisition
