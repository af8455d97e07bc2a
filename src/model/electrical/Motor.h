#pragma once

#include "config/units/UnitExpression.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace jov::motion::drive::model::electrical {

// Motor types.
namespace MotorType {
inline constexpr std::int32_t Brushed = 0;
inline constexpr std::int32_t VoiceCoil = 1;
inline constexpr std::int32_t Brushless = 2;
inline constexpr std::int32_t LinearBrushless = 3;  // shown by the forms; the model holds type 2 and the linear flag
inline constexpr std::int32_t Stepper = 4;
inline constexpr std::int32_t ACInduction = 5;
}  // namespace MotorType

class Motor;

// The electrical model of a motor: 0 permanent magnet, 1 induction, 2 stepper.
class MotorDynamics {
public:
    static constexpr std::int32_t kMagnet = 0;
    static constexpr std::int32_t kInduction = 1;
    static constexpr std::int32_t kStepper = 2;
    static constexpr double kTolerance = 0.001;

    virtual ~MotorDynamics();
    virtual std::int32_t GetKind() const = 0;
    // 0 for magnet dynamics, 1 for induction dynamics.
    virtual std::int32_t GetFamily() const = 0;
    virtual std::unique_ptr<MotorDynamics> Clone() const = 0;
    // The common part and the class's own values, numbers within 0.001.
    virtual bool EqualsDynamics(const MotorDynamics& other) const;

    double electricalValue1 = 1.0;
    double electricalValue2 = 0.01;
    // The motor that owns the dynamics. Never copied from or compared with another motor's, so
    // that a copy never refers to its source.
    const Motor* motor = nullptr;

protected:
    MotorDynamics() = default;
    MotorDynamics(const MotorDynamics&) = default;
    MotorDynamics& operator=(const MotorDynamics&) = default;
    // The common part: both values within 0.001 and the same kind.
    bool EqualsCommon(const MotorDynamics& other) const;
};

class MotorMagnetDynamics : public MotorDynamics {
public:
    explicit MotorMagnetDynamics(std::int32_t variant) : variant(variant) {}
    MotorMagnetDynamics(const MotorMagnetDynamics&) = default;
    MotorMagnetDynamics& operator=(const MotorMagnetDynamics&) = default;
    std::int32_t GetKind() const override { return variant; }
    std::int32_t GetFamily() const override { return 0; }
    std::unique_ptr<MotorDynamics> Clone() const override { return std::make_unique<MotorMagnetDynamics>(*this); }
    bool EqualsDynamics(const MotorDynamics& other) const override;

    double backEmfConstant = 40.0;
    std::string backEmfUnit = "V/Krpm";
    double torqueConstant = 0.0;
    std::string torqueUnit = "N-m/A";
    std::int32_t variant;  // 0 permanent magnet, 2 stepper
};

class MotorInductionDynamics : public MotorDynamics {
public:
    MotorInductionDynamics() = default;
    MotorInductionDynamics(const MotorInductionDynamics&) = default;
    MotorInductionDynamics& operator=(const MotorInductionDynamics&) = default;
    std::int32_t GetKind() const override { return kInduction; }
    std::int32_t GetFamily() const override { return 1; }
    std::unique_ptr<MotorDynamics> Clone() const override { return std::make_unique<MotorInductionDynamics>(*this); }
    bool EqualsDynamics(const MotorDynamics& other) const override;

    double value1 = 0.1;
    double value2 = 0.9;
    double power = 750.0;
    std::string powerUnit = "W";
    double value4 = 1.0;
    double ratedLineFrequency = 60.0;
    double ratedLineCurrent = 1.4142135623730951;
    double ratedNoLoadSpeed = 57.5;
    double noLoadCurrent = 1.4142135623730951;
};

// The connected motor.
class Motor {
public:
    Motor();
    Motor(const Motor&) = delete;
    ~Motor();
    // Assign copies; the dynamics keep their own kind's fields.
    void Assign(const Motor& other);
    Motor& operator=(const Motor& other)
    {
        Assign(other);
        return *this;
    }
    // Names, flags, type, unit, poles, currents, speed, units, fourth value and the dynamics'
    // common part; the dynamics' own fields are compared by EqualsDynamics.
    bool operator==(const Motor& other) const;

    std::int32_t GetMotorType() const { return type_; }
    // Types 0, 1, 2, 4 and 5; another throws std::runtime_error "Unknown motor type: <n>" and
    // leaves the motor unchanged. A type that needs other dynamics installs them with their
    // defaults (2 poles for magnet, 50 for stepper dynamics).
    void SetMotorType(std::int32_t type);

    MotorDynamics& GetDynamics() { return *dynamics_; }
    const MotorDynamics& GetDynamics() const { return *dynamics_; }

    const config::UnitExpression* GetConstantUnit1() const { return constantUnit_ ? &*constantUnit_ : nullptr; }
    void SetConstantUnit1(const config::UnitExpression* unit);
    const config::UnitExpression* GetConstantUnit2() const { return fourthUnit_ ? &*fourthUnit_ : nullptr; }
    void SetConstantUnit2(const config::UnitExpression* unit);

    std::string manufacturer;
    std::string model;
    std::int32_t linear = 0;
    std::int32_t speedUnit = 13;  // rev
    double poles = 2.0;
    std::int32_t commutated = 1;
    double peakCurrent = 2.0;
    double continuousCurrent = 1.0;
    double maxSpeed = 1.0;
    double fourthValue = 0.0;

private:
    static std::int32_t DynamicsKindOf(std::int32_t type);
    void InstallDynamics(std::int32_t kind);

    std::int32_t type_ = MotorType::Brushless;
    std::unique_ptr<MotorDynamics> dynamics_;
    std::optional<config::UnitExpression> constantUnit_;
    std::optional<config::UnitExpression> fourthUnit_;
};

}  // namespace jov::motion::drive::model::electrical
