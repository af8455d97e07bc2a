#include "framework/CallQueue.h"

#include <QThread>

#include <future>
#include <memory>
#include <utility>

namespace jov::mfcext::mvc {

CallQueue::CallQueue() = default;

CallQueue::~CallQueue()
{
    // The waiting calls go without running; a caller waiting in Call is released by its promise.
    std::deque<std::function<void()>> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(calls_);
}

void CallQueue::Post(std::function<void()> call)
{
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
    // Posted under the lock: the receiving thread takes the lock before it reads anything it was
    // handed, the event included, which Qt deletes only after RunPosted returns.
    QMetaObject::invokeMethod(this, "RunPosted", Qt::QueuedConnection);
}

void CallQueue::Call(std::function<void()> call)
{
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    auto ran = std::make_shared<std::promise<void>>();
    std::future<void> done = ran->get_future();
    Post([ran, call = std::move(call)] {
        call();
        ran->set_value();
    });
    // A call dropped unrun breaks its promise: the caller goes on as after a run.
    ran.reset();
    done.wait();
}

void CallQueue::RunPosted()
{
    // One call per event, each taken on its own: a call may destroy this queue (a dialog that
    // closes itself), and Qt then drops the events still posted to it.
    std::function<void()> call;
    {
        std::lock_guard lock(mutex_);
        if (calls_.empty())
            return;
        call = std::move(calls_.front());
        calls_.pop_front();
    }
    call();
}

}  // namespace jov::mfcext::mvc
