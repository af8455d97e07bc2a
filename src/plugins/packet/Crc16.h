#pragma once

#include <cstddef>
#include <cstdint>

namespace jov::motion::fieldbus {

// CRC-16/XMODEM: polynomial 0x1021, initial value 0, no reflection, no final
// XOR. The drive protocol sends it high byte first behind the block it covers,
// so a block received together with its CRC checks to 0.
std::uint16_t Crc16Xmodem(const std::uint8_t* data, std::size_t length, std::uint16_t crc = 0) noexcept;

}  // namespace jov::motion::fieldbus
