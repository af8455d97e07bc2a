#pragma once

// Waiting in a test for what another thread (a worker, a simulated drive, a link) brings about.

#include <chrono>
#include <thread>

namespace qortest {

// How long a test waits for a condition before it gives up: far beyond what any condition takes on
// a quiet machine, so that busy cores or a sanitizer only make a test slower, never fail it.
inline constexpr std::chrono::seconds kGenerousWait{120};

// Looks at the condition every few milliseconds until it holds (true) or the bound has passed
// (false, after one last look).
template <class Condition>
bool WaitUntil(Condition&& condition, std::chrono::milliseconds limit = kGenerousWait)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace qortest
