#include "control/blockstore/BlockStore.h"

#include <algorithm>

namespace jov::motion::host::comm {

BlockStore::BlockStore(std::size_t totalSize, std::size_t blockSize)
    : totalSize_(blockSize != 0 ? totalSize : 0), blockSize_(blockSize)
{
    const std::size_t count = blockSize_ != 0 ? (totalSize_ + blockSize_ - 1) / blockSize_ : 0;
    data_.assign(count * blockSize_, 0);
    states_.assign(count, BlockState::Unknown);
}

void BlockStore::BlockRange(std::size_t offset, std::size_t length, std::size_t& first, std::size_t& last) const
{
    first = offset / blockSize_;
    last = (offset + length - 1) / blockSize_;
}

bool BlockStore::IsKnown(std::size_t index) const
{
    return index < states_.size() && states_[index] != BlockState::Unknown;
}

bool BlockStore::IsModified(std::size_t index) const
{
    return totalSize_ != 0 && index < states_.size() && states_[index] == BlockState::Modified;
}

bool BlockStore::Holds(std::size_t offset, std::size_t length) const
{
    return length != 0 && offset <= totalSize_ && length <= totalSize_ - offset;
}

void BlockStore::StoreBlock(std::size_t index, const std::uint8_t* source)
{
    if (totalSize_ == 0 || index >= states_.size())
        return;
    std::copy_n(source, blockSize_, data_.begin() + static_cast<std::ptrdiff_t>(index * blockSize_));
    states_[index] = BlockState::Known;
}

bool BlockStore::Read(std::size_t offset, std::size_t length, std::uint8_t* destination) const
{
    if (totalSize_ == 0 || !Holds(offset, length))
        return false;
    std::size_t first = 0;
    std::size_t last = 0;
    BlockRange(offset, length, first, last);
    for (std::size_t i = first; i <= last; ++i) {
        if (!IsKnown(i))
            return false;
    }
    std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(offset), length, destination);
    return true;
}

bool BlockStore::Write(std::size_t offset, std::size_t length, const std::uint8_t* source)
{
    if (totalSize_ == 0 || !Holds(offset, length))
        return false;
    std::size_t first = 0;
    std::size_t last = 0;
    BlockRange(offset, length, first, last);
    if (offset % blockSize_ != 0 && !IsKnown(first))
        return false;
    if ((offset + length) % blockSize_ != 0 && !IsKnown(last))
        return false;
    std::copy_n(source, length, data_.begin() + static_cast<std::ptrdiff_t>(offset));
    for (std::size_t i = first; i <= last; ++i)
        states_[i] = BlockState::Modified;
    return true;
}

}  // namespace jov::motion::host::comm
