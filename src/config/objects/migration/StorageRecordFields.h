#pragma once

#include "config/objects/StorageRecordImage.h"
#include "config/support/StringHelpers.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

/// Little-endian fields of a storage record's byte image, addressed by byte offset as the drive
/// stores them.
namespace jov::motion::drive::config::migration::record {

template <std::size_t N>
std::uint64_t GetUnsigned(const data::StorageRecordImage<N>& record, std::size_t offset, std::size_t size)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        value |= std::uint64_t{record.bytes.at(offset + i)} << (8 * i);
    }
    return value;
}

template <std::size_t N>
void SetUnsigned(data::StorageRecordImage<N>& record, std::size_t offset, std::size_t size, std::uint64_t value)
{
    for (std::size_t i = 0; i < size; ++i) {
        record.bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

template <std::size_t N>
double GetDouble(const data::StorageRecordImage<N>& record, std::size_t offset)
{
    return std::bit_cast<double>(GetUnsigned(record, offset, 8));
}

template <std::size_t N>
void SetDouble(data::StorageRecordImage<N>& record, std::size_t offset, double value)
{
    SetUnsigned(record, offset, 8, std::bit_cast<std::uint64_t>(value));
}

template <std::size_t N>
float GetFloat(const data::StorageRecordImage<N>& record, std::size_t offset)
{
    return std::bit_cast<float>(static_cast<std::uint32_t>(GetUnsigned(record, offset, 4)));
}

template <std::size_t N>
void SetFloat(data::StorageRecordImage<N>& record, std::size_t offset, float value)
{
    SetUnsigned(record, offset, 4, std::bit_cast<std::uint32_t>(value));
}

template <std::size_t N>
std::uint16_t GetU16(const data::StorageRecordImage<N>& record, std::size_t offset)
{
    return static_cast<std::uint16_t>(GetUnsigned(record, offset, 2));
}

template <std::size_t N>
void SetU16(data::StorageRecordImage<N>& record, std::size_t offset, std::uint16_t value)
{
    SetUnsigned(record, offset, 2, value);
}

/// A 32-byte text field: the text up to its first zero byte.
template <std::size_t N>
std::string GetText(const data::StorageRecordImage<N>& record, std::size_t offset)
{
    constexpr std::size_t kFieldSize = 32;
    const char* begin = reinterpret_cast<const char*>(record.bytes.data() + offset);
    return std::string(begin, strnlen(begin, kFieldSize));
}

/// Clears a 32-byte text field and puts at most 31 characters of the text into it, so that the
/// field always ends in a zero byte.
template <std::size_t N>
void SetText(data::StorageRecordImage<N>& record, std::size_t offset, const std::string& text)
{
    constexpr std::size_t kFieldSize = 32;
    std::memset(record.bytes.data() + offset, 0, kFieldSize);
    std::memcpy(record.bytes.data() + offset, text.data(), text.size() < kFieldSize ? text.size() : kFieldSize - 1);
}

/// A 68-byte text block of the shared record's image: at +4 the byte count of the UTF-8 text with
/// its terminating zero (0 for an empty text), from +6 the text in a 62-byte buffer. The storage
/// layer reads and writes the same form when it converts the record to and from the cache.
inline constexpr std::size_t kTextBlockCapacity = 62;

/// The block's text up to its first zero byte; a stored count above the buffer reads as the whole
/// buffer (the storage layer refuses such a record when it parses it).
inline std::string GetBlockText(const data::SharedStorageRecordImage& record, std::size_t offset)
{
    const std::size_t count = GetU16(record, offset + 4);
    const char* begin = reinterpret_cast<const char*>(record.bytes.data() + offset + 6);
    return std::string(begin, strnlen(begin, count < kTextBlockCapacity ? count : kTextBlockCapacity));
}

/// Stores a UTF-8 text in the block. A text that is malformed or needs more than 62 bytes with its
/// terminating zero is refused: the block keeps what it held and the result is false.
inline bool SetBlockText(data::SharedStorageRecordImage& record, std::size_t offset, std::string_view utf8)
{
    if (utf8.size() + 1 > kTextBlockCapacity || (!utf8.empty() && Utf8ByteCount(utf8) == 0)) {
        return false;
    }
    std::memset(record.bytes.data() + offset + 6, 0, kTextBlockCapacity);
    std::memcpy(record.bytes.data() + offset + 6, utf8.data(), utf8.size());
    SetU16(record, offset + 4, static_cast<std::uint16_t>(utf8.empty() ? 0 : utf8.size() + 1));
    return true;
}

}  // namespace jov::motion::drive::config::migration::record

namespace jov::motion::drive::config::migration {

/// The parameters of the file transfer structures object that hold the storage records.
inline constexpr int kUserRecord = 0;
inline constexpr int kPrivateRecord = 1;
inline constexpr int kSharedRecord = 2;

}  // namespace jov::motion::drive::config::migration
