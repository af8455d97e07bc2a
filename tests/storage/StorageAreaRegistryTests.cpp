/*
 * Runs the storage area registry against a drive held in memory. A test fetches the drive's reader
 * and area from the registry, puts records into the area and calls the reader's Write to send them
 * to the drive's bytes. Removing the drive from the registry and asking again makes a new reader
 * load from those bytes, as a later session would. The tests also fix when a reader may overwrite
 * the drive: not after a failed read while a record is there.
 */
#include "comm/IDataRequester.h"
#include "comm/IStorageTransfer.h"
#include "storage/StorageAreaRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace jov::persist::storagearea {
namespace {

// A drive whose storage area 0 is a byte array; reads and writes can be made to fail.
class AreaDrive : public motion::drive::IDataRequester, public motion::drive::IStorageTransfer {
public:
    explicit AreaDrive(std::size_t size) : bytes(size, 0) {}

    motion::drive::IDriveConnector* GetActiveConnector(int) override { return nullptr; }
    motion::drive::IDriveConnector* GetConnector(int) override { return nullptr; }
    motion::drive::IDriveConnector* GetDefaultConnector() override { return nullptr; }
    motion::drive::IDriveReporter* GetReporter() override { return nullptr; }
    // The drive is its own transfer, so what a reader reads and writes is the vector below.
    motion::drive::IStorageTransfer* GetStorageTransfer() override { return this; }
    bool IsConnected() override { return true; }
    int UploadAll() override { return 0; }
    int Restore(bool) override { return 0; }
    bool StoreConfiguration() override { return false; }
    bool RestoreConfiguration() override { return false; }
    bool ResetDrive() override { return false; }

    int GetStorageAreaSize(int area) override { return area == 0 ? static_cast<int>(bytes.size()) : 0; }
    int GetStorageAreaDataSize(int area) override
    {
        if (area != 0 || bytes.size() < 4)
            return 0;
        // The first four bytes hold the data length, low byte first: 02 00 00 00 gives 2. The top
        // byte is widened before its shift, since shifting by 24 could reach the sign bit of an
        // int.
        const std::uint32_t length = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t{bytes[3]} << 24;
        // A length that cannot fit behind the length word counts as no data. The size check above
        // keeps the subtraction from wrapping.
        return length <= bytes.size() - 4 ? static_cast<int>(length) : 0;
    }
    bool ReadStorageArea(int area, void* buffer, std::size_t length) override
    {
        // Counted before the checks, so failed reads count too.
        ++reads;
        if (area != 0 || failReads || length > bytes.size())
            return false;
        std::memcpy(buffer, bytes.data(), length);
        return true;
    }
    bool WriteStorageArea(int area, const void* data, std::size_t length) override
    {
        if (area != 0 || length > bytes.size())
            return false;
        std::memcpy(bytes.data(), data, length);
        return true;
    }

    std::vector<std::uint8_t> bytes;
    bool failReads = false;
    int reads = 0;
};

class StorageAreaRegistryTest : public ::testing::Test {
protected:
    // Runs after each test, because the registry is static and could carry state over to the next
    // one.
    ~StorageAreaRegistryTest() override { StorageAreaRegistry::Remove(nullptr); }
};

TEST_F(StorageAreaRegistryTest, RecordsWrittenToTheDriveReadBackIntoAFreshArea)
{
    AreaDrive drive(256);
    StorageAreaReader& reader = StorageAreaRegistry::GetReader(&drive);
    EXPECT_FALSE(reader.HasRead());  // an empty area holds nothing to load
    RecordKey key{3, 15661, 4, 2};
    StorageAreaRegistry::GetArea(&drive).Records().SetSingleItem(key, std::vector<std::uint8_t>{'m', 'm', 0});
    ASSERT_TRUE(reader.Write());
    EXPECT_GT(drive.GetStorageAreaDataSize(0), 0);

    // From here the record can come only from the drive's bytes, since the registry's own area is
    // dropped.
    StorageAreaRegistry::Remove(&drive);
    StorageAreaRegistry::GetReader(&drive);
    // Looked up with tag 0: the tag takes no part in the match, and the lookup fills in the stored
    // 4.
    RecordKey found{3, 15661, 0, 2};
    const auto item = StorageAreaRegistry::GetArea(&drive).Records().GetSingleItem(found);
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->size(), 3u);
    EXPECT_EQ(found.tag, 4);
}

TEST_F(StorageAreaRegistryTest, RefusesRecordsLargerThanTheAreaAndRereadsUntilARead)
{
    AreaDrive drive(64);
    StorageAreaReader& reader = StorageAreaRegistry::GetReader(&drive);
    RecordKey key{3, 1, 0, 0};
    // 100 data bytes cannot fit an area of 64.
    StorageAreaRegistry::GetArea(&drive).Records().SetSingleItem(key, std::vector<std::uint8_t>(100, 7));
    EXPECT_FALSE(reader.Write());
    EXPECT_EQ(drive.GetStorageAreaDataSize(0), 0);  // the drive's area is untouched

    StorageAreaRegistry::GetArea(&drive).Records().SetSingleItem(key, std::vector<std::uint8_t>(10, 7));
    ASSERT_TRUE(reader.Write());
    // The drive now holds a good record, but the next reader cannot load it.
    drive.failReads = true;
    StorageAreaRegistry::Remove(&drive);
    EXPECT_FALSE(StorageAreaRegistry::GetReader(&drive).HasRead());
    // A reader that never read the drive's records does not write over them.
    StorageAreaRegistry::GetArea(&drive).Records().SetSingleItem(key, std::vector<std::uint8_t>(4, 1));
    EXPECT_FALSE(StorageAreaRegistry::GetReader(&drive).Write());
    drive.failReads = false;
    // GetReader tries the read again as long as none has succeeded.
    EXPECT_TRUE(StorageAreaRegistry::GetReader(&drive).HasRead());
    const int reads = drive.reads;
    StorageAreaRegistry::GetReader(&drive);
    EXPECT_EQ(drive.reads, reads);  // read once it succeeded
}

// An area written with no record holds its check word only, which loads as nothing: a later
// reader (another run of the program) may write over it, but not over an area holding a record.
TEST_F(StorageAreaRegistryTest, AnAreaWrittenWithoutRecordsIsWrittenAgainByALaterReader)
{
    AreaDrive drive(64);
    ASSERT_TRUE(StorageAreaRegistry::GetReader(&drive).Write());
    ASSERT_EQ(drive.GetStorageAreaDataSize(0), 2);
    StorageAreaRegistry::Remove(&drive);
    StorageAreaReader& later = StorageAreaRegistry::GetReader(&drive);
    EXPECT_FALSE(later.HasRead());
    RecordKey key{3, 1, 0, 0};
    StorageAreaRegistry::GetArea(&drive).Records().SetSingleItem(key, std::vector<std::uint8_t>(4, 1));
    ASSERT_TRUE(later.Write());
    EXPECT_GT(drive.GetStorageAreaDataSize(0), 2);

    StorageAreaRegistry::Remove(&drive);
    // As with the empty area above, this reader has loaded nothing, but now the drive holds a
    // record, so the write must be refused.
    drive.failReads = true;
    EXPECT_FALSE(StorageAreaRegistry::GetReader(&drive).Write()) << "a record is on the drive";
}

}  // namespace
}  // namespace jov::persist::storagearea
