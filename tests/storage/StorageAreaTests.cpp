/*
 * Tests the checksum, the packed image of a storage area and the store of records inside it. Pack
 * lets consumers add their records, writes each record that has items as a 12-byte header and
 * length-prefixed items, pads to the granularity and appends a CRC. Load goes the other way and
 * tells the consumers only once the CRC and the record bounds hold. A record is found by class, id
 * and key, while its tag is carried along and handed back.
 */
#include "storage/Crc16.h"
#include "storage/StorageArea.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jov::persist::storagearea {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Crc16, CheckValueAndStandardTable)
{
    const std::string check = "123456789";
    // With polynomial 0x1021 and start value 0, the digits 1 to 9 give 0x31C3. A single byte 1
    // gives the polynomial itself.
    EXPECT_EQ(Crc16(reinterpret_cast<const std::uint8_t*>(check.data()), check.size()), 0x31C3);
    for (auto [byte, crc] : {std::pair{0, 0x0000}, {1, 0x1021}, {2, 0x2042}, {3, 0x3063}, {255, 0x1EF0}}) {
        const std::uint8_t single = static_cast<std::uint8_t>(byte);
        EXPECT_EQ(Crc16(&single, 1), crc) << byte;
    }
    // With no data the start value comes back, and a null pointer is accepted.
    EXPECT_EQ(Crc16(nullptr, 0), 0);
}

// Counts the calls an area makes. OnStore adds one record, and OnLoad looks for that same record
// without giving its tag.
class RecordingConsumer : public StorageAreaConsumer {
public:
    bool IsModified() const override { return modified; }
    void OnStore(RecordStore& records) override
    {
        ++stores;
        records.SetSingleItem({.recordClass = 1, .id = 2, .tag = 7, .key = 0x01020304}, Bytes{'h', 'i'});
    }
    bool OnLoad(const RecordStore& records) override
    {
        ++loads;
        RecordKey key{.recordClass = 1, .id = 2, .key = 0x01020304};
        seen = const_cast<RecordStore&>(records).Find(key) != nullptr;
        return true;
    }

    bool modified = false;
    int stores = 0;
    int loads = 0;
    bool seen = false;
};

TEST(StorageArea, PacksRecordsHighByteFirstWithPaddingAndCrc)
{
    StorageArea area;
    area.SetType(1);  // granularity 2
    RecordingConsumer consumer;
    area.AddConsumer(&consumer);
    area.AddConsumer(&consumer);
    // Adding a consumer calls OnLoad at once, and adding it a second time has no effect: one load
    // here, one store below.
    EXPECT_EQ(consumer.loads, 1);
    area.Records().ReplaceItems({.recordClass = 0, .id = 0x0A0B, .tag = 1, .key = 5}, {Bytes{0xAA}, Bytes{}});
    area.Records().GetOrCreate({.recordClass = 3, .id = 1});  // no items: not written
    ASSERT_TRUE(area.Pack());
    // OnStore is called although IsModified returns false.
    EXPECT_EQ(consumer.stores, 1);

    // The first data length, 5, is 2 + 1 for the item AA and 2 + 0 for the empty item. The records
    // take 12 + 5 + 12 + 4 = 33 bytes, so one zero brings them to 34.
    const Bytes records{
        0x00, 0x0A, 0x0B, 0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x05,  // class 0 header
        0x00, 0x01, 0xAA, 0x00, 0x00,                                            // two items
        0x01, 0x00, 0x02, 0x07, 0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x00, 0x04,  // class 1 header
        0x00, 0x02, 'h',  'i',
        0x00  // padding to granularity 2
    };
    Bytes expected = records;
    const std::uint16_t crc = Crc16(records.data(), records.size());
    // The CRC covers the padding too and goes low byte first, unlike the numbers in the records.
    expected.push_back(static_cast<std::uint8_t>(crc));
    expected.push_back(static_cast<std::uint8_t>(crc >> 8));
    EXPECT_EQ(area.Image(), expected);

    StorageArea other;
    other.SetType(1);
    RecordingConsumer reader;
    other.AddConsumer(&reader);
    ASSERT_TRUE(other.Load(expected.data(), expected.size()));
    EXPECT_EQ(reader.loads, 2);
    EXPECT_TRUE(reader.seen);
    RecordKey key{.recordClass = 0, .id = 0x0A0B, .key = 5};
    std::vector<std::span<const std::uint8_t>> items;
    ASSERT_TRUE(other.Records().GetItems(key, items));
    EXPECT_EQ(key.tag, 1);
    ASSERT_EQ(items.size(), 2U);
    EXPECT_EQ(items[0][0], 0xAA);
    EXPECT_TRUE(items[1].empty());
}

TEST(StorageArea, GranularityEightPadsAndWidensTheCrcSpace)
{
    StorageArea area;
    area.SetType(3);
    EXPECT_EQ(area.GetGranularity(), 8);
    area.SetType(9);
    EXPECT_EQ(area.GetGranularity(), 8);
    area.Records().SetSingleItem({.recordClass = 2, .id = 1, .key = 1}, Bytes{1});
    area.Pack();
    const Bytes& image = area.Image();
    ASSERT_EQ(image.size(), 16U + 8U);  // 15 bytes of record padded to 16, then 8 of CRC space
    for (std::size_t i = 15; i < 22; ++i) {
        EXPECT_EQ(image[i], 0) << i;
    }
    // The CRC takes the last two bytes of its 8-byte space, and the six before it are zero.
    const std::uint16_t crc = Crc16(image.data(), 16);
    EXPECT_EQ(image[22], crc & 0xFF);
    EXPECT_EQ(image[23], crc >> 8);
    StorageArea reader;
    reader.SetType(3);
    EXPECT_TRUE(reader.Load(image.data(), image.size()));
}

TEST(StorageArea, EmptyStorePacksToCrcSpaceThatDoesNotLoad)
{
    StorageArea area;
    area.SetType(1);
    area.Records().GetOrCreate({.recordClass = 0, .id = 1});
    area.Pack();
    // A record without items is not written, so the CRC covers no bytes and is 0.
    EXPECT_EQ(area.Image(), (Bytes{0, 0}));
    EXPECT_FALSE(area.Load(area.Image().data(), area.Image().size()));
    const std::uint8_t one = 0;
    EXPECT_FALSE(area.Load(&one, 1));
}

Bytes WithCrc(Bytes data)
{
    const std::uint16_t crc = Crc16(data.data(), data.size());
    data.push_back(static_cast<std::uint8_t>(crc));
    data.push_back(static_cast<std::uint8_t>(crc >> 8));
    return data;
}

TEST(StorageArea, LoadRefusesDamageAndKeepsConsumersUntouched)
{
    // One record of class 1, id 2 and key 9 with a data length of 3: two bytes of item length and
    // the byte 0x42.
    const Bytes good{0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x03, 0x00, 0x01, 0x42};
    StorageArea area;
    area.SetType(1);
    RecordingConsumer consumer;
    area.AddConsumer(&consumer);

    Bytes damaged = WithCrc(good);
    // Changed after the CRC was added, so the checksum no longer matches.
    damaged[14] ^= 0x01;
    EXPECT_FALSE(area.Load(damaged.data(), damaged.size()));

    // These images get a correct CRC, so it is the checks on the record itself that must refuse
    // them.
    Bytes classFour = good;
    classFour[0] = 4;
    Bytes tooLong = good;
    tooLong[11] = 4;  // data length beyond the image
    Bytes itemOverrun = good;
    itemOverrun[13] = 2;  // item longer than the record's data
    for (const Bytes& bad : {classFour, tooLong, itemOverrun}) {
        const Bytes image = WithCrc(bad);
        EXPECT_FALSE(area.Load(image.data(), image.size()));
    }
    EXPECT_EQ(consumer.loads, 1);  // only the call of AddConsumer

    // Up to 12 trailing bytes cannot hold a header and are ignored.
    Bytes trailing = good;
    trailing.insert(trailing.end(), 12, 0xEE);
    const Bytes image = WithCrc(trailing);
    ASSERT_TRUE(area.Load(image.data(), image.size()));
    EXPECT_EQ(consumer.loads, 2);
    RecordKey key{.recordClass = 1, .id = 2, .key = 9};
    const auto item = area.Records().GetSingleItem(key);
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ((*item)[0], 0x42);
}

TEST(RecordStore, LookupAndReplaceRules)
{
    RecordStore store;
    const RecordKey key{.recordClass = 1, .id = 3, .tag = 9, .key = 4};
    // The returned size counts the item's two length bytes: 2 + 3.
    EXPECT_EQ(store.SetSingleItem(key, Bytes{1, 2, 3}), 5U);
    EXPECT_TRUE(store.ReplaceItems(key, {}));
    RecordKey lookup{.recordClass = 1, .id = 3, .key = 4};
    ASSERT_NE(store.Lookup(lookup, false), nullptr);
    EXPECT_EQ(lookup.tag, 9);
    EXPECT_EQ(store.Find(lookup)->items.size(), 1U);  // an empty replacement changes nothing

    std::vector<RecordItem> items{Bytes{1}, Bytes{2, 3}};
    store.ReplaceItems(key, std::move(items));
    // The items are taken over by move, which leaves the caller's vector empty.
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(store.Find(key)->dataSize, 3U + 4U);
    // Two items are stored now, so there is no single one to give.
    EXPECT_FALSE(store.GetSingleItem(lookup).has_value());

    // With true, Lookup empties the record it finds; with false it left the items alone.
    EXPECT_EQ(store.Lookup(lookup, true)->items.size(), 0U);
    store.RemoveClass(1);
    EXPECT_EQ(store.Find(key), nullptr);
}

}  // namespace
}  // namespace jov::persist::storagearea
