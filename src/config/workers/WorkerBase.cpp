#include "config/workers/WorkerBase.h"

#include "config/support/DebugLog.h"

#include <chrono>
#include <exception>
#include <string>

namespace JOV_SHARED::PUB_SUB {
namespace {

bool IsExecuting(const std::future<void>& task)
{
    return task.wait_for(std::chrono::seconds(0)) == std::future_status::timeout;
}

}  // namespace

WorkerBase::~WorkerBase()
{
    StopForDestruction();
}

bool WorkerBase::Poll()
{
    std::lock_guard lock(controlMutex_);
    if (!task_.valid()) {
        return false;
    }
    if (IsExecuting(task_)) {
        return true;
    }
    task_.get();
    return false;
}

void WorkerBase::Start()
{
    std::lock_guard lock(controlMutex_);
    if (task_.valid()) {
        if (IsExecuting(task_)) {
            return;
        }
        std::future<void> finished = std::move(task_);
        finished.get();
    }
    // Set before the task exists, so that Run never sees a worker it was started for as stopped.
    running_ = true;
    try {
        task_ = std::async(std::launch::async, [this] { Run(); });
    } catch (...) {
        running_ = false;
        throw;
    }
}

void WorkerBase::Stop()
{
    std::lock_guard lock(controlMutex_);
    running_ = false;
    if (!task_.valid()) {
        return;
    }
    OnStopRequested();
    task_.get();
}

void WorkerBase::StopForDestruction() noexcept
{
    try {
        Stop();
    } catch (const std::exception& error) {
        jov::motion::drive::config::debugLog(
            std::string("Background task ended with an error that was never reported: ") + error.what() + "\n");
    } catch (...) {
        // Called from destructors, which must not throw: the error can only be logged.
        jov::motion::drive::config::debugLog("Background task ended with an unknown error that was never reported\n");
    }
}

}  // namespace JOV_SHARED::PUB_SUB
