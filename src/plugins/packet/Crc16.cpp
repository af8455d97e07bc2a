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

// The CRC of a byte followed by one zero byte more than a table's: with such tables several bytes
// take independent look-ups instead of one after the other, since the CRC is linear.
constexpr std::array<std::uint16_t, 256> FollowedByZero(const std::array<std::uint16_t, 256>& shorter)
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte)
        table[byte] = static_cast<std::uint16_t>((shorter[byte] << 8) ^ kByteTable[shorter[byte] >> 8]);
    return table;
}

// A byte followed by one, two and three zero bytes.
constexpr std::array<std::uint16_t, 256> kPairTable = FollowedByZero(kByteTable);
constexpr std::array<std::uint16_t, 256> kTripleTable = FollowedByZero(kPairTable);
constexpr std::array<std::uint16_t, 256> kQuadTable = FollowedByZero(kTripleTable);

}  // namespace

std::uint16_t Crc16Xmodem(const std::uint8_t* data, std::size_t length, std::uint16_t crc) noexcept
{
    std::size_t i = 0;
    // The register's two bytes meet the next two of the data; the two after them go in alone.
    for (; i + 4 <= length; i += 4)
        crc = static_cast<std::uint16_t>(kQuadTable[((crc >> 8) ^ data[i]) & 0xFFu] ^
                                         kTripleTable[(crc ^ data[i + 1]) & 0xFFu] ^ kPairTable[data[i + 2]] ^
                                         kByteTable[data[i + 3]]);
    if (i + 2 <= length) {
        crc = static_cast<std::uint16_t>(kPairTable[((crc >> 8) ^ data[i]) & 0xFFu] ^
                                         kByteTable[(crc ^ data[i + 1]) & 0xFFu]);
        i += 2;
    }
    if (i < length)
        crc = static_cast<std::uint16_t>((crc << 8) ^ kByteTable[((crc >> 8) ^ data[i]) & 0xFFu]);
    return crc;
}

}  // namespace jov::motion::fieldbus
