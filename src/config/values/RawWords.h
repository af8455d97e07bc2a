#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace jov::motion::drive::config {

// The value cache holds 16-bit words; a value's run of words is its little-endian byte image
// (least significant word first, each word little-endian). On a little-endian host that image is
// the value's own bytes.
static_assert(std::endian::native == std::endian::little, "the value cache is built for little-endian hosts");

inline void CopyBytesToWords(const void* bytes, std::size_t byteCount, std::span<std::uint16_t> words)
{
    std::memcpy(words.data(), bytes, byteCount);
}

inline void CopyWordsToBytes(std::span<const std::uint16_t> words, void* bytes, std::size_t byteCount)
{
    std::memcpy(bytes, words.data(), byteCount);
}

/// The unsigned integer held by `words` (up to 4), least significant word first.
inline std::uint64_t ReadRawInteger(std::span<const std::uint16_t> words)
{
    std::uint64_t raw = 0;
    for (std::size_t i = words.size(); i-- > 0;) {
        raw = (raw << 16) | words[i];
    }
    return raw;
}

/// Writes the low `words.size()` words (up to 4) of `raw`, least significant word first.
inline void WriteRawInteger(std::uint64_t raw, std::span<std::uint16_t> words)
{
    for (std::uint16_t& word : words) {
        word = static_cast<std::uint16_t>(raw & 0xFFFF);
        raw >>= 16;
    }
}

/// `raw` read as a two's complement integer of `bits` bits (1 to 64).
inline std::int64_t SignExtend(std::uint64_t raw, int bits)
{
    if (bits < 64) {
        const std::uint64_t signBit = std::uint64_t{1} << (bits - 1);
        raw &= (signBit << 1) - 1;
        return static_cast<std::int64_t>(raw ^ signBit) - static_cast<std::int64_t>(signBit);
    }
    return static_cast<std::int64_t>(raw);
}

}  // namespace jov::motion::drive::config
