#pragma once

#include "drivesim/motion/MotionSimulation.h"
#include "drivesim/motion/SimulationClock.h"

#include <cstdint>
#include <mutex>

namespace jov::motion::drivesim {

// The moving part of a simulated drive, shared by the decorators that give
// hosts access to it: the motion simulation, kept up with a clock. Every
// access first runs the simulation up to the clock's present time, under the
// lock that serialises the server's thread and a test's.
class DriveMotion {
public:
    // Throws std::invalid_argument for settings the simulation refuses.
    DriveMotion(const SimulationSettings& settings, const ISimulationClock& clock);

    // Runs access(MotionSimulation&) at the clock's present time, under the lock.
    template <class Access>
    decltype(auto) With(Access&& access)
    {
        std::lock_guard lock(lock_);
        CatchUp();
        return access(simulation_);
    }

private:
    void CatchUp();

    const ISimulationClock& clock_;
    std::mutex lock_;
    MotionSimulation simulation_;
};

}  // namespace jov::motion::drivesim
