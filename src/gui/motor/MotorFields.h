#pragma once

#include "config/units/UnitExpression.h"
#include "model/electrical/Motor.h"

#include <cstdint>

namespace jov::setup::qor::motorfields {

namespace electrical = motion::drive::model::electrical;

// The inch in millimetres: linear motors and encoders may be measured in either.
inline constexpr double kMillimetresPerInch = 25.4;

// The motor model's fields by what the motor forms call them. The model keeps them under the
// names of its storage layout; these few accessors keep the forms readable.

// 1 linear, 0 rotary.
inline bool IsLinear(const electrical::Motor& motor)
{
    return motor.linear == 1;
}
// The catalogue id of the motor's position unit: 13 revolution, 14 millimetre or 17 inch; for a
// linear motor also the unit of the pole pitch.
inline std::int32_t& PositionUnit(electrical::Motor& motor)
{
    return motor.speedUnit;
}
inline std::int32_t PositionUnit(const electrical::Motor& motor)
{
    return motor.speedUnit;
}
// Rotary: pole pairs. Linear: electrical cycles per millimetre (1 / pitch in mm).
inline double& PolePairs(electrical::Motor& motor)
{
    return motor.poles;
}
inline double PolePairs(const electrical::Motor& motor)
{
    return motor.poles;
}
inline double& MaxTemperature(electrical::Motor& motor)
{
    return motor.fourthValue;
}
inline const motion::drive::config::UnitExpression* SpeedUnit(const electrical::Motor& motor)
{
    return motor.GetConstantUnit1();
}
inline void SetSpeedUnit(electrical::Motor& motor, const motion::drive::config::UnitExpression& unit)
{
    motor.SetConstantUnit1(&unit);
}
inline const motion::drive::config::UnitExpression* TemperatureUnit(const electrical::Motor& motor)
{
    return motor.GetConstantUnit2();
}
inline void SetTemperatureUnit(electrical::Motor& motor, const motion::drive::config::UnitExpression& unit)
{
    motor.SetConstantUnit2(&unit);
}
// Resistance (ohms) and inductance (henries) of either dynamics; for induction dynamics the
// stator's, phase to phase.
inline double& Resistance(electrical::MotorDynamics& dynamics)
{
    return dynamics.electricalValue1;
}
inline double& Inductance(electrical::MotorDynamics& dynamics)
{
    return dynamics.electricalValue2;
}

// Induction dynamics.
inline double& PowerFactor(electrical::MotorInductionDynamics& d)
{
    return d.value1;
}
inline double& Efficiency(electrical::MotorInductionDynamics& d)
{
    return d.value2;
}
inline double& RatedVoltage(electrical::MotorInductionDynamics& d)
{
    return d.value4;
}
// Peak amplitudes in amperes.
inline double& RatedCurrent(electrical::MotorInductionDynamics& d)
{
    return d.ratedLineCurrent;
}
inline double& NoLoadCurrent(electrical::MotorInductionDynamics& d)
{
    return d.noLoadCurrent;
}
// Rated speed times the pole pairs.
inline double& RatedElectricalSpeed(electrical::MotorInductionDynamics& d)
{
    return d.ratedNoLoadSpeed;
}
inline double& BaseFrequency(electrical::MotorInductionDynamics& d)
{
    return d.ratedLineFrequency;
}

}  // namespace jov::setup::qor::motorfields
