#pragma once

#include "config/version/VersionDecoding.h"
#include "model/devices/Device.h"
#include "model/electrical/Calibration.h"
#include "model/electrical/Sensor.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace jov::motion::drive::model {

// What the feedback devices need to know of the motor.
struct MotorGeometry {
    std::uint32_t linear = 0;  // 1 linear motor, 0 rotary
    double poles = 2.0;
};

// Feedback interface types.
namespace FeedbackInterface {
inline constexpr std::int32_t Incremental = 0;
inline constexpr std::int32_t BissC = 1;
inline constexpr std::int32_t EnDat22 = 2;
inline constexpr std::int32_t Tamagawa = 3;
inline constexpr std::int32_t SSI = 4;
}  // namespace FeedbackInterface

// A position sensor of the motor on an encoder input (device type 11): subtype 1 incremental,
// 2 digital absolute. Its two sensors (0 position, 1 velocity) turn counts into the motor's unit;
// they are built on first use from the unit id and the counts per unit, and rebuilt after
// DeleteSensors.
class Device_Feedback : public Device {
public:
    static constexpr std::int32_t kIncremental = 1;
    static constexpr std::int32_t kDigitalAbsolute = 2;

    ~Device_Feedback() override;

    int GetSensorCount() const override { return 2; }
    // Null while the unit id is -1 or the device has no primary signal.
    electrical::Sensor* GetSensor(int index) override;

    virtual bool IsQuadrature() const = 0;
    virtual double GetVelocityCountsPerUnit() const = 0;
    virtual double GetPositionCountsPerUnit() const = 0;
    virtual bool UsesIndex() const = 0;

    void DeleteSensors();

    std::int32_t GetInterfaceType() const { return interfaceType_; }
    std::int32_t GetCommutationPolarity() const { return commutationPolarity_; }
    void SetCommutationPolarity(std::int32_t polarity) { commutationPolarity_ = polarity; }
    std::int32_t GetFeedbackPolarity() const { return feedbackPolarity_; }
    void SetFeedbackPolarity(std::int32_t polarity) { feedbackPolarity_ = polarity; }
    const std::string& GetManufacturer() const { return manufacturer_; }
    void SetManufacturer(const std::string& name) { manufacturer_ = name; }
    const std::string& GetModel() const { return model_; }
    void SetModel(const std::string& name) { model_ = name; }
    std::int32_t GetUnitId() const { return unitId_; }
    void SetUnitId(std::int32_t unitId) { unitId_ = unitId; }
    double GetResolution() const { return resolution_; }
    void SetResolution(double resolution) { resolution_ = resolution; }

protected:
    Device_Feedback(std::int32_t subtype, std::int32_t interfaceType);
    // The settings; the copy has no model name and no sensors.
    Device_Feedback(const Device_Feedback& other);
    // Throws "Invalid assignment of two different types." for another interface.
    void AssignFeedback(const Device_Feedback& other);
    bool EqualsFeedback(const Device_Feedback& other) const;

private:
    std::int32_t interfaceType_;
    std::int32_t commutationPolarity_ = 1;
    std::int32_t feedbackPolarity_ = 1;
    std::unique_ptr<electrical::Sensor> positionSensor_;
    std::unique_ptr<electrical::Sensor> velocitySensor_;
    std::string manufacturer_;
    std::string model_;
    std::int32_t unitId_ = -1;
    double resolution_ = 0.0;
};

// An incremental (quadrature) encoder: resolution in lines per unit, four counts a line.
class Device_Feedback_Encoder : public Device_Feedback {
public:
    Device_Feedback_Encoder() : Device_Feedback(kIncremental, FeedbackInterface::Incremental) {}
    Device_Feedback_Encoder(const Device_Feedback_Encoder& other) = default;
    std::unique_ptr<Device> Clone() const override;
    void Assign(const Device* other) override;
    bool Equals(const Device* other) const override;
    // Marks the encoder's index input as used while the index is.
    void RefreshSignals() override;

    bool IsQuadrature() const override { return true; }
    double GetVelocityCountsPerUnit() const override { return GetResolution() * 4.0; }
    double GetPositionCountsPerUnit() const override { return GetResolution() * 4.0; }
    bool UsesIndex() const override { return useIndex_ != 0; }

    std::uint8_t GetUseIndex() const { return useIndex_; }
    void SetUseIndex(std::uint8_t use) { useIndex_ = use; }

private:
    std::uint8_t useIndex_ = 0;
};

// A digital absolute (serial) encoder: resolutions and data widths in bits, single-turn and
// multi-turn.
class Device_Feedback_DigitalAbsoluteEncoder : public Device_Feedback {
public:
    static constexpr double kMaxCounts = 2147483647.0;

    bool IsQuadrature() const override { return false; }
    double GetVelocityCountsPerUnit() const override { return countsPerUnit_; }
    double GetPositionCountsPerUnit() const override { return countsPerUnit_; }
    bool UsesIndex() const override { return false; }

    // Checks the widths and counts against each other and the drive's limits; on failure sets
    // the message and answers false. Values that are not finite numbers fail their range check.
    virtual bool Validate(const MotorGeometry& motor, std::string& message) const;
    // Derives the resolution and counts per unit from the widths (moving bits from multi-turn to
    // single-turn on a linear motor when the counts need it).
    virtual void UpdateResolution(const MotorGeometry& motor);
    // On a linear motor, puts up to 20 bits into the single-turn width and the rest into the
    // multi-turn width.
    virtual void NormalizeLinear(const MotorGeometry& motor);
    // 64 bits before protocol version index 20, else 54.
    virtual std::int32_t GetMaxTotalDataWidth() const;

    std::int32_t GetConfigurationWord() const { return configurationWord_; }
    void SetConfigurationWord(std::int32_t word) { configurationWord_ = word; }
    std::int32_t GetSingleTurnResolution() const { return singleTurnResolution_; }
    void SetSingleTurnResolution(std::int32_t bits) { singleTurnResolution_ = bits; }
    std::int32_t GetMultiTurnResolution() const { return multiTurnResolution_; }
    void SetMultiTurnResolution(std::int32_t bits) { multiTurnResolution_ = bits; }
    std::int32_t GetSingleTurnDataWidth() const { return singleTurnDataWidth_; }
    void SetSingleTurnDataWidth(std::int32_t bits) { singleTurnDataWidth_ = bits; }
    std::int32_t GetMultiTurnDataWidth() const { return multiTurnDataWidth_; }
    void SetMultiTurnDataWidth(std::int32_t bits) { multiTurnDataWidth_ = bits; }
    std::int32_t GetSingleTurnReservedBits() const { return singleTurnReservedBits_; }
    void SetSingleTurnReservedBits(std::int32_t bits) { singleTurnReservedBits_ = bits; }
    std::int32_t GetMultiTurnReservedBits() const { return multiTurnReservedBits_; }
    void SetMultiTurnReservedBits(std::int32_t bits) { multiTurnReservedBits_ = bits; }
    double GetCountsPerUnit() const { return countsPerUnit_; }
    void SetCountsPerUnit(double counts) { countsPerUnit_ = counts; }
    std::int32_t GetSerialCommutation() const { return serialCommutation_; }
    void SetSerialCommutation(std::int32_t flag) { serialCommutation_ = flag; }
    std::int32_t GetProtocolIndex() const { return protocolIndex_; }

protected:
    Device_Feedback_DigitalAbsoluteEncoder(std::int32_t interfaceType, std::int32_t protocolIndex);
    Device_Feedback_DigitalAbsoluteEncoder(const Device_Feedback_DigitalAbsoluteEncoder& other) = default;
    void AssignAbsolute(const Device_Feedback_DigitalAbsoluteEncoder& other);
    bool EqualsAbsolute(const Device_Feedback_DigitalAbsoluteEncoder& other) const;

private:
    std::int32_t configurationWord_ = 0;
    std::int32_t singleTurnResolution_ = 0;
    std::int32_t multiTurnResolution_ = 0;
    std::int32_t singleTurnDataWidth_ = 0;
    std::int32_t multiTurnDataWidth_ = 0;
    std::int32_t singleTurnReservedBits_ = 0;
    std::int32_t multiTurnReservedBits_ = 0;
    double countsPerUnit_ = 0.0;
    std::int32_t serialCommutation_ = 1;
    std::int32_t protocolIndex_;
};

// A BiSS-C encoder.
class Device_Feedback_DigitalAbsoluteEncoder_Biss : public Device_Feedback_DigitalAbsoluteEncoder {
public:
    static constexpr std::int32_t kPreTriggerStepNs = 100;

    explicit Device_Feedback_DigitalAbsoluteEncoder_Biss(const config::ProtocolVersionDescriptor& version);
    Device_Feedback_DigitalAbsoluteEncoder_Biss(const Device_Feedback_DigitalAbsoluteEncoder_Biss&) = default;
    std::unique_ptr<Device> Clone() const override;
    void Assign(const Device* other) override;
    bool Equals(const Device* other) const override;

    // The largest pre-trigger (in steps) the drive's firmware takes.
    std::uint8_t GetMaxPreTrigger() const;
    std::int32_t GetDataFormat() const { return dataFormat_; }
    void SetDataFormat(std::int32_t format) { dataFormat_ = format; }
    std::int32_t GetClockFrequency() const { return clockFrequency_; }
    void SetClockFrequency(std::int32_t selection) { clockFrequency_ = selection; }
    std::uint8_t GetPreTrigger() const { return preTrigger_; }
    void SetPreTrigger(std::uint8_t steps) { preTrigger_ = steps; }
    const config::ProtocolVersionDescriptor& GetProtocolVersion() const { return version_; }

private:
    config::ProtocolVersionDescriptor version_;
    std::int32_t dataFormat_ = 13;
    std::int32_t clockFrequency_ = 0;
    std::uint8_t preTrigger_ = 0;
};

// An EnDat 2.2 encoder.
class Device_Feedback_DigitalAbsoluteEncoder_Endat22 : public Device_Feedback_DigitalAbsoluteEncoder {
public:
    explicit Device_Feedback_DigitalAbsoluteEncoder_Endat22(std::int32_t protocolIndex)
        : Device_Feedback_DigitalAbsoluteEncoder(FeedbackInterface::EnDat22, protocolIndex)
    {}
    Device_Feedback_DigitalAbsoluteEncoder_Endat22(const Device_Feedback_DigitalAbsoluteEncoder_Endat22&) = default;
    std::unique_ptr<Device> Clone() const override;
    void Assign(const Device* other) override;
    bool Equals(const Device* other) const override;

    std::int32_t GetModeFlag() const { return modeFlag_; }
    void SetModeFlag(std::int32_t flag) { modeFlag_ = flag; }

private:
    std::int32_t modeFlag_ = 1;
};

// A Tamagawa encoder: at most 48 data bits, at most half of them in each of the two widths.
class Device_Feedback_DigitalAbsoluteEncoder_Tamagawa : public Device_Feedback_DigitalAbsoluteEncoder {
public:
    explicit Device_Feedback_DigitalAbsoluteEncoder_Tamagawa(std::int32_t protocolIndex)
        : Device_Feedback_DigitalAbsoluteEncoder(FeedbackInterface::Tamagawa, protocolIndex)
    {}
    Device_Feedback_DigitalAbsoluteEncoder_Tamagawa(const Device_Feedback_DigitalAbsoluteEncoder_Tamagawa&) = default;
    std::unique_ptr<Device> Clone() const override;
    void Assign(const Device* other) override;
    bool Equals(const Device* other) const override;

    bool Validate(const MotorGeometry& motor, std::string& message) const override;
    std::int32_t GetMaxTotalDataWidth() const override { return 48; }
};

// An SSI encoder.
class Device_Feedback_DigitalAbsoluteEncoder_SSI : public Device_Feedback_DigitalAbsoluteEncoder {
public:
    static constexpr std::int32_t kCustomClock = 15;
    static constexpr std::int32_t kMinClockPeriod = 1;
    static constexpr std::int32_t kMaxClockPeriod = 95;

    explicit Device_Feedback_DigitalAbsoluteEncoder_SSI(const config::ProtocolVersionDescriptor& version);
    Device_Feedback_DigitalAbsoluteEncoder_SSI(const Device_Feedback_DigitalAbsoluteEncoder_SSI&) = default;
    std::unique_ptr<Device> Clone() const override;
    void Assign(const Device* other) override;
    bool Equals(const Device* other) const override;

    std::int32_t GetClockFrequency() const { return clockFrequency_; }
    void SetClockFrequency(std::int32_t selection) { clockFrequency_ = selection; }
    std::int32_t GetClockPeriod() const { return clockPeriod_; }
    void SetClockPeriod(std::int32_t period) { clockPeriod_ = period; }
    const config::ProtocolVersionDescriptor& GetProtocolVersion() const { return version_; }

private:
    config::ProtocolVersionDescriptor version_;
    std::int32_t clockFrequency_ = 3;
    std::int32_t clockPeriod_ = 0;
};

// A default incremental encoder for subtype 1, the absolute encoder of the interface for
// subtype 2; throws std::runtime_error "Cannot create Feedback Device instance for unknown
// type: <subtype>" otherwise.
std::unique_ptr<Device_Feedback> CreateFeedbackDevice(std::int32_t subtype, std::int32_t interfaceType,
                                                      const config::ProtocolVersionDescriptor& version);
// Interfaces 1-4; throws std::runtime_error "Cannot create Digital Absolute Encoder instance for
// unknown interface type: <type>" otherwise.
std::unique_ptr<Device_Feedback_DigitalAbsoluteEncoder>
CreateDigitalAbsoluteEncoder(std::int32_t interfaceType, const config::ProtocolVersionDescriptor& version);

}  // namespace jov::motion::drive::model
