/*
 * Finds and replaces the transfers' records in the storage area of a drive, addressing them by
 * class, id, version and index. The version of a transfer key travels as the tag of the record
 * key.
 */
#include "control/storage/TransferStoredData.h"

#include "control/controller/DriveController.h"
#include "storage/StorageAreaRegistry.h"

namespace jov::motion::host {
namespace {

// The class of the records the transfers keep.
constexpr int kTransferRecordClass = 3;

jov::persist::storagearea::RecordKey RecordKeyOf(const drive::transfer::ITransferStoredData::Key& key)
{
    return {kTransferRecordClass, key.id, key.version, key.index};
}

}  // namespace

bool TransferStoredData::Find(DriveController* drive, Key& key, drive::transfer::StoredBlocks& blocks)
{
    using jov::persist::storagearea::StorageAreaRegistry;
    // Called for its effect, as the result is unused; it has to come before the lookup.
    StorageAreaRegistry::GetReader(drive);
    jov::persist::storagearea::RecordKey recordKey = RecordKeyOf(key);
    const jov::persist::storagearea::Record* record =
        StorageAreaRegistry::GetArea(drive).Records().Lookup(recordKey, false);
    if (record == nullptr)
        return false;
    // The version is taken from the key as the lookup left it. When no record is found, neither
    // `key` nor `blocks` is changed.
    key.version = recordKey.tag;
    blocks.assign(record->items.begin(), record->items.end());
    return true;
}

void TransferStoredData::Replace(DriveController* drive, const Key& key, drive::transfer::StoredBlocks&& blocks)
{
    jov::persist::storagearea::RecordStore& records =
        jov::persist::storagearea::StorageAreaRegistry::GetArea(drive).Records();
    // Both calls below use this one key; the caller's blocks are moved from.
    jov::persist::storagearea::RecordKey recordKey = RecordKeyOf(key);
    // Created or emptied, with the version the blocks are written in.
    records.Lookup(recordKey, true)->tag = key.version;
    records.ReplaceItems(recordKey, std::move(blocks));
}

}  // namespace jov::motion::host
