/*
 * Declares value classes that hold an incremental-encoder motor's commutation settings, one class
 * for each commutation type. The shared fields live in the family base, and each class adds the
 * fields its type needs and extends Encode and Equals where it has any. Enumeration setters go
 * through CheckedEnum inline, while the integer ones are checked in the source file. The
 * initializers on the private fields are the defaults that the one-argument constructors give; the
 * other constructors replace them.
 */
#pragma once

#include "config/commutation/CommutationConfigBase.h"

namespace jov::motion::drive::config {

// The incremental-encoder family's classes, one per commutation type. Each has three
// constructors: from a raw word (decoding it; throws std::invalid_argument for a word of another
// type or a field out of range), the default one for a feedback object, and one taking every
// field in order, base fields first.

class BrushedIncCommutationConfig : public IncCommutationConfigBase {
public:
    // The factory builds each class through this signature, word first and object second. Both are
    // integers, so swapped arguments would convert silently.
    BrushedIncCommutationConfig(std::uint32_t raw, int feedbackObject);
    // The single argument is the feedback object, not a word: passing 124 gives the defaults for
    // object 124 and decodes nothing. Being explicit keeps a bare integer from turning into a
    // configuration.
    explicit BrushedIncCommutationConfig(int feedbackObject);
    BrushedIncCommutationConfig(int feedbackObject, Polarity polarity1, Polarity polarity2, std::uint32_t bit23Flag,
                                bool rotorOption, bool hasEncoder, BrushedCommutationMethod method,
                                std::uint32_t sourceSelect1, std::uint32_t sourceSelect2);

    std::uint32_t Encode() const override;
    bool Equals(const CommutationConfigBase& other) const override;

    BrushedCommutationMethod GetMethod() const noexcept { return method_; }
    std::uint32_t GetSourceSelect1() const noexcept { return sourceSelect1_; }
    std::uint32_t GetSourceSelect2() const noexcept { return sourceSelect2_; }
    // A negative number cast to the enumeration is refused as well, because the check sees it as a
    // large unsigned value. On a throw the old method stays.
    void SetMethod(BrushedCommutationMethod method) { method_ = CheckedEnum(method); }
    /// Also sets both source selects to 1 (none).
    void SetHasEncoder(bool hasEncoder);
    /// A source select of 0 needs an encoder: without one, 0 throws std::invalid_argument
    /// "SourceSelect must be None if HasEncoder = false." and nothing changes.
    void SetSourceSelect1(std::uint32_t value);
    // Follows the same encoder rule as the first select; each is checked without regard to the
    // other's value.
    void SetSourceSelect2(std::uint32_t value);

private:
    // Unlike the method fields of the trapezoidal and stepper classes, this one doesn't start at
    // 0.
    BrushedCommutationMethod method_{4};
    std::uint32_t sourceSelect1_ = 0;
    std::uint32_t sourceSelect2_ = 0;
};

// Adds a commutation method, a hall-state mask and two source selects. Here the selects are
// checked for range alone and don't depend on the encoder flag, which has no public setter in this
// class.
class TrapIncCommutationConfig : public IncCommutationConfigBase {
public:
    TrapIncCommutationConfig(std::uint32_t raw, int feedbackObject);
    explicit TrapIncCommutationConfig(int feedbackObject);
    TrapIncCommutationConfig(int feedbackObject, Polarity polarity1, Polarity polarity2, std::uint32_t bit23Flag,
                             bool rotorOption, bool hasEncoder, TrapCommutationMethod method,
                             std::uint32_t hallStateMask, std::uint32_t sourceSelect2, std::uint32_t sourceSelect1);

    std::uint32_t Encode() const override;
    bool Equals(const CommutationConfigBase& other) const override;

    TrapCommutationMethod GetMethod() const noexcept { return method_; }
    std::uint32_t GetHallStateMask() const noexcept { return hallStateMask_; }
    std::uint32_t GetSourceSelect1() const noexcept { return sourceSelect1_; }
    std::uint32_t GetSourceSelect2() const noexcept { return sourceSelect2_; }
    void SetMethod(TrapCommutationMethod method) { method_ = CheckedEnum(method); }
    void SetHallStateMask(std::uint32_t mask);
    void SetSourceSelect1(std::uint32_t value);
    void SetSourceSelect2(std::uint32_t value);

private:
    TrapCommutationMethod method_{0};
    // Evaluates to 0x7E, which enables states 1 to 6 and leaves 0 and 7 off.
    std::uint32_t hallStateMask_ = GetDefaultHallMask(1);
    // Declared before the first select, and members are initialized in declaration order, so the
    // constructors' initializer lists keep this order too.
    std::uint32_t sourceSelect2_ = 0;
    std::uint32_t sourceSelect1_ = 0;
};

// Has the most fields of the family: phase sync, loop and startup mode besides the hall mask and
// selects. They are independent of each other, so the setters can be called in any order.
class SineIncCommutationConfig : public IncCommutationConfigBase {
public:
    SineIncCommutationConfig(std::uint32_t raw, int feedbackObject);
    explicit SineIncCommutationConfig(int feedbackObject);
    SineIncCommutationConfig(int feedbackObject, Polarity polarity1, Polarity polarity2, std::uint32_t bit23Flag,
                             bool rotorOption, bool hasEncoder, PhaseSyncConfig phaseSync, std::uint32_t hallStateMask,
                             CommutationLoopConfig loopConfig, CommutationStartupMode startupMode,
                             std::uint32_t sourceSelect2, std::uint32_t sourceSelect1);

    std::uint32_t Encode() const override;
    bool Equals(const CommutationConfigBase& other) const override;

    PhaseSyncConfig GetPhaseSync() const noexcept { return phaseSync_; }
    std::uint32_t GetHallStateMask() const noexcept { return hallStateMask_; }
    CommutationLoopConfig GetLoopConfig() const noexcept { return loopConfig_; }
    CommutationStartupMode GetStartupMode() const noexcept { return startupMode_; }
    std::uint32_t GetSourceSelect1() const noexcept { return sourceSelect1_; }
    std::uint32_t GetSourceSelect2() const noexcept { return sourceSelect2_; }
    void SetPhaseSync(PhaseSyncConfig phaseSync) { phaseSync_ = CheckedEnum(phaseSync); }
    void SetHallStateMask(std::uint32_t mask);
    void SetLoopConfig(CommutationLoopConfig loopConfig) { loopConfig_ = CheckedEnum(loopConfig); }
    // The field is two bits wide and could hold 3, but the range ends at 2, so 3 throws here just
    // as it does when decoded from a word.
    void SetStartupMode(CommutationStartupMode startupMode) { startupMode_ = CheckedEnum(startupMode); }
    void SetSourceSelect1(std::uint32_t value);
    void SetSourceSelect2(std::uint32_t value);

private:
    PhaseSyncConfig phaseSync_{0};
    // Starts from the same default mask as the trapezoidal class, 0x7E.
    std::uint32_t hallStateMask_ = GetDefaultHallMask(1);
    CommutationLoopConfig loopConfig_{0};
    CommutationStartupMode startupMode_{0};
    std::uint32_t sourceSelect2_ = 0;
    std::uint32_t sourceSelect1_ = 0;
};

/// Adds nothing to its family: an induction motor always has an encoder.
class InductionIncCommutationConfig : public IncCommutationConfigBase {
public:
    InductionIncCommutationConfig(std::uint32_t raw, int feedbackObject);
    explicit InductionIncCommutationConfig(int feedbackObject);
    // The encoder flag is still a parameter and is handed on to the family base as given.
    InductionIncCommutationConfig(int feedbackObject, Polarity polarity1, Polarity polarity2, std::uint32_t bit23Flag,
                                  bool rotorOption, bool hasEncoder);
};

// Adds a loop configuration, a method and a stepper type. It holds no hall mask or source selects,
// so its Encode leaves those bits clear.
class StepperIncCommutationConfig : public IncCommutationConfigBase {
public:
    StepperIncCommutationConfig(std::uint32_t raw, int feedbackObject);
    explicit StepperIncCommutationConfig(int feedbackObject);
    StepperIncCommutationConfig(int feedbackObject, Polarity polarity1, Polarity polarity2, std::uint32_t bit23Flag,
                                bool rotorOption, bool hasEncoder, CommutationLoopConfig loopConfig,
                                StepperCommutationMethod method, StepperType stepperType);

    std::uint32_t Encode() const override;
    bool Equals(const CommutationConfigBase& other) const override;

    CommutationLoopConfig GetLoopConfig() const noexcept { return loopConfig_; }
    StepperCommutationMethod GetMethod() const noexcept { return method_; }
    StepperType GetStepperType() const noexcept { return stepperType_; }
    void SetLoopConfig(CommutationLoopConfig loopConfig) { loopConfig_ = CheckedEnum(loopConfig); }
    void SetMethod(StepperCommutationMethod method) { method_ = CheckedEnum(method); }
    // The type takes a single bit and both of its values are valid, so decoding a word can't fail
    // on this field; the check matters for values cast by callers.
    void SetStepperType(StepperType stepperType) { stepperType_ = CheckedEnum(stepperType); }

private:
    // All three fields start at 0, so a default stepper object adds no bits of its own to the
    // family's word.
    CommutationLoopConfig loopConfig_{0};
    StepperCommutationMethod method_{0};
    StepperType stepperType_{0};
};

}  // namespace jov::motion::drive::config
