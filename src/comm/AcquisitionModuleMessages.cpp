/*
 * Translates the scope's messages between payload bytes and typed fields. Each Serialize takes the
 * buffer made by its base class and fills in the payload, and the matching ParsePayload reads the
 * same offsets back, so the two must change together. Constructors without values pass true to the
 * base, those with values pass false. Enumerated fields are set inside ParseGuarded, while plain
 * numbers are copied directly.
 */
#include "comm/AcquisitionModuleMessages.h"

#include "comm/LittleEndian.h"

#include <stdexcept>
#include <string>

namespace jov::motion::host::Messages {

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const C_RuntimeMode::NameTable& C_RuntimeMode::Names()
{
    static const NameTable names = {
        {0, "Not Running"},
        {1, "Idle Mode"},
        {2, "Armed For Trigger Mode"},
        {3, "Waiting For Trigger Mode"},
        {4, "Capturing Data Mode"},
        {5, "Post Capture Mode"},
    };
    return names;
}

const C_BufferStatus::NameTable& C_BufferStatus::Names()
{
    static const NameTable names = {
        {0, "Free/Unused"},
        {1, "Presently Being Filled"},
        {2, "Buffer Is Full"},
        {3, "Buffer Is Transferring Out"},
    };
    return names;
}

// --- RO_ModuleStatus

void RO_ModuleStatus::ParsePayload(const std::uint8_t* data, std::uint32_t)
{
    ParseGuarded([&] {
        runtimeMode_.Set(data[0]);
        // The two buffer states share one byte, first buffer in the low half: 0x21 means the first
        // is being filled (1) and the second is full (2).
        firstBuffer_.Set(data[1] & 0x0F);
        secondBuffer_.Set(data[1] >> 4);
    });
}

// --- RW_AcquisitionModeConfig

RW_AcquisitionModeConfig::RW_AcquisitionModeConfig() : AddressedMessage(true)
{}

RW_AcquisitionModeConfig::RW_AcquisitionModeConfig(DataAcquisition::E_DataAqDecimationRate decimationRate,
                                                   DataAcquisition::E_DataAqOperationalMode operationalMode)
    : AddressedMessage(false), decimationRate_(decimationRate), operationalMode_(operationalMode)
{}

std::unique_ptr<MessageBuffer> RW_AcquisitionModeConfig::Serialize()
{
    auto buffer = AddressedMessage::Serialize();
    // On the wire the mode comes before the rate, the reverse of the constructor's argument order.
    buffer->GetData()[0] = static_cast<std::uint8_t>(operationalMode_.Get());
    buffer->GetData()[1] = static_cast<std::uint8_t>(decimationRate_.Get());
    return buffer;
}

void RW_AcquisitionModeConfig::ParsePayload(const std::uint8_t* data, std::uint32_t)
{
    ParseGuarded([&] {
        decimationRate_.Set(data[1]);
        operationalMode_.Set(data[0]);
    });
}

// --- RW_EventTriggerConfig

namespace {

// The position is a count of 1/256 of the capture in bits 7..15.
constexpr int kPositionShift = 7;
// A count of 256 stands for 100 percent, which is why the position needs nine bits and not eight.
constexpr std::uint32_t kFullCapture = 0x100;

}  // namespace

RW_EventTriggerConfig::RW_EventTriggerConfig() : AddressedMessage(true)
{}

RW_EventTriggerConfig::RW_EventTriggerConfig(DataAcquisition::E_TriggerPolarity firstPolarity,
                                             DataAcquisition::E_TriggerPolarity secondPolarity,
                                             DataAcquisition::E_TriggerCombination combination, double positionPercent)
    : AddressedMessage(false), firstPolarity_(firstPolarity), secondPolarity_(secondPolarity), combination_(combination)
{
    // Written as a negated range test so that NaN is refused too: every comparison with NaN is
    // false.
    if (!(positionPercent >= 0.0 && positionPercent <= 100.0))
        throw std::out_of_range("Trigger Position must be between 0.0 and 100.0.");
    // The field holds a fraction, so 50 percent is stored as 0.5, a count of 128.
    position_ = FixedPoint9U8(positionPercent / 100.0);
}

std::unique_ptr<MessageBuffer> RW_EventTriggerConfig::Serialize()
{
    auto buffer = AddressedMessage::Serialize();
    // The masks keep each value inside its own bits. Polarities 1 and 0, combination value 3 and a
    // position count of 128 give 1 + 0 + 12 + 16384 = 0x400D. The largest position, 256, becomes
    // 0x8000 and still fits the 16-bit word.
    const std::uint32_t word = (firstPolarity_.Get() & 1u) | (secondPolarity_.Get() & 1u) << 1 |
                               (combination_.Get() & 0x1Fu) << 2 | position_.GetBits() << kPositionShift;
    PutU16(buffer->GetData(), static_cast<std::uint16_t>(word));
    return buffer;
}

void RW_EventTriggerConfig::ParsePayload(const std::uint8_t* data, std::uint32_t)
{
    const std::uint16_t word = GetU16(data);
    ParseGuarded([&] {
        firstPolarity_.Set(word & 1);
        secondPolarity_.Set((word >> 1) & 1);
        combination_.Set((word >> 2) & 0x1F);
    });
    // The shift drops the seven bits of the other fields: 0x400D gives 128. Nine bits can hold up
    // to 511, so counts from 257 on, such as 0x8080 with 257, have to be refused here.
    const std::uint32_t count = word >> kPositionShift;
    if (count > kFullCapture)
        throw ParseException("Trigger Position is out of range " + std::to_string(count) + " is greater than 0x100.",
                             0);
    position_ = FixedPoint9U8::FromBits(count);
}

// --- RW_TriggerConfig

RW_TriggerConfig::RW_TriggerConfig(E_TriggerNumber number) : RW_MessageBase(true), number_(number)
{}

// The trigger number is never written to the payload; it selects sub-index 4 or 5 and so decides
// which definition the message addresses.
RW_TriggerConfig::RW_TriggerConfig(E_TriggerNumber number, DataAcquisition::E_TriggerType type,
                                   DataAcquisition::E_HiResSignals signal, std::uint8_t firstParameter,
                                   std::uint8_t secondParameter, std::int64_t threshold)
    : RW_MessageBase(false), number_(number), type_(type), signal_(signal), firstParameter_(firstParameter),
      secondParameter_(secondParameter), threshold_(threshold)
{}

std::unique_ptr<MessageBuffer> RW_TriggerConfig::Serialize()
{
    auto buffer = RW_MessageBase::Serialize();
    std::uint8_t* data = buffer->GetData();
    data[0] = type_.Get();
    data[1] = signal_.Get();
    data[2] = firstParameter_;
    data[3] = secondParameter_;
    // The threshold starts at offset 8 of the 16 bytes; bytes 4 to 7 are not set here. The cast
    // keeps the bit pattern, so -1 travels as eight 0xFF bytes and ParsePayload's cast turns it
    // back into -1.
    PutU64(data + 8, static_cast<std::uint64_t>(threshold_));
    return buffer;
}

// Leaves number_ as the constructor set it, since the payload does not tell which trigger it
// describes.
void RW_TriggerConfig::ParsePayload(const std::uint8_t* data, std::uint32_t)
{
    ParseGuarded([&] {
        type_.Set(data[0]);
        signal_.Set(data[1]);
    });
    firstParameter_ = data[2];
    secondParameter_ = data[3];
    threshold_ = static_cast<std::int64_t>(GetU64(data + 8));
}

// --- RW_TraceTable

RW_TraceTable::RW_TraceTable() : AddressedMessage(true)
{}

RW_TraceTable::RW_TraceTable(const std::array<DataAcquisition::E_HiResSignals, kSignalCount>& signals)
    : AddressedMessage(false)
{
    // The position in the table is the byte offset in the payload, so the order of the signals
    // must be kept.
    for (std::size_t i = 0; i < kSignalCount; ++i)
        signals_[i] = DataAcquisition::HiResSignal(signals[i]);
}

std::unique_ptr<MessageBuffer> RW_TraceTable::Serialize()
{
    auto buffer = AddressedMessage::Serialize();
    for (std::size_t i = 0; i < kSignalCount; ++i)
        buffer->GetData()[i] = signals_[i].Get();
    return buffer;
}

// Returns a copy of the ids as plain numbers in table order, which later parsing does not change.
std::array<int, RW_TraceTable::kSignalCount> RW_TraceTable::GetSignalIds() const
{
    std::array<int, kSignalCount> ids{};
    for (std::size_t i = 0; i < kSignalCount; ++i)
        ids[i] = signals_[i].Get();
    return ids;
}

void RW_TraceTable::ParsePayload(const std::uint8_t* data, std::uint32_t)
{
    ParseGuarded([&] {
        for (std::size_t i = 0; i < kSignalCount; ++i)
            signals_[i].Set(data[i]);
    });
}

}  // namespace jov::motion::host::Messages
