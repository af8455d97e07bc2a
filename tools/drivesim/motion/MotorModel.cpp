/*
 * Simulates a brushless or brushed DC motor with its load by integrating currents, angles and
 * speeds over fixed voltages, one time step per call. Step is the entry point: it sends a powered,
 * unlocked brushless motor to StepTurning and the remaining cases through a general path built on
 * Slope, both using the classic fourth-order Runge-Kutta method. ApplyCoulombFriction then
 * corrects the result, because dry friction is kept out of the slopes. The sine and cosine of the
 * electrical angle and the stator currents are computed on demand and cached, so code that changes
 * the state must clear the matching flag.
 */
#include "drivesim/motion/MotorModel.h"

#include "drivesim/motion/CosSin.h"

#include <algorithm>
#include <cmath>

namespace jov::motion::drivesim {

// Precomputes the reciprocals and products used in the inner loop. Members initialise in
// declaration order, so compliantLoad_ must be declared before rotorInertia_, and that before
// inverseRotorInertia_. With a torque constant of 0.12 and 4 pole pairs, a brushless motor gets a
// flux linkage of 0.12 / 6 = 0.02. A load without shaft stiffness counts as rigid: its inertia is
// added to the rotor's.
MotorModel::MotorModel(const MotorParameters& parameters)
    : parameters_(parameters),
      // Amplitude-invariant d-q frame: torque = 1.5 p psi iq = Kt iq.
      fluxLinkage_(parameters.kind == MotorKind::Brushless ? parameters.torqueConstant / (1.5 * parameters.polePairs)
                                                           : parameters.torqueConstant),
      compliantLoad_(parameters.loadInertia > 0 && parameters.shaftStiffness > 0),
      // A rigidly coupled load turns with the rotor.
      rotorInertia_(compliantLoad_ ? parameters.inertia : parameters.inertia + parameters.loadInertia),
      inverseInductanceD_(1 / parameters.inductanceD), inverseInductanceQ_(1 / parameters.inductanceQ),
      inverseRotorInertia_(1 / rotorInertia_), inverseLoadInertia_(compliantLoad_ ? 1 / parameters.loadInertia : 0),
      pairs_(parameters.polePairs), torqueFactor_(1.5 * parameters.polePairs),
      saliency_(parameters.inductanceD - parameters.inductanceQ)
{}

bool MotorModel::HasCompliantLoad() const
{
    return compliantLoad_;
}

double MotorModel::RotorInertia() const
{
    return rotorInertia_;
}

MotorModel::Rotation MotorModel::RotationOf(double electricalAngle) const
{
    const CosSin rotation = CosSinOf(electricalAngle);
    return {rotation.cosine, rotation.sine};
}

// Fills the cache from a const method. It holds only for the motorAngle it was computed from, so
// both step paths clear rotationKnown_ once they have moved the angle.
MotorModel::Rotation MotorModel::StateRotation() const
{
    if (!rotationKnown_) {
        rotation_ = RotationOf(pairs_ * state_.motorAngle);
        rotationKnown_ = true;
    }
    return rotation_;
}

// Turns a known rotation by delta with the angle-sum formulas, so the Runge-Kutta stages need no
// fresh sine and cosine of the full angle. With 4 pole pairs at 300 rad/s and a 10 microsecond
// stage, delta is 0.012 and the series is used. The negated comparison also sends a NaN to the
// library functions.
[[gnu::always_inline]] inline MotorModel::Rotation MotorModel::Advanced(Rotation from, double delta)
{
    // Below 0.05 rad the series' first dropped terms (delta^11 / 11!, delta^10 / 10!) lie far below
    // the rounding of a double.
    if (!(std::fabs(delta) < 0.05))
        return {from.cosine * std::cos(delta) - from.sine * std::sin(delta),
                from.sine * std::cos(delta) + from.cosine * std::sin(delta)};
    // Taylor coefficients 1/n!, with alternating signs, in Horner form.
    constexpr double s3 = -1.0 / 6, s5 = 1.0 / 120, s7 = -1.0 / 5040, s9 = 1.0 / 362880;
    constexpr double c2 = -1.0 / 2, c4 = 1.0 / 24, c6 = -1.0 / 720, c8 = 1.0 / 40320;
    const double d2 = delta * delta;
    const double sine = delta * (1 + d2 * (s3 + d2 * (s5 + d2 * (s7 + d2 * s9))));
    const double cosine = 1 + d2 * (c2 + d2 * (c4 + d2 * (c6 + d2 * c8)));
    return {from.cosine * cosine - from.sine * sine, from.sine * cosine + from.cosine * sine};
}

// The angle is not wrapped to one turn; it grows with motorAngle. A brushed motor has no
// electrical angle here and reports 0.
double MotorModel::ElectricalAngle() const
{
    return parameters_.kind == MotorKind::Brushless ? parameters_.polePairs * state_.motorAngle : 0.0;
}

// A brushed motor keeps its single armature current in id. For a brushless one the second term is
// the reluctance torque, which vanishes when both inductances are equal. With 4 pole pairs, flux
// 0.02, iq 5, id -2 and an inductance difference of -0.0001, the result is 6 * (0.1 + 0.001) =
// 0.606.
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

// Positive when the rotor leads the load: Slope subtracts it from the rotor's torque and drives
// the load with it. A rigid load gives 0 because its inertia is already part of the rotor's.
double MotorModel::ShaftTorque(const MotorState& state) const
{
    if (!HasCompliantLoad())
        return 0;
    return parameters_.shaftStiffness * (state.motorAngle - state.loadAngle) +
           parameters_.shaftDamping * (state.motorVelocity - state.loadVelocity);
}

MotorModel::Derivative MotorModel::Slope(const MotorState& state, Rotation rotation, double voltageAlpha,
                                         double voltageBeta, bool bridgeOn) const
{
    // Zeroing matters: the entries skipped below, for an open bridge, a locked rotor or a rigid
    // load, must read as no change.
    Derivative slope{};
    const MotorParameters& p = parameters_;
    if (bridgeOn) {
        if (p.kind == MotorKind::BrushedDc) {
            slope.id =
                (voltageAlpha - p.resistance * state.id - fluxLinkage_ * state.motorVelocity) * inverseInductanceD_;
        } else {
            const double cosine = rotation.cosine;
            const double sine = rotation.sine;
            const double vd = voltageAlpha * cosine + voltageBeta * sine;
            const double vq = -voltageAlpha * sine + voltageBeta * cosine;
            // The speed couples the axes and induces the back-EMF on q. At 100 rad/s with 4 pole
            // pairs, we is 400, so a flux of 0.02 with id at 0 takes 8 V from vq.
            const double we = p.polePairs * state.motorVelocity;
            slope.id = (vd - p.resistance * state.id + we * p.inductanceQ * state.iq) * inverseInductanceD_;
            slope.iq =
                (vq - p.resistance * state.iq - we * (p.inductanceD * state.id + fluxLinkage_)) * inverseInductanceQ_;
        }
    }
    // A locked rotor still has changing currents, but its angle and speed stay put, and so do
    // those of the load, even a compliant one.
    if (p.rotorLocked)
        return slope;
    const double shaft = ShaftTorque(state);
    slope.motorAngle = state.motorVelocity;
    // Coulomb friction is missing on purpose from this sum; ApplyCoulombFriction takes it off
    // after the step.
    slope.motorVelocity = (TorqueOf(state) - p.viscousFriction * state.motorVelocity - shaft) * inverseRotorInertia_;
    if (compliantLoad_) {
        slope.loadAngle = state.loadVelocity;
        slope.loadVelocity = shaft * inverseLoadInertia_;
    }
    return slope;
}

// The sum is not divided by 6; the caller does that by passing dt / 6 as the step. Four equal
// slopes s thus give 6 * s * dt / 6 = s * dt.
[[gnu::always_inline]] inline MotorModel::Derivative MotorModel::Weighted(const Derivative& k1, const Derivative& k2,
                                                                          const Derivative& k3, const Derivative& k4)
{
    Derivative sum;
    sum.id = k1.id + 2 * k2.id + 2 * k3.id + k4.id;
    sum.iq = k1.iq + 2 * k2.iq + 2 * k3.iq + k4.iq;
    sum.motorAngle = k1.motorAngle + 2 * k2.motorAngle + 2 * k3.motorAngle + k4.motorAngle;
    sum.motorVelocity = k1.motorVelocity + 2 * k2.motorVelocity + 2 * k3.motorVelocity + k4.motorVelocity;
    sum.loadAngle = k1.loadAngle + 2 * k2.loadAngle + 2 * k3.loadAngle + k4.loadAngle;
    sum.loadVelocity = k1.loadVelocity + 2 * k2.loadVelocity + 2 * k3.loadVelocity + k4.loadVelocity;
    return sum;
}

namespace {

// Two doubles the processor works on at once (SSE2, which every x86-64 has; elsewhere the compiler
// splits them): each operation on a pair is the same operation on each, in the same order.
using Pair = double __attribute__((vector_size(16)));

// A motor's state as pairs: the currents (id, iq), the rotor's and the load's angle and speed.
struct PairState {
    Pair current;
    Pair rotor;
    Pair load;
};

}  // namespace

// Checks neither motor kind, bridge nor lock: Step must call it only for a brushless motor with
// the bridge on and the rotor free, and with CompliantLoad equal to compliantLoad_. A change to
// the physics in Slope or TorqueOf has to be repeated here, or the two paths drift apart.
template <bool CompliantLoad>
void MotorModel::StepTurning(double voltageAlpha, double voltageBeta, double dt)
{
    // The same equations, stages and order of operations as Slope and the general step below, so
    // that both give the same numbers to the last bit; the d and q axes, and each angle with its
    // speed, side by side.
    const MotorParameters& p = parameters_;
    const Pair resistance{p.resistance, p.resistance};
    const Pair inverseInductance{inverseInductanceD_, inverseInductanceQ_};
    // Applies the coupling with plus on d and minus on q, as in the two current equations of
    // Slope.
    const Pair qSign{1, -1};
    const Pair alpha{voltageAlpha, -voltageAlpha};
    const Pair beta{voltageBeta, voltageBeta};
    const double inductanceD = p.inductanceD;
    const double inductanceQ = p.inductanceQ;
    const double flux = fluxLinkage_;
    const double viscous = p.viscousFriction;
    const double stiffness = p.shaftStiffness;
    const double damping = p.shaftDamping;
    const double pairs = pairs_;
    const MotorState before = state_;
    double drivingTorque = 0;
    const auto slope = [&](const PairState& state, Rotation rotation, bool first) __attribute__((always_inline))
    {
        // With a rigid load k.load is never set, so each use of it must stay behind the
        // CompliantLoad test.
        PairState k;
        const double id = state.current[0];
        const double iq = state.current[1];
        const double velocity = state.rotor[1];
        // (vd, vq): the stator voltages in the rotor's frame.
        const Pair voltage = alpha * Pair{rotation.cosine, rotation.sine} + beta * Pair{rotation.sine, rotation.cosine};
        const double we = pairs * velocity;
        const Pair coupling = Pair{we * inductanceQ, we} * Pair{iq, inductanceD * id + flux};
        k.current = (voltage - resistance * state.current + coupling * qSign) * inverseInductance;
        double shaft = 0.0;
        if (CompliantLoad) {
            const Pair twist = state.rotor - state.load;
            shaft = stiffness * twist[0] + damping * twist[1];
        }
        const double torque = torqueFactor_ * (flux * iq + saliency_ * id * iq);
        // Only the first stage sees the state at the step's start, which is the torque the
        // friction step compares against. Viscous friction is left out, as in Step.
        if (first)
            drivingTorque = torque - shaft;
        k.rotor = Pair{velocity, (torque - viscous * velocity - shaft) * inverseRotorInertia_};
        if (CompliantLoad)
            k.load = Pair{state.load[1], shaft * inverseLoadInertia_};
        return k;
    };
    const auto advanced = [](const PairState& from, const PairState& k, double h) __attribute__((always_inline))
    {
        const Pair step{h, h};
        PairState to;
        to.current = from.current + step * k.current;
        to.rotor = from.rotor + step * k.rotor;
        if (CompliantLoad)
            to.load = from.load + step * k.load;
        return to;
    };
    PairState state;
    state.current = Pair{state_.id, state_.iq};
    state.rotor = Pair{state_.motorAngle, state_.motorVelocity};
    state.load = Pair{state_.loadAngle, state_.loadVelocity};
    const Rotation start = StateRotation();
    const PairState k1 = slope(state, start, true);
    // Each stage starts again from the step's initial state and rotation, not from the previous
    // stage; only the slope is handed on. rotor[0] of a slope is a speed, so times pairs and the
    // stage length it gives the electrical angle to turn by.
    const PairState k2 = slope(advanced(state, k1, dt / 2), Advanced(start, pairs * (dt / 2) * k1.rotor[0]), false);
    const PairState k3 = slope(advanced(state, k2, dt / 2), Advanced(start, pairs * (dt / 2) * k2.rotor[0]), false);
    const PairState k4 = slope(advanced(state, k3, dt), Advanced(start, pairs * dt * k3.rotor[0]), false);
    PairState sum;
    const Pair two{2, 2};
    sum.current = k1.current + two * k2.current + two * k3.current + k4.current;
    sum.rotor = k1.rotor + two * k2.rotor + two * k3.rotor + k4.rotor;
    if (CompliantLoad)
        sum.load = k1.load + two * k2.load + two * k3.load + k4.load;
    state = advanced(state, sum, dt / 6);
    state_.id = state.current[0];
    state_.iq = state.current[1];
    state_.motorAngle = state.rotor[0];
    state_.motorVelocity = state.rotor[1];
    if (CompliantLoad) {
        state_.loadAngle = state.load[0];
        state_.loadVelocity = state.load[1];
    } else {
        // A rigid load has no motion of its own, so it is set to the rotor's; the friction step
        // below repeats this for what it changes.
        state_.loadAngle = state_.motorAngle;
        state_.loadVelocity = state_.motorVelocity;
    }
    rotationKnown_ = false;
    ApplyCoulombFriction(dt, drivingTorque, before);
}

// Voltages are in the stator frame and held constant for the whole dt, while the rotor turns
// beneath them from stage to stage. The cached currents are dropped first, so both paths are
// covered.
void MotorModel::Step(double voltageAlpha, double voltageBeta, double dt, bool bridgeOn)
{
    currentsKnown_ = false;
    if (bridgeOn && parameters_.kind == MotorKind::Brushless && !parameters_.rotorLocked) {
        if (compliantLoad_)
            StepTurning<true>(voltageAlpha, voltageBeta, dt);
        else
            StepTurning<false>(voltageAlpha, voltageBeta, dt);
        return;
    }
    // An open bridge ends the currents at once instead of letting them decay. This comes before
    // the torque is taken below, so the motor then coasts on friction and shaft torque alone.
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
    const MotorState before = state_;
    const double drivingTorque = TorqueOf(state_) - ShaftTorque(state_);
    // The rotations of the four stages: the intermediate states' angles lie a short way on from
    // the step's start.
    const bool rotates = parameters_.kind == MotorKind::Brushless && bridgeOn;
    const double pairs = parameters_.polePairs;
    const Rotation start = rotates ? StateRotation() : Rotation{1, 0};
    // Writes the intermediate state into at and returns its matching rotation, so it must run
    // before the Slope call that uses them. It reads state_, which therefore has to keep the
    // step's start until the weighted sum is applied.
    const auto stage = [&](const Derivative& slope, double h, MotorState& at) {
        at = advanced(state_, slope, h);
        return rotates ? Advanced(start, pairs * h * slope.motorAngle) : Rotation{1, 0};
    };
    MotorState at;
    const Derivative k1 = Slope(state_, start, voltageAlpha, voltageBeta, bridgeOn);
    const Rotation r2 = stage(k1, dt / 2, at);
    const Derivative k2 = Slope(at, r2, voltageAlpha, voltageBeta, bridgeOn);
    const Rotation r3 = stage(k2, dt / 2, at);
    const Derivative k3 = Slope(at, r3, voltageAlpha, voltageBeta, bridgeOn);
    const Rotation r4 = stage(k3, dt, at);
    const Derivative k4 = Slope(at, r4, voltageAlpha, voltageBeta, bridgeOn);
    state_ = advanced(state_, Weighted(k1, k2, k3, k4), dt / 6);
    if (!parameters_.rotorLocked && !HasCompliantLoad()) {
        state_.loadAngle = state_.motorAngle;
        state_.loadVelocity = state_.motorVelocity;
    }
    rotationKnown_ = false;
    ApplyCoulombFriction(dt, drivingTorque, before);
}

// Takes friction off the speed after the integration, without letting it reverse the motion. With
// friction 0.01, inertia 0.0001 and dt 0.0001, loss is 0.01 rad/s: a speed of 0.5 becomes 0.49,
// and 0.004 under a driving torque of 0.005 becomes 0. From rest, a torque of 0.03 first gives
// about 0.03 rad/s, of which 0.02 remains.
void MotorModel::ApplyCoulombFriction(double dt, double drivingTorque, const MotorState& before)
{
    const double friction = parameters_.coulombFriction;
    if (friction <= 0 || parameters_.rotorLocked)
        return;
    const double loss = friction * dt / RotorInertia();
    double& velocity = state_.motorVelocity;
    if (std::fabs(velocity) > loss)
        velocity -= std::copysign(loss, velocity);
    else if (std::fabs(drivingTorque) <= friction) {
        velocity = 0;  // sticks
        // The step's stages moved the angle on by the torque the friction holds: it stays.
        if (before.motorVelocity == 0) {
            state_.motorAngle = before.motorAngle;
            // A compliant load may still swing on its shaft while the rotor sticks, so only a
            // rigid one is put back.
            if (!HasCompliantLoad())
                state_.loadAngle = before.loadAngle;
        }
    } else
        velocity = std::copysign(std::max(0.0, std::fabs(velocity) - loss), drivingTorque);
    if (!HasCompliantLoad())
        state_.loadVelocity = velocity;
}

// Repeated reads between two steps cost one conversion; Step clears the flag.
StatorCurrents MotorModel::Currents() const
{
    if (currentsKnown_)
        return currents_;
    currents_ = CurrentsOf();
    currentsKnown_ = true;
    return currents_;
}

StatorCurrents MotorModel::CurrentsOf() const
{
    const MotorState& state = state_;
    StatorCurrents currents;
    if (parameters_.kind == MotorKind::BrushedDc) {
        // The one armature current enters at terminal a and leaves at b, hence the opposite signs.
        currents.alpha = currents.a = state.id;
        currents.b = -state.id;
        return currents;
    }
    const Rotation rotation = StateRotation();
    const double cosine = rotation.cosine;
    const double sine = rotation.sine;
    // Turns the rotor-frame currents back into the stator frame, then splits them over three
    // phases that sum to zero. With id 0, iq 2 and an electrical angle of 90 degrees, alpha is -2
    // and beta 0, giving a = -2, b = 1 and c = 1.
    currents.alpha = state.id * cosine - state.iq * sine;
    currents.beta = state.id * sine + state.iq * cosine;
    currents.a = currents.alpha;
    currents.b = -0.5 * currents.alpha + std::sqrt(3.0) / 2 * currents.beta;
    currents.c = -0.5 * currents.alpha - std::sqrt(3.0) / 2 * currents.beta;
    return currents;
}

}  // namespace jov::motion::drivesim
