/*
 * Converts a sensor's raw reading to an engineering value and back, and copies and compares the
 * sensor's setup. Reading goes from the raw unit through the calibration's input unit, the
 * calibration and its output unit to the engineering unit; writing takes the same steps in
 * reverse. Without a calibration both directions pass the number through, whatever the units.
 */
#include "model/electrical/Sensor.h"

#include "config/units/Quantity.h"
#include "config/units/UnitCatalogue.h"

namespace jov::motion::drive::model::electrical {
namespace {

std::optional<UnitExpression> DefaultUnitOf(std::int32_t quantityId)
{
    // The catalogue returns a pointer, and the unit is copied out of it so that the sensor does
    // not depend on the catalogue's lifetime.
    const UnitExpression* unit = config::UnitCatalogue::Instance().GetDefaultUnit(quantityId);
    return unit ? std::optional<UnitExpression>(*unit) : std::nullopt;
}

// The value taken in `from`, converted into `via` and expressed in base units; 0 when the two
// units differ in dimension. A missing unit leaves the value as it is.
double ThroughUnit(double value, const UnitExpression* from, const UnitExpression* via)
{
    if (from == nullptr || via == nullptr) {
        return value;
    }
    config::Quantity target(*via);
    target.ConvertFrom(config::Quantity(value, *from));
    return target.ToBaseValue();
}

}  // namespace

// Both readings start at 0 in the new sensor.
Sensor::Sensor(const Sensor& other)
    : rawUnitId_(other.rawUnitId_), unitId_(other.unitId_),
      calibration_(other.calibration_ ? other.calibration_->Clone() : nullptr), rawUnit_(other.rawUnit_),
      unit_(other.unit_)
{}

Sensor& Sensor::operator=(const Sensor& other)
{
    if (this != &other) {
        rawUnitId_ = other.rawUnitId_;
        unitId_ = other.unitId_;
        rawUnit_ = other.rawUnit_;
        unit_ = other.unit_;
        // Cloning keeps the two sensors from sharing a calibration. The target's own readings
        // stay, now under the new units.
        calibration_ = other.calibration_ ? other.calibration_->Clone() : nullptr;
    }
    return *this;
}

Sensor::~Sensor() = default;

bool Sensor::operator==(const Sensor& other) const
{
    return rawUnitId_ == other.rawUnitId_ && unitId_ == other.unitId_ &&
           SameCalibration(calibration_.get(), other.calibration_.get()) &&
           SameUnit(GetRawUnitExpression(), other.GetRawUnitExpression()) &&
           SameUnit(GetUnitExpression(), other.GetUnitExpression());
}

void Sensor::SetRawUnit(std::int32_t quantityId)
{
    // The id is stored even when no default unit is found, so the id can be set while the
    // expression is null.
    rawUnitId_ = quantityId;
    rawUnit_ = DefaultUnitOf(quantityId);
}

void Sensor::SetUnit(std::int32_t quantityId)
{
    unitId_ = quantityId;
    unit_ = DefaultUnitOf(quantityId);
}

void Sensor::SetCalibration(std::unique_ptr<Calibration> calibration)
{
    calibration_ = std::move(calibration);
}

double Sensor::GetScaledValue() const
{
    if (!calibration_) {
        return value_;
    }
    const double input = ThroughUnit(value_, GetRawUnitExpression(), calibration_->GetInputUnit());
    // The flag picks the direction: false maps raw to engineering, true is the inverse used by
    // SetScaledValue.
    const double output = calibration_->Apply(input, false);
    return ThroughUnit(output, calibration_->GetOutputUnit(), GetUnitExpression());
}

void Sensor::SetScaledValue(double scaled)
{
    if (!calibration_) {
        value_ = scaled;
        return;
    }
    const double output = ThroughUnit(scaled, GetUnitExpression(), calibration_->GetOutputUnit());
    const double input = calibration_->Apply(output, true);
    // Only the raw reading changes; the secondary value is left alone.
    value_ = ThroughUnit(input, calibration_->GetInputUnit(), GetRawUnitExpression());
}

}  // namespace jov::motion::drive::model::electrical
