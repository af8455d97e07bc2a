#pragma once

#include "drivesim/motion/LoopElements.h"
#include "drivesim/motion/MotorParameters.h"

#include <optional>
#include <string>
#include <vector>

namespace jov::motion::drivesim {

// The loop gains in the drive's own units, as its dictionary holds them.
// Currents are fractions of the current scale, voltages fractions of the bus
// voltage, positions encoder counts, velocities counts per velocity-loop
// cycle. Every cutoff is its integrator's corner in radians a cycle of its
// loop (2 pi corner / rate, as hosts scale them).
struct LoopGains {
    double currentKp = 0;  // torque (q) axis: voltage per current
    double currentCutoff = 0;
    double fluxKp = 0;  // flux (d) axis
    double fluxCutoff = 0;
    double velocityKp = 0;  // current per velocity
    double velocityCutoff = 0;
    // Velocity per count where the position loop commands the velocity loop,
    // current per count where it commands the current loop.
    double positionKp = 0;
    double positionCutoff = 0;
    // The derivative's corner in radians a position-loop cycle: the term is
    // kp times the error's change over it; 0 for none.
    double positionDerivative = 0;
    double velocityFeedForward = 0;  // of the position target's change, 1 = all of it
    // Current per count a cycle squared of the position target's acceleration.
    double accelerationFeedForward = 0;
    double peakCurrent = 1.0;  // the current command's limit
    // A low-pass on the velocity loop's current command: none when empty.
    std::optional<Biquad::Coefficients> velocityFilter;
    // The drive's biquad cascade (0x203B) on the same command, stages in
    // order; pass-through stages are left out.
    std::vector<Biquad::Coefficients> commandFilters;
};

// Gains a drive would come with for this motor: a current loop of a
// sixteenth of the current-loop rate whose integrator cancels the winding's
// pole, a velocity loop ten times slower, a position loop four times slower
// than that.
LoopGains TunedGains(const SimulationSettings& settings);

// What in the gains no drive can run (a NaN, a negative gain, a cutoff at or
// above half the rate), one text each.
std::vector<std::string> GainProblems(const LoopGains& gains);

// The drive's cascade: position loop, velocity loop and the current loop in
// the rotor frame, each step fed with what the drive measures.
class ServoLoops {
public:
    ServoLoops(const DriveHardware& hardware, MotorKind kind);

    void SetGains(const LoopGains& gains);
    const LoopGains& Gains() const { return gains_; }
    void Reset();
    // The current command's limit now (a fraction of the current scale): the gains' peak current,
    // or less while the drive folds its current back.
    void SetCurrentLimit(double fraction);
    double CurrentLimit() const { return currentLimit_; }

    // Velocity (counts per velocity cycle) for a position target and the position, both counts.
    double PositionCycle(double target, double position, double targetChange);
    // Torque current (A) for a velocity target and the measured velocity, with
    // the position target's acceleration (counts a cycle squared) fed forward.
    double VelocityCycle(double target, double measured, double targetAcceleration = 0);
    // Where the position loop commands the current loop itself: the current
    // command (a fraction of the current scale) for a position target and the
    // position, every position-loop cycle.
    double PositionOnCurrentCycle(double target, double position, double targetAcceleration);
    // That command through the drive's biquad cascade at the current loop's
    // input, every current-loop cycle (A).
    double FilteredCurrentCommand(double command);

    struct Voltages {
        double d = 0;
        double q = 0;
    };
    // The voltages (V) for the current targets and the measured currents (A),
    // within what the bridge can put on the motor.
    Voltages CurrentCycle(double idTarget, double iqTarget, double id, double iq);
    // An open torque loop puts no voltage on the torque axis and does not
    // integrate; the flux axis keeps its loop.
    void SetTorqueLoopOpen(bool open);
    bool TorqueLoopOpen() const { return torqueLoopOpen_; }
    // The largest voltage vector the bridge makes.
    double VoltageLimit() const;

private:
    DriveHardware hardware_;
    MotorKind kind_;
    LoopGains gains_;
    double currentLimit_ = 1.0;
    PidController position_;
    PiController velocity_;
    PiController flux_;
    PiController torque_;
    bool torqueLoopOpen_ = false;
    Biquad velocityFilter_;
    std::vector<Biquad> commandFilters_;
};

}  // namespace jov::motion::drivesim
