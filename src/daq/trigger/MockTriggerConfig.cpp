/*
 * Plays the drive's part with an in-memory snapshot that WriteConfig fills and ReadConfig loads
 * back.
 */
#include "daq/trigger/MockTriggerConfig.h"

namespace jov::motion::host::DataAcquisition {

void MockTriggerConfig::ReadConfig(comm::IMessageExecutor*, const SignalScaling&)
{
    SetTriggerPosition(snapshot_.position);
    // Goes before the triggers, because setting the combination empties the definitions it does
    // not use.
    SetTriggerCombination(snapshot_.combination);
    SetTrigger1(snapshot_.trigger1);
    SetTrigger2(snapshot_.trigger2);
    SignalRefs trace;
    for (const SignalPtr& signal : snapshot_.traceSignals)
        trace.push_back(signal.get());
    SetTraceSignals(trace);
}

void MockTriggerConfig::WriteConfig(comm::IMessageExecutor* requester)
{
    // Runs first, so an exception from it leaves the snapshot as it was.
    TriggerConfigBase::WriteConfig(requester);
    snapshot_.position = GetTriggerPosition();
    snapshot_.combination = GetTriggerCombination();
    snapshot_.trigger1 = GetTrigger1();
    snapshot_.trigger2 = GetTrigger2();
    snapshot_.traceSignals = GetTraceSignals();
}

SignalList MockTriggerConfig::GetStoredTraceSignals() const
{
    SignalList signals;
    // A null entry stays null, which keeps the list's length and positions.
    for (const SignalPtr& signal : snapshot_.traceSignals)
        signals.push_back(signal ? signal->Clone() : nullptr);
    return signals;
}

}  // namespace jov::motion::host::DataAcquisition
