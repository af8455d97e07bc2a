#pragma once

#include <cstddef>
#include <cstdint>

namespace jov::persist::storagearea {

/// CRC-16/XMODEM (polynomial 0x1021, initial value 0, no reflection, no final XOR) of a byte
/// range; every call starts from 0. The storage-area images and the drive storage records carry it.
std::uint16_t Crc16(const std::uint8_t* bytes, std::size_t length) noexcept;

}  // namespace jov::persist::storagearea
