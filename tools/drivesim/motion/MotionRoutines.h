#pragma once

#include "drivesim/motion/WaveformGenerator.h"

#include <cstdint>
#include <optional>

namespace jov::motion::drivesim {

enum class CommandMode;

// How the drive looks for its home (CiA 402 homing methods it can run: there
// are no limit or home switches on the simulated axis, so only the index
// pulse and the present position can define home).
struct HomingSettings {
    int method = 35;
    double searchSpeed = 0;   // counts/s, towards the index
    double acceleration = 0;  // counts/s^2; 0: at once
    double homeOffset = 0;    // counts: what the position reads at home
};

// The routines a drive runs instead of the host's own commands while an
// operating-mode supervisor or a homing mode is on: the waveform test (the
// waveform as the command of one loop), homing and jogging. Each cycle the
// drive asks for the command of the active routine; without one it runs the
// host's mode. Not thread-safe.
class MotionRoutines {
public:
    enum class Routine { None, Waveform, Homing, Jog };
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
    };

    Routine Active() const { return routine_; }
    WaveformGenerator& Waveform() { return waveform_; }

    // The waveform as the command of a loop (current, velocity or position:
    // a position wave is relative to where the motor stands).
    void StartWaveform(CommandMode loop, double time, double position);
    // Refused (false, homing error) for a method the axis cannot run.
    bool StartHoming(const HomingSettings& settings, double position);
    HomingResult Homing() const { return homing_; }
    // speed counts/s, its sign the direction; acceleration and deceleration
    // counts/s^2 (0: at once); velocity the motor's, where the ramp starts.
    void StartJog(double speed, double acceleration, double deceleration, double velocity);
    // A jog slows down to rest before it ends; the other routines end at once.
    void Stop();
    // Every routine ends at once (the bridge went off).
    void Abort();

    // None when no routine runs.
    std::optional<Command> Cycle(const Feedback& feedback);

    static bool CanHome(int method) { return method == 33 || method == 34 || method == 35 || method == 37; }

private:
    double Ramp(double target, double acceleration, double period);

    Routine routine_ = Routine::None;
    WaveformGenerator waveform_;
    CommandMode waveformLoop_{};
    double start_ = 0;
    double basePosition_ = 0;

    HomingSettings homingSettings_;
    HomingResult homing_ = HomingResult::None;
    bool homeFound_ = false;
    double homePosition_ = 0;
    double settled_ = 0;  // s the motor has stood at home

    double jogTarget_ = 0;
    double jogAcceleration_ = 0;
    double jogDeceleration_ = 0;
    double velocityCommand_ = 0;  // counts/s, the ramp's present value
};

}  // namespace jov::motion::drivesim
