#pragma once

#include "config/commutation/CommutationConfigBase.h"

namespace jov::motion::drive::config {

// The serial-encoder family's classes (no trapezoidal one). Constructors as in the incremental
// family: from a raw word, the default one, and one taking every field in order.

class BrushedSerialCommutationConfig : public SerialCommutationConfigBase {
public:
    BrushedSerialCommutationConfig(std::uint32_t raw, int feedbackObject);
    explicit BrushedSerialCommutationConfig(int feedbackObject);
    BrushedSerialCommutationConfig(int feedbackObject, Polarity polarity1, Polarity polarity2, Polarity serialPolarity,
                                   BrushedCommutationMethod method);

    /// Always sets bit 3, whatever the decoded word had.
    std::uint32_t Encode() const override;
    bool Equals(const CommutationConfigBase& other) const override;

    BrushedCommutationMethod GetMethod() const noexcept { return method_; }
    void SetMethod(BrushedCommutationMethod method) { method_ = CheckedEnum(method); }

private:
    BrushedCommutationMethod method_{4};
};

class SineSerialCommutationConfig : public SerialCommutationConfigBase {
public:
    SineSerialCommutationConfig(std::uint32_t raw, int feedbackObject);
    explicit SineSerialCommutationConfig(int feedbackObject);
    SineSerialCommutationConfig(int feedbackObject, Polarity polarity1, Polarity polarity2, Polarity serialPolarity,
                                CommutationLoopConfig loopConfig, CommutationStartupMode startupMode);

    std::uint32_t Encode() const override;
    bool Equals(const CommutationConfigBase& other) const override;

    CommutationLoopConfig GetLoopConfig() const noexcept { return loopConfig_; }
    CommutationStartupMode GetStartupMode() const noexcept { return startupMode_; }
    void SetLoopConfig(CommutationLoopConfig loopConfig) { loopConfig_ = CheckedEnum(loopConfig); }
    void SetStartupMode(CommutationStartupMode startupMode) { startupMode_ = CheckedEnum(startupMode); }

private:
    CommutationLoopConfig loopConfig_{0};
    CommutationStartupMode startupMode_{0};
};

class InductionSerialCommutationConfig : public SerialCommutationConfigBase {
public:
    InductionSerialCommutationConfig(std::uint32_t raw, int feedbackObject);
    explicit InductionSerialCommutationConfig(int feedbackObject);
    InductionSerialCommutationConfig(int feedbackObject, Polarity polarity1, Polarity polarity2,
                                     Polarity serialPolarity);
};

class StepperSerialCommutationConfig : public SerialCommutationConfigBase {
public:
    StepperSerialCommutationConfig(std::uint32_t raw, int feedbackObject);
    explicit StepperSerialCommutationConfig(int feedbackObject);
    StepperSerialCommutationConfig(int feedbackObject, Polarity polarity1, Polarity polarity2, Polarity serialPolarity,
                                   StepperType stepperType, bool encoderPresent, StepperCommutationMethod method,
                                   CommutationLoopConfig loopConfig);

    std::uint32_t Encode() const override;
    bool Equals(const CommutationConfigBase& other) const override;

    StepperType GetStepperType() const noexcept { return stepperType_; }
    bool IsEncoderPresent() const noexcept { return encoderPresent_; }
    StepperCommutationMethod GetMethod() const noexcept { return method_; }
    CommutationLoopConfig GetLoopConfig() const noexcept { return loopConfig_; }
    void SetStepperType(StepperType stepperType) { stepperType_ = CheckedEnum(stepperType); }
    void SetEncoderPresent(bool present) noexcept { encoderPresent_ = present; }
    void SetMethod(StepperCommutationMethod method) { method_ = CheckedEnum(method); }
    void SetLoopConfig(CommutationLoopConfig loopConfig) { loopConfig_ = CheckedEnum(loopConfig); }

private:
    StepperType stepperType_{0};
    bool encoderPresent_ = true;
    StepperCommutationMethod method_{0};
    CommutationLoopConfig loopConfig_{0};
};

}  // namespace jov::motion::drive::config
