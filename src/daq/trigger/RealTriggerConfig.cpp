/*
 * Exchanges the trigger configuration with the drive as a series of request messages. Both
 * directions go through the event settings, then the triggers the combination uses, then the trace
 * table. ReadConfig passes what it receives to the base class setters, while WriteConfig runs the
 * base class step first and then sends the stored state. A failed request throws and ends the
 * sequence there.
 */
#include "daq/trigger/RealTriggerConfig.h"

#include "comm/AcquisitionModuleMessages.h"
#include "comm/IMessageExecutor.h"
#include "config/support/DebugLog.h"
#include "daq/DataAcquisitionException.h"
#include "daq/signals/SignalFactory.h"

#include <cstdio>
#include <string>

namespace jov::motion::host::DataAcquisition {
namespace {

namespace msg = Messages;
using TriggerNumber = msg::RW_TriggerConfig::E_TriggerNumber;

constexpr std::uint8_t kDataMatchAll = 18;

comm::IMessageExecutor& Required(comm::IMessageExecutor* requester)
{
    if (requester == nullptr)
        throw DataAcquisitionException("pChannelResources cannot be nullptr.", 2);
    return *requester;
}

// A result that tests true means failure; its text is appended to the caller's and thrown with
// code 5, apart from the code 2 used for bad arguments and configurations.
void Execute(comm::IMessageExecutor& requester, msg::IMessage& message, const char* failureText)
{
    if (const auto failure = requester.Execute(&message))
        throw DataAcquisitionException(failureText + failure->GetText(), 5);
}

// Combination 0 uses neither trigger, 1 only the first and 2 only the second; every other value
// uses both, as UsesTrigger2 mirrors this test.
bool UsesTrigger1(E_TriggerCombination combination)
{
    const auto value = static_cast<std::uint16_t>(combination);
    return value != 0 && value != 2;
}

bool UsesTrigger2(E_TriggerCombination combination)
{
    const auto value = static_cast<std::uint16_t>(combination);
    return value != 0 && value != 1;
}

// A trigger definition as the drive holds it. The signal is the one the host
// had when it watches the same drive signal (so that a status bit stays that
// bit), otherwise a new one of the drive's signal id.
void ReadTrigger(comm::IMessageExecutor& requester, TriggerNumber number, const SignalHandle& current,
                 const SignalScaling& scaling, SignalHandle& read, const char* failureText)
{
    msg::RW_TriggerConfig message(number);
    Execute(requester, message, failureText);
    read.triggerType = message.GetTriggerType().Get();
    read.delayCount = message.GetFirstParameter();
    read.debounceCount = message.GetSecondParameter();

    const std::int32_t signalId = message.GetSignal().Get();
    SignalPtr created = CreateSignal(signalId, scaling);
    const ISignal* held = current.GetSignal();
    // The held signal is cloned because the handle it belongs to is replaced once this function
    // returns.
    SignalPtr signal = held != nullptr && held->GetFirmwareId() == signalId ? held->Clone() : std::move(created);
    // The threshold arrives as a raw number and goes into the signal itself, so it is read in that
    // signal's scaling.
    if (signal)
        signal->SetRawValue(message.GetThreshold());
    read.SetSignal(std::move(signal));
}

// The trigger must have a signal, as it is dereferenced unchecked; WriteConfig tests for that
// before calling.
void WriteTrigger(comm::IMessageExecutor& requester, TriggerNumber number, const SignalHandle& trigger,
                  const char* debugText, const char* failureText)
{
    const ISignal& signal = *trigger.GetSignal();
    const std::int64_t threshold = signal.GetTriggerThreshold();
    if (trigger.triggerType == kDataMatchAll) {
        char hex[20];
        // Sixteen digits and the terminator take 17 of the 20 bytes. A threshold of 255 prints as
        // 00000000000000ff, and -1 as sixteen f digits.
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(threshold));
        drive::config::debugLog(std::string(debugText) + "0x" + hex + ".\n");
    }
    // SetTrigger1 and SetTrigger2 refuse counts outside 0 to 255, so narrowing them to a byte
    // keeps their value.
    msg::RW_TriggerConfig message(
        number, E_TriggerType{trigger.triggerType}, E_HiResSignals{static_cast<unsigned char>(signal.GetFirmwareId())},
        static_cast<std::uint8_t>(trigger.delayCount), static_cast<std::uint8_t>(trigger.debounceCount), threshold);
    Execute(requester, message, failureText);
}

}  // namespace

void RealTriggerConfig::ReadConfig(comm::IMessageExecutor* requester, const SignalScaling& scaling)
{
    comm::IMessageExecutor& link = Required(requester);

    msg::RW_EventTriggerConfig event;
    Execute(link, event, "Failed to read Event Trigger Config: ");
    SignalHandle first;
    // Polarity comes with the event message and the rest of a definition with the trigger message,
    // so each handle is started here and completed by ReadTrigger.
    first.polarity = event.GetFirstPolarity().Get();
    SignalHandle second;
    second.polarity = event.GetSecondPolarity().Get();
    const E_TriggerCombination combination{event.GetCombination().Get()};
    // Set before the triggers are read, since it empties unused definitions. A definition still in
    // use keeps its signal, which ReadTrigger may then reuse.
    SetTriggerCombination(combination);
    SetTriggerPosition(event.GetTriggerPosition() * 100.0);

    if (UsesTrigger1(combination))
        ReadTrigger(link, TriggerNumber::First, GetTrigger1(), scaling, first, "Failed to read Trigger 1 Config: ");
    // Also called for an unused trigger, which then holds just the polarity and default values.
    SetTrigger1(first);
    if (UsesTrigger2(combination))
        ReadTrigger(link, TriggerNumber::Second, GetTrigger2(), scaling, second, "Failed to read Trigger 2 Config: ");
    SetTrigger2(second);

    msg::RW_TraceTable table;
    Execute(link, table, "Failed to read Trace Table: ");
    // Fetched before SetTraceSignals replaces the list, so that the host's first signal can be
    // reused below.
    const SignalList current = GetTraceSignals();
    SignalList trace;
    for (const int id : table.GetSignalIds()) {
        // Id 0 ends the table: entries 5, 7, 0, 9 give two signals, 5 and 7.
        if (id == 0)
            break;
        if (!current.empty() && current.front()->GetId() == id)
            trace.push_back(current.front()->Clone());
        else
            trace.push_back(CreateSignal(id, scaling));
    }
    // These pointers only borrow from trace, which must live until SetTraceSignals returns.
    SignalRefs refs;
    for (const SignalPtr& signal : trace)
        refs.push_back(signal.get());
    SetTraceSignals(refs);
}

void RealTriggerConfig::WriteConfig(comm::IMessageExecutor* requester)
{
    drive::config::debugLog("!!  In RealTriggerConfig::WriteConfig(). \n");
    TriggerConfigBase::WriteConfig(requester);
    comm::IMessageExecutor& link = Required(requester);
    const SignalHandle first = GetTrigger1();
    const SignalHandle second = GetTrigger2();
    const E_TriggerCombination combination = GetTriggerCombination();

    msg::RW_EventTriggerConfig event(E_TriggerPolarity{first.polarity}, E_TriggerPolarity{second.polarity}, combination,
                                     GetTriggerPosition());
    Execute(link, event, "Failed to write Event Trigger Config: ");
    // Both conditions matter: the combination must use the trigger, and WriteTrigger needs a
    // signal to dereference.
    if (first.GetSignal() != nullptr && UsesTrigger1(combination))
        WriteTrigger(link, TriggerNumber::First, first, "!! WriteConfig: Trigger1 threshold value is ",
                     "Failed to write Trigger 1 Config: ");
    if (second.GetSignal() != nullptr && UsesTrigger2(combination))
        WriteTrigger(link, TriggerNumber::Second, second, "!! WriteConfig: Trigger2 threshold value is ",
                     "Failed to write Trigger 2 Config: ");

    // Zero-filled, so entries beyond the last signal stay 0, which ReadConfig takes as the end of
    // the table.
    std::array<E_HiResSignals, msg::RW_TraceTable::kSignalCount> ids{};
    std::size_t entry = 0;
    for (const SignalPtr& signal : TraceSignals()) {
        // The table has 16 entries of one byte: a status bit or a computed
        // value is no drive signal it could name.
        if (entry == ids.size() || signal->GetId() > 255)
            throw DataAcquisitionException("Invalid Capturing Signal Configuration.", 2);
        ids[entry++] = E_HiResSignals{static_cast<unsigned char>(signal->GetId())};
    }
    msg::RW_TraceTable table(ids);
    Execute(link, table, "Failed to write Signal Capture Config: ");
}

}  // namespace jov::motion::host::DataAcquisition
