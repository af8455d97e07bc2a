/*
 * Builds the lock from a flag: the mutex is held only while busy_ is checked or changed, not while
 * the lock is owned.
 */
#include "daq/collect/TimedLock.h"

#include "daq/DataAcquisitionException.h"

namespace jov::motion::host::DataAcquisition {

void TimedLock::Acquire()
{
    std::unique_lock lock(mutex_);
    // The predicate is checked again after each wakeup, so a spurious one cannot grant the lock.
    if (!released_.wait_until(lock, std::chrono::steady_clock::now() + kPatience, [this] { return !busy_; }))
        throw DataAcquisitionException("Failed to grab mutex.", 106);
    busy_ = true;
}

void TimedLock::Release()
{
    {
        std::lock_guard lock(mutex_);
        busy_ = false;
    }
    released_.notify_one();
}

}  // namespace jov::motion::host::DataAcquisition
