/*
 * Fits a text into a fixed run of words and finds its end again when reading.
 */
#include "config/values/CachedParameter_Text.h"

#include "config/values/RawWords.h"

#include <algorithm>
#include <vector>

namespace jov::motion::drive::config {

bool CachedParameter_Text::store(const std::string& value, std::span<std::uint16_t> words) const
{
    // Zero-filled so that a shorter text also overwrites old bytes: "abc" in three words is
    // followed by three zeros.
    std::vector<char> bytes(2 * words.size(), '\0');
    std::copy_n(value.begin(), std::min(value.size(), bytes.size()), bytes.begin());
    CopyBytesToWords(bytes.data(), bytes.size(), words);
    return true;
}

bool CachedParameter_Text::load(std::span<const std::uint16_t> words, std::string& value) const
{
    // Unsigned, because a signed char holding 0xFF would compare as -1 and miss the end test.
    std::vector<unsigned char> bytes(2 * words.size());
    CopyWordsToBytes(words, bytes.data(), bytes.size());
    const auto end = std::find_if(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 0x00 || b == 0xFF; });
    value.assign(bytes.begin(), end);
    return true;
}

}  // namespace jov::motion::drive::config
