/*
 * Models the non-move items of a motion program's steps, together with the compare, transition and
 * modify operators they use. An item is created by its class or by MakeAction from a step code,
 * filled in through setters, and then checked with IsValid, since the setters refuse nothing.
 * Actions own their operators through unique_ptr but refer to steps and items of the program by
 * plain pointers. Tests and waits share the outcome handling of Test, and calculations share a
 * target and an operation. Selectors and targets use one number past their usable range as "not
 * used", and start there.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace jov::motion::drive::programs {
// Held here only as pointers, so declarations suffice; Actions.cpp calls their members and needs
// the full types from MotionCache.h.
class SequenceStep;
class Step;
}  // namespace jov::motion::drive::programs

namespace jov::motion::drive::programs::action {

// ---- Operators owned by the actions -------------------------------------------------------------

/// Bit-set operators; kind 0 modify, 1 transition, 2 compare.
class BitSetOperator {
public:
    explicit BitSetOperator(int kind) : kind_(kind) {}
    // Must be virtual, because BitSetWait destroys its condition through a pointer to this base.
    virtual ~BitSetOperator() = default;
    // Compares the kind alone; the derived operators override it to compare their own fields as
    // well.
    virtual bool Equals(const BitSetOperator& other) const { return kind_ == other.kind_; }
    // Tells the holder of a base pointer which class it has, as with the condition of a
    // BitSetWait, before casting down.
    int Kind() const { return kind_; }

private:
    int kind_;
};

/// 0 any selected bit set, 1 any selected bit clear, 2 the selected bits equal the pattern, 3 differ.
class BitSetCompare : public BitSetOperator {
public:
    // The 2 passed to the base is the operator kind, and the default code 2 is the comparison
    // "equals the pattern"; the two numbers are unrelated.
    explicit BitSetCompare(int code = 2) : BitSetOperator(2), code_(code) {}
    bool Equals(const BitSetOperator& other) const override;
    int Code() const { return code_; }
    void SetCode(int code) { code_ = code; }

private:
    int code_;
};

/// Edge 0 rising, 1 falling; the drive's first evaluation only records the value.
class BitSetTransition : public BitSetOperator {
public:
    explicit BitSetTransition(int edge = 0) : BitSetOperator(1), edge_(edge) {}
    bool Equals(const BitSetOperator& other) const override;
    int Edge() const { return edge_; }
    void SetEdge(int edge) { edge_ = edge; }

private:
    int edge_;
};

/// Operation 0 assign, 1 or, 2 and, 3 exclusive or, 4 none; flag bit 0 inverts the operand.
class BitSetModify : public BitSetOperator {
public:
    // The default operation is assign, so a calculation holding a default BitSetModify passes the
    // operation check at once, unlike one holding a default DataModify.
    explicit BitSetModify(int operation = 0, int flags = 0) : BitSetOperator(0), operation_(operation), flags_(flags) {}
    bool Equals(const BitSetOperator& other) const override;
    int Operation() const { return operation_; }
    int Flags() const { return flags_; }
    void SetOperation(int operation) { operation_ = operation; }
    void SetFlags(int flags) { flags_ = flags; }

private:
    int operation_;
    int flags_;
};

/// Data operators; kind 0 compare, 1 modify.
class DataOperator {
public:
    explicit DataOperator(int kind) : kind_(kind) {}
    virtual ~DataOperator() = default;
    virtual bool Equals(const DataOperator& other) const { return kind_ == other.kind_; }
    int Kind() const { return kind_; }

private:
    int kind_;
};

/// With x the first and y the second value: 0 y<x, 1 x<y, 2 x>=y, 3 y>=x, 4 x=y, 5 x!=y, 6 none.
class DataCompare : public DataOperator {
public:
    // The default 6 compares nothing, and RegisterWait::IsValid refuses it, so choose a code here
    // or through SetCode.
    explicit DataCompare(int code = 6) : DataOperator(0), code_(code) {}
    bool Equals(const DataOperator& other) const override;
    int Code() const { return code_; }
    void SetCode(int code) { code_ = code; }

private:
    int code_;
};

/// Operation 0 assign, 1 add, 2 multiply, 3 divide, 4 remainder, 5 none; flag bit 0 negates the
/// operand, bit 1 takes its absolute value first.
class DataModify : public DataOperator {
public:
    // There are no setters: to change the operation or flags, build a new object and hand it to
    // RegCalculation::SetOperation. The default 5 makes the calculation invalid.
    explicit DataModify(int operation = 5, int flags = 0) : DataOperator(1), operation_(operation), flags_(flags) {}
    bool Equals(const DataOperator& other) const override;
    int Operation() const { return operation_; }
    int Flags() const { return flags_; }

private:
    int operation_;
    int flags_;
};

// ---- Actions -----------------------------------------------------------------------------------

/// Every step item other than a move. The kind code is the item's step code.
class Action {
public:
    // The values are the step codes MakeAction switches on, so do not renumber them. 2, 4, 5, 11,
    // 15, 19, 20 and 23 have no action. A new action needs a value here, a class that passes it to
    // Action, and a case in MakeAction.
    enum Code : std::uint32_t {
        kHome = 1,
        kStop = 3,
        kSeqStart = 6,
        kSeqEnd = 7,
        kSeqHalt = 8,
        kStepLabel = 9,
        kStepJump = 10,
        kBitSetWait = 12,
        kRegisterWait = 13,
        kWaitTime = 14,
        kBitSetTest = 16,
        kRegisterTest = 17,
        kTestNext = 18,
        kRegUnary = 21,
        kRegDyadic = 22,
        kBitSetUnary = 24,
        kBitSetDyadic = 25,
        kModifyDynamics = 26,
        kParamSelect = 27,
    };

    explicit Action(std::uint32_t code) : code_(code) {}
    virtual ~Action() = default;
    // Overrides must call the parent's version first and stop on false, because their cast of
    // other relies on the matching kind code.
    virtual bool Equals(const Action& other) const;
    // Items without settings of their own, such as Home and Stop, stay with this answer.
    virtual bool IsValid() const { return true; }
    /// Zeroes the value the action compares (tests and waits only).
    virtual void ResetValue() {}

    std::uint32_t KindCode() const { return code_; }
    const std::string& Comment() const { return comment_; }
    // Also affects equality, since Action::Equals compares the comments.
    void SetComment(std::string comment) { comment_ = std::move(comment); }
    // The flag stays set if a value is stored afterwards: SetBits or SetValue does not clear it.
    bool Valueless() const { return valueless_ != 0; }
    /// Stores the flag; a set flag zeroes the compared value.
    void SetValueless(bool valueless);

private:
    // Fixed at construction and without a setter, so it identifies the concrete class for as long
    // as the object lives.
    std::uint32_t code_;
    std::string comment_;

protected:
    // Protected so that Test::Equals can compare it directly; Action::Equals leaves it out.
    std::uint8_t valueless_ = 0;
};

class Home : public Action {
public:
    Home() : Action(kHome) {}
};

class Stop : public Action {
public:
    Stop() : Action(kStop) {}
};

class SeqEnd : public Action {
public:
    SeqEnd() : Action(kSeqEnd) {}
};

class SeqHalt : public Action {
public:
    SeqHalt() : Action(kSeqHalt) {}
};

// Starts a sequence at a given step. The sequence number and the step are set separately, and
// IsValid requires the step to report that same number, so change both together.
class SeqStart : public Action {
public:
    SeqStart() : Action(kSeqStart) {}
    bool Equals(const Action& other) const override;
    bool IsValid() const override;
    int TargetSequence() const { return targetSequence_; }
    void SetTargetSequence(int sequence) { targetSequence_ = sequence; }
    SequenceStep* TargetStep() const { return targetStep_; }
    void SetTargetStep(SequenceStep* step) { targetStep_ = step; }

private:
    // 2 means no sequence chosen, which keeps a new item invalid.
    int targetSequence_ = 2;
    // Not owned: whoever removes the step must also clear or redirect this pointer, as IsValid and
    // Equals dereference it.
    SequenceStep* targetStep_ = nullptr;
};

// The landing point for StepJump, whose IsValid accepts only an item holding this kind of action.
class StepLabel : public Action {
public:
    StepLabel() : Action(kStepLabel) {}
    bool Equals(const Action& other) const override;
    bool IsValid() const override { return !label_.empty(); }
    const std::string& Label() const { return label_; }
    void SetLabel(std::string label) { label_ = std::move(label); }

private:
    std::string label_;
};

// Refers to the target item itself and not to the label's text, so renaming the label does not
// break the jump.
class StepJump : public Action {
public:
    StepJump() : Action(kStepJump) {}
    bool Equals(const Action& other) const override;
    bool IsValid() const override;
    Step* Target() const { return target_; }
    void SetTarget(Step* target) { target_ = target; }

private:
    // Not owned, and null until set; a jump without a target is invalid.
    Step* target_ = nullptr;
};

/// Tests and waits: an outcome action 0..5 for the motion engine; 2 keeps a target step of the
/// same sequence, 3 a target item of the same step, 5 is unusable.
class Test : public Action {
public:
    using Action::Action;
    bool Equals(const Action& other) const override;
    bool IsValid() const override { return outcome_ != 5; }
    int OutcomeAction() const { return outcome_; }
    /// Stores the action and clears the targets it does not use.
    void SetOutcomeAction(int outcome);
    SequenceStep* OutcomeStep() const { return outcomeStep_; }
    Step* OutcomeItem() const { return outcomeItem_; }
    // Does not change the outcome action. Call SetOutcomeAction(2) first, since a later call with
    // another action sets this pointer back to null.
    void SetOutcomeStep(SequenceStep* step) { outcomeStep_ = step; }
    void SetOutcomeItem(Step* item) { outcomeItem_ = item; }

private:
    // Outcome 1 uses neither target, so a new test passes Test::IsValid without them.
    int outcome_ = 1;
    SequenceStep* outcomeStep_ = nullptr;
    Step* outcomeItem_ = nullptr;
};

// Adds an optional time limit to a test. Derived waits that replace IsValid call LimiterRuleHolds
// themselves, apart from WaitTime, which checks its timeout directly.
class WaitLimiter : public Test {
public:
    using Test::Test;
    bool Equals(const Action& other) const override;
    bool IsValid() const override { return Test::IsValid() && LimiterRuleHolds(); }
    bool LimiterOn() const { return limiterOn_ != 0; }
    // Leaves the timeout alone: switching the limiter on while it is still 0 makes the wait
    // invalid until SetTimeout stores a positive value.
    void SetLimiterOn(bool on) { limiterOn_ = on ? 1 : 0; }
    double Timeout() const { return timeout_; }
    void SetTimeout(double seconds) { timeout_ = seconds; }

protected:
    // With the limiter off the timeout is ignored, so 0 passes; with it on, 0.5 passes and 0 or a
    // negative time does not.
    bool LimiterRuleHolds() const { return limiterOn_ == 0 || timeout_ > 0.0; }

private:
    std::uint8_t limiterOn_ = 0;
    double timeout_ = 0.0;
};

// Waits on a bit set, either for a state (BitSetCompare) or for an edge (BitSetTransition).
// Because the condition is held by unique_ptr, the item cannot be copied.
class BitSetWait : public WaitLimiter {
public:
    BitSetWait() : WaitLimiter(kBitSetWait) {}
    bool Equals(const Action& other) const override;
    bool IsValid() const override;
    // Clears the mask and the pattern together; IsValid then accepts the empty mask because the
    // valueless flag is set.
    void ResetValue() override { bits_ = pattern_ = 0; }
    int Selector() const { return selector_; }
    void SetSelector(int selector) { selector_ = selector; }
    std::uint16_t Bits() const { return bits_; }
    void SetBits(std::uint16_t bits) { bits_ = bits; }
    std::uint16_t Pattern() const { return pattern_; }
    void SetPattern(std::uint16_t pattern) { pattern_ = pattern; }
    /// A BitSetCompare or a BitSetTransition, owned.
    const BitSetOperator* Condition() const { return condition_.get(); }
    BitSetOperator* Condition() { return condition_.get(); }
    // Takes ownership and destroys the former condition, so pointers obtained from Condition()
    // earlier must not be used after this call.
    void SetCondition(std::unique_ptr<BitSetOperator> condition) { condition_ = std::move(condition); }

private:
    // 4 is "not used"; IsValid refuses it.
    int selector_ = 4;
    std::uint16_t bits_ = 0;
    std::uint16_t pattern_ = 0;
    std::unique_ptr<BitSetOperator> condition_;
};

// Waits until a register compares with a fixed value in the chosen way. The value is a double
// here, while the register tests hold a 32-bit integer.
class RegisterWait : public WaitLimiter {
public:
    RegisterWait() : WaitLimiter(kRegisterWait) {}
    bool Equals(const Action& other) const override;
    bool IsValid() const override;
    void ResetValue() override { value_ = 0.0; }
    /// 0..2; 1 and 2 hold positions.
    int Selector() const { return selector_; }
    void SetSelector(int selector) { selector_ = selector; }
    double Value() const { return value_; }
    void SetValue(double value) { value_ = value; }
    const DataCompare* Comparison() const { return comparison_.get(); }
    DataCompare* Comparison() { return comparison_.get(); }
    void SetComparison(std::unique_ptr<DataCompare> comparison) { comparison_ = std::move(comparison); }

private:
    // One past the usable range 0..2, so a new wait is invalid until a selector is chosen.
    int selector_ = 3;
    double value_ = 0.0;
    std::unique_ptr<DataCompare> comparison_;
};

/// The wait time is the limiter's timeout, with the limiter on.
class WaitTime : public WaitLimiter {
public:
    WaitTime() : WaitLimiter(kWaitTime) {}
    // A new item has time 0 and is invalid; SetTime(2.5) makes it valid. After SetValueless(true)
    // the time is 0 again, but the flag now lets it pass.
    bool IsValid() const override { return Valueless() || Timeout() > 0.0; }
    // The timeout is this item's value, so it is what gets zeroed; the limiter switch keeps its
    // state.
    void ResetValue() override { SetTimeout(0.0); }
    double Time() const { return Timeout(); }
    // Use this rather than SetTimeout, which would leave the limiter off.
    void SetTime(double seconds)
    {
        SetLimiterOn(true);
        SetTimeout(seconds);
    }
};

// Tests one bit set, named by either the primary or the secondary selector, and follows the
// outcome action inherited from Test.
class BitSetTest : public Test {
public:
    BitSetTest() : Test(kBitSetTest) {}
    bool Equals(const Action& other) const override;
    bool IsValid() const override;
    void ResetValue() override { bits_ = pattern_ = 0; }
    /// Setting one selector puts the other at its "not used" value.
    int PrimarySelector() const { return primary_; }
    int SecondarySelector() const { return secondary_; }
    // SetPrimarySelector(1) stores 1 and 6; SetSecondarySelector(2) after it stores 4 and 2. The
    // last call decides, so exactly one of the setters should be used per item.
    void SetPrimarySelector(int selector) { primary_ = selector, secondary_ = 6; }
    void SetSecondarySelector(int selector) { secondary_ = selector, primary_ = 4; }
    std::uint16_t Bits() const { return bits_; }
    void SetBits(std::uint16_t bits) { bits_ = bits; }
    std::uint16_t Pattern() const { return pattern_; }
    void SetPattern(std::uint16_t pattern) { pattern_ = pattern; }
    const BitSetCompare* Comparison() const { return comparison_.get(); }
    BitSetCompare* Comparison() { return comparison_.get(); }
    // Takes ownership of the new comparison and frees the old one; null is stored as it is and
    // makes the test invalid.
    void SetComparison(std::unique_ptr<BitSetCompare> comparison) { comparison_ = std::move(comparison); }

private:
    int primary_ = 4;
    int secondary_ = 6;
    std::uint16_t bits_ = 0;
    std::uint16_t pattern_ = 0;
    std::unique_ptr<BitSetCompare> comparison_;
};

// The register counterpart of BitSetTest: the primary selector's unused value is 3 instead of 4,
// and there is no mask that could be empty.
class RegisterTest : public Test {
public:
    RegisterTest() : Test(kRegisterTest) {}
    bool Equals(const Action& other) const override;
    bool IsValid() const override;
    void ResetValue() override { value_ = 0; }
    int PrimarySelector() const { return primary_; }
    int SecondarySelector() const { return secondary_; }
    void SetPrimarySelector(int selector) { primary_ = selector, secondary_ = 6; }
    void SetSecondarySelector(int selector) { secondary_ = selector, primary_ = 3; }
    std::int32_t Value() const { return value_; }
    void SetValue(std::int32_t value) { value_ = value; }
    // Read-only access, so the comparison is changed by replacing it through SetComparison.
    const DataCompare* Comparison() const { return comparison_.get(); }
    void SetComparison(std::unique_ptr<DataCompare> comparison) { comparison_ = std::move(comparison); }

private:
    int primary_ = 3;
    int secondary_ = 6;
    std::int32_t value_ = 0;
    std::unique_ptr<DataCompare> comparison_;
};

// A test with a single selector whose outcome is tied to an item of the same step.
class TestNext : public Test {
public:
    // Replaces the general default of 1, as IsValid demands 3. The target item is still null and
    // has to be set with SetOutcomeItem.
    TestNext() : Test(kTestNext) { SetOutcomeAction(3); }
    bool Equals(const Action& other) const override;
    bool IsValid() const override;
    void ResetValue() override { value_ = 0; }
    int Selector() const { return selector_; }
    void SetSelector(int selector) { selector_ = selector; }
    std::int32_t Value() const { return value_; }
    void SetValue(std::int32_t value) { value_ = value; }
    const DataCompare* Comparison() const { return comparison_.get(); }
    void SetComparison(std::unique_ptr<DataCompare> comparison) { comparison_ = std::move(comparison); }

private:
    int selector_ = 6;
    std::int32_t value_ = 0;
    std::unique_ptr<DataCompare> comparison_;
};

// The common part of the bit-set calculations: where the result goes and how it is combined. The
// derived classes add the operand, a constant or selectors.
class BitSetCalculation : public Action {
public:
    using Action::Action;
    bool Equals(const Action& other) const override;
    bool IsValid() const override;
    int Target() const { return target_; }
    void SetTarget(int target) { target_ = target; }
    const BitSetModify* Operation() const { return operation_.get(); }
    BitSetModify* Operation() { return operation_.get(); }
    void SetOperation(std::unique_ptr<BitSetModify> operation) { operation_ = std::move(operation); }

private:
    // 6 is one past the valid targets 0..5, so a new calculation is invalid until a target is set.
    int target_ = 6;
    std::unique_ptr<BitSetModify> operation_;
};

// The same arrangement for registers, with a DataModify as the operation and 5 as its "none" code.
class RegCalculation : public Action {
public:
    using Action::Action;
    bool Equals(const Action& other) const override;
    bool IsValid() const override;
    int Target() const { return target_; }
    void SetTarget(int target) { target_ = target; }
    const DataModify* Operation() const { return operation_.get(); }
    void SetOperation(std::unique_ptr<DataModify> operation) { operation_ = std::move(operation); }

private:
    int target_ = 6;
    std::unique_ptr<DataModify> operation_;
};

// Uses a constant operand. Any constant may be valid, 0 included, so IsValid is inherited
// unchanged.
class RegUnary : public RegCalculation {
public:
    RegUnary() : RegCalculation(kRegUnary) {}
    bool Equals(const Action& other) const override;
    std::int32_t Constant() const { return constant_; }
    void SetConstant(std::int32_t constant) { constant_ = constant; }

private:
    std::int32_t constant_ = 0;
};

// Takes its operands from selectors. Since neither setter resets the other, both can be in use
// together, and the value 3 or 6 has to be stored explicitly to release one.
class RegDyadic : public RegCalculation {
public:
    RegDyadic() : RegCalculation(kRegDyadic) {}
    bool Equals(const Action& other) const override;
    bool IsValid() const override;
    /// The two operand selectors are set independently.
    int PrimarySelector() const { return primary_; }
    int SecondarySelector() const { return secondary_; }
    void SetPrimarySelector(int selector) { primary_ = selector; }
    void SetSecondarySelector(int selector) { secondary_ = selector; }

private:
    int primary_ = 3;
    int secondary_ = 6;
};

class BitSetUnary : public BitSetCalculation {
public:
    BitSetUnary() : BitSetCalculation(kBitSetUnary) {}
    bool Equals(const Action& other) const override;
    // The constant must select at least one bit, even for an assign; 0 is refused.
    bool IsValid() const override { return bits_ != 0 && BitSetCalculation::IsValid(); }
    std::uint16_t Bits() const { return bits_; }
    void SetBits(std::uint16_t bits) { bits_ = bits; }

private:
    std::uint16_t bits_ = 0;
};

class BitSetDyadic : public BitSetCalculation {
public:
    BitSetDyadic() : BitSetCalculation(kBitSetDyadic) {}
    bool Equals(const Action& other) const override;
    bool IsValid() const override;
    int PrimarySelector() const { return primary_; }
    int SecondarySelector() const { return secondary_; }
    // Resets the secondary selector, unlike the setter in RegDyadic, so calling both setters keeps
    // only the later choice.
    void SetPrimarySelector(int selector) { primary_ = selector, secondary_ = 6; }
    void SetSecondarySelector(int selector) { secondary_ = selector, primary_ = 4; }

private:
    int primary_ = 4;
    int secondary_ = 6;
};

// Carries new motion limits for the program. A new item has zeros everywhere and is invalid.
class ModifyDynamics : public Action {
public:
    ModifyDynamics() : Action(kModifyDynamics) {}
    // Jerk is not checked, so 0 is accepted there, while the other three must be above zero.
    bool IsValid() const override { return velocity_ > 0.0 && acceleration_ > 0.0 && deceleration_ > 0.0; }
    bool Flag() const { return flag_ != 0; }
    void SetFlag(bool flag) { flag_ = flag ? 1 : 0; }
    double Velocity() const { return velocity_; }
    double Acceleration() const { return acceleration_; }
    double Deceleration() const { return deceleration_; }
    double Jerk() const { return jerk_; }
    void SetVelocity(double value) { velocity_ = value; }
    void SetAcceleration(double value) { acceleration_ = value; }
    void SetDeceleration(double value) { deceleration_ = value; }
    void SetJerk(double value) { jerk_ = value; }

private:
    std::uint8_t flag_ = 0;
    double velocity_ = 0.0;
    double acceleration_ = 0.0;
    double deceleration_ = 0.0;
    double jerk_ = 0.0;
};

class ParamSelect : public Action {
public:
    ParamSelect() : Action(kParamSelect) {}
    // 2 is the initial "not chosen" value.
    bool IsValid() const override { return parameterSet_ != 2; }
    int ParameterSet() const { return parameterSet_; }
    void SetParameterSet(int set) { parameterSet_ = set; }
    bool Flag() const { return flag_ != 0; }
    void SetFlag(bool flag) { flag_ = flag ? 1 : 0; }
    int SelectionType() const { return selectionType_; }
    // Keeps the two lowest bits, so the stored type is within 0..3: 3 stays 3, 4 becomes 0 and 5
    // becomes 1. Larger values wrap silently instead of being refused.
    void SetSelectionType(int type) { selectionType_ = type & 3; }

private:
    int parameterSet_ = 2;
    std::uint8_t flag_ = 0;
    int selectionType_ = 0;
};

/// The new action of a step code, with its defaults; null for codes without an action.
std::unique_ptr<Action> MakeAction(std::uint32_t code);

/// The drive event number of bit i of the event bit set (bits 0..10).
bool EventNumberOfBit(unsigned bit, int& eventNumber);
// The reverse of EventNumberOfBit: event 80 gives bit 0. Returns false for an unlisted number and
// then does not write bit.
bool EventBitOfNumber(int eventNumber, unsigned& bit);

}  // namespace jov::motion::drive::programs::action
