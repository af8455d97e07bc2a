/*
 * Runs one worker thread that enters the motion again and again until told to stop; control_
 * guards the thread's life, lock_ only the stop flag.
 */
#include "drivesim/motion/ClockFollower.h"

#include "drivesim/motion/DriveMotion.h"

namespace jov::motion::drivesim {

ClockFollower::ClockFollower(DriveMotion& motion, std::chrono::microseconds period) : motion_(motion), period_(period)
{}

ClockFollower::~ClockFollower()
{
    Stop();
}

void ClockFollower::Start()
{
    std::lock_guard control(control_);
    if (thread_.joinable() || !motion_.RunsInRealTime())
        return;
    {
        std::lock_guard guard(lock_);
        stop_ = false;
    }
    thread_ = std::thread([this] { Run(); });
}

void ClockFollower::Stop()
{
    std::lock_guard control(control_);
    if (!thread_.joinable())
        return;
    {
        // Set under lock_, so the flag cannot change between Run's test and its wait and the
        // wake-up be lost.
        std::lock_guard guard(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

bool ClockFollower::IsFollowing()
{
    std::lock_guard control(control_);
    return thread_.joinable();
}

void ClockFollower::Run()
{
    std::unique_lock guard(lock_);
    while (!stop_) {
        // Released during the catch-up, so that Stop can set the flag meanwhile.
        guard.unlock();
        // Every access runs the motion up to the clock's present time.
        motion_.With([](MotionSimulation&) {});
        guard.lock();
        wake_.wait_for(guard, period_, [this] { return stop_; });
    }
}

}  // namespace jov::motion::drivesim
