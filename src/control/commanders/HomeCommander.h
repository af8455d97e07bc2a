#pragma once

#include "control/commanders/DriveCommander.h"

#include <atomic>

namespace jov::motion::host::control {

class MotionEngineCommander;

// Why the drive's homing cannot start now; kNone: it can.
enum class HomeBlock {
    kNone,
    kNotCommandable,   // not connected, or the bridge is off
    kStopActive,       // a stop holds the drive
    kStatusUnread,     // the drive's supervisor status could not be read
    kHoming,           // the drive homes already
    kOtherRoutine,     // another routine runs (test mode, PVT, commutation, jogging)
    kEngineBusy,       // the motion engine is on and executes, or none is attached
    kNotPositionLoop,  // the active configuration closes no position loop
};

// What the check found: the block and, once the status was read, the active configuration (0 or
// 1; another value when the drive reports none) and its operating mode.
struct HomeCheck {
    HomeBlock block = HomeBlock::kStatusUnread;
    std::int32_t configuration = -1;
    std::int32_t operatingMode = 0;
};

// Runs homing in the drive's homing supervisor or, while the motion engine's
// supervisor is on, as an immediate homing move of the engine.
class HomeCommander : public DriveCommander {
public:
    // Status events of homing, by number.
    static constexpr std::size_t kEventHomeActive = 28;
    static constexpr std::size_t kEventHomeDone = 30;

    using DriveCommander::DriveCommander;

    // The engine that homes while its supervisor is on; not owned. Set on the user-interface
    // thread while a poll's worker may be asking the commander.
    void SetMotionEngine(MotionEngineCommander* engine) { engine_ = engine; }

    // The bridge is on, no stop is active, the drive neither homes already
    // nor runs another routine (the motion engine only when it is ready and an
    // engine is attached), and the drive runs a position mode.
    bool CanHome() const { return CheckHome().block == HomeBlock::kNone; }
    // CanHome, with what keeps homing from starting.
    HomeCheck CheckHome() const;
    bool IsHoming() const;
    // Clears "Home Active" and "Home Done" on the drive, then starts and
    // enables the homing supervisor, or has the motion engine execute a
    // homing move while its supervisor is on. False while homing runs already.
    bool Start();
    // Disables the homing supervisor (it stays selected until
    // DeactivateIfIdle), or aborts the engine's homing move.
    bool Stop();
    // Homing in its supervisor ended (the drive no longer homes, or a stop is active), or the
    // engine's homing move no longer executes. Ended is not homed: see GetHomedFlag.
    bool IsDone() const;
    // "Home Done" as the drive model holds it.
    bool GetHomedFlag() const { return IsEventActive(kEventHomeDone); }
    // Leaves the homing supervisor; nothing to leave after the engine homed.
    bool DeactivateIfIdle();

private:
    std::atomic<MotionEngineCommander*> engine_{nullptr};
    // The last homing ran as a move of the motion engine.
    std::atomic<bool> throughEngine_{false};
};

}  // namespace jov::motion::host::control
