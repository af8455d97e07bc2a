/*
 * Compares and copies the drive's transmit-PDO triggers through their polymorphic conditions.
 * CANTriggers passes each call to its six triggers, and each trigger passes it to its condition,
 * where a dynamic_cast checks that the other side has a fitting class. Copying a trigger builds a
 * fresh condition through CreateCondition and then fills it, so two triggers never share one. A
 * condition pointer taken earlier from GetCondition is therefore no longer valid after Assign.
 */
#include "model/protocol/CANTriggers.h"

#include <algorithm>

namespace jov::motion::drive::model::protocol {

TPDOCondition::~TPDOCondition() = default;

bool TPDOTimer::Equals(const TPDOCondition& other) const
{
    // The pointer form of dynamic_cast gives null for another class instead of throwing, so a
    // timer compared with a watch is simply unequal.
    const auto* timer = dynamic_cast<const TPDOTimer*>(&other);
    return timer != nullptr && TPDOCondition::Equals(other) && cycleTime_ == timer->cycleTime_;
}

void TPDOTimer::Assign(const TPDOCondition& other)
{
    // A condition of another class leaves the cycle time as it was, and the caller gets no sign of
    // it.
    if (const auto* timer = dynamic_cast<const TPDOTimer*>(&other)) {
        cycleTime_ = timer->cycleTime_;
    }
}

bool TPDOObjectCondition::Equals(const TPDOCondition& other) const
{
    // This cast accepts every kind of object watch. The kind comparison in the base Equals is what
    // keeps a bit change on object 5 unequal to a value change on object 5.
    const auto* watch = dynamic_cast<const TPDOObjectCondition*>(&other);
    return watch != nullptr && TPDOCondition::Equals(other) && objectId_ == watch->objectId_;
}

bool TPDOBitChange::Equals(const TPDOCondition& other) const
{
    const auto* watch = dynamic_cast<const TPDOBitChange*>(&other);
    return watch != nullptr && TPDOObjectCondition::Equals(other) && bitMask_ == watch->bitMask_;
}

void TPDOBitChange::Assign(const TPDOCondition& other)
{
    if (const auto* watch = dynamic_cast<const TPDOBitChange*>(&other)) {
        // The object id is private to the base class, so it is copied through the protected
        // helper; without this call the mask would apply to the old object.
        AssignObject(*watch);
        bitMask_ = watch->bitMask_;
    }
}

bool TPDOValueChange::Equals(const TPDOCondition& other) const
{
    const auto* watch = dynamic_cast<const TPDOValueChange*>(&other);
    return watch != nullptr && TPDOObjectCondition::Equals(other) && delta_ == watch->delta_;
}

void TPDOValueChange::Assign(const TPDOCondition& other)
{
    if (const auto* watch = dynamic_cast<const TPDOValueChange*>(&other)) {
        AssignObject(*watch);
        delta_ = watch->delta_;
    }
}

bool TPDOValueReached::Equals(const TPDOCondition& other) const
{
    const auto* watch = dynamic_cast<const TPDOValueReached*>(&other);
    // The level is compared exactly, so two levels that differ only by rounding count as
    // different.
    return watch != nullptr && TPDOObjectCondition::Equals(other) && direction_ == watch->direction_ &&
           level_ == watch->level_;
}

void TPDOValueReached::Assign(const TPDOCondition& other)
{
    if (const auto* watch = dynamic_cast<const TPDOValueReached*>(&other)) {
        AssignObject(*watch);
        direction_ = watch->direction_;
        level_ = watch->level_;
    }
}

std::unique_ptr<TPDOCondition> CreateCondition(std::int32_t kind)
{
    // A new kind needs a case here as well as its class: TPDOTrigger::Assign creates its copies
    // through this switch, and a kind without a case would leave the copy with no condition.
    switch (kind) {
        case TPDOCondition::kTimer: return std::make_unique<TPDOTimer>();
        case TPDOCondition::kBitChange: return std::make_unique<TPDOBitChange>();
        case TPDOCondition::kValueChange: return std::make_unique<TPDOValueChange>();
        case TPDOCondition::kValueReached: return std::make_unique<TPDOValueReached>();
        default: return nullptr;
    }
}

TPDOTrigger::~TPDOTrigger() = default;

bool TPDOTrigger::Equals(const TPDOTrigger& other) const
{
    if (assignedPdos_ != other.assignedPdos_) {
        return false;
    }
    // Settles the cases with a missing condition first, so the dereference below has an object on
    // both sides.
    if (!condition_ || !other.condition_) {
        return !condition_ && !other.condition_;
    }
    return condition_->Equals(*other.condition_);
}

void TPDOTrigger::Assign(const TPDOTrigger& other)
{
    // Without this check, self-assignment would replace the condition with a blank one and then
    // copy that blank onto itself, losing its values.
    if (this == &other) {
        return;
    }
    // Creating by the other's kind makes both conditions the same class, which the condition's own
    // Assign needs in order to copy anything. A timer trigger assigned from a bit-change trigger
    // becomes a bit-change trigger.
    condition_ = other.condition_ ? CreateCondition(other.condition_->GetKind()) : nullptr;
    assignedPdos_ = other.assignedPdos_;
    if (condition_) {
        condition_->Assign(*other.condition_);
    }
}

std::int32_t& TPDOTrigger::GetOrAddEntry(std::int32_t pdo)
{
    const auto found = std::find(assignedPdos_.begin(), assignedPdos_.end(), pdo);
    if (found != assignedPdos_.end()) {
        return *found;
    }
    // The reference points into the vector, so a later append or removal can invalidate it.
    // Writing through it changes the stored PDO number.
    return assignedPdos_.emplace_back(pdo);
}

void TPDOTrigger::RemoveEntry(std::int32_t pdo)
{
    // Removes every entry equal to the number; a number not in the list changes nothing.
    std::erase(assignedPdos_, pdo);
}

// The position fixes the starting kind of each trigger, and the PDO lists start empty. TPDOTrigger
// cannot be copied or moved, so the elements are built in place from these temporaries.
CANTriggers::CANTriggers()
    : triggers_{TPDOTrigger(CreateCondition(TPDOCondition::kTimer)),
                TPDOTrigger(CreateCondition(TPDOCondition::kTimer)),
                TPDOTrigger(CreateCondition(TPDOCondition::kBitChange)),
                TPDOTrigger(CreateCondition(TPDOCondition::kBitChange)),
                TPDOTrigger(CreateCondition(TPDOCondition::kValueChange)),
                TPDOTrigger(CreateCondition(TPDOCondition::kValueReached))}
{}

CANTriggers::~CANTriggers() = default;

bool CANTriggers::Equals(const CANTriggers& other) const
{
    for (std::size_t i = 0; i < kTriggerCount; ++i) {
        if (!triggers_[i].Equals(other.triggers_[i])) {
            return false;
        }
    }
    return true;
}

void CANTriggers::Assign(const CANTriggers& other)
{
    for (std::size_t i = 0; i < kTriggerCount; ++i) {
        triggers_[i].Assign(other.triggers_[i]);
    }
}

TPDOTrigger* CANTriggers::GetTrigger(std::size_t index)
{
    return index < kTriggerCount ? &triggers_[index] : nullptr;
}

const TPDOTrigger* CANTriggers::GetTrigger(std::size_t index) const
{
    return index < kTriggerCount ? &triggers_[index] : nullptr;
}

}  // namespace jov::motion::drive::model::protocol
