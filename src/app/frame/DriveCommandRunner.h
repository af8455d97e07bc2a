#pragma once

#include "framework/CallQueue.h"
#include "framework/PendingRead.h"

#include <array>
#include <atomic>
#include <functional>
#include <thread>

namespace jov::setup::qor {

// Runs the main window's drive commands off the user-interface thread, so that a drive that
// answers slowly, or not at all, never stands the window still while a command waits for it.
//
// The commands run in lanes. A stop and a disable, the commands that make a drive safe, each
// have a lane of their own: they start at once whatever else is out, and what they send goes
// ahead of the link's queued requests and polls (ObjectRequester::Urgent). Every other command
// shares one lane. A lane runs one command at a time, and a command given while its lane is busy
// is dropped: a second Stop while the first is still on its way adds nothing but another wait.
// What a command found lands on the user-interface thread, in the order the commands ended.
//
// A command uses its session on the worker; its owner ends every command (Finish) before that
// session goes, or hands them over (Release) to the work that takes the drive next.
class DriveCommandRunner {
public:
    enum Lane : int { StopLane = 0, DisableLane = 1, OtherLane = 2 };
    static constexpr int kLanes = 3;
    // Runs on the worker: the answer is whether the drive took the command.
    using Work = std::function<bool()>;
    // Runs on the user-interface thread once the command has ended.
    using Landing = std::function<void(bool done)>;

    DriveCommandRunner() = default;
    // Waits for the commands still out; their landings are dropped.
    ~DriveCommandRunner();
    DriveCommandRunner(const DriveCommandRunner&) = delete;
    DriveCommandRunner& operator=(const DriveCommandRunner&) = delete;

    // Starts the command in its lane; false (nothing run) when the lane is busy.
    bool Start(Lane lane, Work work, Landing land);
    bool IsOut(Lane lane) const { return lanes_[lane].out; }
    bool AnyOut() const;
    // The command of a lane out is still on its worker (it has not ended, landed or not).
    bool IsRunning(Lane lane) const { return lanes_[lane].out && !lanes_[lane].ended.load(); }
    bool AnyRunning() const;
    // Waits for every command still out; their landings are dropped.
    void Finish();
    // Hands the commands still out to the caller to wait for, together with `alongside` (another
    // monitor's read): one wait for them all. Their landings are dropped.
    jov::mfcext::mvc::PendingRead Release(jov::mfcext::mvc::PendingRead alongside = {});
    // How many commands have landed (tests wait on it).
    unsigned Landed() const { return landed_; }

private:
    struct Slot {
        std::thread worker;
        bool out = false;
        // Set by the worker as its command ends, before the landing is posted.
        std::atomic<bool> ended{true};
        unsigned run = 0;
    };
    void Land(Lane lane, unsigned run, bool done, const Landing& land);

    std::array<Slot, kLanes> lanes_;
    unsigned runs_ = 0;
    unsigned landed_ = 0;
    jov::mfcext::mvc::CallQueue landings_;
};

}  // namespace jov::setup::qor
