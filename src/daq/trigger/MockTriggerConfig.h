#pragma once

#include "daq/trigger/TriggerConfigBase.h"

namespace jov::motion::host::DataAcquisition {

// A trigger configuration without a drive: what is written is kept in a
// snapshot, and reading restores it through the setters' checks.
class MockTriggerConfig : public TriggerConfigBase {
public:
    MockTriggerConfig() : TriggerConfigBase(0) {}

    void ReadConfig(comm::IMessageExecutor* requester, const SignalScaling& scaling) override;
    void WriteConfig(comm::IMessageExecutor* requester) override;
    // The trace signals last written: what a simulated capture records.
    SignalList GetStoredTraceSignals() const;

private:
    struct Snapshot {
        double position = 50.0;
        E_TriggerCombination combination{0};
        SignalHandle trigger1;
        SignalHandle trigger2;
        SignalList traceSignals;
    };
    Snapshot snapshot_;
};

}  // namespace jov::motion::host::DataAcquisition
