/*
 * Checks how ClassTransfer saves, loads and resets a group's records, with a RecordStore in memory
 * behind the host's stored-data interface. The test transfer turns its text into at most one block
 * on saving and back into text on loading, and the test also looks into the store directly. Index
 * 2 is used by several steps in turn, so their order counts; indexes 3 and 4 start fresh.
 */
#include "comm/ObjectRequester.h"
#include "storage/RecordStore.h"
#include "transfer/ClassTransfer.h"

#include <gtest/gtest.h>

#include <string>

namespace jov::motion::drive::transfer {
namespace {

using jov::persist::storagearea::RecordKey;
using jov::persist::storagearea::RecordStore;

// The drive's storage area as a record store in memory.
class MemoryStoredData : public ITransferStoredData {
public:
    bool Find(DriveController*, Key& key, StoredBlocks& blocks) override
    {
        // The tag starts as 0 and the lookup still finds a record saved with version 5. Lookup
        // fills the stored tag into this key, from where the version is taken.
        RecordKey record{3, key.id, 0, key.index};
        const auto* found = records.Lookup(record, false);
        if (found == nullptr)
            return false;
        key.version = record.tag;
        blocks.assign(found->items.begin(), found->items.end());
        return true;
    }
    void Replace(DriveController*, const Key& key, StoredBlocks&& blocks) override
    {
        RecordKey record{3, key.id, key.version, key.index};
        // With true, Lookup also gives a record where none exists, so the result is used
        // unchecked.
        records.Lookup(record, true)->tag = key.version;
        records.ReplaceItems(record, std::move(blocks));
    }
    RecordStore records;
};

class StoredDataHost : public ITransferHost {
public:
    config::CacheEditor* GetCacheEditor(DriveController*) override { return nullptr; }
    std::unique_ptr<host::comm::ObjectRequester> CreateRequester(DriveController*) override { return nullptr; }
    bool IsConnected(DriveController*) override { return false; }
    ITransferStoredData* GetStoredData() override { return &stored; }
    MemoryStoredData stored;
};

// A group that keeps one text per key in the storage area.
class TextKeepingTransfer : public ClassTransfer {
public:
    TextKeepingTransfer(DriveController* drive, ITransferHost* host) : ClassTransfer(drive, 57, host) {}
    bool ToCache(bool, bool) override { return true; }
    bool FromCache(int) override { return false; }
    bool Exchange(bool) override { return true; }
    void Sync() override {}

    void CollectStoredData(int, int, int, StoredBlocks& blocks) override
    {
        // Empty text adds no block, which makes an empty record and not a missing one.
        if (!text.empty())
            blocks.emplace_back(text.begin(), text.end());
    }
    void ApplyStoredData(int, int, int version, StoredBlocks& blocks) override
    {
        appliedVersion = version;
        text = blocks.empty() ? "" : std::string(blocks.front().begin(), blocks.front().end());
    }
    // The text differs from "" so that a missing record can be told from an empty one.
    void NoStoredData(int, int) override { text = "default"; }

    std::string text;
    // No save here uses -1, so another value shows that a record was applied.
    int appliedVersion = -1;
};

TEST(StoredDataTest, GroupRecordsRoundTripWithTheirVersion)
{
    StoredDataHost host;
    DriveController* drive = reinterpret_cast<DriveController*>(0x5700);
    TextKeepingTransfer transfer{drive, &host};
    // Group 57, key 1069: 57 × 256 + 1069 in 16 bits.
    EXPECT_EQ(transfer.StoredDataId(1069), 15661);

    transfer.LoadStoredData(1069, 2);
    EXPECT_EQ(transfer.text, "default");

    transfer.text = "mm";
    transfer.SaveStoredData(1069, 2, 5);
    transfer.text.clear();
    transfer.LoadStoredData(1069, 2);
    EXPECT_EQ(transfer.text, "mm");
    EXPECT_EQ(transfer.appliedVersion, 5);

    // Nothing to store leaves an empty record: loading finds it, with no blocks.
    transfer.text.clear();
    transfer.SaveStoredData(1069, 2, 6);
    RecordKey key{3, 15661, 0, 2};
    ASSERT_NE(host.stored.records.Lookup(key, false), nullptr);
    EXPECT_TRUE(host.stored.records.Lookup(key, false)->items.empty());
    // A leftover value that the load has to overwrite with the empty text.
    transfer.text = "x";
    transfer.LoadStoredData(1069, 2);
    EXPECT_EQ(transfer.text, "");
    EXPECT_EQ(transfer.appliedVersion, 6);

    transfer.text = "kept";
    transfer.SaveStoredData(1069, 3, 1);
    // A reset leaves an empty record of version 0: the load gives "", not "default".
    transfer.ResetStoredData(1069, 3);
    transfer.LoadStoredData(1069, 3);
    EXPECT_EQ(transfer.text, "");
    EXPECT_EQ(transfer.appliedVersion, 0);

    // A block too long for its 16-bit length is not stored: the record keeps what it held.
    transfer.text = "kept";
    transfer.SaveStoredData(1069, 4, 1);
    // The largest 16-bit length is 65535.
    transfer.text.assign(70000, 'a');
    transfer.SaveStoredData(1069, 4, 2);
    transfer.LoadStoredData(1069, 4);
    EXPECT_EQ(transfer.text, "kept");
}

}  // namespace
}  // namespace jov::motion::drive::transfer
