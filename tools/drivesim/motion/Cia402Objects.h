#pragma once

#include "drivesim/ObjectStoreDecorator.h"

#include <array>
#include <cstdint>
#include <optional>

namespace jov::motion::drivesim {

class CatalogueDictionary;
class DriveMotion;
class MotionSimulation;

// The CiA 402 objects of a drive that moves, in front of its dictionary:
// controlword 0x6040, statusword 0x6041, error code 0x603F, modes of
// operation 0x6060 and their display 0x6061, the targets (current 0x6071,
// position 0x607A, velocity 0x60FF), the actual values (position 0x6064,
// velocity 0x606C, current 0x6077), the following-error window 0x6065 (the
// drive's own window of its position limits, which it names) and actual value
// 0x60F4, and the rated current 0x6075. Positions are encoder
// counts, velocities counts per second, currents thousandths of the drive's
// current scale (which is the rated current, in mA). Modes 4 and 10 command
// current, 3 and 9 velocity, 8 position, 6 homing (method 0x6098, speeds
// 0x6099, acceleration 0x609A, home offset 0x607C from the dictionary; the
// controlword's bit 4 starts it); the others are refused.
class Cia402Objects : public ObjectStoreDecorator {
public:
    Cia402Objects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion);

    ObjectLookup Lookup(ObjectAddress address) const override;
    StoreResult Read(ObjectAddress address, std::vector<std::uint8_t>& value) override;
    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

private:
    struct Entry {
        std::uint16_t index;
        int size;
        ObjectAccess access;
    };
    static std::optional<Entry> Find(ObjectAddress address);
    std::uint16_t HomingStatus(const MotionSimulation& drive) const;
    std::uint16_t ModeStatus(const MotionSimulation& drive) const;
    std::optional<std::int32_t> NativeFollowingErrorWindow();
    StoreResult WriteFollowingErrorWindow(std::uint32_t counts);

    CatalogueDictionary& dictionary_;
    DriveMotion& motion_;
    // What the host wrote last, read back as written.
    std::int16_t targetCurrent_ = 0;
    std::int32_t targetPosition_ = 0;
    std::int32_t targetVelocity_ = 0;
    std::int8_t mode_ = 0;
    std::int8_t homingMethod_ = 35;
    std::array<std::uint32_t, 2> homingSpeeds_{};  // counts/s
    std::uint32_t homingAcceleration_ = 0;         // counts/s^2
};

}  // namespace jov::motion::drivesim
