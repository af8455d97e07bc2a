#pragma once

#include "gui/motion/MotionCommandQueue.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>

class QString;

namespace jov::mfcext::mvc {
class DriveSession;
}
namespace jov::motion::host::control {
class HomeCommander;
class JogCommander;
class MotionEngineCommander;
class PVTCommander;
}  // namespace jov::motion::host::control

namespace jov::setup::qor::indexing {

// The drive's event that reports its bridge on, as the pages' polls read it.
inline constexpr std::size_t kBridgeActiveEvent = 80;

// The commanders the motion panel moves the motor with, for one session: the session's
// motion-engine commander and the panel's own homing, jog and PVT commanders on its drive.
// The PVT commander is made on first use (making it sets the drive's point buffer up). The pages'
// commands run on the commanders' queue, off the user-interface thread.
class MotionCommanders {
public:
    explicit MotionCommanders(mfcext::mvc::DriveSession& session);
    ~MotionCommanders();
    MotionCommanders(const MotionCommanders&) = delete;
    MotionCommanders& operator=(const MotionCommanders&) = delete;

    mfcext::mvc::DriveSession& Session() const { return session_; }
    // Null while the session has no drive. On the thread that made this (the user-interface
    // thread) the session's commander, which the session may make again; on a poll's worker the
    // one found there last (when the poll armed its read): a worker never makes one.
    motion::host::control::MotionEngineCommander* Engine() const;
    // Gives the engine the drive's program packer and motion cache, which its stored moves and
    // homing through the engine are written with. User-interface thread (the packer may read the
    // drive's programs when it is made).
    void PrepareEngine();
    // Homes through the engine while the engine is on (the session may have made it again).
    motion::host::control::HomeCommander* Home();
    // Homing for the page that runs it, on the queue. The start prepares the engine here (on the
    // user-interface thread) and lands whether homing started.
    void PostHomingStart(std::function<void(MotionCommandQueue::Outcome)> land);
    // Homing ends in two steps: its stop is asked for once (`stopRequested` remembers it), then,
    // once homing no longer runs, the supervisor is left. One try, as a halt: it lands the flag as
    // the try left it and whether both steps are done; otherwise the caller's next poll tries again.
    void PostHomingStop(bool stopRequested, std::function<void(bool stopRequested, bool ended)> land);
    motion::host::control::JogCommander* Jog() const { return jog_.get(); }
    // Throws what the commander's construction throws.
    motion::host::control::PVTCommander& Pvt();
    // The PVT commander when it was made; null before. Any thread: the page's poll asks on its worker.
    motion::host::control::PVTCommander* PvtIfMade() const { return pvtMade_.load(); }
    // Copies what every commander's queries evaluate of the drive model for a poll's worker
    // (user-interface thread, when the poll arms its read).
    void TakeModel() const;
    // The session is connected with full access (the panel's commands need both).
    bool MayCommand() const;
    // The drive is in the motion engine's supervisor (its status reads the engine's), executing
    // or idle.
    bool EngineOn() const;
    // Where the pages' commands to the drive run.
    MotionCommandQueue& Commands() { return commands_; }

private:
    bool StopHoming(bool& stopRequested);

    mfcext::mvc::DriveSession& session_;
    std::unique_ptr<motion::host::control::HomeCommander> home_;
    std::unique_ptr<motion::host::control::JogCommander> jog_;
    std::unique_ptr<motion::host::control::PVTCommander> pvt_;
    // `pvt_` once made, published for the poll's worker.
    std::atomic<motion::host::control::PVTCommander*> pvtMade_{nullptr};
    // The session's engine commander as the user-interface thread found it last.
    mutable std::atomic<motion::host::control::MotionEngineCommander*> engine_{nullptr};
    std::thread::id owner_;
    // Last, so that it ends first: its commands use the commanders above.
    MotionCommandQueue commands_;
};

}  // namespace jov::setup::qor::indexing
