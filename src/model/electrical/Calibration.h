#pragma once

#include "config/units/UnitExpression.h"

#include <cstdint>
#include <memory>

namespace jov::motion::drive::model::electrical {

using config::UnitExpression;

// The conversion between a number the drive measures or expects (counts, counts per second,
// volts) and an engineering value. Apply(x, false) goes from the input unit to the output unit,
// Apply(x, true) back. The two units are private copies; a new calibration has none.
//
// Copies and comparisons between calibrations held by base pointer go through Clone, Equals and
// Assign; Assign between two different kinds changes nothing.
class Calibration {
public:
    // The kind of a calibration, fixed by its concrete class.
    static constexpr std::int32_t kGearing = 0;
    static constexpr std::int32_t kLinear = 1;
    static constexpr std::int32_t kLinearDeadband = 2;

    // Unit slots of setUnit and GetUnit.
    static constexpr int kInputUnit = 0;
    static constexpr int kOutputUnit = 1;

    virtual ~Calibration();

    virtual std::unique_ptr<Calibration> Clone() const = 0;
    // Same class, same units (a present unit never equals a missing one) and exactly equal values.
    virtual bool Equals(const Calibration* other) const = 0;
    // Copies the other's units and values when both are of the same kind, else does nothing.
    virtual Calibration& Assign(const Calibration& other);
    // Compares the kind, the units and the values without the null and class checks of Equals.
    virtual bool EqualValues(const Calibration& other) const;
    virtual double Apply(double x, bool inverse) const = 0;

    std::int32_t GetType() const { return type_; }

    // The unit of slot 0 (input) or 1 (output); null when the slot holds none or the index is
    // neither.
    const UnitExpression* GetUnit(int index) const;
    const UnitExpression* GetInputUnit() const { return inputUnit_.get(); }
    const UnitExpression* GetOutputUnit() const { return outputUnit_.get(); }
    // Replaces the unit of slot 0 or 1 by a copy of the given one and returns the stored copy;
    // another index stores nothing and gives null.
    const UnitExpression* setUnit(int index, const UnitExpression& unit);

protected:
    explicit Calibration(std::int32_t type) : type_(type) {}
    Calibration(const Calibration& other);
    // Copies the units only when the kinds are equal; the kind itself never changes.
    Calibration& operator=(const Calibration& other);

    // The base part of EqualValues: kind and units.
    bool EqualBase(const Calibration& other) const;

private:
    std::int32_t type_;
    std::unique_ptr<UnitExpression> inputUnit_;
    std::unique_ptr<UnitExpression> outputUnit_;
};

// gain × (x + offset).
class Calibration_Linear : public Calibration {
public:
    Calibration_Linear() : Calibration(kLinear) {}
    Calibration_Linear(const Calibration_Linear& other) = default;
    // Copies offset and gain whatever the other's kind; the units only from a plain linear one.
    Calibration_Linear& operator=(const Calibration_Linear& other);
    bool operator==(const Calibration_Linear& other) const { return EqualValues(other); }

    std::unique_ptr<Calibration> Clone() const override;
    bool Equals(const Calibration* other) const override;
    Calibration& Assign(const Calibration& other) override;
    bool EqualValues(const Calibration& other) const override;
    double Apply(double x, bool inverse) const override;

    double GetOffset() const { return offset_; }
    void SetOffset(double offset) { offset_ = offset; }
    double GetGain() const { return gain_; }
    void SetGain(double gain) { gain_ = gain; }

    // The gain between base units: gain × scale(output unit) ÷ scale(input unit). A missing unit
    // counts as a base unit.
    double GetBaseGain() const;

protected:
    explicit Calibration_Linear(std::int32_t type) : Calibration(type) {}

private:
    double offset_ = 0.0;
    double gain_ = 1.0;
};

// A linear calibration with a band of half-width `deadband` around `offset`. Inside the band the
// forward result is gain × 2 × offset; the inverse widens a value by the band, the forward does
// not narrow it, so the two directions are not inverse to each other.
class Calibration_LinearDeadband : public Calibration_Linear {
public:
    Calibration_LinearDeadband() : Calibration_Linear(kLinearDeadband) {}
    Calibration_LinearDeadband(const Calibration_LinearDeadband& other) = default;
    Calibration_LinearDeadband& operator=(const Calibration_LinearDeadband& other);
    bool operator==(const Calibration_LinearDeadband& other) const { return EqualValues(other); }

    std::unique_ptr<Calibration> Clone() const override;
    bool Equals(const Calibration* other) const override;
    Calibration& Assign(const Calibration& other) override;
    bool EqualValues(const Calibration& other) const override;
    double Apply(double x, bool inverse) const override;

    double GetDeadband() const { return deadband_; }
    void SetDeadband(double deadband) { deadband_ = deadband; }

private:
    double deadband_ = 0.0;
};

// A gear ratio: the forward direction multiplies by numerator ÷ denominator. The command
// configurations use it for the ratio of following.
class Calibration_Gearing : public Calibration {
public:
    Calibration_Gearing() : Calibration(kGearing) {}
    Calibration_Gearing(const Calibration_Gearing& other) = default;
    Calibration_Gearing& operator=(const Calibration_Gearing& other);
    bool operator==(const Calibration_Gearing& other) const { return EqualValues(other); }

    std::unique_ptr<Calibration> Clone() const override;
    bool Equals(const Calibration* other) const override;
    Calibration& Assign(const Calibration& other) override;
    bool EqualValues(const Calibration& other) const override;
    double Apply(double x, bool inverse) const override;

    double GetNumerator() const { return numerator_; }
    void SetNumerator(double numerator) { numerator_ = numerator; }
    double GetDenominator() const { return denominator_; }
    void SetDenominator(double denominator) { denominator_ = denominator; }

private:
    double numerator_ = 1.0;
    double denominator_ = 1.0;
};

// A default calibration of kind 0 (gearing), 1 (linear) or 2 (linear with dead band); null for
// any other kind.
std::unique_ptr<Calibration> CreateCalibration(std::int32_t type);

// Both null, the same object, or a.Equals(b).
bool SameCalibration(const Calibration* a, const Calibration* b);
// Both null, the same object, or two equal units; a present unit never equals a missing one.
bool SameUnit(const UnitExpression* a, const UnitExpression* b);

}  // namespace jov::motion::drive::model::electrical
