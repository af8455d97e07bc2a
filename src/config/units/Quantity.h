#pragma once

#include "config/units/UnitExpression.h"

namespace jov::motion::drive::config {

// A value together with its unit. Sums, differences and comparisons first express the other
// quantity in this quantity's unit; an incompatible other quantity adds nothing and compares false.
class Quantity {
public:
    explicit Quantity(const UnitExpression& unit) : unit_(unit) {}
    Quantity(double value, const UnitExpression& unit) : value_(value), unit_(unit) {}

    double GetValue() const { return value_; }
    void SetValue(double value) { value_ = value; }
    double GetTolerance() const { return tolerance_; }
    void SetTolerance(double tolerance) { tolerance_ = tolerance; }
    const UnitExpression& GetUnit() const { return unit_; }

    double ToBaseValue() const { return unit_.ToBase(value_); }
    void SetFromBaseValue(double baseValue) { value_ = unit_.FromBase(baseValue); }

    // Sets this value to the other's value expressed in this unit, or to 0.0 when the units do
    // not describe the same physical dimensions. Unit and tolerance stay.
    void ConvertFrom(const Quantity& other);

    Quantity& operator*=(const Quantity& other);
    Quantity& operator/=(const Quantity& other);
    Quantity& operator+=(const Quantity& other);
    Quantity& operator-=(const Quantity& other);

    friend Quantity operator*(Quantity left, const Quantity& right) { return left *= right; }
    friend Quantity operator/(Quantity left, const Quantity& right) { return left /= right; }
    friend Quantity operator+(Quantity left, const Quantity& right) { return left += right; }
    friend Quantity operator-(Quantity left, const Quantity& right) { return left -= right; }

    // Approximately equal: within the larger of the two tolerances.
    bool operator==(const Quantity& other) const;
    bool operator<(const Quantity& other) const;
    bool operator<=(const Quantity& other) const;
    bool operator>(const Quantity& other) const;
    bool operator>=(const Quantity& other) const;

private:
    // The other quantity's value and tolerance expressed in this unit.
    struct Converted {
        double value;
        double tolerance;
    };
    Converted Express(const Quantity& other) const;
    bool WithinTolerance(const Converted& other) const;

    double value_ = 0.0;
    double tolerance_ = 0.0;
    UnitExpression unit_;
};

/// `value` in unit `from` expressed in unit `to` (0 when the dimensions differ).
double ConvertUnits(double value, const UnitExpression& from, const UnitExpression& to);

}  // namespace jov::motion::drive::config
