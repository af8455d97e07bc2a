#pragma once

#include <atomic>
#include <future>
#include <mutex>

namespace JOV_SHARED::PUB_SUB {

// Base of every object that runs a body of work in the background (auto-tune engines, tuning
// commanders, commutators, data collectors). Start runs the derived class's Run once on a thread
// of its own; Run is expected to loop while IsRunning is true; Stop clears that flag and waits
// until Run has returned. A worker can be started again once its task has ended.
//
// An exception that leaves Run is kept and reported exactly once, by the first of Poll, Stop or
// Start to find the task ended, so a procedure never fails silently.
//
// Start, Stop and Poll may be called from any thread except the worker's own task (Stop waits for
// the task while holding the worker's mutex, so a Run that stopped its own worker would wait for
// itself). A derived class must stop the task in its own destructor (StopForDestruction): by the
// time the base destructor runs, the members that Run uses are gone.
class WorkerBase {
public:
    WorkerBase() = default;
    WorkerBase(const WorkerBase&) = delete;
    WorkerBase& operator=(const WorkerBase&) = delete;
    // Stops the task and waits for it.
    virtual ~WorkerBase();

    // True while the task is executing; false when there is none or it has ended. Rethrows the
    // exception that ended Run if it has not been reported yet.
    virtual bool Poll();
    // Sets the running flag and runs Run on a new thread, unless a task is still executing (then
    // it does nothing). Rethrows, without starting, an exception of the previous run that has not
    // been reported yet; the next Start then starts.
    virtual void Start();
    // Clears the running flag and waits until Run has returned; rethrows the exception that ended
    // Run if it has not been reported yet. Does nothing on a worker that was never started.
    virtual void Stop();
    // The flag Run polls. It stays set when Run returns by itself; only Stop clears it.
    virtual bool IsRunning() const { return running_.load(); }

protected:
    virtual void Run() = 0;
    // Called by Stop after the running flag has been cleared and before it waits for the task,
    // so that a Run waiting on a condition of its own can wake up at once.
    virtual void OnStopRequested() {}
    // Stop for destructors: waits like Stop but, as a destructor cannot throw, writes an
    // exception of Run that was never reported to the error stream.
    void StopForDestruction() noexcept;

private:
    std::mutex controlMutex_;  // serialises Start, Stop and Poll
    std::future<void> task_;   // empty before the first Start and once the task's result was taken
    std::atomic<bool> running_{false};
};

}  // namespace JOV_SHARED::PUB_SUB
