#pragma once

#include "drivesim/motion/WaveformGenerator.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace jov::motion::drivesim {

enum class CommandMode;

// How the drive looks for its home (the CiA 402 homing methods it can run:
// on the limit switches, with or without the index beyond them, on the home
// switch's edge, on the index pulse, or where the motor stands).
struct HomingSettings {
    int method = 35;
    double searchSpeed = 0;   // counts/s, towards the index
    double acceleration = 0;  // counts/s^2; 0: at once
    double homeOffset = 0;    // counts: what the position reads at home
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

    // A jog slows down to rest before it ends; the other routines end at once.
    void Stop();
    // Every routine ends at once (the bridge went off).
    void Abort();

    // None when no routine runs.
    std::optional<Command> Cycle(const Feedback& feedback);

    static bool CanHome(int method)
    {
        return method == 1 || method == 2 || method == 17 || method == 18 || method == 19 || method == 20 ||
               method == 33 || method == 34 || method == 35 || method == 37;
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
    bool homeSwitchAtStart_ = false;
    bool limitReached_ = false;  // methods 1 and 2: the limit switch was found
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
