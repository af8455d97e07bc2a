#pragma once

#include "drivesim/ObjectStoreDecorator.h"

#include <cstdint>

namespace jov::motion::drivesim {

class CatalogueDictionary;
class DriveMotion;

// Position-velocity-time streaming as a host's cyclic exchange drives it:
// the buffer status word it reads (0x201D/4: the points held in bits 0-7,
// bit 15 while a point executes) and the point blocks it writes (0x2049/2,
// 10 bytes: position in counts, velocity in counts per velocity-loop cycle
// with 16 fraction bits, the segment time in milliseconds and the point
// counter). The drive takes points while the PVT supervisor is selected and
// the bridge is on; a block whose counter is not the one after the last, or
// one the full buffer has no room for, is refused. The counter starts again
// at 0 once the drive has reported an empty buffer. "PVT Buffer Empty"
// (status word 5, bit 1) is set while no point executes.
class PvtStreamObjects : public ObjectStoreDecorator {
public:
    static constexpr std::uint16_t kStatusIndex = 0x201D;
    static constexpr std::uint8_t kStatusSubIndex = 4;
    static constexpr std::uint16_t kPointIndex = 0x2049;
    static constexpr std::uint8_t kCommandSubIndex = 1;
    static constexpr std::uint8_t kPointSubIndex = 2;
    static constexpr int kPointBytes = 10;
    static constexpr std::uint16_t kActiveBit = 1u << 15;

    PvtStreamObjects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion);

    ObjectLookup Lookup(ObjectAddress address) const override;
    StoreResult Read(ObjectAddress address, std::vector<std::uint8_t>& value) override;
    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

    // Points refused for a counter out of sequence.
    int CounterErrors() const { return counterErrors_; }
    // Points taken, and how often the counter wrapped from 255 to 0 within a stream.
    int PointsTaken() const { return pointsTaken_; }
    int CounterWraps() const { return counterWraps_; }

private:
    bool PvtSelected();
    // "PVT Buffer Empty" in the status, set while no point executes.
    void ReportBufferEmpty();
    void EndStreamWhenLeft();
    StoreResult AddPoint(std::span<const std::uint8_t> block);

    CatalogueDictionary& dictionary_;
    DriveMotion& motion_;
    std::uint8_t expectedCounter_ = 0;
    int counterErrors_ = 0;
    int pointsTaken_ = 0;
    int counterWraps_ = 0;
};

}  // namespace jov::motion::drivesim
