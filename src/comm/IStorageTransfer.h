#pragma once

#include <cstddef>

namespace jov::motion::drive {

// The drive's storage areas as whole byte ranges: area 0 (the user area or,
// on newer drives, the file-storage block), area 1 (one motion record for
// immediate execution, 56 bytes) and area 2 (the motion-script area). The
// drive controller implements it; the storage and motion-program code use it.
class IStorageTransfer {
public:
    virtual ~IStorageTransfer() = default;

    // The area's capacity in bytes; 0 for an area the drive does not have.
    virtual int GetStorageAreaSize(int area) = 0;
    // For area 0 the length stored in its first four bytes, when it fits the
    // area; for another area its size; 0 when the area has no size.
    virtual int GetStorageAreaDataSize(int area) = 0;
    // The first length bytes of the area.
    virtual bool ReadStorageArea(int area, void* buffer, std::size_t length) = 0;
    virtual bool WriteStorageArea(int area, const void* data, std::size_t length) = 0;
};

}  // namespace jov::motion::drive
