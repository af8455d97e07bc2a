#pragma once

#include "drivesim/motion/WaveformGenerator.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

namespace jov::motion::drivesim {

enum class CommandMode;

// How the drive looks for its home (the CiA 402 homing methods it can run:
// on the limit switches, with or without the index beyond them, on the home
// switch's edge, on the index pulse, or where the motor stands; and its own
// hard-stop homing, 254 backwards and 255 forwards onto a mechanical stop).
struct HomingSettings {
    int method = 35;
    double searchSpeed = 0;          // counts/s, towards the index
    double acceleration = 0;         // counts/s^2; 0: at once
    double homeOffset = 0;           // counts: what the position reads at home
    double backoff = 0;              // counts home lies back from the hard stop
    bool hardStopDetection = false;  // a criterion to detect the hard stop is set
};

// A point-to-point move of the motion engine: a trapezoidal profile to an
// absolute target.
struct MoveSettings {
    double target = 0;        // counts
    double speed = 0;         // counts/s
    double acceleration = 0;  // counts/s^2; 0: at once
    double deceleration = 0;  // counts/s^2; 0: at once
};

// One point of a position-velocity-time stream: where the motor is to be and
// how fast, time seconds after the point before.
struct PvtSegment {
    double position = 0;  // counts
    double velocity = 0;  // counts/s
    double time = 0;      // s
};

// The routines a drive runs instead of the host's own commands while an
// operating-mode supervisor or a homing mode is on: the waveform test (the
// waveform as the command of one loop), homing and jogging. Each cycle the
// drive asks for the command of the active routine; without one it runs the
// host's mode. Not thread-safe.
class MotionRoutines {
public:
    enum class Routine { None, Waveform, Homing, Jog, Move, Pvt };
    // Points the PVT buffer holds, the one executing included.
    static constexpr std::size_t kPvtBufferPoints = 16;
    enum class HomingResult { None, Running, Attained, Error };

    // What the active routine commands this cycle.
    struct Command {
        CommandMode mode;
        double target = 0;  // amperes, counts per second or counts
        // Set once when homing found home: the position the drive reads from now on.
        std::optional<double> presetPosition;
    };
    // The drive's state a routine works from.
    struct Feedback {
        double time = 0;           // s
        double period = 0;         // s, one cycle
        double position = 0;       // counts
        double velocity = 0;       // counts/s
        bool index = false;        // the index pulse was crossed since the last cycle
        double indexPosition = 0;  // where (counts)
        bool negativeLimit = false;
        bool positiveLimit = false;
        bool homeSwitch = false;
    };

    Routine Active() const { return routine_; }
    WaveformGenerator& Waveform() { return waveform_; }

    // The waveform as the command of a loop (current, velocity or position:
    // a position wave is absolute, its offset where it swings around).
    void StartWaveform(CommandMode loop, double time);
    // Refused (false, homing error) for a method the axis cannot run.
    bool StartHoming(const HomingSettings& settings, double position);
    HomingResult Homing() const { return homing_; }
    // speed counts/s, its sign the direction; acceleration and deceleration
    // counts/s^2 (0: at once); velocity the motor's, where the ramp starts.
    void StartJog(double speed, double acceleration, double deceleration, double velocity);
    // A motion-engine move from where the motor stands (and how fast it moves).
    void StartMove(const MoveSettings& settings, double position, double velocity);
    // When the last move reached its target and settled there (s); nothing
    // while it runs or when it was stopped before.
    std::optional<double> MoveEnded() const { return moveEnded_; }
    // Whether the routine running was started by the motion engine (an
    // immediate move or homing).
    bool ByEngine() const { return routine_ != Routine::None && byEngine_; }
    void SetByEngine(bool byEngine) { byEngine_ = byEngine; }

    // PVT streaming: a point joins the buffer (false when it is full); the
    // stream starts from where the motor stands with the first point. The
    // buffer's level counts the point executing.
    bool AddPvtPoint(const PvtSegment& point, double position);
    std::size_t PvtLevel() const { return pvtPoints_.size(); }
    // The stream executes a point (the buffer is not empty).
    bool PvtExecuting() const { return routine_ == Routine::Pvt && !pvtPoints_.empty(); }

    // A jog slows down to rest before it ends, and so does a homing search (at the homing
    // acceleration, as a halt stops it); the other routines end at once. The host's mode then holds
    // the motor where it came to rest.
    void Stop();
    // Every routine ends at once (the bridge went off).
    void Abort();

    // None when no routine runs.
    std::optional<Command> Cycle(const Feedback& feedback);

    static constexpr int kHardStopBackwards = 254;
    static constexpr int kHardStopForwards = 255;
    // The search has run into a hard stop once the motor stood still this long (s) while it
    // was driven at the search speed.
    static constexpr double kStallTime = 0.05;

    static bool CanHome(int method)
    {
        return (method >= 1 && method <= 14) || (method >= 17 && method <= 30) || method == 33 || method == 34 ||
               method == 35 || method == 37 || method == kHardStopBackwards || method == kHardStopForwards;
    }

private:
    double Ramp(double target, double acceleration, double period);

    Routine routine_ = Routine::None;
    WaveformGenerator waveform_;
    CommandMode waveformLoop_{};
    double start_ = 0;

    HomingSettings homingSettings_;
    HomingResult homing_ = HomingResult::None;
    bool homeFound_ = false;
    bool homingPrimed_ = false;  // the switches' state at the start is known
    bool homingHalted_ = false;  // stopped while searching: slowing down to rest
    bool homeSwitchAtStart_ = false;
    bool limitReached_ = false;  // methods 1 and 2: the limit switch was found
    // Methods 3 to 14 and 21 to 30: moving towards the edge (else away from it, to its far side),
    // whether the way back must first pass the switch (after a limit turned the search round),
    // the switch's state in the cycle before, and whether the edge was crossed.
    bool approaching_ = false;
    bool passSwitch_ = false;
    bool switchBefore_ = false;
    bool edgePassed_ = false;
    double stalled_ = 0;  // s the motor stood still, driven against a hard stop
    // A method of the home switch's edge: where home is found, and the direction until then;
    // none once the search failed (a limit switch it cannot turn at).
    std::optional<std::pair<bool, double>> SwitchSearch(int method, const Feedback& feedback);
    double homePosition_ = 0;
    double settled_ = 0;  // s the motor has stood at home

    std::optional<Command> CycleMove(const Feedback& feedback);
    std::optional<Command> CyclePvt(const Feedback& feedback);

    bool byEngine_ = false;
    MoveSettings move_;
    double movePosition_ = 0;  // counts, the profile's present position
    std::optional<double> moveEnded_;

    std::deque<PvtSegment> pvtPoints_;
    PvtSegment pvtStart_;    // where the executing segment starts
    double pvtElapsed_ = 0;  // s into it

    double jogTarget_ = 0;
    double jogAcceleration_ = 0;
    double jogDeceleration_ = 0;
    double velocityCommand_ = 0;  // counts/s, the ramp's present value
};

}  // namespace jov::motion::drivesim
