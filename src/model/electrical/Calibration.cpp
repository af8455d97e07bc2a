/*
 * Converts numbers between an input and an output unit by a linear, dead-band or gearing rule, and
 * copies and compares such conversions through base pointers. The base class holds the kind and
 * deep copies of the two units, and each concrete class adds its own values on top. Equals checks
 * for null, identity and class and then hands over to EqualValues, which works up the class chain
 * to EqualBase. Assign checks the kind first and then uses the class's own assignment operator, so
 * a mismatch leaves the target untouched.
 */
#include "model/electrical/Calibration.h"

#include "config/units/Quantity.h"

namespace jov::motion::drive::model::electrical {
namespace {

// Makes a separate object for each calibration, so changing a unit in one copy does not reach the
// other; a missing unit stays missing.
std::unique_ptr<UnitExpression> CopyOf(const std::unique_ptr<UnitExpression>& unit)
{
    return unit ? std::make_unique<UnitExpression>(*unit) : nullptr;
}

}  // namespace

bool SameUnit(const UnitExpression* a, const UnitExpression* b)
{
    // Equal pointers also cover the case of two nulls, so past this line at most one of them is
    // null.
    if (a == b) {
        return true;
    }
    return a != nullptr && b != nullptr && *a == *b;
}

bool SameCalibration(const Calibration* a, const Calibration* b)
{
    if (a == b) {
        return true;
    }
    return a != nullptr && b != nullptr && a->Equals(b);
}

Calibration::~Calibration() = default;

// The unique pointers cannot be copied by default. The defaulted copy constructors of the concrete
// classes, and with them Clone, rely on this one for the units.
Calibration::Calibration(const Calibration& other)
    : type_(other.type_), inputUnit_(CopyOf(other.inputUnit_)), outputUnit_(CopyOf(other.outputUnit_))
{}

Calibration& Calibration::operator=(const Calibration& other)
{
    // Units move only between equal kinds. A derived operator= still copies its own numbers after
    // this call, whatever happened here.
    if (this != &other && type_ == other.type_) {
        inputUnit_ = CopyOf(other.inputUnit_);
        outputUnit_ = CopyOf(other.outputUnit_);
    }
    return *this;
}

Calibration& Calibration::Assign(const Calibration& other)
{
    return Calibration::operator=(other);
}

bool Calibration::EqualBase(const Calibration& other) const
{
    return type_ == other.type_ && SameUnit(inputUnit_.get(), other.inputUnit_.get()) &&
           SameUnit(outputUnit_.get(), other.outputUnit_.get());
}

bool Calibration::EqualValues(const Calibration& other) const
{
    return EqualBase(other);
}

const UnitExpression* Calibration::GetUnit(int index) const
{
    switch (index) {
        case kInputUnit: return inputUnit_.get();
        case kOutputUnit: return outputUnit_.get();
        default: return nullptr;
    }
}

const UnitExpression* Calibration::setUnit(int index, const UnitExpression& unit)
{
    // The new copy is built before the old unit is destroyed, so the argument may be the unit now
    // in the slot. Pointers obtained earlier for that slot dangle afterwards.
    std::unique_ptr<UnitExpression>* slot = nullptr;
    switch (index) {
        case kInputUnit: slot = &inputUnit_; break;
        case kOutputUnit: slot = &outputUnit_; break;
        default: return nullptr;
    }
    *slot = std::make_unique<UnitExpression>(unit);
    return slot->get();
}

// --- linear ---

Calibration_Linear& Calibration_Linear::operator=(const Calibration_Linear& other)
{
    if (this != &other) {
        Calibration::operator=(other);
        offset_ = other.offset_;
        gain_ = other.gain_;
    }
    return *this;
}

std::unique_ptr<Calibration> Calibration_Linear::Clone() const
{
    return std::make_unique<Calibration_Linear>(*this);
}

bool Calibration_Linear::Equals(const Calibration* other) const
{
    if (other == nullptr) {
        return false;
    }
    // The same object counts as equal even if it holds a NaN, which EqualValues would report as
    // unequal.
    if (other == this) {
        return true;
    }
    // The cast also accepts a dead-band calibration, because that class derives from this one; the
    // kind check in EqualBase then rejects it.
    const auto* linear = dynamic_cast<const Calibration_Linear*>(other);
    return linear != nullptr && EqualValues(*linear);
}

Calibration& Calibration_Linear::Assign(const Calibration& other)
{
    // Comparing kinds keeps a dead-band source out, which the cast below would accept and of which
    // only offset and gain would arrive.
    if (&other == this || other.GetType() != GetType()) {
        return *this;
    }
    if (const auto* linear = dynamic_cast<const Calibration_Linear*>(&other)) {
        *this = *linear;
    }
    return *this;
}

bool Calibration_Linear::EqualValues(const Calibration& other) const
{
    const auto* linear = dynamic_cast<const Calibration_Linear*>(&other);
    // The base check comes through EqualBase, so kind and units must agree before the numbers
    // count. The doubles are compared exactly, without a tolerance.
    return linear != nullptr && EqualBase(other) && offset_ == linear->offset_ && gain_ == linear->gain_;
}

// With gain 2 and offset 3, an x of 4 gives 2 × (4 + 3) = 14, and the inverse gives 14 / 2 - 3 =
// 4. A gain of zero has no inverse, and 0.0 is returned instead of dividing.
double Calibration_Linear::Apply(double x, bool inverse) const
{
    if (!inverse) {
        return gain_ * (x + offset_);
    }
    if (gain_ == 0.0) {
        return 0.0;
    }
    return x / gain_ - offset_;
}

double Calibration_Linear::GetBaseGain() const
{
    const UnitExpression* input = GetInputUnit();
    const UnitExpression* output = GetOutputUnit();
    // With either unit missing, the stored gain is returned unscaled.
    if (input == nullptr || output == nullptr) {
        return gain_;
    }
    // The division works on a temporary copy, which leaves the stored output unit alone. A gain of
    // 2 with an output scale of 0.001 and an input scale of 1 gives 0.002.
    return config::Quantity(gain_, UnitExpression(*output).Divide(*input)).ToBaseValue();
}

// --- linear with dead band ---

Calibration_LinearDeadband& Calibration_LinearDeadband::operator=(const Calibration_LinearDeadband& other)
{
    if (this != &other) {
        // Both sides are of the dead-band kind here, so the base assignment copies the units along
        // with offset and gain.
        Calibration_Linear::operator=(other);
        deadband_ = other.deadband_;
    }
    return *this;
}

std::unique_ptr<Calibration> Calibration_LinearDeadband::Clone() const
{
    return std::make_unique<Calibration_LinearDeadband>(*this);
}

bool Calibration_LinearDeadband::Equals(const Calibration* other) const
{
    if (other == nullptr) {
        return false;
    }
    if (other == this) {
        return true;
    }
    const auto* deadband = dynamic_cast<const Calibration_LinearDeadband*>(other);
    return deadband != nullptr && EqualValues(*deadband);
}

Calibration& Calibration_LinearDeadband::Assign(const Calibration& other)
{
    if (&other == this || other.GetType() != GetType()) {
        return *this;
    }
    if (const auto* deadband = dynamic_cast<const Calibration_LinearDeadband*>(&other)) {
        *this = *deadband;
    }
    return *this;
}

bool Calibration_LinearDeadband::EqualValues(const Calibration& other) const
{
    const auto* deadband = dynamic_cast<const Calibration_LinearDeadband*>(&other);
    // Calls the linear version by its qualified name; an unqualified call would come back to this
    // override and recurse.
    return deadband != nullptr && Calibration_Linear::EqualValues(other) && deadband_ == deadband->deadband_;
}

double Calibration_LinearDeadband::Apply(double x, bool inverse) const
{
    const double offset = GetOffset();
    const double gain = GetGain();
    if (!inverse) {
        // Both edges lie outside the band, and a dead band of zero leaves no x inside. With gain
        // 2, offset 3 and dead band 1, an x of 3.5 gives 2 × 2 × 3 = 12, the linear result at x =
        // 3, while an x of 4 gives 14.
        if (offset - deadband_ < x && x < offset + deadband_) {
            return gain * 2.0 * offset;
        }
        return gain * (x + offset);
    }
    if (gain == 0.0) {
        return 0.0;
    }
    double u = x / gain;
    // The band pushes the value away from zero before the offset is removed. With the same
    // numbers, 14 gives 7, then 8, then 5. Exactly zero is not widened and gives -3.
    if (u < 0.0) {
        u -= deadband_;
    } else if (u > 0.0) {
        u += deadband_;
    }
    return u - offset;
}

// --- gearing ---

Calibration_Gearing& Calibration_Gearing::operator=(const Calibration_Gearing& other)
{
    if (this != &other) {
        Calibration::operator=(other);
        numerator_ = other.numerator_;
        denominator_ = other.denominator_;
    }
    return *this;
}

std::unique_ptr<Calibration> Calibration_Gearing::Clone() const
{
    return std::make_unique<Calibration_Gearing>(*this);
}

bool Calibration_Gearing::Equals(const Calibration* other) const
{
    if (other == nullptr) {
        return false;
    }
    if (other == this) {
        return true;
    }
    const auto* gearing = dynamic_cast<const Calibration_Gearing*>(other);
    return gearing != nullptr && EqualValues(*gearing);
}

Calibration& Calibration_Gearing::Assign(const Calibration& other)
{
    if (&other == this || other.GetType() != GetType()) {
        return *this;
    }
    if (const auto* gearing = dynamic_cast<const Calibration_Gearing*>(&other)) {
        *this = *gearing;
    }
    return *this;
}

bool Calibration_Gearing::EqualValues(const Calibration& other) const
{
    const auto* gearing = dynamic_cast<const Calibration_Gearing*>(&other);
    return gearing != nullptr && EqualBase(other) && numerator_ == gearing->numerator_ &&
           denominator_ == gearing->denominator_;
}

// With numerator 3 and denominator 2, an x of 10 gives 15, and the inverse turns 15 back into 10.
// Each direction tests its own divisor and gives 0.0 when that is zero.
double Calibration_Gearing::Apply(double x, bool inverse) const
{
    if (!inverse) {
        return denominator_ == 0.0 ? 0.0 : x / denominator_ * numerator_;
    }
    return numerator_ == 0.0 ? 0.0 : x / numerator_ * denominator_;
}

// The new object has no units and converts one to one: gain 1 with offset and dead band 0, or a
// ratio of 1 to 1. Callers must be ready for null when the kind comes from outside.
std::unique_ptr<Calibration> CreateCalibration(std::int32_t type)
{
    switch (type) {
        case Calibration::kGearing: return std::make_unique<Calibration_Gearing>();
        case Calibration::kLinear: return std::make_unique<Calibration_Linear>();
        case Calibration::kLinearDeadband: return std::make_unique<Calibration_LinearDeadband>();
        default: return nullptr;
    }
}

}  // namespace jov::motion::drive::model::electrical
