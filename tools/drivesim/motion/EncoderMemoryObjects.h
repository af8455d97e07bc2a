#pragma once

#include "drivesim/ObjectStoreDecorator.h"

#include <cstdint>

namespace jov::motion::drivesim {

class CatalogueDictionary;
class DriveMotion;

// The memory of the serial absolute encoder as a host resets its multi-turn
// count through the encoder-memory object (object 191: 0 command, 1 memory
// location, 2 value; a command acts when the value is written). Commands:
// 0 stops the position transfers from the encoder, 1 reads a memory location,
// 2 writes the value to the encoder's status word 3 (object 138 parameter 3),
// 3 resets the multi-turn count (the position keeps only its place within
// the turn), 4 restarts the position transfers. Commands 1 to 3 need the
// transfers stopped, and the reset needs status word 3 with its enable (bit
// 11) set and its lock (bit 12) clear; anything else is refused.
class EncoderMemoryObjects : public ObjectStoreDecorator {
public:
    static constexpr std::uint16_t kResetEnable = 0x0800;
    static constexpr std::uint16_t kResetLock = 0x1000;

    EncoderMemoryObjects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion);

    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

private:
    bool Execute(std::uint16_t command, std::uint16_t location, std::uint16_t value);

    CatalogueDictionary& dictionary_;
    DriveMotion& motion_;
    bool transfersStopped_ = false;
};

}  // namespace jov::motion::drivesim
