#pragma once

#include "model/devices/Device.h"
#include "model/electrical/Calibration.h"
#include "model/electrical/Sensor.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>

namespace jov::motion::drive::model {

// Analog feedback subtypes.
namespace AnalogFeedbackType {
inline constexpr std::int32_t LinearPot = 101;
inline constexpr std::int32_t RotaryPot = 102;
inline constexpr std::int32_t Tachometer = 103;
}  // namespace AnalogFeedbackType

// Feedback from an analog input (device type 1): a tachometer or a potentiometer, with its
// sensors held by index. The per-index accessors throw std::out_of_range "invalid map<K, T> key"
// for an index the device does not hold.
class Device_AnalogFeedback : public Device {
public:
    using SensorMap = std::map<std::int32_t, std::unique_ptr<electrical::Sensor>>;

    int GetSensorCount() const override { return static_cast<int>(sensors_.size()); }
    electrical::Sensor* GetSensor(int index) override;

    // Installs the calibration loaded for sensor 0 (and what follows from it for the others).
    virtual void SetCalibration(double gain, double offset, double deadband, std::int32_t divisor) = 0;

    std::int32_t GetSensorRawUnit(std::int32_t index) const { return At(index).GetRawUnitId(); }
    void SetSensorRawUnit(std::int32_t index, std::int32_t quantity) { At(index).SetRawUnit(quantity); }
    std::int32_t GetSensorUnit(std::int32_t index) const { return At(index).GetUnitId(); }
    void SetSensorUnit(std::int32_t index, std::int32_t quantity) { At(index).SetUnit(quantity); }
    // The sensor's dead-band calibration; null when it has another or none.
    electrical::Calibration_LinearDeadband* GetSensorCalibration(std::int32_t index);
    void SetSensorCalibration(std::int32_t index, std::unique_ptr<electrical::Calibration> calibration);
    const SensorMap& GetSensors() const { return sensors_; }

protected:
    // Throws std::runtime_error for a subtype other than 101-103.
    explicit Device_AnalogFeedback(std::int32_t subtype);
    Device_AnalogFeedback(const Device_AnalogFeedback& other);

    electrical::Sensor& At(std::int32_t index) const;
    // Sensor with a dead-band calibration from input to output unit.
    void AddDefaultSensor(std::int32_t index, std::int32_t rawQuantity, std::int32_t quantity, std::int32_t inputUnit,
                          std::int32_t outputUnit, double gain);
    // Every sensor of the other is here under its index and equal.
    bool EqualsSensors(const Device_AnalogFeedback& other) const;
    SensorMap& Sensors() { return sensors_; }

private:
    SensorMap sensors_;
};

// A tachometer: volts to rpm (sensor 0) and the derived rate (sensor 1).
class Device_AnalogFeedback_Tach : public Device_AnalogFeedback {
public:
    Device_AnalogFeedback_Tach(std::int32_t protocolIndex, std::int32_t communicationType);
    Device_AnalogFeedback_Tach(const Device_AnalogFeedback_Tach& other) = default;
    std::unique_ptr<Device> Clone() const override;
    void Assign(const Device* other) override;
    bool Equals(const Device* other) const override;
    // No sensor (rather than an exception) for an index it does not hold.
    electrical::Sensor* GetSensor(int index) override;
    // Sensor 0 takes gain, offset and dead band; sensor 1 offset and dead band.
    void SetCalibration(double gain, double offset, double deadband, std::int32_t divisor) override;

    std::int32_t GetProtocolIndex() const { return protocolIndex_; }
    std::int32_t GetCommunicationType() const { return communicationType_; }

private:
    std::int32_t protocolIndex_;
    std::int32_t communicationType_;
};

// The base of both potentiometers: sensor 0 in volts, 1 the rate, 2 the position.
class Device_AnalogFeedback_Pot : public Device_AnalogFeedback {
public:
    using Settings = std::array<double, 5>;

    // Sensor 0 takes gain, offset and dead band; sensors 1 and 2 gain ÷ divisor with neither
    // offset nor dead band. A divisor of 0 keeps their gains.
    void SetCalibration(double gain, double offset, double deadband, std::int32_t divisor) override;
    // Puts the sensor under the index, replacing (and deleting) any sensor there; null is ignored.
    void SetSensor(std::int32_t index, std::unique_ptr<electrical::Sensor> sensor);

    // Five values carried for the drive and compared; nothing reads them here.
    const Settings& GetSettings() const { return settings_; }
    void SetSettings(const Settings& settings) { settings_ = settings; }

protected:
    explicit Device_AnalogFeedback_Pot(std::int32_t subtype);
    Device_AnalogFeedback_Pot(const Device_AnalogFeedback_Pot& other) = default;
    void AssignPot(const Device_AnalogFeedback_Pot& other);
    bool EqualsPot(const Device_AnalogFeedback_Pot& other) const;

private:
    Settings settings_{14, 0, -10.0, 10.0, 1.0};
};

class Device_AnalogFeedback_Pot_Lin : public Device_AnalogFeedback_Pot {
public:
    Device_AnalogFeedback_Pot_Lin();
    Device_AnalogFeedback_Pot_Lin(const Device_AnalogFeedback_Pot_Lin& other) = default;
    std::unique_ptr<Device> Clone() const override;
    void Assign(const Device* other) override;
    bool Equals(const Device* other) const override;
};

class Device_AnalogFeedback_Pot_Rot : public Device_AnalogFeedback_Pot {
public:
    Device_AnalogFeedback_Pot_Rot();
    Device_AnalogFeedback_Pot_Rot(const Device_AnalogFeedback_Pot_Rot& other) = default;
    std::unique_ptr<Device> Clone() const override;
    void Assign(const Device* other) override;
    bool Equals(const Device* other) const override;
};

// The analog feedback device of a subtype (101-103); throws std::runtime_error "Cannot create
// Analog Feedback Device instance for unknown type: <subtype>" otherwise.
std::unique_ptr<Device_AnalogFeedback> CreateAnalogFeedback(std::int32_t subtype, std::int32_t protocolIndex,
                                                            std::int32_t communicationType);

}  // namespace jov::motion::drive::model
