#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace jov::motion::host::DataAcquisition {

// An exclusive lock that gives up: Acquire throws DataAcquisitionException
// code 106 "Failed to grab mutex." when the lock is not free within 100 ms.
// Not re-entrant. The collection's two locks are of this kind, so that the
// one place where they meet in opposite order fails instead of blocking.
class TimedLock {
public:
    static constexpr std::chrono::milliseconds kPatience{100};

    void Acquire();
    void Release();

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool busy_ = false;
};

// Holds a TimedLock for a scope.
class TimedLockGuard {
public:
    explicit TimedLockGuard(TimedLock& lock) : lock_(lock) { lock_.Acquire(); }
    ~TimedLockGuard() { lock_.Release(); }
    TimedLockGuard(const TimedLockGuard&) = delete;
    TimedLockGuard& operator=(const TimedLockGuard&) = delete;

private:
    TimedLock& lock_;
};

}  // namespace jov::motion::host::DataAcquisition
