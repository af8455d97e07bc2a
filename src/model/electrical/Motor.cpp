/*
 * Keeps a motor's type and its electrical model in step, and copies and compares motors. The type
 * is mapped to a kind of dynamics, and the dynamics object is replaced only when that kind
 * changes. Each motor owns its dynamics, which point back at it, so every place that puts in a new
 * object must set that pointer. Replacing the object invalidates references obtained earlier from
 * GetDynamics.
 */
#include "model/electrical/Motor.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace jov::motion::drive::model::electrical {
namespace {

bool Close(double a, double b)
{
    // The bound is inclusive and absolute, whatever the size of the values. NaN is close to
    // nothing.
    return std::fabs(a - b) <= MotorDynamics::kTolerance;
}

bool SameOptionalUnit(const std::optional<config::UnitExpression>& a, const std::optional<config::UnitExpression>& b)
{
    // Two missing units are equal, and a missing one differs from any present one. The dereference
    // below needs both to be present.
    if (!a || !b) {
        return !a && !b;
    }
    return *a == *b;
}

}  // namespace

MotorDynamics::~MotorDynamics() = default;

bool MotorDynamics::EqualsCommon(const MotorDynamics& other) const
{
    // Magnet and stepper dynamics share a class, so the kind check is what tells them apart here.
    return Close(electricalValue1, other.electricalValue1) && Close(electricalValue2, other.electricalValue2) &&
           GetKind() == other.GetKind();
}

bool MotorDynamics::EqualsDynamics(const MotorDynamics& other) const
{
    return EqualsCommon(other);
}

bool MotorMagnetDynamics::EqualsDynamics(const MotorDynamics& other) const
{
    // The cast gives null for induction dynamics, which makes the result false before any magnet
    // field is read.
    const auto* magnet = dynamic_cast<const MotorMagnetDynamics*>(&other);
    return magnet != nullptr && EqualsCommon(other) && Close(backEmfConstant, magnet->backEmfConstant) &&
           Close(torqueConstant, magnet->torqueConstant) && backEmfUnit == magnet->backEmfUnit &&
           torqueUnit == magnet->torqueUnit && variant == magnet->variant;
}

bool MotorInductionDynamics::EqualsDynamics(const MotorDynamics& other) const
{
    const auto* induction = dynamic_cast<const MotorInductionDynamics*>(&other);
    return induction != nullptr && EqualsCommon(other) && Close(value1, induction->value1) &&
           Close(value2, induction->value2) && Close(power, induction->power) && Close(value4, induction->value4) &&
           Close(ratedLineFrequency, induction->ratedLineFrequency) &&
           Close(ratedLineCurrent, induction->ratedLineCurrent) &&
           Close(ratedNoLoadSpeed, induction->ratedNoLoadSpeed) && Close(noLoadCurrent, induction->noLoadCurrent) &&
           powerUnit == induction->powerUnit;
}

Motor::Motor() : dynamics_(std::make_unique<MotorMagnetDynamics>(MotorDynamics::kMagnet))
{
    // The default type is Brushless, which maps to the magnet kind created here, so type and
    // dynamics agree from the start.
    dynamics_->motor = this;
}

Motor::~Motor() = default;

std::int32_t Motor::DynamicsKindOf(std::int32_t type)
{
    switch (type) {
        case MotorType::Brushed:
        case MotorType::VoiceCoil:
        case MotorType::Brushless: return MotorDynamics::kMagnet;
        case MotorType::Stepper: return MotorDynamics::kStepper;
        case MotorType::ACInduction: return MotorDynamics::kInduction;
        // LinearBrushless (3) ends up here as well; a linear motor is held as type 2 with the
        // linear flag.
        default: throw std::runtime_error("Unknown motor type: " + std::to_string(type));
    }
}

void Motor::InstallDynamics(std::int32_t kind)
{
    std::unique_ptr<MotorDynamics> dynamics;
    if (kind == MotorDynamics::kInduction) {
        dynamics = std::make_unique<MotorInductionDynamics>();
    } else {
        dynamics = std::make_unique<MotorMagnetDynamics>(kind);
        // Only this branch sets the poles. Switching to induction leaves the number as it was, for
        // instance 50 after a stepper.
        poles = kind == MotorDynamics::kStepper ? 50.0 : 2.0;
    }
    dynamics->motor = this;
    dynamics_ = std::move(dynamics);
}

void Motor::SetMotorType(std::int32_t type)
{
    const std::int32_t kind = DynamicsKindOf(type);  // validates before anything is stored
    type_ = type;
    // Types of the same kind share the dynamics: going from Brushed to Brushless keeps the tuned
    // constants and the poles, while going to Stepper replaces both.
    if (dynamics_->GetKind() != kind) {
        InstallDynamics(kind);
    }
}

void Motor::SetConstantUnit1(const config::UnitExpression* unit)
{
    // Stores a copy, so the caller's unit need not outlive the call. Null clears the unit.
    constantUnit_ = unit ? std::optional<config::UnitExpression>(*unit) : std::nullopt;
}

void Motor::SetConstantUnit2(const config::UnitExpression* unit)
{
    fourthUnit_ = unit ? std::optional<config::UnitExpression>(*unit) : std::nullopt;
}

void Motor::Assign(const Motor& other)
{
    if (this == &other) {
        return;
    }
    manufacturer = other.manufacturer;
    model = other.model;
    type_ = other.type_;
    speedUnit = other.speedUnit;
    commutated = other.commutated;
    peakCurrent = other.peakCurrent;
    continuousCurrent = other.continuousCurrent;
    maxSpeed = other.maxSpeed;
    fourthValue = other.fourthValue;
    linear = other.linear;
    if (dynamics_->GetKind() != other.dynamics_->GetKind()) {
        InstallDynamics(other.dynamics_->GetKind());
    }
    // Has to come after InstallDynamics, which may overwrite the poles with the default for the
    // kind.
    poles = other.poles;
    // Same kind now: the other's values; the dynamics stay tied to this motor.
    dynamics_ = other.dynamics_->Clone();
    // Clone copies the back-pointer too, so until this line the new dynamics still name the other
    // motor.
    dynamics_->motor = this;
    constantUnit_ = other.constantUnit_;
    fourthUnit_ = other.fourthUnit_;
}

bool Motor::operator==(const Motor& other) const
{
    // The qualified call at the end switches off virtual dispatch, so only the common part is
    // compared: two magnet motors with backEmfConstant 40 and 60 can still be equal. The plain
    // numbers, such as poles and currents, must match exactly, whereas the two electrical values
    // have the 0.001 tolerance.
    return manufacturer == other.manufacturer && model == other.model && linear == other.linear &&
           type_ == other.type_ && speedUnit == other.speedUnit && poles == other.poles &&
           commutated == other.commutated && peakCurrent == other.peakCurrent &&
           continuousCurrent == other.continuousCurrent && maxSpeed == other.maxSpeed &&
           SameOptionalUnit(constantUnit_, other.constantUnit_) && fourthValue == other.fourthValue &&
           SameOptionalUnit(fourthUnit_, other.fourthUnit_) &&
           dynamics_->MotorDynamics::EqualsDynamics(*other.dynamics_);
}

}  // namespace jov::motion::drive::model::electrical
