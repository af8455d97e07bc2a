/*
 * Runs each drive command on a worker thread of its lane and brings its result back through the
 * landings_ queue. Start numbers the run, the worker does the work and posts Land, and Land frees
 * the lane and calls the landing. Finish and Release mark the lanes as no longer out, which makes
 * landings still queued drop themselves. Apart from ended, the slots have no lock or atomic, so
 * the methods belong on the one thread that the landings run on.
 */
#include "app/frame/DriveCommandRunner.h"

#include "comm/ObjectRequester.h"

#include <vector>

namespace jov::setup::qor {

DriveCommandRunner::~DriveCommandRunner()
{
    Finish();
}

bool DriveCommandRunner::Start(Lane lane, Work work, Landing land)
{
    Slot& slot = lanes_[lane];
    if (slot.out)
        return false;
    // A command that has ended and not landed yet has left its lane free: its landing is dropped.
    if (slot.worker.joinable())
        slot.worker.join();
    // Both flags are set before the thread starts: a quick command would otherwise have its ended
    // = true overwritten and would count as running until it lands.
    slot.out = true;
    slot.ended = false;
    const unsigned run = slot.run = ++runs_;
    const bool urgent = lane != OtherLane;
    slot.worker = std::thread([this, &slot, lane, run, urgent, work = std::move(work), land = std::move(land)] {
        bool done = false;
        try {
            if (urgent) {
                const jov::motion::host::comm::ObjectRequester::Urgent ahead;
                done = work();
            } else {
                done = work();
            }
        } catch (...) {
            // A thread must not end by an exception; the command did not reach the drive.
            done = false;
        }
        slot.ended = true;
        landings_.Post([this, lane, run, done, land] { Land(lane, run, done, land); });
    });
    return true;
}

bool DriveCommandRunner::AnyOut() const
{
    for (const Slot& slot : lanes_)
        if (slot.out)
            return true;
    return false;
}

bool DriveCommandRunner::AnyRunning() const
{
    for (int lane = 0; lane < kLanes; ++lane)
        if (IsRunning(static_cast<Lane>(lane)))
            return true;
    return false;
}

void DriveCommandRunner::Finish()
{
    for (Slot& slot : lanes_) {
        if (slot.worker.joinable())
            slot.worker.join();
        // Its landing, still queued, finds the lane no longer out and is dropped.
        slot.out = false;
    }
}

jov::mfcext::mvc::PendingRead DriveCommandRunner::Release(jov::mfcext::mvc::PendingRead alongside)
{
    std::vector<std::thread> workers;
    for (Slot& slot : lanes_) {
        if (slot.worker.joinable())
            workers.push_back(std::move(slot.worker));
        slot.out = false;
    }
    if (workers.empty())
        return alongside;
    // The workers handed over still set their slot's ended and post to landings_, so the runner
    // must outlive this wait.
    return jov::mfcext::mvc::PendingRead(
        std::thread([workers = std::move(workers), alongside = std::move(alongside)]() mutable {
            alongside.Wait();
            for (std::thread& worker : workers)
                worker.join();
        }));
}

void DriveCommandRunner::Land(Lane lane, unsigned run, bool done, const Landing& land)
{
    Slot& slot = lanes_[lane];
    // The run number tells a late landing from the lane's present command. Example: run 4 is
    // finished by Finish and run 5 starts in the same lane; the landing of run 4 then finds the
    // lane out but 5 != 4, and leaves the worker of run 5 alone.
    if (!slot.out || slot.run != run)
        return;
    slot.worker.join();
    // Cleared before the landing is called, so that the landing can start the next command in this
    // lane.
    slot.out = false;
    ++landed_;
    if (land)
        land(done);
}

}  // namespace jov::setup::qor
