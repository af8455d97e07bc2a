#pragma once

// How long threads have waited for a processor, from Linux's scheduler statistics. A test that
// checks how long the user-interface thread stood still counts only the time it was running or
// blocked on the program's own work: on a loaded machine a thread that is ready to run can wait its
// turn for longer than such a limit, and so can the threads it hands work to (Qt paints large
// windows with helper threads and waits for them), which says nothing about the code under test.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

namespace qortest {

// A thread's total time spent ready but not running (0 where the kernel keeps no statistics).
inline std::chrono::nanoseconds RunQueueWait(const std::filesystem::path& schedstat)
{
    std::ifstream stats(schedstat);
    unsigned long long running = 0;
    unsigned long long waiting = 0;
    if (!(stats >> running >> waiting))
        return std::chrono::nanoseconds{0};
    return std::chrono::nanoseconds{static_cast<long long>(waiting)};
}

// Measures the gaps between calls on one thread, less the time lost waiting for a processor in
// between: the calling thread's own wait and the longest wait of any other thread of the process
// (one it may have waited for). What is left is the time it really stood still, busy or blocked.
class StandstillClock {
public:
    using Clock = std::chrono::steady_clock;

    StandstillClock() : last_(Clock::now()) { Waits(); }

    // The gap since the last call (or construction), less the waits for a processor in it.
    std::chrono::milliseconds Tick()
    {
        const Clock::time_point now = Clock::now();
        const auto gap = now - last_;
        last_ = now;
        const std::chrono::nanoseconds held = Waits();
        return std::chrono::duration_cast<std::chrono::milliseconds>(held < gap ? gap - held : gap.zero());
    }

private:
    // Updates every thread's wait; returns this thread's growth plus the largest growth of another.
    std::chrono::nanoseconds Waits()
    {
        const std::chrono::nanoseconds own = RunQueueWait("/proc/thread-self/schedstat");
        const std::chrono::nanoseconds ownGrowth = own - ownWait_;
        ownWait_ = own;
        const std::string self = std::filesystem::read_symlink("/proc/thread-self").filename().string();
        std::chrono::nanoseconds longestOther{0};
        std::map<std::string, std::chrono::nanoseconds> now;
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
            const std::string tid = task.path().filename().string();
            if (tid == self)
                continue;
            const std::chrono::nanoseconds wait = RunQueueWait(task.path() / "schedstat");
            const auto before = others_.find(tid);
            // A thread started since the last call spent all its waiting in between.
            const auto growth = wait - (before != others_.end() ? before->second : std::chrono::nanoseconds{0});
            longestOther = std::max(longestOther, growth);
            now.emplace(tid, wait);
        }
        others_ = std::move(now);
        return ownGrowth + longestOther;
    }

    Clock::time_point last_;
    std::chrono::nanoseconds ownWait_{0};
    std::map<std::string, std::chrono::nanoseconds> others_;
};

}  // namespace qortest
