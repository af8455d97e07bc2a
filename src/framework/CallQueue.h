#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

namespace jov::mfcext::mvc {

// Hands calls from any thread to the thread this object lives on, to run in its event loop, in the
// order they were posted. A queued Qt call would do the same, but Qt's event queue waits on futexes
// ThreadSanitizer does not see, so every value a worker hands over that way looks like a race to it.
// Here the calls pass through a std::mutex the sanitizer follows, and the event that wakes the
// receiving thread is posted under it: whatever the posting thread did before `Post` happens
// before the call runs, in the program and for the sanitizer alike.
class CallQueue : public QObject {
    Q_OBJECT

public:
    // Lives on the thread that makes it.
    CallQueue();
    ~CallQueue() override;
    CallQueue(const CallQueue&) = delete;
    CallQueue& operator=(const CallQueue&) = delete;

    // Any thread: runs `call` later on this object's thread. Calls still waiting when the queue is
    // destroyed are dropped without running.
    void Post(std::function<void()> call);
    // Runs `call` on this object's thread and returns once it ran, or once the queue dropped it;
    // on that thread itself it runs at once. The receiving thread must not wait for the caller.
    void Call(std::function<void()> call);

private:
    // Invoked by name, so that the event that wakes this thread is made and read by Qt alone: a
    // functor's slot object would be read before the mutex is taken.
    Q_INVOKABLE void RunPosted();

    std::mutex mutex_;
    std::deque<std::function<void()>> calls_;
};

}  // namespace jov::mfcext::mvc
