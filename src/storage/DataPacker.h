#pragma once

#include <cstdint>

namespace jov::persist::storagearea {

/// Reads the multi-byte values of a packed storage image in the byte order its format uses: the
/// motion-program records are least significant byte first, the record images of storage area 0
/// most significant byte first.
class DataPacker {
public:
    explicit DataPacker(bool littleEndian) : littleEndian_(littleEndian) {}
    virtual ~DataPacker() = default;

    bool IsLittleEndian() const { return littleEndian_; }

    /// The 8 bytes at the cursor as one value (each byte unsigned; the caller chooses the
    /// signedness of the result); moves the cursor on by 8. The caller guarantees 8 readable bytes.
    std::uint64_t ReadInt64(const std::uint8_t*& cursor) const
    {
        std::uint64_t value = 0;
        for (int i = 0; i < 8; ++i) {
            const std::uint8_t byte = cursor[littleEndian_ ? 7 - i : i];
            value = (value << 8) | byte;
        }
        cursor += 8;
        return value;
    }

private:
    bool littleEndian_;
};

}  // namespace jov::persist::storagearea
