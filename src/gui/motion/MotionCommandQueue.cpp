/*
 * Passes commands through a locked deque to one worker, and their outcomes back through a call
 * queue. The two counters are touched by Post and Land but not by Run, so they need no lock while
 * both stay on the user-interface thread.
 */
#include "gui/motion/MotionCommandQueue.h"

#include "comm/ObjectRequester.h"

#include <algorithm>
#include <vector>

namespace jov::setup::qor::indexing {

MotionCommandQueue::MotionCommandQueue() : worker_([this] { Run(); })
{}

MotionCommandQueue::~MotionCommandQueue()
{
    {
        const std::lock_guard lock(lock_);
        std::erase_if(waiting_, [](const Command& command) { return command.kind == Kind::Move; });
        ending_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

void MotionCommandQueue::Post(Kind kind, Work work, Landing land)
{
    std::vector<Landing> dropped;
    {
        const std::lock_guard lock(lock_);
        if (kind == Kind::Halt) {
            // The landings are moved out before the erase below, which destroys the commands
            // holding them.
            for (Command& command : waiting_)
                if (command.kind == Kind::Move)
                    dropped.push_back(std::move(command.land));
            std::erase_if(waiting_, [](const Command& command) { return command.kind == Kind::Move; });
        }
        waiting_.push_back({kind, std::move(work), land});
    }
    // With two moves waiting, a halt makes this 3; the two drops and the halt's own landing bring
    // it back to 0.
    ++out_;
    wake_.notify_one();
    // Each dropped move lands as dropped, before the halt that dropped it.
    for (Landing& drop : dropped)
        landings_.Post([this, drop = std::move(drop)] { Land(drop, Outcome::Dropped); });
}

void MotionCommandQueue::Run()
{
    for (;;) {
        Command command;
        {
            std::unique_lock lock(lock_);
            wake_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
            // Ending alone does not leave the loop: the halts still in the deque are run first.
            if (waiting_.empty())
                return;
            // Taken under the lock but run after its release, so Post is not held up by a slow
            // command. From here on a halt can no longer drop it.
            command = std::move(waiting_.front());
            waiting_.pop_front();
        }
        bool done = false;
        try {
            if (command.kind == Kind::Halt) {
                const motion::host::comm::ObjectRequester::Urgent ahead;
                done = command.work();
            } else {
                done = command.work();
            }
        } catch (...) {
            // A thread must not end by an exception; the command did not reach the drive.
            done = false;
        }
        landings_.Post(
            [this, land = std::move(command.land), done] { Land(land, done ? Outcome::Done : Outcome::Failed); });
    }
}

void MotionCommandQueue::Land(const Landing& land, Outcome outcome)
{
    // Counted before the landing is called, so a landing that reads Out() finds its own command
    // already ended.
    --out_;
    ++landed_;
    if (land)
        land(outcome);
}

}  // namespace jov::setup::qor::indexing
