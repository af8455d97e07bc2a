#include "config/workers/SubscriberWorker.h"

#include <chrono>
#include <stdexcept>

namespace JOV_SHARED::PUB_SUB {
namespace {

// Bounds each wait, so the worker also notices a cleared running flag without a notification.
constexpr std::chrono::milliseconds kWaitSlice{100};

}  // namespace

SubscriberWorker::~SubscriberWorker()
{
    StopForDestruction();
}

void SubscriberWorker::Post(std::unique_ptr<IPubSubMessage> message, Wake wake)
{
    if (!message) {
        throw std::invalid_argument("A posted message must not be null.");
    }
    std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(message));
    if (wake == Wake::Now) {
        messageQueued_.notify_all();
    }
}

std::size_t SubscriberWorker::GetQueueSize() const
{
    std::lock_guard lock(queueMutex_);
    return queue_.size();
}

void SubscriberWorker::Run()
{
    // Runs until the worker is stopped and the queue is empty, even when Stop came before this
    // task got going, so no message posted before Stop is left behind. Each message is deleted
    // before the next one is executed.
    while (std::unique_ptr<IPubSubMessage> message = TakeNextMessage()) {
        message->Execute();
    }
}

void SubscriberWorker::OnStopRequested()
{
    // Under the queue mutex, so the wake-up cannot fall between the worker's look at the running
    // flag and its wait.
    std::lock_guard lock(queueMutex_);
    messageQueued_.notify_all();
}

std::unique_ptr<IPubSubMessage> SubscriberWorker::TakeNextMessage()
{
    std::unique_lock lock(queueMutex_);
    while (queue_.empty() && IsRunning()) {
        messageQueued_.wait_for(lock, kWaitSlice);
    }
    if (queue_.empty()) {
        return nullptr;
    }
    std::unique_ptr<IPubSubMessage> message = std::move(queue_.front());
    queue_.pop_front();
    return message;
}

}  // namespace JOV_SHARED::PUB_SUB
