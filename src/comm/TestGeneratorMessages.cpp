#include "comm/TestGeneratorMessages.h"

#include "comm/LittleEndian.h"

#include <cmath>

namespace jov::motion::host::Messages {

// --- RW_CurrentLoopGain

RW_CurrentLoopGain::RW_CurrentLoopGain(std::int32_t gainType) : RW_MessageBase(true), gainType_(gainType)
{}

RW_CurrentLoopGain::RW_CurrentLoopGain(std::int32_t gainType, double gain)
    : RW_MessageBase(false), gainType_(gainType), gain_(gain)
{}

std::uint8_t RW_CurrentLoopGain::GetSubIndex() const
{
    return gainType_ >= 0 && gainType_ <= 3 ? static_cast<std::uint8_t>(gainType_ + 2) : 0;
}

std::unique_ptr<MessageBuffer> RW_CurrentLoopGain::Serialize()
{
    auto buffer = RW_MessageBase::Serialize();
    PutU16(buffer->GetData(), static_cast<std::uint16_t>(gain_.GetBits()));
    return buffer;
}

void RW_CurrentLoopGain::ParsePayload(const std::uint8_t* data, std::uint32_t)
{
    gain_ = FixedPoint16S14::FromBits(GetU16(data));
}

// --- RW_TestControl

RW_TestControl::RW_TestControl() : AddressedMessage(true)
{}

RW_TestControl::RW_TestControl(E_ControlAction action, E_OffsetInsertion insertion)
    : AddressedMessage(false), action_(action), insertion_(insertion)
{}

std::unique_ptr<MessageBuffer> RW_TestControl::Serialize()
{
    auto buffer = AddressedMessage::Serialize();
    PutU16(buffer->GetData(), static_cast<std::uint16_t>((action_.Get() & 0xF) | (insertion_.Get() & 0x1) << 4));
    return buffer;
}

void RW_TestControl::ParsePayload(const std::uint8_t* data, std::uint32_t)
{
    ParseGuarded([&] {
        action_.Set(data[0] & 0xF);
        insertion_.Set(data[0] >> 4 & 0x1);
    });
}

// --- RW_TestConfiguration

RW_TestConfiguration::RW_TestConfiguration() : AddressedMessage(true)
{}

RW_TestConfiguration::RW_TestConfiguration(E_Mode mode, std::uint16_t repeatCount)
    : AddressedMessage(false), mode_(mode), repeatCount_(repeatCount)
{}

std::unique_ptr<MessageBuffer> RW_TestConfiguration::Serialize()
{
    if (repeatCount_ > 100)
        throw ParseException("Repeat Count must be less than 100.", 0);
    auto buffer = AddressedMessage::Serialize();
    PutU16(buffer->GetData(), static_cast<std::uint16_t>((repeatCount_ & 0xFF) | (mode_.Get() & 0x3) << 8));
    return buffer;
}

void RW_TestConfiguration::ParsePayload(const std::uint8_t* data, std::uint32_t)
{
    ParseGuarded([&] {
        mode_.Set(GetU16(data) >> 8 & 0x3);
        repeatCount_ = data[0];
    });
}

// --- RW_OffsetConfiguration

RW_OffsetConfiguration::RW_OffsetConfiguration() : AddressedMessage(true)
{}

RW_OffsetConfiguration::RW_OffsetConfiguration(double offset, double offsetBias, std::int64_t transitionTime)
    : AddressedMessage(false), offset_(offset), offsetBias_(offsetBias), transitionTime_(transitionTime)
{}

std::unique_ptr<MessageBuffer> RW_OffsetConfiguration::Serialize()
{
    RequireInRange(transitionTime_, 0, 60000, "Value is greater than max allowed value of 60,000");
    auto buffer = AddressedMessage::Serialize();
    PutU16(buffer->GetData(), static_cast<std::uint16_t>(offset_.GetBits()));
    PutU16(buffer->GetData() + 2, static_cast<std::uint16_t>(offsetBias_.GetBits()));
    PutU16(buffer->GetData() + 4, static_cast<std::uint16_t>(transitionTime_));
    return buffer;
}

void RW_OffsetConfiguration::ParsePayload(const std::uint8_t* data, std::uint32_t)
{
    offset_ = FixedPoint16U14::FromBits(GetU16(data));
    offsetBias_ = FixedPoint16S14::FromBits(GetU16(data + 2));
    transitionTime_ = GetU16(data + 4);
}

// --- RW_TestFrequencies

namespace {

std::uint16_t TenthsOfHertz(double hertz)
{
    return static_cast<std::uint16_t>(std::round(hertz * 10.0));
}

}  // namespace

RW_TestFrequencies::RW_TestFrequencies() : AddressedMessage(true)
{}

RW_TestFrequencies::RW_TestFrequencies(double firstHz, double secondHz) : AddressedMessage(false)
{
    // Written so that NaN fails the first check.
    if (!(firstHz <= 5000.0 && secondHz <= 5000.0))
        throw ParseException("Frequencies must be less than 5000 Hz", 0);
    if (firstHz < 0.0 || secondHz < 0.0)
        throw ParseException("Frequencies must be greater than 0 Hz", 0);
    firstCount_ = TenthsOfHertz(firstHz);
    secondCount_ = TenthsOfHertz(secondHz);
}

std::unique_ptr<MessageBuffer> RW_TestFrequencies::Serialize()
{
    auto buffer = AddressedMessage::Serialize();
    PutU16(buffer->GetData(), firstCount_);
    PutU16(buffer->GetData() + 2, secondCount_);
    return buffer;
}

void RW_TestFrequencies::ParsePayload(const std::uint8_t* data, std::uint32_t)
{
    firstCount_ = GetU16(data);
    secondCount_ = GetU16(data + 2);
}

// --- RW_DwellPeriod, RW_TestPeriod

template <std::uint8_t SubIndex>
std::unique_ptr<MessageBuffer> RW_TestPeriodBase<SubIndex>::Serialize()
{
    // The drive holds the period in 16 bits: a longer one is refused rather
    // than sent cut to its low bits.
    RequireInRange(value_, 0, kMaxU16, aboveText_);
    auto buffer = AddressedMessage<RW_MessageBase, 0x20C1, SubIndex, 2>::Serialize();
    PutU16(buffer->GetData(), static_cast<std::uint16_t>(value_));
    return buffer;
}

template <std::uint8_t SubIndex>
void RW_TestPeriodBase<SubIndex>::ParsePayload(const std::uint8_t* data, std::uint32_t)
{
    value_ = GetU16(data);
}

template class RW_TestPeriodBase<5>;
template class RW_TestPeriodBase<6>;

RW_DwellPeriod::RW_DwellPeriod(std::int64_t dwellPeriod)
    : RW_TestPeriodBase(dwellPeriod, "Value is greater than max allowed value of 65535")
{}

RW_TestPeriod::RW_TestPeriod(std::int64_t testPeriod)
    : RW_TestPeriodBase(testPeriod, "Value is greater than max allowed value of 65,535")
{}

// --- RW_WaveformGeneratorType

RW_WaveformGeneratorType::RW_WaveformGeneratorType() : AddressedMessage(true)
{}

RW_WaveformGeneratorType::RW_WaveformGeneratorType(std::int32_t waveformType)
    : AddressedMessage(false), waveformType_(waveformType)
{}

std::unique_ptr<MessageBuffer> RW_WaveformGeneratorType::Serialize()
{
    RequireInRange(waveformType_, 0, kMaxU16, "Value is greater than max allowed value of 65535");
    auto buffer = AddressedMessage::Serialize();
    PutU16(buffer->GetData(), static_cast<std::uint16_t>(waveformType_));
    return buffer;
}

void RW_WaveformGeneratorType::ParsePayload(const std::uint8_t* data, std::uint32_t)
{
    const std::uint16_t waveformType = GetU16(data);
    if (waveformType > 4)
        throw ParseException("Invalid enumeration returned from drive.", 0);
    waveformType_ = waveformType;
}

// --- RW_WaveformGeneratorAmplitude, RW_WaveformGeneratorOffset, RW_WaveformGeneratorPeriod

template <std::uint8_t SubIndex>
std::unique_ptr<MessageBuffer> RW_WaveformGeneratorValue<SubIndex>::Serialize()
{
    auto buffer = Base::Serialize();
    PutU32(buffer->GetData(), static_cast<std::uint32_t>(value_));
    return buffer;
}

template <std::uint8_t SubIndex>
void RW_WaveformGeneratorValue<SubIndex>::ParsePayload(const std::uint8_t* data, std::uint32_t)
{
    value_ = static_cast<std::int32_t>(GetU32(data));
}

template class RW_WaveformGeneratorValue<3>;
template class RW_WaveformGeneratorValue<4>;
template class RW_WaveformGeneratorValue<5>;

}  // namespace jov::motion::host::Messages
