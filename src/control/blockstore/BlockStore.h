#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jov::motion::host::comm {

// The host's copy of one drive storage area, kept in blocks of the size the
// drive moves at a time, with what the host knows of each block: unknown,
// known (equal to the drive's) or modified by the host.
class BlockStore {
public:
    enum class BlockState : std::uint32_t { Unknown = 0, Known = 1, Modified = 2 };

    // blockSize 0 makes an empty store.
    BlockStore(std::size_t totalSize, std::size_t blockSize);
    virtual ~BlockStore() = default;

    std::size_t TotalSize() const { return totalSize_; }
    std::size_t BlockSize() const { return blockSize_; }
    std::size_t BlockCount() const { return states_.size(); }

    // The first and last block of a range of at least one byte.
    void BlockRange(std::size_t offset, std::size_t length, std::size_t& first, std::size_t& last) const;
    bool IsKnown(std::size_t index) const;
    bool IsModified(std::size_t index) const;
    // Whether the range lies within the area (the last block may hold bytes beyond it).
    bool Holds(std::size_t offset, std::size_t length) const;

    // One block from source, which holds BlockSize bytes; the block is known afterwards.
    void StoreBlock(std::size_t index, const std::uint8_t* source);
    const std::uint8_t* BlockData(std::size_t index) const { return data_.data() + index * blockSize_; }

    // Every block of the range must be known or modified.
    bool Read(std::size_t offset, std::size_t length, std::uint8_t* destination) const;
    // A block the range cuts must be known or modified; every block of the
    // range is modified afterwards.
    bool Write(std::size_t offset, std::size_t length, const std::uint8_t* source);

private:
    std::size_t totalSize_;
    std::size_t blockSize_;
    std::vector<std::uint8_t> data_;
    std::vector<BlockState> states_;
};

}  // namespace jov::motion::host::comm
