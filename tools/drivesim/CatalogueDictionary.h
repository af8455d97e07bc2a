#pragma once

#include "config/version/TargetVariant.h"
#include "drivesim/DictionaryLayout.h"
#include "drivesim/IObjectStore.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace jov::motion::drive::config {
class CacheEditor;
class ConfigVersion;
class ValueCache;
}  // namespace jov::motion::drive::config

namespace jov::motion::drivesim {

// A run of words in a drive's value cache.
struct WordRange {
    int offset = 0;
    int count = 0;
};

// The object dictionary of a drive of one protocol version and set of target
// variants, built from the configuration-object catalogue: the objects and
// parameters the version has, with their values in one value cache as the
// program lays it out, addressed as the native command set addresses them
// (see DictionaryLayout). Values start as a fresh cache holds them.
//
// A write passes the written parameters' own checks before any word changes;
// a refused value is answered with the drive's application error code.
class CatalogueDictionary : public IObjectStore {
public:
    // Throws std::invalid_argument for a protocol-version index without a
    // name (0, 14, anything outside 1 to 42).
    CatalogueDictionary(int protocolIndex, drive::config::TargetVariantList variants, std::uint64_t capabilityWord = 0);
    ~CatalogueDictionary() override;

    CatalogueDictionary(const CatalogueDictionary&) = delete;
    CatalogueDictionary& operator=(const CatalogueDictionary&) = delete;

    const drive::config::ConfigVersion& Version() const { return *version_; }
    const DictionaryLayout& Layout() const { return *layout_; }

    int WordCount() const;
    // A copy of every word of the value cache.
    std::vector<std::uint16_t> Words() const;
    // Replaces every word. Throws std::invalid_argument when the count differs.
    void SetWords(std::span<const std::uint16_t> words);
    // Copies the ranges from an image of the whole cache into it; ranges
    // outside the cache throw std::out_of_range and change nothing.
    void CopyRanges(std::span<const std::uint16_t> image, std::span<const WordRange> ranges);
    // The words of an object, or nothing when the version lacks it.
    std::optional<WordRange> ObjectWords(int objectId) const;

    // Runs edit(CacheEditor&) with the dictionary's typed editor, under its
    // lock; the caller includes "config/cache/CacheEditor.h".
    template <class Edit>
    decltype(auto) WithEditor(Edit&& edit)
    {
        std::lock_guard lock(lock_);
        return edit(*editor_);
    }

    ObjectLookup Lookup(ObjectAddress address) const override;
    StoreResult Read(ObjectAddress address, std::vector<std::uint8_t>& value) override;
    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

private:
    std::unique_ptr<drive::config::ConfigVersion> version_;
    std::unique_ptr<drive::config::ValueCache> cache_;
    std::unique_ptr<drive::config::CacheEditor> editor_;
    std::unique_ptr<DictionaryLayout> layout_;
    mutable std::mutex lock_;
};

}  // namespace jov::motion::drivesim
