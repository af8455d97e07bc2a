#pragma once

#include "comm/SDORequest.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace jov::motion::fieldbus {

class ICommInterface;

// The one thread of a drive link that reads and writes drive objects: every
// request handle of the link queues its requests here, so requests never
// overlap on the line and the channel object sees object accesses from this
// thread only.
//
// Two queues: the normal queue of every ordinary request and the priority
// queue of a parameter-file command and its status polls. While the worker is
// held it serves the priority queue alone, so that nothing else reaches the
// drive while it loads or stores a parameter file.
//
// A poll (EnqueuePoll) waits between its runs on the worker itself, not in a
// queue: the worker runs it when due, before the next request of the normal
// queue, and serves the other queues meanwhile.
//
// An urgent request (EnqueueUrgent: a stop, a disable) goes before the next
// request of the normal queue, the next poll run and the next request a caller
// runs itself (RunOnCaller): it waits only for the request on the line, never
// for the rest of a drain, a batch or a caller's run. While held, urgent
// requests wait like normal ones.
//
// Every request handed over is completed exactly once: executed, or failed
// with status 1 (line failure) when the worker does not run or stops before
// reaching it, so no waiter is ever left behind.
//
// A caller that would only wait for its requests may instead run them on its
// own thread while the worker is idle (RunOnCaller): the line still carries
// one request at a time, in the order they were handed over, and the caller
// saves the two thread hand-offs per request.
class RequestWorker {
public:
    explicit RequestWorker(ICommInterface* channel);
    // Stops the thread; requests still queued complete with status 1.
    ~RequestWorker();

    RequestWorker(const RequestWorker&) = delete;
    RequestWorker& operator=(const RequestWorker&) = delete;

    // Starts the thread; false when it already runs. std::system_error when
    // the thread cannot be created.
    bool Start();
    // Ends the thread after its current pass, which still executes what it
    // finds queued (the normal queue only when not held); whatever is left
    // then completes with status 1. std::system_error when called from the
    // worker thread itself.
    void Stop();
    bool IsRunning() const;

    // Queue a request; false when the worker does not run, in which case the
    // request has been completed with status 1 already.
    bool Enqueue(std::shared_ptr<SDORequest> request);
    bool EnqueuePriority(std::shared_ptr<SDORequest> request);
    bool EnqueueUrgent(std::shared_ptr<SDORequest> request);
    // Queues several requests at once on the normal queue: the worker runs
    // them one right after the other, with no request of another handle
    // between them and no wait for the caller between two of them. False
    // when the worker does not run (each has been completed with status 1).
    bool Enqueue(std::span<const std::shared_ptr<SDORequest>> requests);
    // Queues a poll: the first request, whose repeatAt is set, runs at once
    // and again whenever its repeatAt gives a time, until it gives none or
    // the request fails; then it completes and the rest run right after it,
    // as a batch of Enqueue does. Between two runs the worker serves the
    // link's other requests; the caller's thread takes no part until the last
    // request completes. The first request's sendIf is not asked. While held,
    // the worker runs no poll. False when the worker does not run (each
    // request has been completed with status 1).
    bool EnqueuePoll(std::span<const std::shared_ptr<SDORequest>> requests);

    // Runs the requests on the calling thread, one right after the other with
    // no request of another handle between them, when the worker is idle: not
    // held, nothing queued and nothing in progress. Otherwise they are queued
    // as by Enqueue. Requests the caller runs complete as the worker's do (a
    // sendIf is asked on the caller's thread); once the worker stops, those
    // not yet run fail with status 1. False when the worker does not run.
    bool RunOnCaller(std::span<const std::shared_ptr<SDORequest>> requests);

    // While held, only the priority queue is served. A hold set while the
    // worker drains the normal queue takes effect after that drain.
    void Hold();
    void ReleaseHold();

    // The channel object for the next requests (null fails them with status 1).
    // Waits until a caller running requests itself has finished its current one.
    void SetChannel(ICommInterface* channel);

    // How many requests the drive has answered so far (with their values or a refusal), on the
    // worker or a caller: a link on which this grows is not waiting for a drive that went silent.
    unsigned Answered() const { return answered_.load(); }

private:
    using Clock = std::chrono::steady_clock;
    // A poll waiting for its next run, with the requests that follow it.
    struct Poll {
        Clock::time_point due;
        std::vector<std::shared_ptr<SDORequest>> requests;
    };

    bool Queue(std::deque<std::shared_ptr<SDORequest>>& queue, std::shared_ptr<SDORequest> request);
    void Run();
    // Under lock_: whether the thread has something to do now.
    bool HasWork(Clock::time_point now) const;
    void ProcessQueues();
    // Runs once each poll that is due now.
    void RunDuePolls();
    void RunPoll(Poll poll);
    // Takes the front of the queue; null when it is empty or a caller runs its requests.
    std::shared_ptr<SDORequest> TakeFront(std::deque<std::shared_ptr<SDORequest>>& queue);
    // Runs the urgent requests queued so far on the worker, unless a caller runs its requests
    // (which runs them itself).
    void RunUrgent();
    ICommInterface* Channel() const;
    void ExecuteRequest(SDORequest& request);
    // Sends the request through the channel object and completes it.
    void Execute(SDORequest& request, ICommInterface* channel);
    // The channel call of a request, without completing it.
    static int Send(SDORequest& request, ICommInterface* channel);
    void FailPending();

    // Guards both queues, the flags and the channel; the mutex of wakeup_. No
    // lock is held while a channel object runs.
    mutable std::mutex lock_;
    std::atomic<unsigned> answered_{0};
    std::condition_variable wakeup_;
    std::deque<std::shared_ptr<SDORequest>> normalQueue_;
    std::deque<std::shared_ptr<SDORequest>> priorityQueue_;
    std::deque<std::shared_ptr<SDORequest>> urgentQueue_;
    std::vector<Poll> polls_;
    ICommInterface* channel_;
    bool running_ = false;
    bool held_ = false;
    // The worker has taken a request and not yet finished it.
    bool executing_ = false;
    // A caller runs its requests itself; the worker takes none meanwhile.
    bool callerRuns_ = false;
    // Signalled when a caller has finished running its requests.
    std::condition_variable callerDone_;
    std::thread thread_;
};

}  // namespace jov::motion::fieldbus
