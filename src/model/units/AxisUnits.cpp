/*
 * Converts values of four axis quantities between their base unit and the user's unit. A
 * conversion goes through a calibration when that calibration's input side, after any division by
 * seconds, is the user's unit; otherwise it is a plain unit conversion. The user ratio is applied
 * last on the way to the user and undone first on the way back. Units derived from calibrations
 * are built on first use and kept in a mutable cache, so const calls may write to the object;
 * changing a calibration or assigning empties that cache.
 */
#include "model/units/AxisUnits.h"

#include "config/units/PredefinedUnits.h"
#include "config/units/Quantity.h"
#include "config/units/UnitCatalogue.h"
#include "config/units/UnitIds.h"

namespace jov::motion::drive::model {
namespace {

using config::PredefinedUnits;
using config::Quantity;
namespace UnitIds = config::UnitIds;
namespace QuantityIds = config::QuantityIds;

// The private helpers index their arrays without a check, so public methods taking an index must
// pass this test first.
bool IsIndex(int index)
{
    return index >= 0 && index < AxisUnits::kQuantityCount;
}

std::size_t At(int index)
{
    return static_cast<std::size_t>(index);
}

const UnitExpression& BaseUnitOf(int index, bool linear)
{
    // Entries in both tables follow the order kDistance, kVelocity, kAcceleration, kTorque, since
    // the quantity index selects them directly.
    static constexpr std::int32_t kLinear[] = {UnitIds::Metre, UnitIds::MetresPerSecond,
                                               UnitIds::MetresPerSecondSquared, UnitIds::Newton};
    static constexpr std::int32_t kRotary[] = {UnitIds::Radian, UnitIds::RadiansPerSecond,
                                               UnitIds::RadiansPerSecondSquared, UnitIds::NewtonMetre};
    return PredefinedUnits::Get(linear ? kLinear[At(index)] : kRotary[At(index)]);
}

std::int32_t QuantityOf(int index, bool linear)
{
    static constexpr std::int32_t kLinear[] = {QuantityIds::Length, QuantityIds::Velocity, QuantityIds::Acceleration,
                                               QuantityIds::Force};
    static constexpr std::int32_t kRotary[] = {QuantityIds::Angle, QuantityIds::AngularVelocity,
                                               QuantityIds::AngularAcceleration, QuantityIds::Torque};
    return linear ? kLinear[At(index)] : kRotary[At(index)];
}

// Works on a copy, leaving the calibration's own unit unchanged. Metre with two derivatives
// becomes metre per second per second; a null unit gives an empty result.
std::optional<UnitExpression> PerSeconds(const UnitExpression* unit, int derivatives)
{
    if (unit == nullptr) {
        return std::nullopt;
    }
    UnitExpression result = *unit;
    for (int i = 0; i < derivatives; ++i) {
        result.DivideBy(PredefinedUnits::Get(UnitIds::Second));
    }
    return result;
}

}  // namespace

AxisUnits::AxisUnits(std::int32_t linear) : linear_(linear)
{}

// Delegation first sets every member to its default, with null calibrations, so the assignment
// starts from a valid object.
AxisUnits::AxisUnits(const AxisUnits& other) : AxisUnits(other.linear_)
{
    *this = other;
}

AxisUnits& AxisUnits::operator=(const AxisUnits& other)
{
    if (this == &other) {
        return *this;
    }
    linear_ = other.linear_;
    userScaling_ = other.userScaling_;
    for (std::size_t i = 0; i < kQuantityCount; ++i) {
        // Each object owns its calibrations through unique_ptr, so a clone is needed; a null entry
        // stays null.
        calibration_[i] = other.calibration_[i] ? other.calibration_[i]->Clone() : nullptr;
        unit_[i] = other.unit_[i];
        userRatioDisplayAmount_[i] = other.userRatioDisplayAmount_[i];
        userRatioUserAmount_[i] = other.userRatioUserAmount_[i];
        userLabel_[i] = other.userLabel_[i];
        // The cache is dropped rather than copied; the next DerivedFor rebuilds it from the cloned
        // calibrations.
        derivedUnits_[i] = {};
    }
    return *this;
}

AxisUnits::~AxisUnits() = default;

// The derived-unit cache is left out, so two objects with equal settings match whether or not
// either has been used for a conversion.
bool AxisUnits::operator==(const AxisUnits& other) const
{
    if (linear_ != other.linear_ || userScaling_ != other.userScaling_) {
        return false;
    }
    for (std::size_t i = 0; i < kQuantityCount; ++i) {
        const auto* unit = unit_[i] ? &*unit_[i] : nullptr;
        const auto* otherUnit = other.unit_[i] ? &*other.unit_[i] : nullptr;
        if (!electrical::SameCalibration(calibration_[i].get(), other.calibration_[i].get()) ||
            !electrical::SameUnit(unit, otherUnit) || userRatioDisplayAmount_[i] != other.userRatioDisplayAmount_[i] ||
            userRatioUserAmount_[i] != other.userRatioUserAmount_[i] || userLabel_[i] != other.userLabel_[i]) {
            return false;
        }
    }
    return true;
}

const UnitExpression* AxisUnits::GetUnit(int index) const
{
    return IsIndex(index) && unit_[At(index)] ? &*unit_[At(index)] : nullptr;
}

// The cache can stay: derived units depend on calibrations alone, and ThroughCalibration compares
// them with the current unit at each call.
void AxisUnits::SetUnit(int index, const UnitExpression& unit)
{
    if (IsIndex(index)) {
        unit_[At(index)] = unit;
    }
}

const electrical::Calibration* AxisUnits::GetCalibration(int index) const
{
    return IsIndex(index) ? calibration_[At(index)].get() : nullptr;
}

// Stores a clone, so the caller keeps its own object. Null removes the calibration, after which
// velocity, for example, falls back to that of distance.
void AxisUnits::SetCalibration(int index, const electrical::Calibration* calibration)
{
    if (!IsIndex(index)) {
        return;
    }
    calibration_[At(index)] = calibration ? calibration->Clone() : nullptr;
    // Fallbacks of the other quantities may have changed as well.
    derivedUnits_ = {};
}

void AxisUnits::SetUserRatio(int index, const std::string& label, double displayAmount, double userAmount)
{
    if (IsIndex(index)) {
        userLabel_[At(index)] = label;
        userRatioDisplayAmount_[At(index)] = displayAmount;
        userRatioUserAmount_[At(index)] = userAmount;
    }
}

// An index out of range leaves the caller's three variables untouched.
void AxisUnits::GetUserRatio(int index, std::string& label, double& displayAmount, double& userAmount) const
{
    if (IsIndex(index)) {
        label = userLabel_[At(index)];
        displayAmount = userRatioDisplayAmount_[At(index)];
        userAmount = userRatioUserAmount_[At(index)];
    }
}

const electrical::Calibration* AxisUnits::CalibrationFor(int index, int& derivatives) const
{
    derivatives = 0;
    // Torque is not a time derivative of the motion quantities, so it uses its own calibration or
    // none.
    if (index == kTorque) {
        return calibration_[kTorque].get();
    }
    // Steps down towards distance, counting derivatives. For acceleration (2) with a calibration
    // on distance (0) alone, it returns that one with derivatives at 2.
    for (int source = index; source >= kDistance; --source, ++derivatives) {
        if (calibration_[At(source)]) {
            return calibration_[At(source)].get();
        }
    }
    derivatives = 0;
    return nullptr;
}

const AxisUnits::DerivedUnits& AxisUnits::DerivedFor(int index) const
{
    DerivedUnits& derived = derivedUnits_[At(index)];
    if (!derived.built) {
        int derivatives = 0;
        if (const electrical::Calibration* calibration = CalibrationFor(index, derivatives)) {
            derived.input = PerSeconds(calibration->GetInputUnit(), derivatives);
            derived.output = PerSeconds(calibration->GetOutputUnit(), derivatives);
        }
        // Set even when no calibration was found, so the empty result is remembered too and the
        // search is not repeated.
        derived.built = true;
    }
    return derived;
}

bool AxisUnits::UserRatioApplies(int index) const
{
    // Both amounts must be nonzero because each is a divisor in one direction: the display amount
    // in ToUserUnits, the user amount in FromUserUnits.
    return userScaling_ && !userLabel_[At(index)].empty() && userRatioDisplayAmount_[At(index)] != 0.0 &&
           userRatioUserAmount_[At(index)] != 0.0;
}

bool AxisUnits::ThroughCalibration(int index) const
{
    const DerivedUnits& derived = DerivedFor(index);
    return derived.input && derived.output && unit_[At(index)] && *derived.input == *unit_[At(index)];
}

double AxisUnits::ToUserUnits(int index, double value) const
{
    if (!IsIndex(index) || !unit_[At(index)]) {
        return value;
    }
    const UnitExpression& base = BaseUnitOf(index, linear_ == 1);
    double user = 0.0;
    if (ThroughCalibration(index)) {
        int derivatives = 0;
        // Cannot be null here: ThroughCalibration needs a derived output unit, which exists only
        // when CalibrationFor found a calibration.
        const electrical::Calibration* calibration = CalibrationFor(index, derivatives);
        // The value must be in the calibration's output unit before Apply; the result is in its
        // input unit, which here equals the user's unit.
        user = calibration->Apply(ConvertUnits(value, base, *DerivedFor(index).output), true);
    } else {
        user = ConvertUnits(value, base, *unit_[At(index)]);
    }
    if (UserRatioApplies(index)) {
        // With a display amount of 2 and a user amount of 10, 3 becomes 15; FromUserUnits turns 15
        // back into 3.
        user = user * userRatioUserAmount_[At(index)] / userRatioDisplayAmount_[At(index)];
    }
    return user;
}

double AxisUnits::FromUserUnits(int index, double value) const
{
    if (!IsIndex(index) || !unit_[At(index)]) {
        return value;
    }
    if (UserRatioApplies(index)) {
        // Undone before any unit conversion, since the ratio was applied after it in ToUserUnits.
        value = value * userRatioDisplayAmount_[At(index)] / userRatioUserAmount_[At(index)];
    }
    const UnitExpression& base = BaseUnitOf(index, linear_ == 1);
    if (ThroughCalibration(index)) {
        int derivatives = 0;
        const electrical::Calibration* calibration = CalibrationFor(index, derivatives);
        return base.ToBase(ConvertUnits(calibration->Apply(value, false), *DerivedFor(index).output, base));
    }
    return base.ToBase(ConvertUnits(value, *unit_[At(index)], base));
}

void AxisUnits::ListUnits(int index, std::vector<const UnitExpression*>& units) const
{
    if (!IsIndex(index)) {
        return;
    }
    const DerivedUnits& derived = DerivedFor(index);
    if (derived.output) {
        // Points into this object's cache, so the entry must not be used after SetCalibration, an
        // assignment to this object or its destruction.
        units.push_back(&*derived.output);
    }
    config::UnitCatalogue::Instance().ListUnits(QuantityOf(index, linear_ != 0), units);
}

}  // namespace jov::motion::drive::model
