/*
 * Checks and stores what the user sets for a data acquisition: the trigger combination, its
 * position, two trigger definitions and the signals to record. Selected signals are expanded into
 * the trace signals they need, and that list passes the same size and support checks as one set
 * directly. Signals are cloned on the way in and on the way out, so callers keep ownership of
 * theirs. Set the combination before the triggers, since some combinations reset a trigger.
 */
#include "daq/trigger/TriggerConfigBase.h"

#include "config/support/DebugLog.h"
#include "daq/DataAcquisitionException.h"
#include "daq/signals/SignalCatalogue.h"
#include "daq/signals/SignalFactory.h"

#include <algorithm>
#include <cmath>

namespace jov::motion::host::DataAcquisition {
namespace {

constexpr std::size_t kMaxSignals = 16;
constexpr std::int32_t kMaxRecordBytes = 32;

SignalList Clones(const SignalList& signals)
{
    SignalList clones;
    clones.reserve(signals.size());
    for (const SignalPtr& signal : signals)
        clones.push_back(signal->Clone());
    return clones;
}

// Combinations 3 to 5 use both triggers, 1 only the first and 2 only the second; 0 uses neither.
bool UsesTrigger1(std::uint16_t combination)
{
    return combination == 1 || (combination >= 3 && combination <= 5);
}
bool UsesTrigger2(std::uint16_t combination)
{
    return combination >= 2 && combination <= 5;
}

}  // namespace

// The null check must come before the size, which dereferences each pointer. An empty list is
// valid. A signal whose sample size cannot be told makes GetSignalListSize throw code 1, so this
// does not always answer with false.
bool IsValidSignalConfiguration(const SignalRefs& signals)
{
    if (signals.size() > kMaxSignals)
        return false;
    if (std::any_of(signals.begin(), signals.end(), [](const ISignal* signal) { return signal == nullptr; }))
        return false;
    if (GetSignalListSize(signals) > kMaxRecordBytes)
        return false;
    return std::all_of(signals.begin(), signals.end(),
                       [](const ISignal* signal) { return IsSupportedSignal(signal->GetId(), false); });
}

std::int32_t GetSignalListSize(const SignalRefs& signals)
{
    std::int32_t size = 0;
    for (const ISignal* signal : signals) {
        try {
            size += signal->GetSampleSize();
        } catch (const DataAcquisitionException& failure) {
            drive::config::debugLog(std::string("Caught DataAcquisitionException: ") + failure.what() + "\n");
            throw DataAcquisitionException("Cannot map unsupported signal " + HiResSignalText(signal->GetId()), 1);
        }
    }
    return size;
}

// Resets each trigger the new combination leaves out: 1 clears trigger 2, 2 clears trigger 1 and 0
// clears both. Any other value keeps both, so going from 1 to 4 keeps trigger 1 but needs a signal
// for trigger 2 before WriteConfig passes.
void TriggerConfigBase::SetTriggerCombination(E_TriggerCombination combination)
{
    const auto value = static_cast<std::uint16_t>(combination);
    switch (value) {
        case 0:
            drive::config::debugLog("!! TriggerConfigBase::SetTriggerCombination to NoTrigger.\n");
            trigger1_ = SignalHandle();
            trigger2_ = SignalHandle();
            break;
        case 1:
            drive::config::debugLog("!! TriggerConfigBase::SetTriggerCombination to Trigger1Only.\n");
            trigger2_ = SignalHandle();
            break;
        case 2: trigger1_ = SignalHandle(); break;
        case 4: drive::config::debugLog("!! TriggerConfigBase::SetTriggerCombination to Trigger1ANDTrigger2.\n"); break;
        default: break;
    }
    combination_ = value;
}

// The drive's event trigger places the trigger anywhere from the start to the
// end of the record, both included.
void TriggerConfigBase::SetTriggerPosition(double percent)
{
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(percent >= 0.0 && percent <= 100.0))
        throw DataAcquisitionException("Value must be >= 0 and <= 100", 2);
    position_ = percent;
}

void TriggerConfigBase::SetTrigger1(const SignalHandle& trigger)
{
    SetTrigger(trigger1_, trigger);
}

void TriggerConfigBase::SetTrigger2(const SignalHandle& trigger)
{
    SetTrigger(trigger2_, trigger);
}

// The drive holds each count in one byte.
void TriggerConfigBase::SetTrigger(SignalHandle& stored, const SignalHandle& trigger)
{
    // A definition equal to the stored one returns before a new clone is made.
    if (trigger == stored)
        return;
    if (trigger.delayCount < 0 || trigger.delayCount > SignalHandle::kMaxCount)
        throw DataAcquisitionException("Trigger Delay Count must be >= 0 and =< 255", 2);
    if (trigger.debounceCount < 0 || trigger.debounceCount > SignalHandle::kMaxCount)
        throw DataAcquisitionException("Trigger Debounce Count must be >= 0 and =< 255", 2);
    stored = trigger;
}

SignalList TriggerConfigBase::GetTraceSignals() const
{
    return Clones(traceSignals_);
}

void TriggerConfigBase::SetTraceSignals(const SignalRefs& signals)
{
    if (!IsValidSignalConfiguration(signals))
        throw DataAcquisitionException("Invalid signal configuration. Number of signals must be less than 17, and "
                                       "size of all signals less than 33",
                                       2);
    // The clones are gathered apart and moved in last, so a throw here or in the check above keeps
    // the earlier trace list.
    SignalList clones;
    for (const ISignal* signal : signals)
        clones.push_back(signal->Clone());
    traceSignals_ = std::move(clones);
}

// Null entries are skipped. A signal that names its own id among the required ones is traced as a
// clone of itself, with its settings; other ids are made by the factory, and only when the trace
// does not hold them yet. Two signals that both need a third therefore add it once.
void TriggerConfigBase::SetSelectedSignals(const SignalRefs& signals, const SignalScaling& scaling)
{
    selectedSignals_.clear();
    SignalList trace;
    const auto traced = [&trace](std::int32_t id) {
        return std::any_of(trace.begin(), trace.end(),
                           [id](const SignalPtr& signal) { return signal && signal->GetId() == id; });
    };
    for (const ISignal* signal : signals) {
        if (signal == nullptr)
            continue;
        selectedSignals_.push_back(signal->Clone());
        for (const std::int32_t id : signal->GetRequiredIds()) {
            if (id == signal->GetId())
                trace.push_back(signal->Clone());
            else if (!traced(id))
                trace.push_back(CreateSignal(id, scaling));
        }
    }
    // These pointers borrow from the local trace list, which outlives the call; SetTraceSignals
    // makes its own clones.
    SignalRefs refs;
    for (const SignalPtr& signal : trace)
        refs.push_back(signal.get());
    SetTraceSignals(refs);
}

SignalList TriggerConfigBase::GetSelectedSignals() const
{
    return Clones(selectedSignals_);
}

// Sends nothing itself: it only checks that the stored triggers fit the combination. With
// combination 0 it passes without any signal.
void TriggerConfigBase::WriteConfig(comm::IMessageExecutor*)
{
    if (UsesTrigger1(combination_) && trigger1_.GetSignal() == nullptr)
        throw DataAcquisitionException("Trigger 1 Trigger signal nullptr when in use.", 2);
    if (UsesTrigger2(combination_) && trigger2_.GetSignal() == nullptr)
        throw DataAcquisitionException("Trigger 2 Trigger signal nullptr when in use.", 2);
}

}  // namespace jov::motion::host::DataAcquisition
