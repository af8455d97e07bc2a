#pragma once

#include "storage/RecordStore.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jov::persist::storagearea {

/// Told when a storage area is packed for the drive or loaded from it (the motion cache is one).
class StorageAreaConsumer {
public:
    virtual ~StorageAreaConsumer() = default;
    virtual bool IsModified() const = 0;
    /// Puts the consumer's data into the records before they are packed.
    virtual void OnStore(RecordStore& records) = 0;
    /// Takes the consumer's data from records just loaded.
    virtual bool OnLoad(const RecordStore& records) = 0;
};

/// The host side of a byte range in the drive's non-volatile memory that holds a record store.
///
/// Image: the records, zero padding up to a multiple of the granularity, then the CRC space (2
/// bytes for granularity 1 or 2, else the granularity), zero except its last two bytes, which hold
/// the CRC-16 of everything before the CRC space, low byte first.
class StorageArea {
public:
    StorageArea() = default;
    StorageArea(const StorageArea&) = delete;
    StorageArea& operator=(const StorageArea&) = delete;

    /// Types 0..3 choose a granularity of 1, 2, 4 or 8 bytes; other types keep the granularity.
    void SetType(int type);
    int GetType() const { return type_; }
    int GetGranularity() const { return granularity_; }

    /// Lists a consumer once (not owned) and gives it the current records at once.
    void AddConsumer(StorageAreaConsumer* consumer);
    void RemoveConsumer(StorageAreaConsumer* consumer);

    RecordStore& Records() { return records_; }
    const RecordStore& Records() const { return records_; }
    /// The image made by the last Pack.
    const std::vector<std::uint8_t>& Image() const { return image_; }
    bool IsModified() const;

    /// Lets the consumers store their data, then builds the image.
    bool Pack();
    /// Checks the CRC and parses the image, then tells the consumers; false, with the consumers
    /// untouched, on a CRC or format fault.
    bool Load(const std::uint8_t* image, std::size_t length);

private:
    std::size_t CrcSpace() const;

    std::vector<StorageAreaConsumer*> consumers_;
    RecordStore records_;
    int type_ = 0;
    int granularity_ = 1;
    std::vector<std::uint8_t> image_;
};

}  // namespace jov::persist::storagearea
