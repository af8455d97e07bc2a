/*
 * Turns a raw commutation word, or just a commutation type, into the configuration object that
 * fits the given motor-feedback object. Both entry points choose in two steps: the feedback object
 * picks the class family, then the type picks the class within it. The decoding path also tests
 * the word against a reserved mask given for that class before the class's own constructor checks
 * the fields. Callers own the result and must be ready for null; the decoding path can also throw.
 */
#include "config/commutation/CommutationConfigFactory.h"

#include "config/commutation/IncCommutationConfigs.h"
#include "config/commutation/SerialCommutationConfigs.h"

#include <stdexcept>
#include <string>

namespace jov::motion::drive::config {

namespace {

bool IsIncrementalObject(int feedbackObject)
{
    return feedbackObject == kIncrementalMotorFeedbackObjectId1 || feedbackObject == kIncrementalMotorFeedbackObjectId2;
}

/// Builds the class C from the word after refusing any bit the class reserves.
template <class C>
std::unique_ptr<CommutationConfigBase> Decode(std::uint32_t raw, int feedbackObject, std::uint32_t reservedMask)
{
    // Tested before construction, so a word with both a reserved bit and an out-of-range field
    // reports the reserved bit. For a brushed word 0x100 on object 124, bit 8 lies in the mask
    // 0xFF1FE107 and the message ends in 256, in decimal.
    if (raw & reservedMask) {
        throw std::invalid_argument("Invalid raw commutation config value: " + std::to_string(raw));
    }
    return std::make_unique<C>(raw, feedbackObject);
}

}  // namespace

std::unique_ptr<CommutationConfigBase> CreateCommutationConfig(std::uint32_t raw, int feedbackObject)
{
    // Decoded before the feedback object is looked at, so a type of 5 to 7 throws even for an
    // object that would otherwise give null.
    const auto type = DecodeEnum<CommutationType>(raw, 0, 3);
    if (IsIncrementalObject(feedbackObject)) {
        switch (type) {
            // Bits set in the mask are refused, so a new field in a class also needs its bits
            // cleared here. The brushed mask leaves bits 3 to 7, 9 to 12 and 21 to 23 free.
            case CommutationType::Brushed: return Decode<BrushedIncCommutationConfig>(raw, feedbackObject, 0xFF1FE107);
            case CommutationType::Trapezoidal: return Decode<TrapIncCommutationConfig>(raw, feedbackObject, 0x001FF106);
            case CommutationType::Sinusoidal: return Decode<SineIncCommutationConfig>(raw, feedbackObject, 0x00008105);
            case CommutationType::Induction:
                return Decode<InductionIncCommutationConfig>(raw, feedbackObject, 0xFF7FFF04);
            case CommutationType::Stepper: return Decode<StepperIncCommutationConfig>(raw, feedbackObject, 0xFF7E0103);
        }
    }
    if (feedbackObject == kSerialEncoderObjectId) {
        switch (type) {
            case CommutationType::Brushed:
                return Decode<BrushedSerialCommutationConfig>(raw, feedbackObject, 0xFFFFE037);
            case CommutationType::Sinusoidal:
                return Decode<SineSerialCommutationConfig>(raw, feedbackObject, 0xFFFC8E3D);
            case CommutationType::Induction:
                return Decode<InductionSerialCommutationConfig>(raw, feedbackObject, 0xFFFFFE3C);
            case CommutationType::Stepper:
                return Decode<StepperSerialCommutationConfig>(raw, feedbackObject, 0xFFFE0001);
            // Returns before any mask test, so the word's other bits don't matter here.
            case CommutationType::Trapezoidal: return nullptr;
        }
    }
    return nullptr;
}

std::unique_ptr<CommutationConfigBase> CreateDefaultCommutationConfig(CommutationType type, int feedbackObject)
{
    // The type isn't range-checked on this path: a number cast to a type outside the enumerators
    // matches no case and ends in null, where the decoding function would throw.
    if (IsIncrementalObject(feedbackObject)) {
        switch (type) {
            case CommutationType::Brushed: return std::make_unique<BrushedIncCommutationConfig>(feedbackObject);
            case CommutationType::Trapezoidal: return std::make_unique<TrapIncCommutationConfig>(feedbackObject);
            case CommutationType::Sinusoidal: return std::make_unique<SineIncCommutationConfig>(feedbackObject);
            case CommutationType::Induction: return std::make_unique<InductionIncCommutationConfig>(feedbackObject);
            case CommutationType::Stepper: return std::make_unique<StepperIncCommutationConfig>(feedbackObject);
        }
    }
    if (feedbackObject == kSerialEncoderObjectId) {
        switch (type) {
            case CommutationType::Brushed: return std::make_unique<BrushedSerialCommutationConfig>(feedbackObject);
            case CommutationType::Sinusoidal: return std::make_unique<SineSerialCommutationConfig>(feedbackObject);
            case CommutationType::Induction: return std::make_unique<InductionSerialCommutationConfig>(feedbackObject);
            case CommutationType::Stepper: return std::make_unique<StepperSerialCommutationConfig>(feedbackObject);
            case CommutationType::Trapezoidal: return nullptr;
        }
    }
    return nullptr;
}

}  // namespace jov::motion::drive::config
