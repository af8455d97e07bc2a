#pragma once

#include "transfer/ClassTransfer.h"

#include <cstdint>

namespace jov::motion::drive::model {
class EventActions;
class Events;
}  // namespace jov::motion::drive::model

namespace jov::motion::drive::transfer::status {

// Response-time words: milliseconds in bits 0 to 14, bit 15 set when the response is disabled.
std::uint16_t ResponseTimeWord(double seconds, bool enabled);
double ResponseTimeOf(std::uint16_t word);
bool ResponseEnabledOf(std::uint16_t word);

// How the drive reacts to each of its 80 events: the action, the status-summary bits, the
// response time, the time-out window, the recovery time and the maximum number of recoveries,
// each in the parameter the event has in its object (events without one get the drive's fixed
// defaults), and the group's switch flag (in the set-up data below protocol index 15, then in a
// storage record).
class EventActionsTransfer : public ClassTransfer {
public:
    EventActionsTransfer(DriveController* drive, ITransferHost* host);

    bool ToCache(bool writeEachParameter, bool wait) override;
    bool FromCache(int model) override;
    bool Exchange(bool wait) override;
    void Sync() override;
    // The group's stored record 1067 holds the switch flag as its first 16-bit word (1 set).
    void ApplyStoredData(int key, int index, int version, StoredBlocks& blocks) override;
    void NoStoredData(int key, int index) override;

private:
    model::EventActions& Actions(int copy) const;
};

// The active and history flags of the drive's 128 events, and the reset of history flags.
class EventsTransfer : public ClassTransfer {
public:
    EventsTransfer(DriveController* drive, ITransferHost* host);

    bool ToCache(bool writeEachParameter, bool wait) override;
    bool FromCache(int model) override;
    bool Exchange(bool wait) override;
    void Sync() override;

private:
    model::Events& Events(int copy) const;
};

// The drive's event log counters and total run time; read only.
class EventCountersTransfer : public ClassTransfer {
public:
    EventCountersTransfer(DriveController* drive, ITransferHost* host);

    bool ToCache(bool writeEachParameter, bool wait) override;
    bool FromCache(int model) override;
    bool Exchange(bool wait) override;
    void Sync() override;
};

}  // namespace jov::motion::drive::transfer::status
