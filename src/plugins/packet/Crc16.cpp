#include "plugins/packet/Crc16.h"

#include <array>

namespace jov::motion::fieldbus {

namespace {

constexpr std::uint16_t kPolynomial = 0x1021;

// The CRC of one byte shifted through a register of zeros.
constexpr std::array<std::uint16_t, 256> MakeByteTable()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        unsigned crc = byte << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000u) != 0 ? (crc << 1) ^ kPolynomial : crc << 1;
        table[byte] = static_cast<std::uint16_t>(crc);
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kByteTable = MakeByteTable();

// The same byte followed by a zero byte: with it two bytes take two independent
// look-ups instead of one after the other, since the CRC is linear.
constexpr std::array<std::uint16_t, 256> MakePairTable()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        const std::uint16_t first = kByteTable[byte];
        table[byte] = static_cast<std::uint16_t>((first << 8) ^ kByteTable[first >> 8]);
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kPairTable = MakePairTable();

}  // namespace

std::uint16_t Crc16Xmodem(const std::uint8_t* data, std::size_t length, std::uint16_t crc) noexcept
{
    std::size_t i = 0;
    for (; i + 2 <= length; i += 2)
        crc = static_cast<std::uint16_t>(kPairTable[((crc >> 8) ^ data[i]) & 0xFFu] ^
                                         kByteTable[(crc ^ data[i + 1]) & 0xFFu]);
    if (i < length)
        crc = static_cast<std::uint16_t>((crc << 8) ^ kByteTable[((crc >> 8) ^ data[i]) & 0xFFu]);
    return crc;
}

}  // namespace jov::motion::fieldbus
