#pragma once

#include <cstdint>

// The drive objects the packet interface itself reads and writes.
namespace jov::motion::fieldbus::drive_objects {

// Read when a link opens to see that a drive answers: the mode control object
// first, the operation mode object of older drives second.
inline constexpr std::uint16_t kModeControl = 0x2081;
inline constexpr std::uint16_t kOperationMode = 0x2088;

// Writes that take the drive long to finish: they are waited for, never sent twice.
inline constexpr std::uint16_t kFirmwareBlock = 0x2210;  // sub-indexes 5 to 7
inline constexpr std::uint8_t kFirstFirmwareBlockSubIndex = 5;
inline constexpr std::uint8_t kLastFirmwareBlockSubIndex = 7;
inline constexpr std::uint16_t kConfigStore = 0x200A;

// Writes whose retries pause longer.
inline constexpr std::uint16_t kEncoderMemoryConfig = 0x207A;
inline constexpr std::uint16_t kCommutationCommanderConfig = 0x20F0;
inline constexpr std::uint8_t kCommutationCommanderRetrySubIndex = 3;

// Process data and PVT commands: drives before protocol-version index 22 use
// the PVT block and the quick state, later ones the PVT command and state objects.
inline constexpr int kPvtProtocolSplit = 22;
inline constexpr std::uint16_t kPvtBlock = 0x2047;       // sub-index 1: commands (16 bytes) and points
inline constexpr std::uint16_t kPvtCommand = 0x2049;     // sub-index 1: command (2 bytes), 2: points
inline constexpr std::uint16_t kPvtQuickState = 0x200C;  // sub-index 1, 2 bytes
inline constexpr std::uint16_t kPvtState = 0x201D;       // sub-index 4, 2 bytes

}  // namespace jov::motion::fieldbus::drive_objects
