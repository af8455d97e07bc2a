#pragma once

#include "config/workers/IPubSubMessage.h"
#include "config/workers/WorkerBase.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

namespace JOV_SHARED::PUB_SUB {

// A worker that executes posted messages on its own thread, one at a time, in the order they were
// posted. Stop returns once every message posted before it has been executed. A message that
// throws ends the task (Stop or Poll reports the exception); the messages after it stay queued
// and run after the next Start.
//
// A derived class whose messages touch its own members must call StopForDestruction in its
// destructor, so that the queue is drained while those members still exist.
class SubscriberWorker : public WorkerBase {
public:
    SubscriberWorker() = default;
    // Drains the queue and stops; messages left behind by a failed task are deleted unexecuted.
    ~SubscriberWorker() override;

    // When the worker takes a posted message: at once (its thread is woken), or at its next turn,
    // with the next message posted to wake it or at the end of its current wait (at most 100 ms),
    // for messages that need not cost another thread's turn each (a collector's debug texts at
    // every poll). Either way the messages run in the order they were posted.
    enum class Wake { Now, AtNextTurn };

    // Queues the message, whether or not the worker runs; the worker owns it from then on.
    // Throws std::invalid_argument for a null message.
    void Post(std::unique_ptr<IPubSubMessage> message, Wake wake = Wake::Now);
    std::size_t GetQueueSize() const;

protected:
    void Run() override;
    void OnStopRequested() override;

private:
    // The next message, waiting while the queue is empty and the worker runs; null once the
    // worker is stopped and the queue is empty.
    std::unique_ptr<IPubSubMessage> TakeNextMessage();

    std::deque<std::unique_ptr<IPubSubMessage>> queue_;
    mutable std::mutex queueMutex_;
    std::condition_variable messageQueued_;
};

}  // namespace JOV_SHARED::PUB_SUB
