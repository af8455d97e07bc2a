#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace jov::motion::persist {

/// The drive's storage areas as the project file needs them: area 0 holds the user storage, area
/// 2 the index sequence program. The drive controller implements it.
class IStorageAreaAccess {
public:
    static constexpr int kUserStorageArea = 0;
    static constexpr int kIndexSequenceArea = 2;

    virtual ~IStorageAreaAccess() = default;
    /// The size of the area in bytes; 0 when the drive has none.
    virtual std::size_t GetStorageAreaSize(int area) const = 0;
    virtual bool ReadStorageArea(int area, std::vector<std::uint8_t>& bytes) = 0;
    virtual bool WriteStorageArea(int area, std::span<const std::uint8_t> bytes) = 0;
};

}  // namespace jov::motion::persist
