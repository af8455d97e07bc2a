#pragma once

#include "drivesim/ObjectStoreDecorator.h"

#include <array>
#include <cstdint>
#include <vector>

namespace jov::motion::drivesim {

class DriveMotion;

// The current-loop test generator's objects (0x20C1): 1 control (start or
// stop in bits 0 to 3, offset insertion in bit 4), 2 configuration (repeat
// count in the low byte, mode in bits 8 and 9), 3 amplitude and bias
// (fractions of the bus voltage with 14 fraction bits) and transition time,
// 4 the two frequencies in tenths of a hertz, 5 the dwell and 6 the test
// period in milliseconds. They read back as written; the control reads
// whether the test still runs.
//
// Where the dictionary has no 0x2034 sub-indexes 2 to 5 (from protocol index
// 22 on), it also serves them: the current-loop gains of the open-loop test
// (signed, 14 fraction bits) that a host saves, zeroes and restores around a
// test. They read back as written. The loops keep taking their gains from
// 0x2231, but while the test's proportional and integral gains (sub-indexes
// 2 and 3, served here or the dictionary's own) are both zero the torque
// current loop is open: the test generator's voltage alone drives the
// winding. Restored, the loop runs with its own gains again.
class TestGeneratorObjects : public ObjectStoreDecorator {
public:
    TestGeneratorObjects(IObjectStore& next, DriveMotion& motion);

    ObjectLookup Lookup(ObjectAddress address) const override;
    StoreResult Read(ObjectAddress address, std::vector<std::uint8_t>& value) override;
    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

private:
    static int SizeOf(std::uint8_t subIndex);
    bool ServesGain(ObjectAddress address) const;
    static bool IsTorqueLoopGain(ObjectAddress address);
    void ApplyTorqueLoopGains();
    void Configure();

    DriveMotion& motion_;
    std::array<std::vector<std::uint8_t>, 7> values_;
    std::array<std::vector<std::uint8_t>, 4> gains_;  // 0x2034 sub-indexes 2 to 5
};

}  // namespace jov::motion::drivesim
