#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace jov::motion::drivesim {

class DriveMotion;

// Keeps a drive's motion up with a real-time clock from a thread of its own,
// as a real drive's cycles run whether or not a host asks it anything: what
// the drive records then fills in wall time, not only when a host's request
// makes the simulation catch up, and a host's request finds little left to
// simulate before it is answered. On a clock a test moves, Start does nothing.
class ClockFollower {
public:
    // period: how far the motion may fall behind its clock between two catch-ups.
    ClockFollower(DriveMotion& motion, std::chrono::microseconds period);
    ~ClockFollower();
    ClockFollower(const ClockFollower&) = delete;
    ClockFollower& operator=(const ClockFollower&) = delete;

    // Both may be called from any thread, but not with the motion's lock held.
    void Start();
    void Stop();
    bool IsFollowing();

private:
    void Run();

    DriveMotion& motion_;
    const std::chrono::microseconds period_;
    std::mutex control_;  // Start and Stop, one at a time
    std::mutex lock_;     // stop_, with wake_
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace jov::motion::drivesim
