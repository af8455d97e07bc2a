#pragma once

#include "daq/trigger/TriggerConfigBase.h"

namespace jov::motion::host::DataAcquisition {

// The trigger configuration of a drive: the event trigger (0x2100/3), the two
// trigger definitions (4, 5) and the trace table (6) of its acquisition module.
// The delay count travels in byte 2 of a trigger definition and the debounce
// count in byte 3, both ways.
class RealTriggerConfig : public TriggerConfigBase {
public:
    RealTriggerConfig() : TriggerConfigBase(1) {}

    // Throws DataAcquisitionException code 2 without a request handle, code 5
    // when a read fails (what was applied before it stays applied).
    void ReadConfig(comm::IMessageExecutor* requester, const SignalScaling& scaling) override;
    // Throws code 2 without a request handle, code 5 when a write fails (what
    // was written before it stays written).
    void WriteConfig(comm::IMessageExecutor* requester) override;
};

}  // namespace jov::motion::host::DataAcquisition
