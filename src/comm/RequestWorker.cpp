#include "comm/RequestWorker.h"

#include "channel/ICommInterface.h"
#include "channel/StatusClass.h"

#include <algorithm>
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

bool RequestWorker::EnqueueUrgent(std::shared_ptr<SDORequest> request)
{
    return Queue(urgentQueue_, std::move(request));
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

bool RequestWorker::EnqueuePoll(std::span<const std::shared_ptr<SDORequest>> requests)
{
    Poll poll{Clock::now(), {}};
    for (const std::shared_ptr<SDORequest>& request : requests)
        if (request != nullptr)
            poll.requests.push_back(request);
    if (poll.requests.empty())
        return false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (running_) {
            polls_.push_back(std::move(poll));
            wakeup_.notify_all();
            return true;
        }
    }
    for (const std::shared_ptr<SDORequest>& request : poll.requests)
        request->CompleteWith(status_class::LineFailure);
    return false;
}

bool RequestWorker::RunOnCaller(std::span<const std::shared_ptr<SDORequest>> requests)
{
    bool idle = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        idle = running_ && !held_ && !executing_ && !callerRuns_ && normalQueue_.empty() && priorityQueue_.empty() &&
               urgentQueue_.empty();
        if (idle)
            callerRuns_ = true;
    }
    if (!idle)
        return Enqueue(requests);
    for (const std::shared_ptr<SDORequest>& request : requests) {
        if (request == nullptr)
            continue;
        // The urgent requests queued meanwhile go first. Each turn takes the lock once: for the
        // next urgent request if there is one, the channel and whether the worker still runs.
        for (;;) {
            std::shared_ptr<SDORequest> urgent;
            ICommInterface* channel = nullptr;
            bool stopped = false;
            {
                std::lock_guard<std::mutex> guard(lock_);
                if (!urgentQueue_.empty()) {
                    urgent = std::move(urgentQueue_.front());
                    urgentQueue_.pop_front();
                }
                channel = channel_;
                stopped = !running_;
            }
            SDORequest& next = urgent != nullptr ? *urgent : *request;
            if (stopped)
                next.CompleteWith(status_class::LineFailure);
            else
                Execute(next, channel);
            if (urgent == nullptr)
                break;
        }
    }
    bool queuedMeanwhile = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        callerRuns_ = false;
        queuedMeanwhile = !normalQueue_.empty() || !priorityQueue_.empty() || !urgentQueue_.empty() || !polls_.empty();
    }
    // Stop or SetChannel may wait for the caller; the worker is woken only for
    // requests or polls queued meanwhile, so an idle worker sleeps through the caller's run.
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

bool RequestWorker::HasWork(Clock::time_point now) const
{
    if (!running_)
        return true;
    // A caller running its requests has the channel to itself.
    if (callerRuns_)
        return false;
    if (!priorityQueue_.empty())
        return true;
    if (held_)
        return false;
    return !urgentQueue_.empty() || !normalQueue_.empty() ||
           std::any_of(polls_.begin(), polls_.end(), [now](const Poll& poll) { return poll.due <= now; });
}

void RequestWorker::Run()
{
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        while (!HasWork(Clock::now())) {
            if (held_ || callerRuns_ || polls_.empty()) {
                wakeup_.wait(guard);
                continue;
            }
            const auto next = std::min_element(polls_.begin(), polls_.end(),
                                               [](const Poll& a, const Poll& b) { return a.due < b.due; });
            wakeup_.wait_until(guard, next->due);
        }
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
    // The hold is not looked at again until the normal queue is empty. Polls
    // that fall due meanwhile go before the next request.
    for (;;) {
        RunUrgent();
        RunDuePolls();
        RunUrgent();
        std::shared_ptr<SDORequest> request = TakeFront(normalQueue_);
        if (request == nullptr)
            break;
        ExecuteRequest(*request);
    }
}

void RequestWorker::RunDuePolls()
{
    // Each poll runs at most once a call, so a poll that asks to run again at
    // once cannot keep the worker from the normal queue.
    std::vector<Poll> due;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (callerRuns_)
            return;
        const Clock::time_point now = Clock::now();
        const auto firstLater =
            std::stable_partition(polls_.begin(), polls_.end(), [now](const Poll& poll) { return poll.due <= now; });
        due.assign(std::make_move_iterator(polls_.begin()), std::make_move_iterator(firstLater));
        polls_.erase(polls_.begin(), firstLater);
        // Keeps a caller from running its requests while a poll has the channel.
        executing_ = executing_ || !due.empty();
    }
    for (Poll& poll : due)
        RunPoll(std::move(poll));
}

void RequestWorker::RunPoll(Poll poll)
{
    SDORequest& first = *poll.requests.front();
    first.status = Send(first, Channel());
    if (first.status == status_class::Success && first.repeatAt) {
        if (const std::optional<Clock::time_point> next = first.repeatAt()) {
            poll.due = *next;
            // Parked again even when the worker is stopping: what is left
            // when it ends is failed, this poll with the rest.
            std::lock_guard<std::mutex> guard(lock_);
            polls_.push_back(std::move(poll));
            return;
        }
    }
    first.Complete();
    for (std::size_t i = 1; i < poll.requests.size(); ++i)
        ExecuteRequest(*poll.requests[i]);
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

void RequestWorker::RunUrgent()
{
    for (;;) {
        std::shared_ptr<SDORequest> request;
        ICommInterface* channel = nullptr;
        {
            std::lock_guard<std::mutex> guard(lock_);
            // The worker leaves them to a caller running its requests, which runs them itself.
            if (urgentQueue_.empty() || callerRuns_)
                return;
            request = std::move(urgentQueue_.front());
            urgentQueue_.pop_front();
            executing_ = true;
            channel = channel_;
        }
        Execute(*request, channel);
    }
}

ICommInterface* RequestWorker::Channel() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return channel_;
}

void RequestWorker::ExecuteRequest(SDORequest& request)
{
    Execute(request, Channel());
}

void RequestWorker::Execute(SDORequest& request, ICommInterface* channel)
{
    if (request.sendIf && !request.sendIf()) {
        request.skipped = true;
        request.CompleteWith(status_class::LineFailure);
        return;
    }
    const int status = Send(request, channel);
    if (status != status_class::LineFailure && status != status_class::NoReply)
        ++answered_;
    request.CompleteWith(status);
}

int RequestWorker::Send(SDORequest& request, ICommInterface* channel)
{
    if (channel == nullptr)
        return status_class::LineFailure;
    const SDOAddress& address = request.address;
    if (request.isRead) {
        int received = 0;
        const int status = channel->ReadObject(address.index, address.subIndex, request.data, address.size, &received);
        if (status == status_class::Success && request.deliver)
            request.deliver(request);
        return status;
    }
    return channel->WriteObject(address.index, address.subIndex, request.data, address.size);
}

void RequestWorker::FailPending()
{
    std::deque<std::shared_ptr<SDORequest>> normal;
    std::deque<std::shared_ptr<SDORequest>> priority;
    std::deque<std::shared_ptr<SDORequest>> urgent;
    std::vector<Poll> polls;
    {
        std::lock_guard<std::mutex> guard(lock_);
        normal.swap(normalQueue_);
        priority.swap(priorityQueue_);
        urgent.swap(urgentQueue_);
        polls.swap(polls_);
    }
    for (const Poll& poll : polls)
        for (const std::shared_ptr<SDORequest>& request : poll.requests)
            request->CompleteWith(status_class::LineFailure);
    for (const std::shared_ptr<SDORequest>& request : normal)
        request->CompleteWith(status_class::LineFailure);
    for (const std::shared_ptr<SDORequest>& request : priority)
        request->CompleteWith(status_class::LineFailure);
    for (const std::shared_ptr<SDORequest>& request : urgent)
        request->CompleteWith(status_class::LineFailure);
}

}  // namespace jov::motion::fieldbus
