#include "drivesim/CatalogueDictionary.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "config/version/ProtocolVersions.h"
#include "config/cache/ValueCache.h"
#include "config/objects/ConfigObjectCatalogue.h"
#include "drivesim/ParameterValueCheck.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace jov::motion::drivesim {

namespace cfg = drive::config;

namespace {

std::unique_ptr<cfg::ConfigVersion> BuildVersion(int protocolIndex, cfg::TargetVariantList variants,
                                                 std::uint64_t capabilityWord)
{
    const std::string_view name = cfg::GetProtocolVersionName(protocolIndex);
    if (name.empty())
        throw std::invalid_argument("protocol-version index " + std::to_string(protocolIndex) +
                                    " names no protocol version (1 to 42, not 14)");
    cfg::ProtocolVersionDescriptor protocol;
    protocol.index = protocolIndex;
    protocol.name = std::string(name);
    return std::make_unique<cfg::ConfigVersion>(nullptr, cfg::VersionDescriptor{}, std::move(protocol),
                                                std::move(variants), capabilityWord,
                                                cfg::ConfigObjectCatalogue::Get().GetPrototypes());
}

}  // namespace

CatalogueDictionary::CatalogueDictionary(int protocolIndex, cfg::TargetVariantList variants,
                                         std::uint64_t capabilityWord)
    : version_(BuildVersion(protocolIndex, std::move(variants), capabilityWord)),
      cache_(std::make_unique<cfg::ValueCache>(*version_)),
      editor_(std::make_unique<cfg::CacheEditor>(*version_, *cache_, nullptr)),
      layout_(std::make_unique<DictionaryLayout>(*version_, *cache_, *editor_))
{}

CatalogueDictionary::~CatalogueDictionary() = default;

int CatalogueDictionary::WordCount() const
{
    return cache_->GetWordCount();
}

std::vector<std::uint16_t> CatalogueDictionary::Words() const
{
    std::lock_guard lock(lock_);
    const auto words = cache_->GetWords();
    return {words.begin(), words.end()};
}

void CatalogueDictionary::SetWords(std::span<const std::uint16_t> words)
{
    std::lock_guard lock(lock_);
    const auto target = cache_->GetWords();
    if (words.size() != target.size())
        throw std::invalid_argument(std::to_string(words.size()) + " words given for a value cache of " +
                                    std::to_string(target.size()));
    std::copy(words.begin(), words.end(), target.begin());
}

void CatalogueDictionary::CopyRanges(std::span<const std::uint16_t> image, std::span<const WordRange> ranges)
{
    std::lock_guard lock(lock_);
    const auto target = cache_->GetWords();
    const auto fits = [&](const WordRange& range) {
        const auto end = static_cast<std::size_t>(range.offset) + static_cast<std::size_t>(range.count);
        return range.offset >= 0 && range.count >= 0 && end <= target.size() && end <= image.size();
    };
    if (!std::all_of(ranges.begin(), ranges.end(), fits))
        throw std::out_of_range("a range reaches past the value cache or the image");
    for (const WordRange& range : ranges)
        std::copy_n(image.begin() + range.offset, range.count, target.begin() + range.offset);
}

std::optional<WordRange> CatalogueDictionary::ObjectWords(int objectId) const
{
    std::span<const std::uint16_t> words;
    if (!std::as_const(*cache_).locateObject(objectId, words))
        return std::nullopt;
    return WordRange{static_cast<int>(words.data() - std::as_const(*cache_).GetWords().data()),
                     static_cast<int>(words.size())};
}

ObjectLookup CatalogueDictionary::Lookup(ObjectAddress address) const
{
    ObjectLookup lookup;
    // The index table is asked only for an address without an entry: a request for an object
    // touches no more of the dictionary's memory than it must.
    if (const DictionaryEntry* entry = layout_->Find(address)) {
        lookup.indexKnown = true;
        lookup.info = ObjectInfo{entry->size, entry->Access()};
    } else {
        lookup.indexKnown = layout_->HasIndex(address.index);
    }
    return lookup;
}

StoreResult CatalogueDictionary::Read(ObjectAddress address, std::vector<std::uint8_t>& value)
{
    const DictionaryEntry* entry = layout_->Find(address);
    if (entry == nullptr)
        return {layout_->HasIndex(address.index) ? StoreStatus::UnknownSubIndex : StoreStatus::UnknownIndex};
    if (!entry->read)
        return {StoreStatus::NotReadable};
    std::lock_guard lock(lock_);
    const auto words = cache_->GetWords().subspan(static_cast<std::size_t>(entry->read->cacheOffset),
                                                  static_cast<std::size_t>(entry->size / 2));
    value.resize(2 * words.size());
    std::uint8_t* byte = value.data();
    for (const std::uint16_t word : words) {
        *byte++ = static_cast<std::uint8_t>(word & 0xFF);
        *byte++ = static_cast<std::uint8_t>(word >> 8);
    }
    return {};
}

StoreResult CatalogueDictionary::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    const DictionaryEntry* entry = layout_->Find(address);
    if (entry == nullptr)
        return {layout_->HasIndex(address.index) ? StoreStatus::UnknownSubIndex : StoreStatus::UnknownIndex};
    if (!entry->write)
        return {StoreStatus::NotWritable};
    if (static_cast<int>(data.size()) != entry->size)
        return {StoreStatus::WrongSize};
    std::vector<std::uint16_t> words(data.size() / 2);
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<std::uint16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    // Every parameter the access carries must take its new value, or none changes.
    for (const EntryParameter& carried : entry->write->parameters) {
        const auto value = std::span<const std::uint16_t>(words).subspan(static_cast<std::size_t>(carried.wordOffset),
                                                                         static_cast<std::size_t>(carried.wordCount));
        if (const std::uint8_t refusal = CheckParameterWords(*carried.parameter, value); refusal != 0)
            return {StoreStatus::Refused, refusal};
    }
    std::lock_guard lock(lock_);
    std::copy(words.begin(), words.end(), cache_->GetWords().begin() + entry->write->cacheOffset);
    return {};
}

}  // namespace jov::motion::drivesim
