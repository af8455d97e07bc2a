#pragma once

#include "comm/DataAcquisitionEnums.h"
#include "daq/signals/ISignal.h"
#include "daq/signals/SignalScaling.h"
#include "daq/trigger/SignalHandle.h"

#include <cstdint>
#include <vector>

namespace jov::motion::host::comm {
class IMessageExecutor;
}

namespace jov::motion::host::DataAcquisition {

using SignalList = std::vector<SignalPtr>;
// Signals lent for a call; the callee clones what it keeps.
using SignalRefs = std::vector<const ISignal*>;

// When the drive's scope fires and what it samples: the combination of two
// trigger definitions, the trigger position in the record, the signals the
// user selected and those the drive must sample for them. ReadConfig and
// WriteConfig move it between the host and the drive's acquisition module
// through the request handle of a link (or, simulated, a snapshot).
class ITriggerConfig {
public:
    virtual ~ITriggerConfig() = default;

    virtual std::int32_t GetType() const = 0;
    virtual E_TriggerCombination GetTriggerCombination() const = 0;
    // Empties the trigger definitions the combination does not use.
    virtual void SetTriggerCombination(E_TriggerCombination combination) = 0;
    // Percent of the record before the trigger.
    virtual double GetTriggerPosition() const = 0;
    // 0 to 100; anything else throws DataAcquisitionException code 2.
    virtual void SetTriggerPosition(double percent) = 0;
    virtual const SignalHandle& GetTrigger1() const = 0;
    // Counts outside 0 to 255 throw DataAcquisitionException code 2.
    virtual void SetTrigger1(const SignalHandle& trigger) = 0;
    virtual const SignalHandle& GetTrigger2() const = 0;
    virtual void SetTrigger2(const SignalHandle& trigger) = 0;
    virtual SignalList GetTraceSignals() const = 0;
    // A list IsValidSignalConfiguration refuses throws code 2 and changes nothing.
    virtual void SetTraceSignals(const SignalRefs& signals) = 0;
    // The selection, and as trace signals every drive signal it needs, each once.
    virtual void SetSelectedSignals(const SignalRefs& signals, const SignalScaling& scaling) = 0;
    virtual SignalList GetSelectedSignals() const = 0;
    virtual void ReadConfig(comm::IMessageExecutor* requester, const SignalScaling& scaling) = 0;
    virtual void WriteConfig(comm::IMessageExecutor* requester) = 0;
};

// At most 16 signals of 32 bytes a record, every one of them offered by the scope.
bool IsValidSignalConfiguration(const SignalRefs& signals);
// Bytes a record of these signals takes.
std::int32_t GetSignalListSize(const SignalRefs& signals);

}  // namespace jov::motion::host::DataAcquisition
