#pragma once

#include "drivesim/ObjectStoreDecorator.h"

#include <cstdint>
#include <mutex>

namespace jov::motion::drive::config {
class CacheEditor;
}

namespace jov::motion::drivesim {

class CatalogueDictionary;
class DriveMotion;
class FaultLogObjects;

// Event `event` as the drive reports it: active or not in the event status words (object 13) and,
// when it was `raised` (became active), latched in the event history (object 39) and counted in the
// fault counters' parameter `counterParameter` (object 56; none below 0).
void ReportEvent(drive::config::CacheEditor& editor, int event, bool active, bool raised, int counterParameter);

// The drive's faults as a host reads them: while the power state machine holds a fault (until a
// fault reset), its event is active in the event status words (object 13: event 16w + b is bit
// b of word w, the words in parameters 3, 4, 5, 2, 1, 0, 6), latched in the event history
// (object 39, the same parameters and bits), counted once each time it becomes active in the
// fault counters (object 56, whose parameter 0 counts the drive's run time in milliseconds on from
// what it holds), and the
// faults of the fault log's status word (bit 3 over current, bit 8 parameter restore error)
// reach the fault log with the time they changed. Events: 67 "Over Current" (a phase current
// above the over-current level), 23 "Position Following Error" (the position error beyond its
// window), 48 "Parameter Restore Error" (parameters the drive cannot run, as a download or its
// memory gave them), 69 "Over Voltage" (the bus above the power stage's trip; fault log bit 5), 70
// "Drive Over Temp" (the power stage at its board's cutoff temperature; fault log bit 6).
class DriveEventObjects : public ObjectStoreDecorator {
public:
    // Bits of the fault log's status word.
    static constexpr std::uint16_t kOverCurrentFault = 1u << 3;
    static constexpr std::uint16_t kOverVoltageFault = 1u << 5;
    static constexpr std::uint16_t kDriveOverTemperatureFault = 1u << 6;
    static constexpr std::uint16_t kParameterRestoreFault = 1u << 8;

    DriveEventObjects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion,
                      FaultLogObjects& faultLog);

    StoreResult Read(ObjectAddress address, std::vector<std::uint8_t>& value) override;
    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

private:
    // Takes the drive's present fault into the event words, counters and fault log.
    void Update();

    CatalogueDictionary& dictionary_;
    DriveMotion& motion_;
    FaultLogObjects& faultLog_;
    std::mutex lock_;
    std::uint16_t faultCode_ = 0;
    std::uint16_t faultWord_ = 0;
    std::uint64_t runTimeAt_ = 0;  // the drive's time (ms) the run time was counted up to
};

}  // namespace jov::motion::drivesim
