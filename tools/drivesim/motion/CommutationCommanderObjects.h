#pragma once

#include "drivesim/ObjectStoreDecorator.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace jov::motion::drivesim {

class DriveMotion;

// The commutation commander as a host reaches it (0x20F0): 1 status, 2 the
// next action, 3 the target current (fraction of the current scale, 14
// fraction bits), 4 the field's next move in electrical turns (16 fraction
// bits), 5 the current and field ramp times, 6 the initial current and angle;
// and the commutation readings it is used with: the latched encoder position
// (0x200E/2), the rotor angle the drive works with (0x200E/6, 1/65536 of an
// electrical turn), the encoder count (0x200E/9) and the measured current of
// the commander's axis (0x2010/7, 14 fraction bits of the current scale).
class CommutationCommanderObjects : public ObjectStoreDecorator {
public:
    CommutationCommanderObjects(IObjectStore& next, DriveMotion& motion);

    ObjectLookup Lookup(ObjectAddress address) const override;
    StoreResult Read(ObjectAddress address, std::vector<std::uint8_t>& value) override;
    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

private:
    struct Entry {
        int size;
        ObjectAccess access;
    };
    static std::optional<Entry> Find(ObjectAddress address);

    DriveMotion& motion_;
    // 0x20F0 sub-indexes 2 to 6 as written.
    std::array<std::vector<std::uint8_t>, 7> values_;
};

}  // namespace jov::motion::drivesim
