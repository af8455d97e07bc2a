#pragma once

#include "model/electrical/HardwareRecords.h"
#include "model/status/Events.h"
#include "model/status/PositionIndication.h"
#include "model/status/ScopeSignalTable.h"
#include "model/status/TemperatureSettings.h"
#include "model/status/Trace.h"
#include "model/status/Waveform.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace jov::motion::drive::model {

// The status part of a drive model: what the drive reports about itself and how it reacts.
class Status {
public:
    Status() = default;
    Status(const Status&) = delete;
    // Every record; the waveform is rebuilt by type and value (none when the other has none).
    Status& operator=(const Status& other);
    bool operator==(const Status& other) const;

    // Holds a copy of the waveform (none for null).
    void SetWaveform(const status::Waveform* waveform);
    status::Waveform* GetWaveform() { return waveform_.get(); }
    const status::Waveform* GetWaveform() const { return waveform_.get(); }
    // Event numbers 0-79 whose action is not 0 and whose event is active, ascending.
    void ListEnabledEvents(std::vector<std::int32_t>& events) const;
    // The same for events held elsewhere (a copy of this record's events).
    void ListEnabledEvents(const Events& states, std::vector<std::int32_t>& events) const;

    CurrentLimits currentIndication;
    EventActions eventActions;
    Events events;
    PositionIndication positionIndication;
    ScopeSignalTable signalTable;
    TemperatureSettings temperatureIndication;
    status::Trace trace;
    VelocityLimits velocityIndication;
    VoltageLimits voltageIndication;

private:
    std::unique_ptr<status::Waveform> waveform_;
};

}  // namespace jov::motion::drive::model
