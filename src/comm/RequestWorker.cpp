#include "comm/RequestWorker.h"

#include "channel/ICommInterface.h"
#include "channel/StatusClass.h"

#include <system_error>
#include <utility>

namespace jov::motion::fieldbus {

RequestWorker::RequestWorker(ICommInterface* channel) : channel_(channel)
{}

RequestWorker::~RequestWorker()
{
    Stop();
    FailPending();
}

bool RequestWorker::Start()
{
    std::lock_guard<std::mutex> guard(lock_);
    if (thread_.joinable() || running_)
        return false;
    running_ = true;
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (...) {
        running_ = false;
        throw;
    }
    return true;
}

void RequestWorker::Stop()
{
    if (!thread_.joinable())
        return;
    // Checked before anything changes: a worker that stopped itself would
    // wait for its own end.
    if (thread_.get_id() == std::this_thread::get_id())
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur),
                                "a request worker cannot stop itself");
    {
        std::unique_lock<std::mutex> guard(lock_);
        running_ = false;
        // A caller running its requests sees the flag before its next one:
        // it fails what it has left, and no request reaches the channel after Stop.
        callerDone_.wait(guard, [this] { return !callerRuns_; });
    }
    wakeup_.notify_all();
    thread_.join();
}

bool RequestWorker::IsRunning() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return running_;
}

bool RequestWorker::Enqueue(std::shared_ptr<SDORequest> request)
{
    return Queue(normalQueue_, std::move(request));
}

bool RequestWorker::EnqueuePriority(std::shared_ptr<SDORequest> request)
{
    return Queue(priorityQueue_, std::move(request));
}

bool RequestWorker::Enqueue(std::span<const std::shared_ptr<SDORequest>> requests)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (running_) {
            for (const std::shared_ptr<SDORequest>& request : requests)
                if (request != nullptr)
                    normalQueue_.push_back(request);
            wakeup_.notify_all();
            return true;
        }
    }
    for (const std::shared_ptr<SDORequest>& request : requests)
        if (request != nullptr)
            request->CompleteWith(status_class::LineFailure);
    return false;
}

bool RequestWorker::RunOnCaller(std::span<const std::shared_ptr<SDORequest>> requests)
{
    bool idle = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        idle = running_ && !held_ && !executing_ && !callerRuns_ && normalQueue_.empty() && priorityQueue_.empty();
        if (idle)
            callerRuns_ = true;
    }
    if (!idle)
        return Enqueue(requests);
    for (const std::shared_ptr<SDORequest>& request : requests) {
        if (request == nullptr)
            continue;
        ICommInterface* channel = nullptr;
        bool stopped = false;
        {
            std::lock_guard<std::mutex> guard(lock_);
            channel = channel_;
            stopped = !running_;
        }
        if (stopped)
            request->CompleteWith(status_class::LineFailure);
        else
            Execute(*request, channel);
    }
    bool queuedMeanwhile = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        callerRuns_ = false;
        queuedMeanwhile = !normalQueue_.empty() || !priorityQueue_.empty();
    }
    // Stop or SetChannel may wait for the caller; the worker is woken only for
    // requests queued meanwhile, so an idle worker sleeps through the caller's run.
    callerDone_.notify_all();
    if (queuedMeanwhile)
        wakeup_.notify_all();
    return true;
}

bool RequestWorker::Queue(std::deque<std::shared_ptr<SDORequest>>& queue, std::shared_ptr<SDORequest> request)
{
    if (request == nullptr)
        return false;
    {
        // The running flag is read under the queues' lock, and the thread
        // fails what is left under the same lock after it saw the flag
        // cleared: a request is either queued in time to be executed or
        // failed, or refused here.
        std::lock_guard<std::mutex> guard(lock_);
        if (running_) {
            queue.push_back(std::move(request));
            wakeup_.notify_all();
            return true;
        }
    }
    request->CompleteWith(status_class::LineFailure);
    return false;
}

void RequestWorker::Hold()
{
    std::lock_guard<std::mutex> guard(lock_);
    held_ = true;
}

void RequestWorker::ReleaseHold()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        held_ = false;
    }
    wakeup_.notify_all();
}

void RequestWorker::SetChannel(ICommInterface* channel)
{
    std::unique_lock<std::mutex> guard(lock_);
    callerDone_.wait(guard, [this] { return !callerRuns_; });
    channel_ = channel;
}

void RequestWorker::Run()
{
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        wakeup_.wait(guard, [this] {
            return !running_ || (!callerRuns_ && (!priorityQueue_.empty() || (!held_ && !normalQueue_.empty())));
        });
        guard.unlock();
        ProcessQueues();
        guard.lock();
        if (!running_)
            break;
    }
    guard.unlock();
    FailPending();
}

void RequestWorker::ProcessQueues()
{
    while (std::shared_ptr<SDORequest> request = TakeFront(priorityQueue_))
        ExecuteRequest(*request);
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (held_)
            return;
    }
    // The hold is not looked at again until the normal queue is empty.
    while (std::shared_ptr<SDORequest> request = TakeFront(normalQueue_))
        ExecuteRequest(*request);
}

std::shared_ptr<SDORequest> RequestWorker::TakeFront(std::deque<std::shared_ptr<SDORequest>>& queue)
{
    std::lock_guard<std::mutex> guard(lock_);
    executing_ = !callerRuns_ && !queue.empty();
    if (!executing_)
        return nullptr;
    std::shared_ptr<SDORequest> front = std::move(queue.front());
    queue.pop_front();
    return front;
}

void RequestWorker::ExecuteRequest(SDORequest& request)
{
    ICommInterface* channel = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        channel = channel_;
    }
    Execute(request, channel);
}

void RequestWorker::Execute(SDORequest& request, ICommInterface* channel)
{
    if (channel == nullptr) {
        request.CompleteWith(status_class::LineFailure);
        return;
    }
    if (request.sendIf && !request.sendIf()) {
        request.skipped = true;
        request.CompleteWith(status_class::LineFailure);
        return;
    }
    const SDOAddress& address = request.address;
    int status = status_class::Success;
    if (request.isRead) {
        int received = 0;
        status = channel->ReadObject(address.index, address.subIndex, request.data, address.size, &received);
    } else {
        status = channel->WriteObject(address.index, address.subIndex, request.data, address.size);
    }
    request.CompleteWith(status);
}

void RequestWorker::FailPending()
{
    std::deque<std::shared_ptr<SDORequest>> normal;
    std::deque<std::shared_ptr<SDORequest>> priority;
    {
        std::lock_guard<std::mutex> guard(lock_);
        normal.swap(normalQueue_);
        priority.swap(priorityQueue_);
    }
    for (const std::shared_ptr<SDORequest>& request : normal)
        request->CompleteWith(status_class::LineFailure);
    for (const std::shared_ptr<SDORequest>& request : priority)
        request->CompleteWith(status_class::LineFailure);
}

}  // namespace jov::motion::fieldbus
