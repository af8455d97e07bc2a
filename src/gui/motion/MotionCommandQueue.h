#pragma once

#include "framework/CallQueue.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace jov::setup::qor::indexing {

// Runs the motion panel's commands to the drive on a worker thread, so that a drive that answers
// slowly, or not at all, never stands the window still while a command waits for it.
//
// The commands run one at a time, in the order they were given: a jog's release never overtakes
// the press before it, and a later press never overtakes the release. A halt goes ahead of the
// moves still waiting, which are dropped (the user has asked for the motor to stand), and what it
// sends goes ahead of the link's queued requests and polls (ObjectRequester::Urgent). A move
// already running is not broken off: the halt runs right after it. What a command found lands on
// the user-interface thread, in the order the commands ended.
//
// A command uses its commanders on the worker; their owner ends this queue before them.
class MotionCommandQueue {
public:
    enum class Kind { Move, Halt };
    enum class Outcome { Done, Failed, Dropped };
    // Runs on the worker: the answer is whether the drive took the command.
    using Work = std::function<bool()>;
    // Runs on the user-interface thread once the command has ended or was dropped.
    using Landing = std::function<void(Outcome)>;

    MotionCommandQueue();
    // Drops the moves still waiting, runs the halts and waits for them; no landing runs.
    ~MotionCommandQueue();
    MotionCommandQueue(const MotionCommandQueue&) = delete;
    MotionCommandQueue& operator=(const MotionCommandQueue&) = delete;

    void Post(Kind kind, Work work, Landing land);
    // Commands given and not landed yet.
    unsigned Out() const { return out_; }
    // How many commands have landed, dropped ones included (tests wait on it).
    unsigned Landed() const { return landed_; }

private:
    struct Command {
        Kind kind;
        Work work;
        Landing land;
    };
    void Run();
    void Land(const Landing& land, Outcome outcome);

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Command> waiting_;  // under lock_
    bool ending_ = false;          // under lock_
    unsigned out_ = 0;
    unsigned landed_ = 0;
    mfcext::mvc::CallQueue landings_;
    std::thread worker_;
};

}  // namespace jov::setup::qor::indexing
