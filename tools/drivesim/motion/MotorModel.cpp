#include "drivesim/motion/MotorModel.h"

#include <algorithm>
#include <cmath>

namespace jov::motion::drivesim {

MotorModel::MotorModel(const MotorParameters& parameters)
    : parameters_(parameters),
      // Amplitude-invariant d-q frame: torque = 1.5 p psi iq = Kt iq.
      fluxLinkage_(parameters.kind == MotorKind::Brushless ? parameters.torqueConstant / (1.5 * parameters.polePairs)
                                                           : parameters.torqueConstant)
{}

bool MotorModel::HasCompliantLoad() const
{
    return parameters_.loadInertia > 0 && parameters_.shaftStiffness > 0;
}

double MotorModel::RotorInertia() const
{
    // A rigidly coupled load turns with the rotor.
    return HasCompliantLoad() ? parameters_.inertia : parameters_.inertia + parameters_.loadInertia;
}

double MotorModel::ElectricalAngle() const
{
    return parameters_.kind == MotorKind::Brushless ? parameters_.polePairs * state_.motorAngle : 0.0;
}

double MotorModel::TorqueOf(const MotorState& state) const
{
    if (parameters_.kind == MotorKind::BrushedDc)
        return parameters_.torqueConstant * state.id;
    return 1.5 * parameters_.polePairs *
           (fluxLinkage_ * state.iq + (parameters_.inductanceD - parameters_.inductanceQ) * state.id * state.iq);
}

double MotorModel::Torque() const
{
    return TorqueOf(state_);
}

double MotorModel::ShaftTorque(const MotorState& state) const
{
    if (!HasCompliantLoad())
        return 0;
    return parameters_.shaftStiffness * (state.motorAngle - state.loadAngle) +
           parameters_.shaftDamping * (state.motorVelocity - state.loadVelocity);
}

MotorModel::Derivative MotorModel::Slope(const MotorState& state, double voltageAlpha, double voltageBeta,
                                         bool bridgeOn) const
{
    Derivative slope{};
    const MotorParameters& p = parameters_;
    if (bridgeOn) {
        if (p.kind == MotorKind::BrushedDc) {
            slope.id = (voltageAlpha - p.resistance * state.id - fluxLinkage_ * state.motorVelocity) / p.inductanceD;
        } else {
            const double electrical = p.polePairs * state.motorAngle;
            const double cosine = std::cos(electrical);
            const double sine = std::sin(electrical);
            const double vd = voltageAlpha * cosine + voltageBeta * sine;
            const double vq = -voltageAlpha * sine + voltageBeta * cosine;
            const double we = p.polePairs * state.motorVelocity;
            slope.id = (vd - p.resistance * state.id + we * p.inductanceQ * state.iq) / p.inductanceD;
            slope.iq = (vq - p.resistance * state.iq - we * (p.inductanceD * state.id + fluxLinkage_)) / p.inductanceQ;
        }
    }
    if (p.rotorLocked)
        return slope;
    const double shaft = ShaftTorque(state);
    slope.motorAngle = state.motorVelocity;
    slope.motorVelocity = (TorqueOf(state) - p.viscousFriction * state.motorVelocity - shaft) / RotorInertia();
    if (HasCompliantLoad()) {
        slope.loadAngle = state.loadVelocity;
        slope.loadVelocity = shaft / p.loadInertia;
    }
    return slope;
}

void MotorModel::Step(double voltageAlpha, double voltageBeta, double dt, bool bridgeOn)
{
    if (!bridgeOn) {
        state_.id = 0;
        state_.iq = 0;
    }
    auto advanced = [](const MotorState& from, const Derivative& slope, double h) {
        MotorState to = from;
        to.id += h * slope.id;
        to.iq += h * slope.iq;
        to.motorAngle += h * slope.motorAngle;
        to.motorVelocity += h * slope.motorVelocity;
        to.loadAngle += h * slope.loadAngle;
        to.loadVelocity += h * slope.loadVelocity;
        return to;
    };
    const double drivingTorque = TorqueOf(state_) - ShaftTorque(state_);
    const Derivative k1 = Slope(state_, voltageAlpha, voltageBeta, bridgeOn);
    const Derivative k2 = Slope(advanced(state_, k1, dt / 2), voltageAlpha, voltageBeta, bridgeOn);
    const Derivative k3 = Slope(advanced(state_, k2, dt / 2), voltageAlpha, voltageBeta, bridgeOn);
    const Derivative k4 = Slope(advanced(state_, k3, dt), voltageAlpha, voltageBeta, bridgeOn);
    Derivative sum{};
    sum.id = k1.id + 2 * k2.id + 2 * k3.id + k4.id;
    sum.iq = k1.iq + 2 * k2.iq + 2 * k3.iq + k4.iq;
    sum.motorAngle = k1.motorAngle + 2 * k2.motorAngle + 2 * k3.motorAngle + k4.motorAngle;
    sum.motorVelocity = k1.motorVelocity + 2 * k2.motorVelocity + 2 * k3.motorVelocity + k4.motorVelocity;
    sum.loadAngle = k1.loadAngle + 2 * k2.loadAngle + 2 * k3.loadAngle + k4.loadAngle;
    sum.loadVelocity = k1.loadVelocity + 2 * k2.loadVelocity + 2 * k3.loadVelocity + k4.loadVelocity;
    state_ = advanced(state_, sum, dt / 6);
    if (!parameters_.rotorLocked && !HasCompliantLoad()) {
        state_.loadAngle = state_.motorAngle;
        state_.loadVelocity = state_.motorVelocity;
    }
    ApplyCoulombFriction(dt, drivingTorque);
}

void MotorModel::ApplyCoulombFriction(double dt, double drivingTorque)
{
    const double friction = parameters_.coulombFriction;
    if (friction <= 0 || parameters_.rotorLocked)
        return;
    const double loss = friction * dt / RotorInertia();
    double& velocity = state_.motorVelocity;
    if (std::fabs(velocity) > loss)
        velocity -= std::copysign(loss, velocity);
    else if (std::fabs(drivingTorque) <= friction)
        velocity = 0;  // sticks
    else
        velocity = std::copysign(std::max(0.0, std::fabs(velocity) - loss), drivingTorque);
    if (!HasCompliantLoad())
        state_.loadVelocity = velocity;
}

StatorCurrents MotorModel::Currents() const
{
    StatorCurrents currents;
    if (parameters_.kind == MotorKind::BrushedDc) {
        currents.alpha = currents.a = state_.id;
        currents.b = -state_.id;
        return currents;
    }
    const double electrical = ElectricalAngle();
    const double cosine = std::cos(electrical);
    const double sine = std::sin(electrical);
    currents.alpha = state_.id * cosine - state_.iq * sine;
    currents.beta = state_.id * sine + state_.iq * cosine;
    currents.a = currents.alpha;
    currents.b = -0.5 * currents.alpha + std::sqrt(3.0) / 2 * currents.beta;
    currents.c = -0.5 * currents.alpha - std::sqrt(3.0) / 2 * currents.beta;
    return currents;
}

}  // namespace jov::motion::drivesim
