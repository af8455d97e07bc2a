#include "storage/DataPacker.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace jov::persist::storagearea {
namespace {

TEST(DataPackerTest, ReadInt64FollowsTheByteOrderAndMovesTheCursor)
{
    struct Case {
        std::array<std::uint8_t, 8> bytes;
        bool littleEndian;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8}, true, 0x0807060504030201u},
        {{1, 2, 3, 4, 5, 6, 7, 8}, false, 0x0102030405060708u},
        {{0, 0, 0, 0, 0, 0, 0, 0x80}, true, 0x8000000000000000u},
        {{0x80, 0, 0, 0, 0, 0, 0, 0}, false, 0x8000000000000000u},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, true, ~std::uint64_t{0}},
    };
    for (const Case& c : cases) {
        const std::uint8_t* cursor = c.bytes.data();
        EXPECT_EQ(DataPacker(c.littleEndian).ReadInt64(cursor), c.expected);
        EXPECT_EQ(cursor, c.bytes.data() + 8);
    }
    // Taken as signed, the high bit is the sign.
    const std::array<std::uint8_t, 8> lowest{0, 0, 0, 0, 0, 0, 0, 0x80};
    const std::uint8_t* cursor = lowest.data();
    EXPECT_EQ(static_cast<std::int64_t>(DataPacker(true).ReadInt64(cursor)), INT64_MIN);
}

TEST(DataPackerTest, ConsecutiveReadsWalkTheImage)
{
    const std::array<std::uint8_t, 16> image{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    const std::uint8_t* cursor = image.data();
    const DataPacker packer(false);
    EXPECT_EQ(packer.ReadInt64(cursor), 0x0100000000000000u);
    EXPECT_EQ(packer.ReadInt64(cursor), 2u);
}

}  // namespace
}  // namespace jov::persist::storagearea
