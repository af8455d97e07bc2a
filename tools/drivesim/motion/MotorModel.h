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
    void SetState(const MotorState& state)
    {
        state_ = state;
        currentsKnown_ = false;
        rotationKnown_ = false;
    }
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

    // The rotor's electrical angle as its cosine and sine.
    struct Rotation {
        double cosine, sine;
    };

    // `rotation` is that of the state's electrical angle (brushless motors only).
    Derivative Slope(const MotorState& state, Rotation rotation, double voltageAlpha, double voltageBeta,
                     bool bridgeOn) const;
    Rotation RotationOf(double electricalAngle) const;
    // The four stages' slopes weighted 1, 2, 2, 1.
    static Derivative Weighted(const Derivative& k1, const Derivative& k2, const Derivative& k3, const Derivative& k4);
    // The rotation of state_'s electrical angle, worked out once for each state: the phase currents
    // the drive reads after a step and the next step's first stage both need it.
    Rotation StateRotation() const;
    // A step of a brushless motor whose bridge is on and whose rotor turns, the case every cycle of
    // a running drive takes: the stages' slopes inlined, without the branches the general case needs.
    template <bool CompliantLoad>
    void StepTurning(double voltageAlpha, double voltageBeta, double dt);
    StatorCurrents CurrentsOf() const;
    // The rotation `delta` radians on from `from`: for the short advances within a step, the angle
    // sum with a series for the advance costs a fraction of a sine and cosine.
    static Rotation Advanced(Rotation from, double delta);
    double TorqueOf(const MotorState& state) const;
    double ShaftTorque(const MotorState& state) const;
    double RotorInertia() const;
    // `before` is the state at the step's start: a rotor that stood still then and sticks stays
    // where it stood.
    void ApplyCoulombFriction(double dt, double drivingTorque, const MotorState& before);

    MotorParameters parameters_;
    double fluxLinkage_;
    // Constants of the parameters, worked out once: the integration runs them four times a step.
    bool compliantLoad_;
    double rotorInertia_;
    // Multiplications in place of the divisions of the equations.
    double inverseInductanceD_;
    double inverseInductanceQ_;
    double inverseRotorInertia_;
    double inverseLoadInertia_;
    double pairs_;         // the pole pairs as a number
    double torqueFactor_;  // 1.5 p of the torque's equation
    double saliency_;      // Ld - Lq
    MotorState state_;
    // The phase currents of state_, worked out once for each state (the loops read them before and
    // the supervision after a step).
    mutable StatorCurrents currents_;
    mutable bool currentsKnown_ = false;
    mutable Rotation rotation_{1, 0};
    mutable bool rotationKnown_ = false;
};

}  // namespace jov::motion::drivesim
