/*
 * Packs the settings of incremental-encoder motors into commutation words and unpacks them, with
 * range checks at each way in. A raw word first passes RequireType while the base is built, and
 * only then are the class's own fields cut out of it. Encode goes the other way: the family base
 * supplies its bits and the class ORs its own on top, which works because the fields don't
 * overlap. A field's position therefore appears in both the raw constructor and Encode, and the
 * two must change together. Setters check first and assign afterwards, so a refused value leaves
 * the object as it was.
 */
#include "config/commutation/IncCommutationConfigs.h"

#include <stdexcept>

namespace jov::motion::drive::config {

namespace {

// The shifts in Encode don't mask, so a larger value would spill into the neighbouring field: 2
// shifted to bit 21 would set bit 22, the other source select. Both selects share one field name,
// so the exception doesn't tell which was wrong.
std::uint32_t CheckedSourceSelect(std::uint32_t value)
{
    CheckFieldValue(value, 1, "SourceSelect");
    return value;
}

// The mask fills the top eight bits of the word. Without this check 0x100 shifted by 24 would drop
// out of 32 bits and encode as an empty mask.
std::uint32_t CheckedHallStateMask(std::uint32_t mask)
{
    CheckFieldValue(mask, 0xFF, "HallStateMask");
    return mask;
}

constexpr int kSourceSelect1Bit = 21;
constexpr int kSourceSelect2Bit = 22;
constexpr int kHallStateMaskBit = 24;

// Both values must already be 0 or 1. Selects (1, 0) give 0x200000, (0, 1) give 0x400000 and (1,
// 1) give 0x600000.
std::uint32_t SourceSelectBits(std::uint32_t sourceSelect1, std::uint32_t sourceSelect2)
{
    return sourceSelect1 << kSourceSelect1Bit | sourceSelect2 << kSourceSelect2Bit;
}

}  // namespace

// --- BrushedIncCommutationConfig

BrushedIncCommutationConfig::BrushedIncCommutationConfig(std::uint32_t raw, int feedbackObject)
    : IncCommutationConfigBase(RequireType(raw, CommutationType::Brushed), feedbackObject),
      method_(DecodeEnum<BrushedCommutationMethod>(raw, 9, 4)), sourceSelect1_(WordBits(raw, kSourceSelect1Bit, 1)),
      sourceSelect2_(WordBits(raw, kSourceSelect2Bit, 1))
{}

// Sets none of the class's own fields, so the initializers in the class definition decide the
// defaults. The family default has an encoder, which is what lets both source selects start at 0.
BrushedIncCommutationConfig::BrushedIncCommutationConfig(int feedbackObject)
    : IncCommutationConfigBase(CommutationType::Brushed, feedbackObject)
{}

// Each field is checked on its own for range. The rule that ties a source select to the encoder is
// applied by the two select setters, not here.
BrushedIncCommutationConfig::BrushedIncCommutationConfig(int feedbackObject, Polarity polarity1, Polarity polarity2,
                                                         std::uint32_t bit23Flag, bool rotorOption, bool hasEncoder,
                                                         BrushedCommutationMethod method, std::uint32_t sourceSelect1,
                                                         std::uint32_t sourceSelect2)
    : IncCommutationConfigBase(CommutationType::Brushed, feedbackObject, polarity1, polarity2, bit23Flag, rotorOption,
                               hasEncoder),
      method_(CheckedEnum(method)), sourceSelect1_(CheckedSourceSelect(sourceSelect1)),
      sourceSelect2_(CheckedSourceSelect(sourceSelect2))
{}

// The method takes bits 9 to 12. With the default method 4 and both selects 0, this class adds 4
// << 9 = 0x800 to the family's bits.
std::uint32_t BrushedIncCommutationConfig::Encode() const
{
    return IncCommutationConfigBase::Encode() | EnumBits(method_) << 9 |
           SourceSelectBits(sourceSelect1_, sourceSelect2_);
}

// The pointer form of dynamic_cast gives null for another class instead of throwing, and the null
// test comes first so that the field comparisons never dereference it.
bool BrushedIncCommutationConfig::Equals(const CommutationConfigBase& other) const
{
    const auto* o = dynamic_cast<const BrushedIncCommutationConfig*>(&other);
    return o != nullptr && IncCommutationConfigBase::Equals(other) && HasEncoder() == o->HasEncoder() &&
           method_ == o->method_ && sourceSelect1_ == o->sourceSelect1_ && sourceSelect2_ == o->sourceSelect2_;
}

// Both selects are reset whatever the argument is, even when the flag doesn't change, so call this
// before choosing the selects. Turning the encoder off and on again doesn't bring back an earlier
// select of 0; it has to be set anew.
void BrushedIncCommutationConfig::SetHasEncoder(bool hasEncoder)
{
    StoreHasEncoder(hasEncoder);
    sourceSelect1_ = 1;
    sourceSelect2_ = 1;
}

namespace {
// The encoder rule is tested first, then the range. Without an encoder, 0 gives the encoder
// message, 2 gives the range message and 1 is the one value accepted; with an encoder both 0 and 1
// pass.
std::uint32_t CheckedBrushedSourceSelect(std::uint32_t value, bool hasEncoder)
{
    if (!hasEncoder && value == 0) {
        throw std::invalid_argument("SourceSelect must be None if HasEncoder = false.");
    }
    return CheckedSourceSelect(value);
}
}  // namespace

void BrushedIncCommutationConfig::SetSourceSelect1(std::uint32_t value)
{
    sourceSelect1_ = CheckedBrushedSourceSelect(value, HasEncoder());
}

void BrushedIncCommutationConfig::SetSourceSelect2(std::uint32_t value)
{
    sourceSelect2_ = CheckedBrushedSourceSelect(value, HasEncoder());
}

// --- TrapIncCommutationConfig

TrapIncCommutationConfig::TrapIncCommutationConfig(std::uint32_t raw, int feedbackObject)
    : IncCommutationConfigBase(RequireType(raw, CommutationType::Trapezoidal), feedbackObject),
      method_(DecodeEnum<TrapCommutationMethod>(raw, 9, 4)), hallStateMask_(WordBits(raw, kHallStateMaskBit, 8)),
      sourceSelect2_(WordBits(raw, kSourceSelect2Bit, 1)), sourceSelect1_(WordBits(raw, kSourceSelect1Bit, 1))
{}

// The hall mask starts at GetDefaultHallMask(1), not at 0, so a default object already enables
// states 1 to 6.
TrapIncCommutationConfig::TrapIncCommutationConfig(int feedbackObject)
    : IncCommutationConfigBase(CommutationType::Trapezoidal, feedbackObject)
{}

// The source selects come in the order 2, then 1, the reverse of the brushed constructor. Both are
// plain integers, so swapped arguments compile without an error.
TrapIncCommutationConfig::TrapIncCommutationConfig(int feedbackObject, Polarity polarity1, Polarity polarity2,
                                                   std::uint32_t bit23Flag, bool rotorOption, bool hasEncoder,
                                                   TrapCommutationMethod method, std::uint32_t hallStateMask,
                                                   std::uint32_t sourceSelect2, std::uint32_t sourceSelect1)
    : IncCommutationConfigBase(CommutationType::Trapezoidal, feedbackObject, polarity1, polarity2, bit23Flag,
                               rotorOption, hasEncoder),
      method_(CheckedEnum(method)), hallStateMask_(CheckedHallStateMask(hallStateMask)),
      sourceSelect2_(CheckedSourceSelect(sourceSelect2)), sourceSelect1_(CheckedSourceSelect(sourceSelect1))
{}

// The method takes bits 9 to 12 and the hall mask bits 24 to 31. A default object contributes 0x7E
// << 24 = 0x7E000000 here, as its method and selects are 0.
std::uint32_t TrapIncCommutationConfig::Encode() const
{
    return IncCommutationConfigBase::Encode() | EnumBits(method_) << 9 | hallStateMask_ << kHallStateMaskBit |
           SourceSelectBits(sourceSelect1_, sourceSelect2_);
}

bool TrapIncCommutationConfig::Equals(const CommutationConfigBase& other) const
{
    const auto* o = dynamic_cast<const TrapIncCommutationConfig*>(&other);
    return o != nullptr && IncCommutationConfigBase::Equals(other) && HasEncoder() == o->HasEncoder() &&
           method_ == o->method_ && hallStateMask_ == o->hallStateMask_ && sourceSelect1_ == o->sourceSelect1_ &&
           sourceSelect2_ == o->sourceSelect2_;
}

// A mask of 0 is in range and accepted, which leaves no hall state enabled.
void TrapIncCommutationConfig::SetHallStateMask(std::uint32_t mask)
{
    hallStateMask_ = CheckedHallStateMask(mask);
}
void TrapIncCommutationConfig::SetSourceSelect1(std::uint32_t value)
{
    sourceSelect1_ = CheckedSourceSelect(value);
}
void TrapIncCommutationConfig::SetSourceSelect2(std::uint32_t value)
{
    sourceSelect2_ = CheckedSourceSelect(value);
}

// --- SineIncCommutationConfig

SineIncCommutationConfig::SineIncCommutationConfig(std::uint32_t raw, int feedbackObject)
    : IncCommutationConfigBase(RequireType(raw, CommutationType::Sinusoidal), feedbackObject),
      phaseSync_(DecodeEnum<PhaseSyncConfig>(raw, 18, 3)), hallStateMask_(WordBits(raw, kHallStateMaskBit, 8)),
      loopConfig_(DecodeEnum<CommutationLoopConfig>(raw, 13, 3)),
      startupMode_(DecodeEnum<CommutationStartupMode>(raw, 16, 2)), sourceSelect2_(WordBits(raw, kSourceSelect2Bit, 1)),
      sourceSelect1_(WordBits(raw, kSourceSelect1Bit, 1))
{}

SineIncCommutationConfig::SineIncCommutationConfig(int feedbackObject)
    : IncCommutationConfigBase(CommutationType::Sinusoidal, feedbackObject)
{}

// The three enumerations are distinct types, so mixing them up fails to compile, but the hall mask
// and the two selects are bare integers that must be passed in the declared order.
SineIncCommutationConfig::SineIncCommutationConfig(int feedbackObject, Polarity polarity1, Polarity polarity2,
                                                   std::uint32_t bit23Flag, bool rotorOption, bool hasEncoder,
                                                   PhaseSyncConfig phaseSync, std::uint32_t hallStateMask,
                                                   CommutationLoopConfig loopConfig, CommutationStartupMode startupMode,
                                                   std::uint32_t sourceSelect2, std::uint32_t sourceSelect1)
    : IncCommutationConfigBase(CommutationType::Sinusoidal, feedbackObject, polarity1, polarity2, bit23Flag,
                               rotorOption, hasEncoder),
      phaseSync_(CheckedEnum(phaseSync)), hallStateMask_(CheckedHallStateMask(hallStateMask)),
      loopConfig_(CheckedEnum(loopConfig)), startupMode_(CheckedEnum(startupMode)),
      sourceSelect2_(CheckedSourceSelect(sourceSelect2)), sourceSelect1_(CheckedSourceSelect(sourceSelect1))
{}

// The loop takes bits 13 to 15, the startup mode 16 and 17, and the phase sync 18 to 20. With loop
// 1, startup 1, phase sync 2, mask 0x7E and selects 0 the class adds 0x2000 + 0x10000 + 0x80000 +
// 0x7E000000 = 0x7E092000.
std::uint32_t SineIncCommutationConfig::Encode() const
{
    return IncCommutationConfigBase::Encode() | EnumBits(phaseSync_) << 18 | hallStateMask_ << kHallStateMaskBit |
           EnumBits(loopConfig_) << 13 | EnumBits(startupMode_) << 16 |
           SourceSelectBits(sourceSelect1_, sourceSelect2_);
}

// A field added to the class has to be added here as well, or two objects that differ only in it
// compare as equal.
bool SineIncCommutationConfig::Equals(const CommutationConfigBase& other) const
{
    const auto* o = dynamic_cast<const SineIncCommutationConfig*>(&other);
    return o != nullptr && IncCommutationConfigBase::Equals(other) && phaseSync_ == o->phaseSync_ &&
           hallStateMask_ == o->hallStateMask_ && loopConfig_ == o->loopConfig_ && startupMode_ == o->startupMode_ &&
           sourceSelect1_ == o->sourceSelect1_ && sourceSelect2_ == o->sourceSelect2_ &&
           HasEncoder() == o->HasEncoder();
}

void SineIncCommutationConfig::SetHallStateMask(std::uint32_t mask)
{
    hallStateMask_ = CheckedHallStateMask(mask);
}
void SineIncCommutationConfig::SetSourceSelect1(std::uint32_t value)
{
    sourceSelect1_ = CheckedSourceSelect(value);
}
void SineIncCommutationConfig::SetSourceSelect2(std::uint32_t value)
{
    sourceSelect2_ = CheckedSourceSelect(value);
}

// --- InductionIncCommutationConfig

InductionIncCommutationConfig::InductionIncCommutationConfig(std::uint32_t raw, int feedbackObject)
    : IncCommutationConfigBase(RequireType(raw, CommutationType::Induction), feedbackObject)
{}

// With no fields of its own, the class relies on the family base for the whole state, and for
// Encode and Equals too.
InductionIncCommutationConfig::InductionIncCommutationConfig(int feedbackObject)
    : IncCommutationConfigBase(CommutationType::Induction, feedbackObject)
{}

InductionIncCommutationConfig::InductionIncCommutationConfig(int feedbackObject, Polarity polarity1, Polarity polarity2,
                                                             std::uint32_t bit23Flag, bool rotorOption, bool hasEncoder)
    : IncCommutationConfigBase(CommutationType::Induction, feedbackObject, polarity1, polarity2, bit23Flag, rotorOption,
                               hasEncoder)
{}

// --- StepperIncCommutationConfig

StepperIncCommutationConfig::StepperIncCommutationConfig(std::uint32_t raw, int feedbackObject)
    : IncCommutationConfigBase(RequireType(raw, CommutationType::Stepper), feedbackObject),
      loopConfig_(DecodeEnum<CommutationLoopConfig>(raw, 13, 3)),
      method_(DecodeEnum<StepperCommutationMethod>(raw, 9, 4)), stepperType_(DecodeEnum<StepperType>(raw, 16, 1))
{}

StepperIncCommutationConfig::StepperIncCommutationConfig(int feedbackObject)
    : IncCommutationConfigBase(CommutationType::Stepper, feedbackObject)
{}

StepperIncCommutationConfig::StepperIncCommutationConfig(int feedbackObject, Polarity polarity1, Polarity polarity2,
                                                         std::uint32_t bit23Flag, bool rotorOption, bool hasEncoder,
                                                         CommutationLoopConfig loopConfig,
                                                         StepperCommutationMethod method, StepperType stepperType)
    : IncCommutationConfigBase(CommutationType::Stepper, feedbackObject, polarity1, polarity2, bit23Flag, rotorOption,
                               hasEncoder),
      loopConfig_(CheckedEnum(loopConfig)), method_(CheckedEnum(method)), stepperType_(CheckedEnum(stepperType))
{}

// The method takes bits 9 to 12, the loop 13 to 15 and the stepper type bit 16. Method 3, loop 4
// and type 1 add 0x600 + 0x8000 + 0x10000 = 0x18600.
std::uint32_t StepperIncCommutationConfig::Encode() const
{
    return IncCommutationConfigBase::Encode() | EnumBits(loopConfig_) << 13 | EnumBits(method_) << 9 |
           EnumBits(stepperType_) << 16;
}

bool StepperIncCommutationConfig::Equals(const CommutationConfigBase& other) const
{
    const auto* o = dynamic_cast<const StepperIncCommutationConfig*>(&other);
    return o != nullptr && IncCommutationConfigBase::Equals(other) && method_ == o->method_ &&
           loopConfig_ == o->loopConfig_ && stepperType_ == o->stepperType_ && HasEncoder() == o->HasEncoder();
}

}  // namespace jov::motion::drive::config
