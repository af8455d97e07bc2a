/*
 * Moves a value between its own memory and the cache words byte for byte. The word count follows
 * from sizeof(T), and the base class trims the span to that count before calling store or load, so
 * neither checks the size again.
 */
#pragma once

#include "config/values/CachedParameter.h"
#include "config/values/FixedPointFormat.h"
#include "config/values/ParamValidator.h"
#include "config/values/RawWords.h"

#include <memory>
#include <type_traits>

namespace jov::motion::drive::config {

/// A value whose cache words are its own bytes: integers, IEEE floats and whole storage records.
/// Its format only describes the raw width (signed or not, 8 x sizeof(T) bits, no fraction).
template <class T>
class CachedParameter_Native : public CachedParameter<T> {
    static_assert(std::is_trivially_copyable_v<T>, "a native value is copied as its bytes");
    // GetWordCount halves the size, so a 3-byte type would count as one word and its last byte
    // would have no place.
    static_assert(sizeof(T) % 2 == 0, "a native value fills whole 16-bit words");

public:
    CachedParameter_Native(int parameterId, VersionRange versions, int groupKey = 0,
                           std::unique_ptr<ParamValidator<T>> validator = nullptr)
        : CachedParameter<T>(parameterId, versions, ParameterForm::Native, groupKey),
          format_(&FixedPointFormat::Get(std::is_signed_v<T>, static_cast<int>(8 * sizeof(T)), 0)),
          validator_(std::move(validator))
    {}

    int GetWordCount() const override { return static_cast<int>(sizeof(T) / 2); }
    const FixedPointFormat* GetFormat() const override { return format_; }
    const ParamValidator<T>* GetValidator() const noexcept { return validator_.get(); }

private:
    bool store(const T& value, std::span<std::uint16_t> words) const override
    {
        if (validator_ && !validator_->IsValid(value)) {
            return false;
        }
        CopyBytesToWords(&value, sizeof(T), words);
        return true;
    }

    // The validator guards stores only: a load returns whatever the words hold, even a value that
    // store would refuse.
    bool load(std::span<const std::uint16_t> words, T& value) const override
    {
        CopyWordsToBytes(words, &value, sizeof(T));
        return true;
    }

    // Not owned: it points into the format registry, whose entries are never destroyed.
    const FixedPointFormat* format_;
    std::unique_ptr<ParamValidator<T>> validator_;
};

}  // namespace jov::motion::drive::config
