/*
 * Compares, validates and creates the step items of a program, and converts between event bits and
 * event numbers. Each Equals override of an action runs its parent's Equals first, down to
 * Action::Equals, which matches the kind code and the comment; only then is the other object cast
 * to the own type and its fields read. Operators held by an action are compared by content through
 * SameOperator. The IsValid methods refuse selectors still at their "not used" value, missing
 * operators and targets that do not fit. Apart from the constant event table nothing is shared
 * between calls.
 */
#include "programs/Actions.h"

#include "programs/MotionCache.h"

#include <array>

namespace jov::motion::drive::programs::action {

namespace {

// Treats two absent operators as equal and one absent operator as a difference; two present ones
// are compared through the virtual Equals, so separate objects with the same content match.
template <typename Operator>
bool SameOperator(const Operator* a, const Operator* b)
{
    return (!a && !b) || (a && b && a->Equals(*b));
}

// An unchecked cast: call it only after the parent's Equals has returned true. That match of kind
// codes is what proves the type, since each concrete action class passes its own code to the
// constructor.
template <typename Derived>
const Derived& As(const Action& other)
{
    return static_cast<const Derived&>(other);
}

}  // namespace

bool BitSetCompare::Equals(const BitSetOperator& other) const
{
    // The pointer form of dynamic_cast gives null for another operator class, so a compare against
    // a transition is simply unequal and does not throw.
    const auto* o = dynamic_cast<const BitSetCompare*>(&other);
    return o && code_ == o->code_;
}

bool BitSetTransition::Equals(const BitSetOperator& other) const
{
    const auto* o = dynamic_cast<const BitSetTransition*>(&other);
    return o && edge_ == o->edge_;
}

bool BitSetModify::Equals(const BitSetOperator& other) const
{
    const auto* o = dynamic_cast<const BitSetModify*>(&other);
    return o && operation_ == o->operation_ && flags_ == o->flags_;
}

bool DataCompare::Equals(const DataOperator& other) const
{
    const auto* o = dynamic_cast<const DataCompare*>(&other);
    return o && code_ == o->code_;
}

bool DataModify::Equals(const DataOperator& other) const
{
    const auto* o = dynamic_cast<const DataModify*>(&other);
    return o && operation_ == o->operation_ && flags_ == o->flags_;
}

// The comment is part of the identity: two stops with different comments are not equal.
bool Action::Equals(const Action& other) const
{
    return code_ == other.code_ && comment_ == other.comment_;
}

// Clearing the flag does not bring the old value back, because setting it has already zeroed that
// value through the virtual ResetValue.
void Action::SetValueless(bool valueless)
{
    valueless_ = valueless ? 1 : 0;
    if (valueless)
        ResetValue();
}

bool SeqStart::Equals(const Action& other) const
{
    if (!Action::Equals(other))
        return false;
    const auto& o = As<SeqStart>(other);
    if (targetSequence_ != o.targetSequence_)
        return false;
    // If either target is missing, the two are equal only when both are; this also keeps the line
    // below from dereferencing null.
    if (!targetStep_ || !o.targetStep_)
        return !targetStep_ && !o.targetStep_;
    // Target steps are matched by their comment and not by address, so equal actions may point at
    // different step objects.
    return targetStep_->Comment() == o.targetStep_->Comment();
}

// The sequence number is stored beside the step pointer, so the two can disagree: a target
// sequence of 0 with a step whose own number is 1 is refused. A step without items is no valid
// target either.
bool SeqStart::IsValid() const
{
    return targetSequence_ != 2 && targetStep_ && targetStep_->SequenceNumber() == targetSequence_ &&
           !targetStep_->Items().empty();
}

// The && order matters: the cast on the right may run only once the left side has matched the
// codes.
bool StepLabel::Equals(const Action& other) const
{
    return Action::Equals(other) && label_ == As<StepLabel>(other).label_;
}

bool StepJump::Equals(const Action& other) const
{
    if (!Action::Equals(other))
        return false;
    const auto& o = As<StepJump>(other);
    if (!target_ || !o.target_)
        return !target_ && !o.target_;
    return target_->Equals(*o.target_);
}

// A jump may land only on a label item. The cast gives null both for a missing target and for an
// item that is not an ActionStep, and either makes the jump invalid.
bool StepJump::IsValid() const
{
    const auto* item = dynamic_cast<const ActionStep*>(target_);
    return item && item->GetAction() && item->GetAction()->KindCode() == kStepLabel;
}

// Call this before setting the target. Going from 2 to 3 drops the step and keeps the item
// pointer; going to 1 drops both.
void Test::SetOutcomeAction(int outcome)
{
    outcome_ = outcome;
    if (outcome != 2)
        outcomeStep_ = nullptr;
    if (outcome != 3)
        outcomeItem_ = nullptr;
}

bool Test::Equals(const Action& other) const
{
    if (!Action::Equals(other))
        return false;
    const auto& o = As<Test>(other);
    if (valueless_ != o.valueless_ || outcome_ != o.outcome_)
        return false;
    // Steps are compared by number, so the targets may be different objects at the same position.
    if (outcome_ == 2 && outcomeStep_ && o.outcomeStep_)
        return outcomeStep_->Number() == o.outcomeStep_->Number();
    if (outcome_ == 3 && outcomeItem_ && o.outcomeItem_)
        return outcomeItem_->Equals(*o.outcomeItem_);
    return true;
}

bool WaitLimiter::Equals(const Action& other) const
{
    return Test::Equals(other) && timeout_ == As<WaitLimiter>(other).timeout_;
}

bool BitSetWait::Equals(const Action& other) const
{
    if (!WaitLimiter::Equals(other))
        return false;
    const auto& o = As<BitSetWait>(other);
    return selector_ == o.selector_ && SameOperator(condition_.get(), o.condition_.get());
}

// An empty bit selection is accepted only for a valueless wait, whose bits SetValueless has zeroed
// itself. Selector 4 is the initial "not used" value.
bool BitSetWait::IsValid() const
{
    return (Valueless() || bits_ != 0) && selector_ != 4 && condition_ && LimiterRuleHolds();
}

bool RegisterWait::Equals(const Action& other) const
{
    if (!WaitLimiter::Equals(other))
        return false;
    const auto& o = As<RegisterWait>(other);
    return value_ == o.value_ && SameOperator(comparison_.get(), o.comparison_.get());
}

// Both the selector (3) and the comparison code (6) have a "none" value that is refused, so
// attaching a default DataCompare is not enough.
bool RegisterWait::IsValid() const
{
    return selector_ != 3 && comparison_ && comparison_->Code() != 6 && LimiterRuleHolds();
}

bool BitSetTest::Equals(const Action& other) const
{
    if (!Test::Equals(other))
        return false;
    const auto& o = As<BitSetTest>(other);
    return primary_ == o.primary_ && secondary_ == o.secondary_ && bits_ == o.bits_ && pattern_ == o.pattern_ &&
           SameOperator(comparison_.get(), o.comparison_.get());
}

// One of the two selectors must be in use: 4 with 6 means neither is, while 4 with 2 passes on the
// secondary one.
bool BitSetTest::IsValid() const
{
    return (Valueless() || bits_ != 0) && !(primary_ == 4 && secondary_ == 6) && comparison_ && Test::IsValid();
}

bool RegisterTest::Equals(const Action& other) const
{
    if (!Test::Equals(other))
        return false;
    const auto& o = As<RegisterTest>(other);
    return value_ == o.value_ && primary_ == o.primary_ && secondary_ == o.secondary_ &&
           SameOperator(comparison_.get(), o.comparison_.get());
}

// The same selector rule as in BitSetTest, but here the unused primary value is 3. A value of 0 is
// a legitimate operand, so it is not checked.
bool RegisterTest::IsValid() const
{
    return !(primary_ == 3 && secondary_ == 6) && comparison_ && Test::IsValid();
}

bool TestNext::Equals(const Action& other) const
{
    if (!Test::Equals(other))
        return false;
    const auto& o = As<TestNext>(other);
    return value_ == o.value_ && selector_ == o.selector_ && SameOperator(comparison_.get(), o.comparison_.get());
}

// Only outcome 3, set by the constructor, is accepted; choosing another one through
// SetOutcomeAction makes the item invalid.
bool TestNext::IsValid() const
{
    return selector_ != 6 && comparison_ && OutcomeAction() == 3;
}

bool BitSetCalculation::Equals(const Action& other) const
{
    if (!Action::Equals(other))
        return false;
    const auto& o = As<BitSetCalculation>(other);
    return target_ == o.target_ && SameOperator(operation_.get(), o.operation_.get());
}

// For bit sets the operation "none" is 4, whereas the register version below has it at 5.
bool BitSetCalculation::IsValid() const
{
    return target_ < 6 && operation_ && operation_->Operation() != 4;
}

bool RegCalculation::Equals(const Action& other) const
{
    if (!Action::Equals(other))
        return false;
    const auto& o = As<RegCalculation>(other);
    return target_ == o.target_ && SameOperator(operation_.get(), o.operation_.get());
}

bool RegCalculation::IsValid() const
{
    return target_ < 6 && operation_ && operation_->Operation() != 5;
}

bool RegUnary::Equals(const Action& other) const
{
    return RegCalculation::Equals(other) && constant_ == As<RegUnary>(other).constant_;
}

bool RegDyadic::Equals(const Action& other) const
{
    if (!RegCalculation::Equals(other))
        return false;
    const auto& o = As<RegDyadic>(other);
    return primary_ == o.primary_ && secondary_ == o.secondary_;
}

// One operand selector in use is enough to pass; the target and operation are then checked by the
// base.
bool RegDyadic::IsValid() const
{
    return !(primary_ == 3 && secondary_ == 6) && RegCalculation::IsValid();
}

bool BitSetUnary::Equals(const Action& other) const
{
    return BitSetCalculation::Equals(other) && bits_ == As<BitSetUnary>(other).bits_;
}

bool BitSetDyadic::Equals(const Action& other) const
{
    if (!BitSetCalculation::Equals(other))
        return false;
    const auto& o = As<BitSetDyadic>(other);
    return primary_ == o.primary_ && secondary_ == o.secondary_;
}

bool BitSetDyadic::IsValid() const
{
    return !(primary_ == 4 && secondary_ == 6) && BitSetCalculation::IsValid();
}

// The result has the defaults of its class, and several classes are not valid until their fields
// are filled in.
std::unique_ptr<Action> MakeAction(std::uint32_t code)
{
    switch (code) {
        case Action::kHome: return std::make_unique<Home>();
        case Action::kStop: return std::make_unique<Stop>();
        case Action::kSeqStart: return std::make_unique<SeqStart>();
        case Action::kSeqEnd: return std::make_unique<SeqEnd>();
        case Action::kSeqHalt: return std::make_unique<SeqHalt>();
        case Action::kStepLabel: return std::make_unique<StepLabel>();
        case Action::kStepJump: return std::make_unique<StepJump>();
        case Action::kBitSetWait: return std::make_unique<BitSetWait>();
        case Action::kRegisterWait: return std::make_unique<RegisterWait>();
        case Action::kWaitTime: return std::make_unique<WaitTime>();
        case Action::kBitSetTest: return std::make_unique<BitSetTest>();
        case Action::kRegisterTest: return std::make_unique<RegisterTest>();
        case Action::kTestNext: return std::make_unique<TestNext>();
        case Action::kRegUnary: return std::make_unique<RegUnary>();
        case Action::kRegDyadic: return std::make_unique<RegDyadic>();
        case Action::kBitSetUnary: return std::make_unique<BitSetUnary>();
        case Action::kBitSetDyadic: return std::make_unique<BitSetDyadic>();
        case Action::kModifyDynamics: return std::make_unique<ModifyDynamics>();
        case Action::kParamSelect: return std::make_unique<ParamSelect>();
        // Callers must test for null, which is the result for the gaps in the numbering, such as 2
        // or 11.
        default: return nullptr;
    }
}

namespace {
// The index is the bit and the entry is the event number, so reordering entries changes the
// meaning of stored bit sets. The numbers must stay distinct for the reverse search to be exact.
constexpr std::array<int, 11> kEventNumbers{80, 96, 52, 3, 4, 16, 17, 22, 40, 41, 42};
}

// Bit 7 gives 22 and bit 10 gives 42; bit 11 returns false and leaves eventNumber untouched.
bool EventNumberOfBit(unsigned bit, int& eventNumber)
{
    if (bit >= kEventNumbers.size())
        return false;
    eventNumber = kEventNumbers[bit];
    return true;
}

// The inverse by linear search: 22 gives bit 7. For a number not in the table, bit keeps its
// former value, so check the result first.
bool EventBitOfNumber(int eventNumber, unsigned& bit)
{
    for (unsigned i = 0; i < kEventNumbers.size(); ++i)
        if (kEventNumbers[i] == eventNumber) {
            bit = i;
            return true;
        }
    return false;
}

}  // namespace jov::motion::drive::programs::action
