#include "config/units/Quantity.h"

#include <algorithm>
#include <cmath>

namespace jov::motion::drive::config {

Quantity::Converted Quantity::Express(const Quantity& other) const
{
    // Same scale: take the value as it is, so that converting into the same unit is exact.
    if (other.unit_.GetScale() == unit_.GetScale()) {
        return {other.value_, other.tolerance_};
    }
    return {other.unit_.ToBase(other.value_) / unit_.GetScale(),
            other.unit_.ToBase(other.tolerance_) / unit_.GetScale()};
}

bool Quantity::WithinTolerance(const Converted& other) const
{
    return std::max(tolerance_, other.tolerance) >= std::fabs(value_ - other.value);
}

void Quantity::ConvertFrom(const Quantity& other)
{
    value_ = unit_.IsCompatible(other.unit_) ? Express(other).value : 0.0;
}

Quantity& Quantity::operator*=(const Quantity& other)
{
    value_ *= other.value_;
    unit_.MultiplyBy(other.unit_);
    return *this;
}

Quantity& Quantity::operator/=(const Quantity& other)
{
    value_ /= other.value_;
    unit_.DivideBy(other.unit_);
    return *this;
}

Quantity& Quantity::operator+=(const Quantity& other)
{
    if (unit_.IsCompatible(other.unit_)) {
        value_ += Express(other).value;
    }
    return *this;
}

Quantity& Quantity::operator-=(const Quantity& other)
{
    if (unit_.IsCompatible(other.unit_)) {
        value_ -= Express(other).value;
    }
    return *this;
}

bool Quantity::operator==(const Quantity& other) const
{
    return unit_.IsCompatible(other.unit_) && WithinTolerance(Express(other));
}

bool Quantity::operator<(const Quantity& other) const
{
    if (!unit_.IsCompatible(other.unit_)) {
        return false;
    }
    const Converted converted = Express(other);
    return value_ < converted.value && !WithinTolerance(converted);
}

bool Quantity::operator<=(const Quantity& other) const
{
    if (!unit_.IsCompatible(other.unit_)) {
        return false;
    }
    const Converted converted = Express(other);
    return converted.value > value_ || WithinTolerance(converted);
}

bool Quantity::operator>(const Quantity& other) const
{
    if (!unit_.IsCompatible(other.unit_)) {
        return false;
    }
    const Converted converted = Express(other);
    return value_ > converted.value && !WithinTolerance(converted);
}

bool Quantity::operator>=(const Quantity& other) const
{
    if (!unit_.IsCompatible(other.unit_)) {
        return false;
    }
    const Converted converted = Express(other);
    return value_ > converted.value || WithinTolerance(converted);
}

double ConvertUnits(double value, const UnitExpression& from, const UnitExpression& to)
{
    Quantity target(to);
    target.ConvertFrom(Quantity(value, from));
    return target.GetValue();
}

}  // namespace jov::motion::drive::config
