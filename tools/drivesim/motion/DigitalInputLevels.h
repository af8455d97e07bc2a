#pragma once

#include "drivesim/motion/ControlledNumber.h"

namespace jov::motion::drivesim {

// The levels someone puts on the drive's digital inputs (bit n: input n + 1 high); a control file
// holds them as one number ("0x05": inputs 1 and 3 high).
class DigitalInputLevels : public ControlledNumber {
public:
    explicit DigitalInputLevels(std::uint32_t levels = 0, std::filesystem::path file = {})
        : ControlledNumber(levels, std::move(file), "input levels (one number, e.g. 0x05 for inputs 1 and 3 high)")
    {}

    std::uint32_t Levels() { return Value(); }
};

}  // namespace jov::motion::drivesim
