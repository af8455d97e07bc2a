/*
 * Packs five small numbers into one code and unpacks them again, then shows what a value too wide
 * for its field does.
 */
#include "transfer/SelectorCode.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::transfer {
namespace {

TEST(SelectorCodeTest, PacksFieldsAndGivesThemBack)
{
    struct Case {
        std::uint32_t index, item, channel, mode, unit, code;
    };
    // The first code is 0x5432: item 2, channel 3 and mode 4 take four bits each from the bottom,
    // then unit 1 plus index 1 << 2 makes 5.
    const Case cases[] = {
        {1, 2, 3, 4, 1, 21554},
        {0, 0, 0, 0, 0, 0},
        {15, 15, 15, 15, 3, 0x3FFFF},
    };
    for (const Case& c : cases) {
        const std::uint32_t code = SelectorCode::Pack(c.index, c.item, c.channel, c.mode, c.unit);
        EXPECT_EQ(code, c.code);
        // No case holds 99, so an output that Unpack leaves unwritten fails its check.
        std::uint32_t index = 99, item = 99, channel = 99, mode = 99, unit = 99;
        SelectorCode::Unpack(code, index, item, channel, mode, unit);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(item, c.item);
        EXPECT_EQ(channel, c.channel);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(unit, c.unit);
    }
}

// Packing does not mask: an item of 16 spills into the channel field.
TEST(SelectorCodeTest, WideFieldSpillsIntoItsNeighbour)
{
    const std::uint32_t code = SelectorCode::Pack(0, 16, 0, 0, 0);
    EXPECT_EQ(SelectorCode::Item(code), 0u);
    EXPECT_EQ(SelectorCode::Channel(code), 1u);
}

}  // namespace
}  // namespace jov::motion::drive::transfer
