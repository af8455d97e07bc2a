#pragma once

#include "comm/FixedPointField.h"
#include "comm/FractionMessage.h"
#include "comm/MessageBases.h"
#include "config/support/FancyEnum.h"

#include <cstdint>

// The drive's current-loop test generator (0x20C1), waveform generator (0x20C0)
// and current-loop gains (0x2034), which the loop-test commanders read,
// override and restore around a test. Each message has a read constructor
// (selector fields only) and a write constructor (the values).

namespace jov::motion::host::Messages {

// A current-loop gain; the gain type chooses the sub-index (types 0..3 give
// 2..5, any other 0).
class RW_CurrentLoopGain : public RW_MessageBase {
public:
    explicit RW_CurrentLoopGain(std::int32_t gainType);
    RW_CurrentLoopGain(std::int32_t gainType, double gain);

    std::uint16_t GetPayloadSize() const override { return 2; }
    std::uint16_t GetIndex() const override { return 0x2034; }
    std::uint8_t GetSubIndex() const override;
    std::unique_ptr<MessageBuffer> Serialize() override;

    std::int32_t GetGainType() const { return gainType_; }
    double GetGain() const { return gain_.GetValue(); }

protected:
    void ParsePayload(const std::uint8_t* data, std::uint32_t size) override;

private:
    std::int32_t gainType_;
    FixedPoint16S14 gain_;
};

// Starts (action 1) or stops (0) a test, with or without offset insertion.
class RW_TestControl : public AddressedMessage<RW_MessageBase, 0x20C1, 1, 2> {
public:
    enum class E_ControlAction : unsigned short { Stop = 0, Start = 1 };
    enum class E_OffsetInsertion : unsigned short { Off = 0, On = 1 };
    using ControlAction =
        JOV_SHARED::ENUM::FancyEnum<E_ControlAction, E_ControlAction::Stop, E_ControlAction::Start, unsigned short>;
    using OffsetInsertion =
        JOV_SHARED::ENUM::FancyEnum<E_OffsetInsertion, E_OffsetInsertion::Off, E_OffsetInsertion::On, unsigned short>;

    RW_TestControl();
    RW_TestControl(E_ControlAction action, E_OffsetInsertion insertion);

    std::unique_ptr<MessageBuffer> Serialize() override;

    unsigned short GetControlAction() const { return action_.Get(); }
    unsigned short GetOffsetInsertion() const { return insertion_.Get(); }

protected:
    void ParsePayload(const std::uint8_t* data, std::uint32_t size) override;

private:
    ControlAction action_;
    OffsetInsertion insertion_;
};

// Test mode (0 constant frequency, 1 chirp) and repeat count (at most 100).
class RW_TestConfiguration : public AddressedMessage<RW_MessageBase, 0x20C1, 2, 2> {
public:
    enum class E_Mode : unsigned short { ConstantFrequency = 0, Chirp = 1 };
    using Mode = JOV_SHARED::ENUM::FancyEnum<E_Mode, E_Mode::ConstantFrequency, E_Mode::Chirp, unsigned short>;

    RW_TestConfiguration();
    RW_TestConfiguration(E_Mode mode, std::uint16_t repeatCount);

    std::unique_ptr<MessageBuffer> Serialize() override;

    unsigned short GetMode() const { return mode_.Get(); }
    std::uint16_t GetRepeatCount() const { return repeatCount_; }

protected:
    void ParsePayload(const std::uint8_t* data, std::uint32_t size) override;

private:
    Mode mode_;
    std::uint16_t repeatCount_ = 0;
};

// The test's offset, offset bias and transition time (0..60000).
class RW_OffsetConfiguration : public AddressedMessage<RW_MessageBase, 0x20C1, 3, 6> {
public:
    RW_OffsetConfiguration();
    RW_OffsetConfiguration(double offset, double offsetBias, std::int64_t transitionTime);

    std::unique_ptr<MessageBuffer> Serialize() override;

    double GetOffset() const { return offset_.GetValue(); }
    double GetOffsetBias() const { return offsetBias_.GetValue(); }
    std::int64_t GetTransitionTime() const { return transitionTime_; }

protected:
    void ParsePayload(const std::uint8_t* data, std::uint32_t size) override;

private:
    FixedPoint16U14 offset_;
    FixedPoint16S14 offsetBias_;
    std::int64_t transitionTime_ = 0;
};

// The first and second test frequency, 0..5000 Hz, carried in steps of 0.1 Hz.
class RW_TestFrequencies : public AddressedMessage<RW_MessageBase, 0x20C1, 4, 4> {
public:
    RW_TestFrequencies();
    // ParseException when a frequency lies outside 0..5000 Hz.
    RW_TestFrequencies(double firstHz, double secondHz);

    std::unique_ptr<MessageBuffer> Serialize() override;

    std::uint16_t GetFirstCount() const { return firstCount_; }
    std::uint16_t GetSecondCount() const { return secondCount_; }
    double GetFirstFrequency() const { return firstCount_ / 10.0; }
    double GetSecondFrequency() const { return secondCount_ / 10.0; }

protected:
    void ParsePayload(const std::uint8_t* data, std::uint32_t size) override;

private:
    std::uint16_t firstCount_ = 10;
    std::uint16_t secondCount_ = 10;
};

// A period in milliseconds carried in an unsigned 16-bit word: the dwell
// before a test starts and the length of the test.
template <std::uint8_t SubIndex>
class RW_TestPeriodBase : public AddressedMessage<RW_MessageBase, 0x20C1, SubIndex, 2> {
public:
    std::unique_ptr<MessageBuffer> Serialize() override;

    std::int64_t GetValue() const { return value_; }

protected:
    RW_TestPeriodBase() : AddressedMessage<RW_MessageBase, 0x20C1, SubIndex, 2>(true) {}
    RW_TestPeriodBase(std::int64_t value, const char* aboveText)
        : AddressedMessage<RW_MessageBase, 0x20C1, SubIndex, 2>(false), value_(value), aboveText_(aboveText)
    {}
    void ParsePayload(const std::uint8_t* data, std::uint32_t size) override;

private:
    std::int64_t value_ = 0;
    const char* aboveText_ = "";
};

class RW_DwellPeriod : public RW_TestPeriodBase<5> {
public:
    RW_DwellPeriod() = default;
    explicit RW_DwellPeriod(std::int64_t dwellPeriod);
};

class RW_TestPeriod : public RW_TestPeriodBase<6> {
public:
    RW_TestPeriod() = default;
    explicit RW_TestPeriod(std::int64_t testPeriod);
};

// The waveform generator's waveform type (0..4 on reading).
class RW_WaveformGeneratorType : public AddressedMessage<RW_MessageBase, 0x20C0, 1, 2> {
public:
    RW_WaveformGeneratorType();
    explicit RW_WaveformGeneratorType(std::int32_t waveformType);

    std::unique_ptr<MessageBuffer> Serialize() override;

    std::int32_t GetWaveformType() const { return waveformType_; }

protected:
    void ParsePayload(const std::uint8_t* data, std::uint32_t size) override;

private:
    std::int32_t waveformType_ = 0;
};

// The waveform's symmetry (0.5 until read).
class RW_WaveformGeneratorSymmetry : public RW_FractionMessage<0x20C0, 2> {
public:
    RW_WaveformGeneratorSymmetry() : RW_FractionMessage(true, 0.5) {}
    explicit RW_WaveformGeneratorSymmetry(double symmetry) : RW_FractionMessage(false, symmetry) {}

    double GetSymmetry() const { return GetFraction(); }
};

// A signed 32-bit value of the waveform generator (amplitude and offset come
// already multiplied by 65536).
template <std::uint8_t SubIndex>
class RW_WaveformGeneratorValue : public AddressedMessage<RW_MessageBase, 0x20C0, SubIndex, 4> {
public:
    using Base = AddressedMessage<RW_MessageBase, 0x20C0, SubIndex, 4>;

    RW_WaveformGeneratorValue() : Base(true) {}
    explicit RW_WaveformGeneratorValue(std::int32_t value) : Base(false), value_(value) {}

    std::unique_ptr<MessageBuffer> Serialize() override;

    std::int32_t GetValue() const { return value_; }

protected:
    void ParsePayload(const std::uint8_t* data, std::uint32_t size) override;

private:
    std::int32_t value_ = 0;
};

class RW_WaveformGeneratorAmplitude : public RW_WaveformGeneratorValue<3> {
public:
    using RW_WaveformGeneratorValue::RW_WaveformGeneratorValue;
    std::int32_t GetAmplitude() const { return GetValue(); }
};

class RW_WaveformGeneratorOffset : public RW_WaveformGeneratorValue<4> {
public:
    using RW_WaveformGeneratorValue::RW_WaveformGeneratorValue;
    std::int32_t GetOffset() const { return GetValue(); }
};

class RW_WaveformGeneratorPeriod : public RW_WaveformGeneratorValue<5> {
public:
    using RW_WaveformGeneratorValue::RW_WaveformGeneratorValue;
    std::int32_t GetPeriod() const { return GetValue(); }
};

}  // namespace jov::motion::host::Messages
