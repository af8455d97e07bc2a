#pragma once

#include "config/values/CachedParameter.h"

#include <cstdint>
#include <vector>

namespace jov::motion::drive::config {

/// The value of a block parameter: exactly 2 x wordCount bytes.
using ByteBlock = std::vector<std::uint8_t>;

/// A block of 2 x wordCount bytes copied as it is (firmware images, traces, program pages).
class CachedParameter_Block : public CachedParameter<ByteBlock> {
public:
    CachedParameter_Block(int parameterId, VersionRange versions, int wordCount, int groupKey = 0) noexcept
        : CachedParameter<ByteBlock>(parameterId, versions, ParameterForm::Block, groupKey), wordCount_(wordCount)
    {}

    int GetWordCount() const override { return wordCount_; }
    std::size_t GetByteCount() const noexcept { return 2 * static_cast<std::size_t>(wordCount_); }

private:
    /// Refuses a block of any other size than the parameter's: a short one would leave stale bytes
    /// behind, a long one would lose its tail.
    bool store(const ByteBlock& value, std::span<std::uint16_t> words) const override;
    /// Resizes the output to the parameter's size.
    bool load(std::span<const std::uint16_t> words, ByteBlock& value) const override;

    int wordCount_;
};

}  // namespace jov::motion::drive::config
