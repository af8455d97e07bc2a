#pragma once

#include "config/values/CachedParameter.h"

#include <string>

namespace jov::motion::drive::config {

/// A text of up to 2 x wordCount bytes, padded with zero bytes; a text that fills the run has no
/// terminating zero. Reading stops at the first 0x00 or 0xFF byte (erased memory reads as 0xFF).
class CachedParameter_Text : public CachedParameter<std::string> {
public:
    CachedParameter_Text(int parameterId, VersionRange versions, int wordCount, int groupKey = 0) noexcept
        : CachedParameter<std::string>(parameterId, versions, ParameterForm::Text, groupKey), wordCount_(wordCount)
    {}

    int GetWordCount() const override { return wordCount_; }

private:
    /// A longer text is cut to the run's length.
    bool store(const std::string& value, std::span<std::uint16_t> words) const override;
    bool load(std::span<const std::uint16_t> words, std::string& value) const override;

    int wordCount_;
};

}  // namespace jov::motion::drive::config
