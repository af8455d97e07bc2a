#pragma once

#include "model/devices/Device.h"
#include "model/devices/PolePhaseCommutation.h"
#include "model/electrical/Sensor.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace jov::motion::drive::model {

// A device that is its own single sensor.
class Device_Simple : public Device, public electrical::Sensor {
public:
    int GetSensorCount() const override { return 1; }
    electrical::Sensor* GetSensor(int /*index*/) override { return this; }

protected:
    explicit Device_Simple(std::int32_t type) : Device(type, 0) {}
    Device_Simple(const Device_Simple&) = default;
    // The device part, then the sensor part.
    void AssignSimple(const Device_Simple& other);
    bool EqualsSimple(const Device_Simple& other) const;
};

// Generates a value on an analog input (raw unit: volts).
class Device_Simple_AnalogGenerator : public Device_Simple {
public:
    Device_Simple_AnalogGenerator();
    Device_Simple_AnalogGenerator(const Device_Simple_AnalogGenerator& other);
    std::unique_ptr<Device> Clone() const override;
    void Assign(const Device* other) override;
    bool Equals(const Device* other) const override;
};

// A sensor on an analog input (raw unit: volts).
class Device_Simple_AnalogSensor : public Device_Simple {
public:
    Device_Simple_AnalogSensor();
    Device_Simple_AnalogSensor(const Device_Simple_AnalogSensor& other);
    std::unique_ptr<Device> Clone() const override;
    void Assign(const Device* other) override;
    bool Equals(const Device* other) const override;
};

// The current sensor (raw unit: counts).
class Device_Simple_CurrentSensor : public Device_Simple {
public:
    Device_Simple_CurrentSensor();
    Device_Simple_CurrentSensor(const Device_Simple_CurrentSensor& other);
    std::unique_ptr<Device> Clone() const override;
    void Assign(const Device* other) override;
    bool Equals(const Device* other) const override;
};

// A generic device (raw unit: counts); also the device of an encoder input or the
// step-and-direction input without a feedback function.
class Device_Simple_Generic : public Device_Simple {
public:
    Device_Simple_Generic();
    Device_Simple_Generic(const Device_Simple_Generic& other);
    std::unique_ptr<Device> Clone() const override;
    void Assign(const Device* other) override;
    bool Equals(const Device* other) const override;
};

// The drive signal an analog output reproduces: its number in the scope signal table and the
// unit (quantity id) of that signal.
struct OutputSource {
    std::int32_t signalNumber = 0;
    std::int32_t unit = -1;  // -1: the signal has no unit

    bool operator==(const OutputSource& other) const = default;
};

// An analog output reproducing a drive signal (raw unit: volts).
class Device_Simple_AnalogOutput : public Device_Simple {
public:
    Device_Simple_AnalogOutput();
    Device_Simple_AnalogOutput(const Device_Simple_AnalogOutput& other) = default;
    std::unique_ptr<Device> Clone() const override;
    void Assign(const Device* other) override;
    bool Equals(const Device* other) const override;

    const std::optional<OutputSource>& GetSource() const { return source_; }
    // Installs the calibration for a new source: none for a source without a unit, else a linear
    // calibration from volts to the source's unit (gain 1, offset 0).
    void SetCalibration(const OutputSource& source);

private:
    std::optional<OutputSource> source_;
};

// The PWM input, with the two PWM-and-direction configuration flags.
class Device_Simple_PWMSensor : public Device_Simple {
public:
    Device_Simple_PWMSensor() : Device_Simple(DeviceType::PWMSensor) {}
    Device_Simple_PWMSensor(const Device_Simple_PWMSensor& other) = default;
    std::unique_ptr<Device> Clone() const override;
    void Assign(const Device* other) override;
    bool Equals(const Device* other) const override;

    std::uint8_t GetFlag(int index) const { return flags_[index & 1]; }
    void SetFlag(int index, std::uint8_t value) { flags_[index & 1] = value; }

private:
    std::uint8_t flags_[2] = {0, 0};
};

// The hall sensor used for commutation and for hall velocity: a hall edge rate (counts per
// second) read as a speed in the speed unit per second, 6 × poles edges a revolution.
class Device_Simple_CommutationSensor : public Device_Simple, public electrical::PolePhaseCommutation {
public:
    Device_Simple_CommutationSensor();
    Device_Simple_CommutationSensor(const Device_Simple_CommutationSensor& other);
    std::unique_ptr<Device> Clone() const override;
    void Assign(const Device* other) override;
    bool Equals(const Device* other) const override;

    // Rebuilds the units and calibration from the speed unit and poles; a speed unit of -1 removes
    // the calibration.
    void ApplyCalibration();

protected:
    void OnSpeedSettingsChanged() override { ApplyCalibration(); }

private:
    void CopyHallData(const Device_Simple_CommutationSensor& other);
};

// A programmable digital input or output: its active level and the functions assigned to the pin
// (codes of the drive's two function tables).
class Device_PDIO : public Device {
public:
    std::uint32_t GetActiveLevel() const { return activeLevel_; }
    void SetActiveLevel(std::uint32_t level) { activeLevel_ = level; }
    std::vector<std::uint32_t>& GetFunctions(int list) { return list == 0 ? firstFunctions_ : secondFunctions_; }
    const std::vector<std::uint32_t>& GetFunctions(int list) const
    {
        return list == 0 ? firstFunctions_ : secondFunctions_;
    }
    // The pin's live state (1 set), read from the drive; a reading, no setting: it takes no part
    // in equality.
    std::uint32_t GetState() const { return state_; }
    void SetState(std::uint32_t state) { state_ = state; }
    // A digital input is used while the pin has a function.
    void RefreshSignals() override;

protected:
    explicit Device_PDIO(std::int32_t type) : Device(type, 0) {}
    Device_PDIO(const Device_PDIO&) = default;
    void AssignPDIO(const Device_PDIO& other);
    bool EqualsPDIO(const Device_PDIO& other) const;

private:
    std::uint32_t activeLevel_ = 1;
    std::vector<std::uint32_t> firstFunctions_;
    std::vector<std::uint32_t> secondFunctions_;
    std::uint32_t state_ = 0;
};

class Device_PDIO_PDI : public Device_PDIO {
public:
    Device_PDIO_PDI() : Device_PDIO(DeviceType::DigitalInput) {}
    Device_PDIO_PDI(const Device_PDIO_PDI&) = default;
    std::unique_ptr<Device> Clone() const override;
    void Assign(const Device* other) override;
    bool Equals(const Device* other) const override;
};

class Device_PDIO_PDO : public Device_PDIO {
public:
    Device_PDIO_PDO() : Device_PDIO(DeviceType::DigitalOutput) {}
    Device_PDIO_PDO(const Device_PDIO_PDO&) = default;
    std::unique_ptr<Device> Clone() const override;
    void Assign(const Device* other) override;
    bool Equals(const Device* other) const override;
};

// A high-speed capture unit: its trigger, the drive signal it captures (by signal number; -1
// none) and its edge configuration.
class Device_HighSpeedCapture : public Device {
public:
    static constexpr std::int32_t kNoSource = -1;

    Device_HighSpeedCapture() : Device(DeviceType::HighSpeedCapture, 0) {}
    Device_HighSpeedCapture(const Device_HighSpeedCapture&) = default;
    std::unique_ptr<Device> Clone() const override;
    void Assign(const Device* other) override;
    bool Equals(const Device* other) const override;

    std::int32_t GetTrigger() const { return trigger_; }
    void SetTrigger(std::int32_t trigger) { trigger_ = trigger; }
    std::int32_t GetSource() const { return source_; }
    void SetSource(std::int32_t signalNumber) { source_ = signalNumber; }
    std::int32_t GetEdgeConfiguration() const { return edgeConfiguration_; }
    void SetEdgeConfiguration(std::int32_t configuration) { edgeConfiguration_ = configuration; }
    // The last value the unit captured, as the drive reports it (a reading: no part of equality).
    std::int32_t GetCapturedValue() const { return capturedValue_; }
    void SetCapturedValue(std::int32_t value) { capturedValue_ = value; }
    // The same value in the units of the captured signal (a reading as well).
    double GetConvertedValue() const { return convertedValue_; }
    void SetConvertedValue(double value) { convertedValue_ = value; }

private:
    std::int32_t trigger_ = 0;
    std::int32_t source_ = kNoSource;
    std::int32_t edgeConfiguration_ = 0;
    std::int32_t capturedValue_ = 0;
    double convertedValue_ = 0.0;
};

// The thermistor input.
class Device_Thermistor : public Device {
public:
    Device_Thermistor() : Device(DeviceType::Thermistor, 0) {}
    Device_Thermistor(const Device_Thermistor&) = default;
    std::unique_ptr<Device> Clone() const override;
    void Assign(const Device* other) override;
    bool Equals(const Device* other) const override;

    std::int32_t GetSensorType() const { return sensorType_; }
    void SetSensorType(std::int32_t type) { sensorType_ = type; }
    std::int32_t GetActiveWhen() const { return activeWhen_; }
    void SetActiveWhen(std::int32_t when) { activeWhen_ = when; }

private:
    std::int32_t sensorType_ = 2;
    std::int32_t activeWhen_ = 0;
};

}  // namespace jov::motion::drive::model
