#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace jov::motion::fieldbus {

class ICommInterface;
class IProcessSource;
class IProcessTracker;

// The background exchange of cyclic process data with the program's process
// source: each cycle reads the drive's PVT state, hands it to the source,
// writes every output block the source has ready and tells the tracker, then
// waits for the next cycle, which the source paces by the motion it has
// buffered in the drive. Its traffic goes through the owner's ReadObject and
// WriteObject, so it interleaves with the program's requests.
class ProcessExchangeThread {
public:
    explicit ProcessExchangeThread(ICommInterface& owner);
    // Stops and joins the thread.
    ~ProcessExchangeThread();

    ProcessExchangeThread(const ProcessExchangeThread&) = delete;
    ProcessExchangeThread& operator=(const ProcessExchangeThread&) = delete;

    // The source and tracker change only while the thread is not running.
    bool SetSource(IProcessSource* source);
    bool ClearSource();
    bool SetTracker(IProcessTracker* tracker);
    bool HasSourceAndTracker();

    // Starts the thread unless it runs; false without a source or a tracker.
    bool Start();
    // Stops the thread and waits until it has ended; never from the thread itself.
    void Stop();
    bool IsRunning() const { return running_.load(); }

    // The cycle time for a buffered time in seconds: 175 ms per second of
    // buffered motion, whole milliseconds; nothing for a time that is not a
    // positive number.
    static std::chrono::milliseconds CyclePeriod(double bufferedTime);

private:
    void Run();
    // Waits until the deadline or a stop request; true when asked to stop.
    bool WaitUntil(std::chrono::steady_clock::time_point deadline);

    ICommInterface& owner_;
    // Serialises Start, Stop and the setters; the thread never takes it.
    std::mutex controlLock_;
    std::thread thread_;
    IProcessSource* source_ = nullptr;
    IProcessTracker* tracker_ = nullptr;

    std::mutex stopLock_;
    std::condition_variable stopSignal_;
    bool stopRequested_ = false;
    std::atomic<bool> running_{false};
};

}  // namespace jov::motion::fieldbus
