#pragma once

#include "drivesim/motion/MotorParameters.h"

namespace jov::motion::drivesim {

// The motor's state: currents in the rotor's d-q frame (a brushed motor's
// armature current is id), the rotor's and the load's angle and speed.
struct MotorState {
    double id = 0;
    double iq = 0;
    double motorAngle = 0;  // rad, mechanical
    double motorVelocity = 0;
    double loadAngle = 0;
    double loadVelocity = 0;
};

// Currents in the stator's frame: alpha-beta and the three phases.
struct StatorCurrents {
    double alpha = 0;
    double beta = 0;
    double a = 0;
    double b = 0;
    double c = 0;
};

// A motor and its load as differential equations, integrated with the
// classical fourth-order Runge-Kutta method over fixed steps while the
// inverter holds the stator voltages constant (as a PWM period does on
// average). Coulomb friction is discontinuous at standstill, so it is applied
// after each step as a stick-slip correction rather than inside the
// integration: it takes up to its torque's worth of speed and sticks the rotor
// while the driving torque stays below it.
class MotorModel {
public:
    explicit MotorModel(const MotorParameters& parameters);

    // Applies the stator voltages (alpha, beta; a brushed motor takes alpha)
    // for dt seconds with the bridge on. With the bridge off no current flows
    // and the motor coasts.
    void Step(double voltageAlpha, double voltageBeta, double dt, bool bridgeOn = true);

    const MotorState& State() const { return state_; }
    void SetState(const MotorState& state) { state_ = state; }
    const MotorParameters& Parameters() const { return parameters_; }

    // The rotor's electrical angle (pole pairs times its mechanical angle).
    double ElectricalAngle() const;
    double Torque() const;
    StatorCurrents Currents() const;
    bool HasCompliantLoad() const;

private:
    struct Derivative {
        double id, iq, motorAngle, motorVelocity, loadAngle, loadVelocity;
    };

    Derivative Slope(const MotorState& state, double voltageAlpha, double voltageBeta, bool bridgeOn) const;
    double TorqueOf(const MotorState& state) const;
    double ShaftTorque(const MotorState& state) const;
    double RotorInertia() const;
    void ApplyCoulombFriction(double dt, double drivingTorque);

    MotorParameters parameters_;
    double fluxLinkage_;
    MotorState state_;
};

}  // namespace jov::motion::drivesim
