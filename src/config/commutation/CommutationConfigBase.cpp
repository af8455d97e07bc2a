#include "config/commutation/CommutationConfigBase.h"

#include <stdexcept>
#include <string>

namespace jov::motion::drive::config {

namespace {

/// Rotor option and encoder presence from bits 3-5 of an incremental word.
void DecodeRotorFeedback(std::uint32_t raw, CommutationType type, bool& rotorOption, bool& hasEncoder)
{
    const std::uint32_t code = WordBits(raw, 3, 3);
    switch (type) {
        case CommutationType::Sinusoidal:
            if (code & 4u) {
                throw std::invalid_argument("Invalid Rotor Feedback Config - " + std::to_string(code) +
                                            " - for Sinusoidal Type.");
            }
            rotorOption = (code & 1u) != 0;
            hasEncoder = (code & 2u) != 0;
            return;
        case CommutationType::Induction:
            hasEncoder = true;
            rotorOption = code == 1;
            return;
        default:
            if (code > 2) {
                throw std::invalid_argument("Invalid Rotor Feedback Config - " + std::to_string(code) +
                                            " - for Brushed or Stepper Type.");
            }
            hasEncoder = code >= 1;
            rotorOption = code == 2;
            return;
    }
}

std::uint32_t EncodeRotorFeedback(CommutationType type, bool rotorOption, bool hasEncoder)
{
    switch (type) {
        case CommutationType::Sinusoidal: return (rotorOption ? 8u : 0u) + (hasEncoder ? 16u : 0u);
        case CommutationType::Induction: return rotorOption ? 8u : 0u;
        case CommutationType::Brushed:
        case CommutationType::Trapezoidal:
        case CommutationType::Stepper:
            if (rotorOption && hasEncoder) {
                return 16u;
            }
            return rotorOption || hasEncoder ? 8u : 0u;
    }
    return 0;
}

}  // namespace

void CheckEnumValue(std::uint32_t value, std::uint32_t maximum, const char* enumeration)
{
    if (value > maximum) {
        throw std::invalid_argument("Invalid Enum Value - " + std::to_string(value) + " - for " + enumeration + ".");
    }
}

void CheckFieldValue(std::uint32_t value, std::uint32_t maximum, const char* field)
{
    if (value > maximum) {
        throw std::invalid_argument("Invalid Field Value - " + std::to_string(value) + " - for " + field + ".");
    }
}

unsigned GetDefaultHallMask(int hallKind) noexcept
{
    switch (hallKind) {
        case 0: return 0xB7;
        case 1: return 0x7E;
        default: return 0;
    }
}

// --- CommutationConfigBase

CommutationConfigBase::CommutationConfigBase(std::uint32_t raw, int feedbackObject)
    : type_(DecodeEnum<CommutationType>(raw, 0, 3)), feedbackObject_(feedbackObject),
      polarity1_(DecodeEnum<Polarity>(raw, 6, 1)), polarity2_(DecodeEnum<Polarity>(raw, 7, 1))
{}

CommutationConfigBase::CommutationConfigBase(CommutationType type, int feedbackObject)
    : CommutationConfigBase(type, feedbackObject, Polarity{1}, Polarity{1})
{}

CommutationConfigBase::CommutationConfigBase(CommutationType type, int feedbackObject, Polarity polarity1,
                                             Polarity polarity2)
    : type_(CheckedEnum(type)), feedbackObject_(feedbackObject), polarity1_(CheckedEnum(polarity1)),
      polarity2_(CheckedEnum(polarity2))
{}

std::uint32_t CommutationConfigBase::RequireType(std::uint32_t raw, CommutationType type)
{
    if (DecodeEnum<CommutationType>(raw, 0, 3) != type) {
        throw std::invalid_argument("Invalid raw commutation config value: " + std::to_string(raw));
    }
    return raw;
}

std::uint32_t CommutationConfigBase::Encode() const
{
    return static_cast<std::uint32_t>(type_) | EnumBits(polarity1_) << 6 | EnumBits(polarity2_) << 7;
}

bool CommutationConfigBase::Equals(const CommutationConfigBase& other) const
{
    return type_ == other.type_ && feedbackObject_ == other.feedbackObject_ && polarity1_ == other.polarity1_ &&
           polarity2_ == other.polarity2_;
}

void CommutationConfigBase::SetPolarity1(Polarity polarity)
{
    polarity1_ = CheckedEnum(polarity);
}
void CommutationConfigBase::SetPolarity2(Polarity polarity)
{
    polarity2_ = CheckedEnum(polarity);
}

// --- IncCommutationConfigBase

IncCommutationConfigBase::IncCommutationConfigBase(std::uint32_t raw, int feedbackObject)
    : CommutationConfigBase(raw, feedbackObject), bit23Flag_(WordBits(raw, 23, 1))
{
    DecodeRotorFeedback(raw, GetType(), rotorOption_, hasEncoder_);
}

IncCommutationConfigBase::IncCommutationConfigBase(CommutationType type, int feedbackObject)
    : CommutationConfigBase(type, feedbackObject)
{}

IncCommutationConfigBase::IncCommutationConfigBase(CommutationType type, int feedbackObject, Polarity polarity1,
                                                   Polarity polarity2, std::uint32_t bit23Flag, bool rotorOption,
                                                   bool hasEncoder)
    : CommutationConfigBase(type, feedbackObject, polarity1, polarity2), rotorOption_(rotorOption),
      hasEncoder_(hasEncoder)
{
    SetBit23Flag(bit23Flag);
}

void IncCommutationConfigBase::SetBit23Flag(std::uint32_t flag)
{
    CheckFieldValue(flag, 1, "Bit23Flag");
    bit23Flag_ = flag;
}

std::uint32_t IncCommutationConfigBase::Encode() const
{
    return CommutationConfigBase::Encode() | bit23Flag_ << 23 |
           EncodeRotorFeedback(GetType(), rotorOption_, hasEncoder_);
}

bool IncCommutationConfigBase::Equals(const CommutationConfigBase& other) const
{
    const auto* inc = dynamic_cast<const IncCommutationConfigBase*>(&other);
    return inc != nullptr && CommutationConfigBase::Equals(other) && bit23Flag_ == inc->bit23Flag_ &&
           rotorOption_ == inc->rotorOption_;
}

// --- SerialCommutationConfigBase

SerialCommutationConfigBase::SerialCommutationConfigBase(std::uint32_t raw, int feedbackObject)
    : CommutationConfigBase(raw, feedbackObject), serialPolarity_(DecodeEnum<Polarity>(raw, 8, 1))
{}

SerialCommutationConfigBase::SerialCommutationConfigBase(CommutationType type, int feedbackObject)
    : CommutationConfigBase(type, feedbackObject)
{}

SerialCommutationConfigBase::SerialCommutationConfigBase(CommutationType type, int feedbackObject, Polarity polarity1,
                                                         Polarity polarity2, Polarity serialPolarity)
    : CommutationConfigBase(type, feedbackObject, polarity1, polarity2), serialPolarity_(CheckedEnum(serialPolarity))
{}

void SerialCommutationConfigBase::SetSerialPolarity(Polarity polarity)
{
    serialPolarity_ = CheckedEnum(polarity);
}

std::uint32_t SerialCommutationConfigBase::Encode() const
{
    return CommutationConfigBase::Encode() | EnumBits(serialPolarity_) << 8;
}

bool SerialCommutationConfigBase::Equals(const CommutationConfigBase& other) const
{
    const auto* serial = dynamic_cast<const SerialCommutationConfigBase*>(&other);
    return serial != nullptr && CommutationConfigBase::Equals(other) && serialPolarity_ == serial->serialPolarity_;
}

}  // namespace jov::motion::drive::config
