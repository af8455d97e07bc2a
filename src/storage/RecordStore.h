#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace jov::persist::storagearea {

/// Identifies a record of a storage area's record store by class (0..3), id and key. The tag is
/// stored with a record when it is created and handed back by the lookups.
struct RecordKey {
    int recordClass = 0;
    std::uint16_t id = 0;
    std::uint8_t tag = 0;
    std::uint32_t key = 0;
};

/// One item of a record: a length-prefixed run of bytes.
using RecordItem = std::vector<std::uint8_t>;

struct Record {
    int recordClass = 0;
    std::uint16_t id = 0;
    std::uint8_t tag = 0;
    std::uint32_t key = 0;
    std::uint32_t dataSize = 0;  ///< sum of (item length + 2) over the items
    std::vector<RecordItem> items;
};

/// Told about every record of a store, in the store's order.
class RecordWorker {
public:
    virtual ~RecordWorker() = default;
    virtual void Visit(const Record& record) = 0;
};

/// Keyed records of byte items that the host keeps in a drive's storage area 0.
///
/// Image of one record (multi-byte numbers high byte first): class (1 byte), id (2), tag (1),
/// key (4), data length (4), then each item as its length (2) and its bytes.
class RecordStore {
public:
    static constexpr int kClassCount = 4;
    static constexpr std::size_t kHeaderSize = 12;

    Record* Find(const RecordKey& key);
    const Record* Find(const RecordKey& key) const;
    Record& GetOrCreate(const RecordKey& key);
    /// create: the record, emptied; otherwise the existing record (its tag copied into key) or null.
    Record* Lookup(RecordKey& key, bool create);
    /// Appends views of the record's items to items; false when the record is absent.
    bool GetItems(RecordKey& key, std::vector<std::span<const std::uint8_t>>& items) const;
    /// The item of a record that has exactly one.
    std::optional<std::span<const std::uint8_t>> GetSingleItem(RecordKey& key) const;
    /// Replaces the record's items by the one item; answers its length + 2.
    std::uint32_t SetSingleItem(const RecordKey& key, std::span<const std::uint8_t> item);
    /// Replaces the record's items by the given ones (taken over); an empty list changes nothing.
    bool ReplaceItems(const RecordKey& key, std::vector<RecordItem>&& items);
    void RemoveClass(int recordClass);
    void Clear();
    /// Every record of classes 0..3 in ascending class, id and key order.
    void Visit(RecordWorker& worker) const;
    /// Replaces the records by those of an image; false on a malformed image, keeping the records
    /// read before the fault. Fewer than 13 bytes left after a record are ignored.
    bool Parse(const std::uint8_t* bytes, std::size_t length);

private:
    using KeyMap = std::map<std::uint32_t, Record>;
    using IdMap = std::map<std::uint16_t, KeyMap>;
    std::map<int, IdMap> classes_;
};

}  // namespace jov::persist::storagearea
