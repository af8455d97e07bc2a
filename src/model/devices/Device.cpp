/*
 * Keeps track of which control signals a device is bound to and finds clashes between devices over
 * them. Candidates are registered first, and AssignSignal then moves references to them in and out
 * of the used list, so a used signal is also a candidate. Queries for used or conflicting signals
 * first call RefreshSignals, which lets a derived class update that list from its settings. Null
 * candidates are refused on entry, so the lists can be dereferenced.
 */
#include "model/devices/Device.h"

#include <algorithm>

namespace jov::motion::drive::model {

using digital::ControlSignal;
using digital::DigitalSignal;

namespace {

bool Matches(const SignalRef& signal, std::int32_t kind, std::int32_t number)
{
    return signal && signal->GetKind() == kind && signal->GetNumber() == number;
}

// A digital and a non-digital signal do not conflict. Two digital ones conflict when they are
// incompatible, two others when they are equal.
bool Conflicts(const ControlSignal& own, const ControlSignal& other)
{
    if (own.IsDigital() != other.IsDigital()) {
        return false;
    }
    if (own.IsDigital()) {
        const auto* ownDigital = dynamic_cast<const DigitalSignal*>(&own);
        const auto* otherDigital = dynamic_cast<const DigitalSignal*>(&other);
        // Plain search keys have no elements and so occupy nothing.
        return ownDigital != nullptr && otherDigital != nullptr && !ownDigital->IsCompatibleWith(*otherDigital);
    }
    return own.Equals(other);
}

}  // namespace

bool SameSignal(const ControlSignal* a, const ControlSignal* b)
{
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    return a->Equals(*b);
}

Device::~Device() = default;

const ControlSignal* Device::GetKeySignal() const
{
    if (primary_) {
        return primary_.get();
    }
    return candidates_.empty() ? nullptr : candidates_.front().get();
}

// Duplicates are detected by pointer, so a different object with the same kind and number is still
// appended; FindCandidate then returns the earlier one.
void Device::AddCandidateSignal(SignalRef signal)
{
    if (signal && std::find(candidates_.begin(), candidates_.end(), signal) == candidates_.end()) {
        candidates_.push_back(std::move(signal));
    }
}

void Device::AssignSignal(std::int32_t kind, std::int32_t number, bool used)
{
    const auto inUse = std::find_if(used_.begin(), used_.end(),
                                    [&](const SignalRef& signal) { return Matches(signal, kind, number); });
    // Returning here keeps a signal from being listed as used twice.
    if (inUse != used_.end() && used) {
        return;
    }
    const auto candidate = std::find_if(candidates_.begin(), candidates_.end(),
                                        [&](const SignalRef& signal) { return Matches(signal, kind, number); });
    if (candidate == candidates_.end()) {
        return;
    }
    if (used) {
        used_.push_back(*candidate);
    } else if (inUse != used_.end()) {
        // The copy is needed because std::erase takes the value by reference and shifts elements
        // while it compares; a reference into used_ could change under it.
        const SignalRef signal = *inUse;
        std::erase(used_, signal);
    }
}

const ControlSignal* Device::FindCandidate(std::int32_t kind, std::int32_t number) const
{
    const auto found = std::find_if(candidates_.begin(), candidates_.end(),
                                    [&](const SignalRef& signal) { return Matches(signal, kind, number); });
    return found == candidates_.end() ? nullptr : found->get();
}

bool Device::IsCandidateUsed(std::int32_t kind, std::int32_t number) const
{
    const ControlSignal* candidate = FindCandidate(kind, number);
    return candidate != nullptr && std::any_of(used_.begin(), used_.end(), [candidate](const SignalRef& signal) {
               return signal.get() == candidate;
           });
}

// The result replaces the vector's former content and holds borrowed pointers, which the device's
// shared references keep alive; do not store them beyond that.
void Device::CollectUsedSignals(std::vector<const ControlSignal*>& signals)
{
    RefreshSignals();
    signals.clear();
    if (primary_) {
        signals.push_back(primary_.get());
    }
    for (const SignalRef& signal : used_) {
        signals.push_back(signal.get());
    }
}

// Only the primary and the used signals are checked; a candidate not in use does not block the
// given signal.
const ControlSignal* Device::FindConflictingSignal(const ControlSignal& signal)
{
    RefreshSignals();
    if (primary_ && Conflicts(*primary_, signal)) {
        return primary_.get();
    }
    for (const SignalRef& own : used_) {
        if (!own) {
            break;
        }
        if (Conflicts(*own, signal)) {
            return own.get();
        }
    }
    return nullptr;
}

void Device::AssignBase(const Device& other)
{
    if (this == &other) {
        return;
    }
    // The check precedes the first write, so a throw leaves this device unchanged. Sensors and
    // other settings are left to the derived Assign.
    if (type_ != other.type_ || subtype_ != other.subtype_) {
        throw std::invalid_argument("Invalid assignment of two different types.");
    }
    primary_ = other.primary_;
    candidates_ = other.candidates_;
    used_ = other.used_;
}

bool Device::EqualsBase(const Device& other) const
{
    // Candidates are matched by kind and number rather than by pointer, so devices bound to
    // separate signal objects can still be equal.
    for (const SignalRef& candidate : candidates_) {
        if (other.FindCandidate(candidate->GetKind(), candidate->GetNumber()) == nullptr) {
            return false;
        }
    }
    return type_ == other.type_ && subtype_ == other.subtype_ && SameSignal(primary_.get(), other.primary_.get()) &&
           GetSensorCount() == other.GetSensorCount();
}

}  // namespace jov::motion::drive::model
