#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace jov::motion::drive::model::protocol {

// What makes a transmit-PDO trigger fire. Equals and Assign work between conditions of the same
// class; Assign from another class changes nothing.
class TPDOCondition {
public:
    static constexpr std::int32_t kTimer = 0;
    static constexpr std::int32_t kBitChange = 1;
    static constexpr std::int32_t kValueChange = 2;
    static constexpr std::int32_t kValueReached = 3;

    virtual ~TPDOCondition();
    virtual bool Equals(const TPDOCondition& other) const { return kind_ == other.kind_; }
    virtual void Assign(const TPDOCondition& other) = 0;

    std::int32_t GetKind() const { return kind_; }

protected:
    explicit TPDOCondition(std::int32_t kind) : kind_(kind) {}

private:
    std::int32_t kind_;
};

// A cyclic timer.
class TPDOTimer : public TPDOCondition {
public:
    TPDOTimer() : TPDOCondition(kTimer) {}
    bool Equals(const TPDOCondition& other) const override;
    void Assign(const TPDOCondition& other) override;

    double GetCycleTime() const { return cycleTime_; }
    void SetCycleTime(double period) { cycleTime_ = period; }

private:
    double cycleTime_ = 0.0;
};

// A watch on a mapped object.
class TPDOObjectCondition : public TPDOCondition {
public:
    bool Equals(const TPDOCondition& other) const override;

    std::int32_t GetObjectId() const { return objectId_; }
    void SetObjectId(std::int32_t id) { objectId_ = id; }

protected:
    explicit TPDOObjectCondition(std::int32_t kind) : TPDOCondition(kind) {}
    void AssignObject(const TPDOObjectCondition& other) { objectId_ = other.objectId_; }

private:
    std::int32_t objectId_ = 0;
};

// Fires when a bit of the mask changes in the watched object.
class TPDOBitChange : public TPDOObjectCondition {
public:
    TPDOBitChange() : TPDOObjectCondition(kBitChange) {}
    bool Equals(const TPDOCondition& other) const override;
    void Assign(const TPDOCondition& other) override;

    std::int32_t GetBit() const { return bitMask_; }
    void SetBit(std::int32_t mask) { bitMask_ = mask; }

private:
    std::int32_t bitMask_ = -1;  // all bits
};

// Fires when the watched object changes by at least the delta.
class TPDOValueChange : public TPDOObjectCondition {
public:
    TPDOValueChange() : TPDOObjectCondition(kValueChange) {}
    bool Equals(const TPDOCondition& other) const override;
    void Assign(const TPDOCondition& other) override;

    double GetDelta() const { return delta_; }
    void SetDelta(double delta) { delta_ = delta; }

private:
    double delta_ = 0.0;
};

// Fires when the watched object reaches the level in the direction.
class TPDOValueReached : public TPDOObjectCondition {
public:
    TPDOValueReached() : TPDOObjectCondition(kValueReached) {}
    bool Equals(const TPDOCondition& other) const override;
    void Assign(const TPDOCondition& other) override;

    std::int32_t GetDirection() const { return direction_; }
    void SetDirection(std::int32_t direction) { direction_ = direction; }
    double GetValue() const { return level_; }
    void SetValue(double level) { level_ = level; }

private:
    std::int32_t direction_ = 0;
    double level_ = 0.0;
};

// A condition of kind 0 (timer), 1 (bit change), 2 (value change) or 3 (value reached); null for
// any other kind.
std::unique_ptr<TPDOCondition> CreateCondition(std::int32_t kind);

// One trigger: its condition and the transmit PDOs it fires.
class TPDOTrigger {
public:
    TPDOTrigger() = default;
    explicit TPDOTrigger(std::unique_ptr<TPDOCondition> condition) : condition_(std::move(condition)) {}
    TPDOTrigger(const TPDOTrigger&) = delete;
    virtual ~TPDOTrigger();

    // Same PDO numbers in the same order and equal conditions (or both none).
    virtual bool Equals(const TPDOTrigger& other) const;
    bool Differs(const TPDOTrigger& other) const { return !Equals(other); }
    // Takes a new condition of the other's kind with its values, and the other's list.
    virtual void Assign(const TPDOTrigger& other);

    const std::vector<std::int32_t>& GetAssignedPdos() const { return assignedPdos_; }
    // The entry for the PDO, appended when the list does not hold it yet.
    std::int32_t& GetOrAddEntry(std::int32_t pdo);
    void RemoveEntry(std::int32_t pdo);
    void ClearEntries() { assignedPdos_.clear(); }

    TPDOCondition* GetCondition() { return condition_.get(); }
    const TPDOCondition* GetCondition() const { return condition_.get(); }
    // Replaces (and frees) the condition.
    void SetCondition(std::unique_ptr<TPDOCondition> condition) { condition_ = std::move(condition); }

private:
    std::vector<std::int32_t> assignedPdos_;
    std::unique_ptr<TPDOCondition> condition_;
};

// The drive's six transmit-PDO triggers: timers 0 and 1, bit-change watches 2 and 3, the
// value-change watch 4 and the value-reached watch 5.
class CANTriggers {
public:
    static constexpr std::size_t kTriggerCount = 6;

    CANTriggers();
    CANTriggers(const CANTriggers&) = delete;
    virtual ~CANTriggers();

    virtual bool Equals(const CANTriggers& other) const;
    bool Differs(const CANTriggers& other) const { return !Equals(other); }
    virtual void Assign(const CANTriggers& other);

    // Trigger 0-5; null for another index.
    TPDOTrigger* GetTrigger(std::size_t index);
    const TPDOTrigger* GetTrigger(std::size_t index) const;

private:
    std::array<TPDOTrigger, kTriggerCount> triggers_;
};

}  // namespace jov::motion::drive::model::protocol
