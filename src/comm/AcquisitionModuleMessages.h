#pragma once

#include "comm/DataAcquisitionEnums.h"
#include "comm/FixedPointField.h"
#include "comm/MessageBases.h"
#include "comm/NamedEnum.h"

#include <array>
#include <cstdint>

// The drive's scope, the data-acquisition module (0x2100): its status, the
// acquisition mode, the event trigger, the two trigger definitions and the
// table of the 16 recorded signals.

namespace jov::motion::host::Messages {

enum class E_RuntimeMode : unsigned short {
    NotRunning = 0,
    Idle = 1,
    ArmedForTrigger = 2,
    WaitingForTrigger = 3,
    CapturingData = 4,
    PostCapture = 5,
};

class C_RuntimeMode
    : public NamedEnum<C_RuntimeMode, JOV_SHARED::ENUM::FancyEnum<E_RuntimeMode, E_RuntimeMode::NotRunning,
                                                                  E_RuntimeMode::PostCapture, unsigned short>> {
public:
    using NamedEnum::NamedEnum;
    static const NameTable& Names();
};

enum class E_BufferStatus : unsigned short { FreeUnused = 0, BeingFilled = 1, Full = 2, TransferringOut = 3 };

class C_BufferStatus
    : public NamedEnum<C_BufferStatus, JOV_SHARED::ENUM::FancyEnum<E_BufferStatus, E_BufferStatus::FreeUnused,
                                                                   E_BufferStatus::TransferringOut, unsigned short>> {
public:
    using NamedEnum::NamedEnum;
    static const NameTable& Names();
};

// The module's run-time mode (byte 0) and the states of its two capture
// buffers (bits 8..11 and 12..15).
class RO_ModuleStatus : public AddressedMessage<RO_MessageBase, 0x2100, 1, 2> {
public:
    const C_RuntimeMode& GetRuntimeMode() const { return runtimeMode_; }
    const C_BufferStatus& GetFirstBufferStatus() const { return firstBuffer_; }
    const C_BufferStatus& GetSecondBufferStatus() const { return secondBuffer_; }

protected:
    void ParsePayload(const std::uint8_t* data, std::uint32_t size) override;

private:
    C_RuntimeMode runtimeMode_;
    C_BufferStatus firstBuffer_;
    C_BufferStatus secondBuffer_;
};

// Operational mode (byte 0) and decimation rate (byte 1).
class RW_AcquisitionModeConfig : public AddressedMessage<RW_MessageBase, 0x2100, 2, 2> {
public:
    RW_AcquisitionModeConfig();
    RW_AcquisitionModeConfig(DataAcquisition::E_DataAqDecimationRate decimationRate,
                             DataAcquisition::E_DataAqOperationalMode operationalMode);

    std::unique_ptr<MessageBuffer> Serialize() override;

    const DataAcquisition::DataAqDecimationRate& GetDecimationRate() const { return decimationRate_; }
    const DataAcquisition::DataAqOperationalMode& GetOperationalMode() const { return operationalMode_; }

protected:
    void ParsePayload(const std::uint8_t* data, std::uint32_t size) override;

private:
    DataAcquisition::DataAqDecimationRate decimationRate_;
    DataAcquisition::DataAqOperationalMode operationalMode_;
};

// The event trigger: the two polarities (bits 0 and 1), how the two triggers
// combine (bits 2..6) and where in the capture the trigger lies (bits 7..15,
// a count of 1/256 of the capture, at most 256).
class RW_EventTriggerConfig : public AddressedMessage<RW_MessageBase, 0x2100, 3, 2> {
public:
    RW_EventTriggerConfig();
    // std::out_of_range for a position outside 0..100 percent.
    RW_EventTriggerConfig(DataAcquisition::E_TriggerPolarity firstPolarity,
                          DataAcquisition::E_TriggerPolarity secondPolarity,
                          DataAcquisition::E_TriggerCombination combination, double positionPercent);

    std::unique_ptr<MessageBuffer> Serialize() override;

    const DataAcquisition::TriggerPolarity& GetFirstPolarity() const { return firstPolarity_; }
    const DataAcquisition::TriggerPolarity& GetSecondPolarity() const { return secondPolarity_; }
    const DataAcquisition::TriggerCombination& GetCombination() const { return combination_; }
    // The fraction 0..1 of the capture before the trigger.
    double GetTriggerPosition() const { return position_.GetValue(); }

protected:
    void ParsePayload(const std::uint8_t* data, std::uint32_t size) override;

private:
    DataAcquisition::TriggerPolarity firstPolarity_;
    DataAcquisition::TriggerPolarity secondPolarity_;
    DataAcquisition::TriggerCombination combination_;
    FixedPoint9U8 position_;
};

// One of the two trigger definitions: its type, the signal it watches, two
// parameter bytes and a threshold.
class RW_TriggerConfig : public RW_MessageBase {
public:
    enum class E_TriggerNumber : unsigned short { First = 0, Second = 1 };
    using TriggerNumber =
        JOV_SHARED::ENUM::FancyEnum<E_TriggerNumber, E_TriggerNumber::First, E_TriggerNumber::Second, unsigned short>;

    explicit RW_TriggerConfig(E_TriggerNumber number);
    RW_TriggerConfig(E_TriggerNumber number, DataAcquisition::E_TriggerType type,
                     DataAcquisition::E_HiResSignals signal, std::uint8_t firstParameter, std::uint8_t secondParameter,
                     std::int64_t threshold);

    std::uint16_t GetPayloadSize() const override { return 16; }
    std::uint16_t GetIndex() const override { return 0x2100; }
    // 4 for the first trigger, 5 for the second.
    std::uint8_t GetSubIndex() const override { return number_.Get() == 0 ? 4 : 5; }
    std::unique_ptr<MessageBuffer> Serialize() override;

    const TriggerNumber& GetTriggerNumber() const { return number_; }
    const DataAcquisition::TriggerType& GetTriggerType() const { return type_; }
    const DataAcquisition::HiResSignal& GetSignal() const { return signal_; }
    std::uint8_t GetFirstParameter() const { return firstParameter_; }
    std::uint8_t GetSecondParameter() const { return secondParameter_; }
    std::int64_t GetThreshold() const { return threshold_; }

protected:
    void ParsePayload(const std::uint8_t* data, std::uint32_t size) override;

private:
    TriggerNumber number_;
    DataAcquisition::TriggerType type_;
    DataAcquisition::HiResSignal signal_;
    std::uint8_t firstParameter_ = 0;
    std::uint8_t secondParameter_ = 0;
    std::int64_t threshold_ = 0;
};

// The 16 recorded signals, one id a byte.
class RW_TraceTable : public AddressedMessage<RW_MessageBase, 0x2100, 6, 16> {
public:
    static constexpr std::size_t kSignalCount = 16;

    RW_TraceTable();
    explicit RW_TraceTable(const std::array<DataAcquisition::E_HiResSignals, kSignalCount>& signals);

    std::unique_ptr<MessageBuffer> Serialize() override;

    const std::array<DataAcquisition::HiResSignal, kSignalCount>& GetSignals() const { return signals_; }
    std::array<int, kSignalCount> GetSignalIds() const;

protected:
    void ParsePayload(const std::uint8_t* data, std::uint32_t size) override;

private:
    std::array<DataAcquisition::HiResSignal, kSignalCount> signals_{};
};

}  // namespace jov::motion::host::Messages
