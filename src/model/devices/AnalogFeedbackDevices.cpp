/*
 * Models analog tachometers and potentiometers as devices that own a map of sensors, most work
 * being done on the sensors' dead-band calibrations. Constructors fill the map with default
 * sensors, and SetCalibration later writes loaded values into the calibrations already there.
 * Copying and assigning duplicate the sensors but share the signals held by the base Device. Each
 * insertion here stores a non-null sensor, and the loops and lookups rely on that when they
 * dereference entries unchecked.
 */
#include "model/devices/AnalogFeedbackDevices.h"

#include "model/InvalidKey.h"

#include "config/units/PredefinedUnits.h"
#include "config/units/UnitIds.h"

#include <stdexcept>
#include <string>

namespace jov::motion::drive::model {

namespace QuantityIds = config::QuantityIds;
namespace UnitIds = config::UnitIds;
using electrical::Calibration;
using electrical::Calibration_LinearDeadband;
using electrical::Sensor;

namespace {

[[noreturn]] void ThrowUnknownSubtype(std::int32_t subtype)
{
    throw std::runtime_error("Cannot create Analog Feedback Device instance for unknown type: " +
                             std::to_string(subtype));
}

// Gives null both for a sensor without a calibration and for one with another calibration class,
// since dynamic_cast passes a null pointer through.
Calibration_LinearDeadband* DeadbandOf(Sensor& sensor)
{
    return dynamic_cast<Calibration_LinearDeadband*>(sensor.GetCalibration());
}

}  // namespace

Device_AnalogFeedback::Device_AnalogFeedback(std::int32_t subtype) : Device(DeviceType::AnalogFeedback, subtype)
{
    // The three subtype numbers are contiguous, so two comparisons cover them: 100 and 104 throw,
    // 101 to 103 pass. This runs before a derived constructor adds its sensors.
    if (subtype < AnalogFeedbackType::LinearPot || subtype > AnalogFeedbackType::Tachometer) {
        ThrowUnknownSubtype(subtype);
    }
}

Device_AnalogFeedback::Device_AnalogFeedback(const Device_AnalogFeedback& other) : Device(other)
{
    // Sensors are held by unique_ptr, so each needs a new object; the base part copies shared
    // pointers, so both devices refer to the same signals.
    for (const auto& [index, sensor] : other.sensors_) {
        sensors_[index] = std::make_unique<Sensor>(*sensor);
    }
}

// Backs the throwing per-index accessors. It is const yet returns a mutable Sensor, because a
// const unique_ptr does not make its target const; getters and setters can thus share it.
Sensor& Device_AnalogFeedback::At(std::int32_t index) const
{
    const auto found = sensors_.find(index);
    if (found == sensors_.end()) {
        ThrowInvalidKey();
    }
    return *found->second;
}

Sensor* Device_AnalogFeedback::GetSensor(int index)
{
    return &At(index);
}

Calibration_LinearDeadband* Device_AnalogFeedback::GetSensorCalibration(std::int32_t index)
{
    return DeadbandOf(At(index));
}

// Any calibration class is accepted, so GetSensorCalibration may return null afterwards; both
// SetCalibration overrides allow for that.
void Device_AnalogFeedback::SetSensorCalibration(std::int32_t index, std::unique_ptr<Calibration> calibration)
{
    At(index).SetCalibration(std::move(calibration));
}

// Completes the sensor before storing it, so an exception on the way leaves the map as it was. A
// sensor already under the index is destroyed, and pointers to it become invalid.
void Device_AnalogFeedback::AddDefaultSensor(std::int32_t index, std::int32_t rawQuantity, std::int32_t quantity,
                                             std::int32_t inputUnit, std::int32_t outputUnit, double gain)
{
    auto sensor = std::make_unique<Sensor>();
    sensor->SetRawUnit(rawQuantity);
    sensor->SetUnit(quantity);
    auto calibration = std::make_unique<Calibration_LinearDeadband>();
    calibration->setUnit(Calibration::kInputUnit, config::PredefinedUnits::Get(inputUnit));
    calibration->setUnit(Calibration::kOutputUnit, config::PredefinedUnits::Get(outputUnit));
    calibration->SetGain(gain);
    sensor->SetCalibration(std::move(calibration));
    sensors_[index] = std::move(sensor);
}

// Walks only the other device's map; the sensor count compared in EqualsBase rules out extra
// sensors on this side. With indices 0, 1, 2 here and 0, 1 there, the loop can pass, but 3 differs
// from 2 and the result is false.
bool Device_AnalogFeedback::EqualsSensors(const Device_AnalogFeedback& other) const
{
    for (const auto& [index, sensor] : other.sensors_) {
        const auto own = sensors_.find(index);
        if (own == sensors_.end() || !(*own->second == *sensor)) {
            return false;
        }
    }
    return EqualsBase(other);
}

// --- tachometer ---

Device_AnalogFeedback_Tach::Device_AnalogFeedback_Tach(std::int32_t protocolIndex, std::int32_t communicationType)
    : Device_AnalogFeedback(AnalogFeedbackType::Tachometer), protocolIndex_(protocolIndex),
      communicationType_(communicationType)
{
    AddDefaultSensor(0, QuantityIds::ElectricalPotential, QuantityIds::AngularVelocity, UnitIds::Volt,
                     UnitIds::RevolutionsPerMinute, 1.0);
    // SetCalibration leaves this gain of 0.1 alone, so it survives the loading of a calibration.
    AddDefaultSensor(1, QuantityIds::Rate, QuantityIds::AngularVelocity, UnitIds::RevolutionsPerMinute,
                     UnitIds::RevolutionsPerMinute, 0.1);
}

std::unique_ptr<Device> Device_AnalogFeedback_Tach::Clone() const
{
    return std::make_unique<Device_AnalogFeedback_Tach>(*this);
}

// Replaces the throwing lookup of the base, so SetCalibration below can test for a missing sensor
// instead of catching an exception.
Sensor* Device_AnalogFeedback_Tach::GetSensor(int index)
{
    const auto found = GetSensors().find(index);
    return found == GetSensors().end() ? nullptr : found->second.get();
}

void Device_AnalogFeedback_Tach::Assign(const Device* other)
{
    if (const auto* source = CastForAssign(*this, other)) {
        // AssignBase throws on a type mismatch, so it must precede the clear, while the sensors
        // are still intact. CastForAssign has already returned null for self-assignment, where
        // clearing would empty the source too.
        AssignBase(*source);
        Sensors().clear();
        for (const auto& [index, sensor] : source->GetSensors()) {
            Sensors()[index] = std::make_unique<Sensor>(*sensor);
        }
        protocolIndex_ = source->protocolIndex_;
        communicationType_ = source->communicationType_;
    }
}

bool Device_AnalogFeedback_Tach::Equals(const Device* other) const
{
    if (other == this) {
        return true;
    }
    const auto* source = CastForEquals(*this, other);
    return source != nullptr && EqualsSensors(*source) && protocolIndex_ == source->protocolIndex_ &&
           communicationType_ == source->communicationType_;
}

// The unnamed divisor has no effect on a tachometer. A sensor that is missing or has another
// calibration class is skipped without an error.
void Device_AnalogFeedback_Tach::SetCalibration(double gain, double offset, double deadband, std::int32_t)
{
    if (Sensor* sensor = GetSensor(0); sensor != nullptr && DeadbandOf(*sensor) != nullptr) {
        Calibration_LinearDeadband& calibration = *DeadbandOf(*sensor);
        calibration.SetGain(gain);
        calibration.SetOffset(offset);
        calibration.SetDeadband(deadband);
    }
    if (Sensor* sensor = GetSensor(1); sensor != nullptr && DeadbandOf(*sensor) != nullptr) {
        DeadbandOf(*sensor)->SetOffset(offset);
        DeadbandOf(*sensor)->SetDeadband(deadband);
    }
}

// --- potentiometers ---

Device_AnalogFeedback_Pot::Device_AnalogFeedback_Pot(std::int32_t subtype) : Device_AnalogFeedback(subtype)
{
    AddDefaultSensor(0, QuantityIds::ElectricalPotential, QuantityIds::AngularVelocity, UnitIds::Volt,
                     UnitIds::RevolutionsPerMinute, 1.0);
}

// Sensors 0, 1 and 2 must exist, since GetSensorCalibration throws for a missing index; the
// constructors of the two concrete classes add 1 and 2. A calibration of another class is merely
// skipped.
void Device_AnalogFeedback_Pot::SetCalibration(double gain, double offset, double deadband, std::int32_t divisor)
{
    Calibration_LinearDeadband* first = GetSensorCalibration(0);
    if (first != nullptr) {
        first->SetGain(gain);
        first->SetOffset(offset);
        first->SetDeadband(deadband);
    }
    for (const std::int32_t index : {1, 2}) {
        Calibration_LinearDeadband* calibration = GetSensorCalibration(index);
        if (calibration == nullptr) {
            continue;
        }
        // The division is done in double: gain 10 with divisor 4 gives 2.5 for sensors 1 and 2. A
        // divisor of 0 skips it, while offset and dead band are still reset below.
        if (divisor != 0) {
            calibration->SetGain(gain / divisor);
        }
        calibration->SetOffset(0.0);
        calibration->SetDeadband(0.0);
    }
}

void Device_AnalogFeedback_Pot::SetSensor(std::int32_t index, std::unique_ptr<Sensor> sensor)
{
    if (sensor) {
        Sensors()[index] = std::move(sensor);
    }
}

void Device_AnalogFeedback_Pot::AssignPot(const Device_AnalogFeedback_Pot& other)
{
    AssignBase(other);
    for (const auto& [index, sensor] : other.GetSensors()) {
        // An existing sensor is overwritten in place, so pointers to it stay valid, whereas the
        // tachometer's Assign destroys and rebuilds its sensors.
        auto own = Sensors().find(index);
        if (own != Sensors().end()) {
            *own->second = *sensor;
        } else {
            Sensors()[index] = std::make_unique<Sensor>(*sensor);
        }
    }
    settings_ = other.settings_;
}

bool Device_AnalogFeedback_Pot::EqualsPot(const Device_AnalogFeedback_Pot& other) const
{
    return EqualsSensors(other) && settings_ == other.settings_;
}

Device_AnalogFeedback_Pot_Lin::Device_AnalogFeedback_Pot_Lin()
    : Device_AnalogFeedback_Pot(AnalogFeedbackType::LinearPot)
{
    AddDefaultSensor(1, QuantityIds::Rate, QuantityIds::Velocity, UnitIds::MillimetresPerSecond,
                     UnitIds::MillimetresPerSecond, 1.0);
    AddDefaultSensor(2, QuantityIds::Count, QuantityIds::Length, UnitIds::Millimetre, UnitIds::Millimetre, 1.0);
}

std::unique_ptr<Device> Device_AnalogFeedback_Pot_Lin::Clone() const
{
    return std::make_unique<Device_AnalogFeedback_Pot_Lin>(*this);
}

void Device_AnalogFeedback_Pot_Lin::Assign(const Device* other)
{
    if (const auto* source = CastForAssign(*this, other)) {
        AssignPot(*source);
    }
}

bool Device_AnalogFeedback_Pot_Lin::Equals(const Device* other) const
{
    if (other == this) {
        return true;
    }
    const auto* source = CastForEquals(*this, other);
    return source != nullptr && EqualsPot(*source);
}

Device_AnalogFeedback_Pot_Rot::Device_AnalogFeedback_Pot_Rot()
    : Device_AnalogFeedback_Pot(AnalogFeedbackType::RotaryPot)
{
    AddDefaultSensor(1, QuantityIds::Rate, QuantityIds::AngularVelocity, UnitIds::RevolutionsPerSecond,
                     UnitIds::RevolutionsPerSecond, 1.0);
    AddDefaultSensor(2, QuantityIds::Count, QuantityIds::Angle, UnitIds::Revolution, UnitIds::Revolution, 1.0);
}

std::unique_ptr<Device> Device_AnalogFeedback_Pot_Rot::Clone() const
{
    return std::make_unique<Device_AnalogFeedback_Pot_Rot>(*this);
}

void Device_AnalogFeedback_Pot_Rot::Assign(const Device* other)
{
    if (const auto* source = CastForAssign(*this, other)) {
        AssignPot(*source);
    }
}

bool Device_AnalogFeedback_Pot_Rot::Equals(const Device* other) const
{
    if (other == this) {
        return true;
    }
    // The exact class comparison keeps a rotary potentiometer unequal to a linear one before their
    // sensors are looked at.
    const auto* source = CastForEquals(*this, other);
    return source != nullptr && EqualsPot(*source);
}

// Protocol index and communication type reach only the tachometer; the potentiometers are built
// without them.
std::unique_ptr<Device_AnalogFeedback> CreateAnalogFeedback(std::int32_t subtype, std::int32_t protocolIndex,
                                                            std::int32_t communicationType)
{
    switch (subtype) {
        case AnalogFeedbackType::LinearPot: return std::make_unique<Device_AnalogFeedback_Pot_Lin>();
        case AnalogFeedbackType::RotaryPot: return std::make_unique<Device_AnalogFeedback_Pot_Rot>();
        case AnalogFeedbackType::Tachometer:
            return std::make_unique<Device_AnalogFeedback_Tach>(protocolIndex, communicationType);
        default: ThrowUnknownSubtype(subtype);
    }
}

}  // namespace jov::motion::drive::model
