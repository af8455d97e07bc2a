/*
 * Computes the checksum a byte at a time, using a 256-entry table that the compiler fills in.
 */
#include "storage/Crc16.h"

#include <array>

namespace jov::persist::storagearea {
namespace {

constexpr std::array<std::uint16_t, 256> MakeTable()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i << 8;
        for (int bit = 0; bit < 8; ++bit) {
            // For i = 1, seven shifts turn 0x0100 into 0x8000; the eighth applies the polynomial,
            // and the cast below leaves 0x1021.
            crc = (crc & 0x8000U) != 0 ? (crc << 1) ^ 0x1021U : crc << 1;
        }
        table[i] = static_cast<std::uint16_t>(crc);
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kTable = MakeTable();

}  // namespace

std::uint16_t Crc16(const std::uint8_t* bytes, std::size_t length) noexcept
{
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < length; ++i) {
        crc = static_cast<std::uint16_t>(crc << 8) ^ kTable[((crc >> 8) ^ bytes[i]) & 0xFFU];
    }
    return crc;
}

}  // namespace jov::persist::storagearea
