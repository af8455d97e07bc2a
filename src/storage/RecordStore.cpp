#include "storage/RecordStore.h"

namespace jov::persist::storagearea {
namespace {

std::uint32_t BigEndian(const std::uint8_t* at, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        value = value << 8 | at[i];
    }
    return value;
}

std::uint32_t SizeOf(const std::vector<RecordItem>& items)
{
    std::uint32_t size = 0;
    for (const RecordItem& item : items) {
        size += static_cast<std::uint32_t>(item.size()) + 2;
    }
    return size;
}

}  // namespace

Record* RecordStore::Find(const RecordKey& key)
{
    return const_cast<Record*>(static_cast<const RecordStore&>(*this).Find(key));
}

const Record* RecordStore::Find(const RecordKey& key) const
{
    const auto byClass = classes_.find(key.recordClass);
    if (byClass == classes_.end()) {
        return nullptr;
    }
    const auto byId = byClass->second.find(key.id);
    if (byId == byClass->second.end()) {
        return nullptr;
    }
    const auto byKey = byId->second.find(key.key);
    return byKey == byId->second.end() ? nullptr : &byKey->second;
}

Record& RecordStore::GetOrCreate(const RecordKey& key)
{
    auto [found, created] = classes_[key.recordClass][key.id].try_emplace(key.key);
    if (created) {
        found->second.recordClass = key.recordClass;
        found->second.id = key.id;
        found->second.tag = key.tag;
        found->second.key = key.key;
    }
    return found->second;
}

Record* RecordStore::Lookup(RecordKey& key, bool create)
{
    if (create) {
        Record& record = GetOrCreate(key);
        record.items.clear();
        record.dataSize = 0;
        return &record;
    }
    Record* record = Find(key);
    if (record != nullptr) {
        key.tag = record->tag;
    }
    return record;
}

bool RecordStore::GetItems(RecordKey& key, std::vector<std::span<const std::uint8_t>>& items) const
{
    const Record* record = Find(key);
    if (record == nullptr) {
        return false;
    }
    key.tag = record->tag;
    for (const RecordItem& item : record->items) {
        items.emplace_back(item);
    }
    return true;
}

std::optional<std::span<const std::uint8_t>> RecordStore::GetSingleItem(RecordKey& key) const
{
    const Record* record = Find(key);
    if (record == nullptr) {
        return std::nullopt;
    }
    key.tag = record->tag;
    if (record->items.size() != 1) {
        return std::nullopt;
    }
    return std::span<const std::uint8_t>(record->items.front());
}

std::uint32_t RecordStore::SetSingleItem(const RecordKey& key, std::span<const std::uint8_t> item)
{
    Record& record = GetOrCreate(key);
    record.items.assign(1, RecordItem(item.begin(), item.end()));
    record.dataSize = SizeOf(record.items);
    return record.dataSize;
}

bool RecordStore::ReplaceItems(const RecordKey& key, std::vector<RecordItem>&& items)
{
    if (items.empty()) {
        return true;
    }
    Record& record = GetOrCreate(key);
    record.items = std::move(items);
    items.clear();
    record.dataSize = SizeOf(record.items);
    return true;
}

void RecordStore::RemoveClass(int recordClass)
{
    classes_.erase(recordClass);
}

void RecordStore::Clear()
{
    classes_.clear();
}

void RecordStore::Visit(RecordWorker& worker) const
{
    for (const auto& [recordClass, ids] : classes_) {
        if (recordClass < 0 || recordClass >= kClassCount) {
            continue;
        }
        for (const auto& [id, keys] : ids) {
            for (const auto& [key, record] : keys) {
                worker.Visit(record);
            }
        }
    }
}

bool RecordStore::Parse(const std::uint8_t* bytes, std::size_t length)
{
    Clear();
    if (length < kHeaderSize) {
        return false;
    }
    std::size_t at = 0;
    while (at + kHeaderSize < length) {
        const std::uint8_t* header = bytes + at;
        const int recordClass = header[0];
        const std::uint32_t dataLength = BigEndian(header + 8, 4);
        at += kHeaderSize;
        if (recordClass >= kClassCount || dataLength > length - at) {
            return false;
        }
        RecordKey key{.recordClass = recordClass,
                      .id = static_cast<std::uint16_t>(BigEndian(header + 1, 2)),
                      .tag = header[3],
                      .key = BigEndian(header + 4, 4)};
        Record* record = Lookup(key, true);
        std::uint32_t used = 0;
        while (used < dataLength) {
            if (dataLength - used < 2) {
                return false;
            }
            const std::uint32_t itemLength = BigEndian(bytes + at + used, 2);
            if (itemLength + 2 > dataLength - used) {
                return false;
            }
            const std::uint8_t* itemBytes = bytes + at + used + 2;
            record->items.emplace_back(itemBytes, itemBytes + itemLength);
            used += itemLength + 2;
            record->dataSize += itemLength + 2;
        }
        at += dataLength;
    }
    return true;
}

}  // namespace jov::persist::storagearea
