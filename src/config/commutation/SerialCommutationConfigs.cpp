#include "config/commutation/SerialCommutationConfigs.h"

namespace jov::motion::drive::config {

namespace {
/// Bit 3: the encoder bit of the brushed and stepper classes.
constexpr std::uint32_t kEncoderBit = 1u << 3;
}  // namespace

// --- BrushedSerialCommutationConfig

BrushedSerialCommutationConfig::BrushedSerialCommutationConfig(std::uint32_t raw, int feedbackObject)
    : SerialCommutationConfigBase(RequireType(raw, CommutationType::Brushed), feedbackObject),
      method_(DecodeEnum<BrushedCommutationMethod>(raw, 9, 4))
{}

BrushedSerialCommutationConfig::BrushedSerialCommutationConfig(int feedbackObject)
    : SerialCommutationConfigBase(CommutationType::Brushed, feedbackObject)
{}

BrushedSerialCommutationConfig::BrushedSerialCommutationConfig(int feedbackObject, Polarity polarity1,
                                                               Polarity polarity2, Polarity serialPolarity,
                                                               BrushedCommutationMethod method)
    : SerialCommutationConfigBase(CommutationType::Brushed, feedbackObject, polarity1, polarity2, serialPolarity),
      method_(CheckedEnum(method))
{}

std::uint32_t BrushedSerialCommutationConfig::Encode() const
{
    return SerialCommutationConfigBase::Encode() | EnumBits(method_) << 9 | kEncoderBit;
}

bool BrushedSerialCommutationConfig::Equals(const CommutationConfigBase& other) const
{
    const auto* o = dynamic_cast<const BrushedSerialCommutationConfig*>(&other);
    return o != nullptr && SerialCommutationConfigBase::Equals(other) && method_ == o->method_;
}

// --- SineSerialCommutationConfig

SineSerialCommutationConfig::SineSerialCommutationConfig(std::uint32_t raw, int feedbackObject)
    : SerialCommutationConfigBase(RequireType(raw, CommutationType::Sinusoidal), feedbackObject),
      loopConfig_(DecodeEnum<CommutationLoopConfig>(raw, 13, 3)),
      startupMode_(DecodeEnum<CommutationStartupMode>(raw, 16, 2))
{}

SineSerialCommutationConfig::SineSerialCommutationConfig(int feedbackObject)
    : SerialCommutationConfigBase(CommutationType::Sinusoidal, feedbackObject)
{}

SineSerialCommutationConfig::SineSerialCommutationConfig(int feedbackObject, Polarity polarity1, Polarity polarity2,
                                                         Polarity serialPolarity, CommutationLoopConfig loopConfig,
                                                         CommutationStartupMode startupMode)
    : SerialCommutationConfigBase(CommutationType::Sinusoidal, feedbackObject, polarity1, polarity2, serialPolarity),
      loopConfig_(CheckedEnum(loopConfig)), startupMode_(CheckedEnum(startupMode))
{}

std::uint32_t SineSerialCommutationConfig::Encode() const
{
    return SerialCommutationConfigBase::Encode() | EnumBits(startupMode_) << 16 | EnumBits(loopConfig_) << 13;
}

bool SineSerialCommutationConfig::Equals(const CommutationConfigBase& other) const
{
    const auto* o = dynamic_cast<const SineSerialCommutationConfig*>(&other);
    return o != nullptr && SerialCommutationConfigBase::Equals(other) && startupMode_ == o->startupMode_ &&
           loopConfig_ == o->loopConfig_;
}

// --- InductionSerialCommutationConfig

InductionSerialCommutationConfig::InductionSerialCommutationConfig(std::uint32_t raw, int feedbackObject)
    : SerialCommutationConfigBase(RequireType(raw, CommutationType::Induction), feedbackObject)
{}

InductionSerialCommutationConfig::InductionSerialCommutationConfig(int feedbackObject)
    : SerialCommutationConfigBase(CommutationType::Induction, feedbackObject)
{}

InductionSerialCommutationConfig::InductionSerialCommutationConfig(int feedbackObject, Polarity polarity1,
                                                                   Polarity polarity2, Polarity serialPolarity)
    : SerialCommutationConfigBase(CommutationType::Induction, feedbackObject, polarity1, polarity2, serialPolarity)
{}

// --- StepperSerialCommutationConfig

StepperSerialCommutationConfig::StepperSerialCommutationConfig(std::uint32_t raw, int feedbackObject)
    : SerialCommutationConfigBase(RequireType(raw, CommutationType::Stepper), feedbackObject),
      stepperType_(DecodeEnum<StepperType>(raw, 16, 1)), encoderPresent_(WordBits(raw, 3, 3) != 0),
      method_(DecodeEnum<StepperCommutationMethod>(raw, 9, 4)),
      loopConfig_(DecodeEnum<CommutationLoopConfig>(raw, 13, 3))
{}

StepperSerialCommutationConfig::StepperSerialCommutationConfig(int feedbackObject)
    : SerialCommutationConfigBase(CommutationType::Stepper, feedbackObject)
{}

StepperSerialCommutationConfig::StepperSerialCommutationConfig(int feedbackObject, Polarity polarity1,
                                                               Polarity polarity2, Polarity serialPolarity,
                                                               StepperType stepperType, bool encoderPresent,
                                                               StepperCommutationMethod method,
                                                               CommutationLoopConfig loopConfig)
    : SerialCommutationConfigBase(CommutationType::Stepper, feedbackObject, polarity1, polarity2, serialPolarity),
      stepperType_(CheckedEnum(stepperType)), encoderPresent_(encoderPresent), method_(CheckedEnum(method)),
      loopConfig_(CheckedEnum(loopConfig))
{}

std::uint32_t StepperSerialCommutationConfig::Encode() const
{
    return SerialCommutationConfigBase::Encode() | (encoderPresent_ ? kEncoderBit : 0u) | EnumBits(method_) << 9 |
           EnumBits(loopConfig_) << 13 | EnumBits(stepperType_) << 16;
}

bool StepperSerialCommutationConfig::Equals(const CommutationConfigBase& other) const
{
    const auto* o = dynamic_cast<const StepperSerialCommutationConfig*>(&other);
    return o != nullptr && SerialCommutationConfigBase::Equals(other) && stepperType_ == o->stepperType_ &&
           encoderPresent_ == o->encoderPresent_ && method_ == o->method_ && loopConfig_ == o->loopConfig_;
}

}  // namespace jov::motion::drive::config
