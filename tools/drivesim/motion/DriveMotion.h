#pragma once

#include "drivesim/motion/MotionSimulation.h"
#include "drivesim/motion/SimulationClock.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <mutex>

namespace jov::motion::drivesim {

// The moving part of a simulated drive, shared by the decorators that give
// hosts access to it: the motion simulation, kept up with a clock. Every
// access first runs the simulation up to the clock's present time, under the
// lock that serialises the server's thread and a test's.
class DriveMotion {
public:
    // Throws std::invalid_argument for settings the simulation refuses. With
    // a lag limit a drive that falls further behind its clock (nobody asked it
    // anything for a long while, its bridge on) simulates only that much of
    // the time missed, so that no access waits long; without one every cycle
    // is run, as tests want.
    DriveMotion(const SimulationSettings& settings, const ISimulationClock& clock,
                std::optional<std::chrono::nanoseconds> lagLimit = std::nullopt);

    // Runs access(MotionSimulation&) at the clock's present time, under the lock.
    template <class Access>
    decltype(auto) With(Access&& access)
    {
        std::lock_guard lock(lock_);
        CatchUp();
        return access(simulation_);
    }

    // Whether the clock runs by itself (ISimulationClock::IsRealTime).
    bool RunsInRealTime() const { return clock_.IsRealTime(); }

    // The most drive time simulated in one catch-up since the last call: on a
    // real-time clock, how long the simulation stood still at most (its
    // threads not run), after which it produced that much at once, as no
    // real drive does.
    std::chrono::duration<double> TakeLongestCatchUp();

private:
    void CatchUp();

    const ISimulationClock& clock_;
    std::optional<std::int64_t> lagLimit_;  // cycles
    std::int64_t skipped_ = 0;
    std::int64_t longestCatchUp_ = 0;  // cycles
    std::mutex lock_;
    MotionSimulation simulation_;
};

}  // namespace jov::motion::drivesim
