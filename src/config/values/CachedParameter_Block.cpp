/*
 * Copies a block's bytes to and from its cache words unchanged; a store demands the exact size, a
 * load sets it.
 */
#include "config/values/CachedParameter_Block.h"

#include "config/values/RawWords.h"

namespace jov::motion::drive::config {

bool CachedParameter_Block::store(const ByteBlock& value, std::span<std::uint16_t> words) const
{
    // Three words take exactly 6 bytes; 5 or 7 are refused.
    if (value.size() != 2 * words.size()) {
        return false;
    }
    CopyBytesToWords(value.data(), value.size(), words);
    return true;
}

bool CachedParameter_Block::load(std::span<const std::uint16_t> words, ByteBlock& value) const
{
    value.resize(2 * words.size());
    CopyWordsToBytes(words, value.data(), value.size());
    return true;
}

}  // namespace jov::motion::drive::config
