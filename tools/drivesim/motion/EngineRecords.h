#pragma once

#include "drivesim/motion/MotionRoutines.h"

#include <cstdint>
#include <optional>
#include <span>

namespace jov::motion::drivesim {

// The records of the motion engine as a host packs them, little-endian: the
// record code in byte 0 and, for an index, its flags (bit 4: relative) in bytes
// 2-3, its dwell in milliseconds in bytes 6-7, the target or distance in counts
// in bytes 8-11, the speed in counts per velocity-loop cycle (32 fraction bits)
// in bytes 12-19 and the acceleration and deceleration as shares of the speed
// per cycle (27 fraction bits) in bytes 20-27.
namespace engine_record {

inline constexpr std::uint8_t kHome = 0x10;
inline constexpr std::uint8_t kIndex = 0x20;
// Words an index record takes, in the index table and in the immediate-move area.
inline constexpr std::size_t kIndexWords = 16;

struct IndexMove {
    MoveSettings move;  // target in counts
    double dwell = 0;   // s the engine waits after the move
};

// The move an index record commands from `position` (counts); `velocityRate` is
// the velocity loop's cycles a second. Nothing for a record that is not an
// index, is too short or moves at no speed.
std::optional<IndexMove> DecodeIndex(std::span<const std::uint8_t> record, double position, double velocityRate);

}  // namespace engine_record

}  // namespace jov::motion::drivesim
