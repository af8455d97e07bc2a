#include "transfer/status/SignalTable.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::transfer::status {
namespace {

using Column = SignalTable::Column;

// Drives of different protocol versions each get the rows of their own version.
TEST(SignalTableTest, RowsArePatchedByProtocolVersion)
{
    struct Case {
        int versionIndex;
        int signalId;
        Column column;
        int value;
    };
    const Case cases[] = {
        {7, 24, SignalTable::FormatParameter, 0},   {8, 24, SignalTable::FormatParameter, 23},
        {8, 27, SignalTable::FormatParameter, 22},  {8, 31, SignalTable::FormatParameter, 25},
        {7, 36, SignalTable::FormatParameter, 8},   {8, 36, SignalTable::FormatParameter, 41},
        {8, 41, SignalTable::FormatParameter, 32},  {9, 54, SignalTable::FormatObject, 123},
        {9, 55, SignalTable::FormatParameter, 1},   {9, 57, SignalTable::ValueType, 3},
        {11, 54, SignalTable::FormatObject, 12},    {11, 55, SignalTable::FormatParameter, 5},
        {11, 57, SignalTable::FormatParameter, 13}, {11, 57, SignalTable::ValueType, 6},
    };
    for (const Case& c : cases) {
        const SignalTable table = SignalTable::ForProtocol(c.versionIndex);
        EXPECT_EQ(table[c.signalId][c.column], c.value) << "index " << c.versionIndex << " signal " << c.signalId;
    }
    // The copies are independent of each other.
    const SignalTable early = SignalTable::ForProtocol(9);
    const SignalTable late = SignalTable::ForProtocol(11);
    EXPECT_EQ(early[56][SignalTable::FormatObject], 123);
    EXPECT_EQ(late[56][SignalTable::FormatObject], 12);
}

TEST(SignalTableTest, LooksSignalsUpByCode)
{
    const SignalTable table = SignalTable::ForProtocol(42);
    EXPECT_EQ(table.FindSignalId(28), 5);
    EXPECT_EQ(table.FindSignalId(26), 9);  // the first of two rows with that code
    EXPECT_EQ(table.FindSignalId(9999), 0);
    EXPECT_EQ(SignalTable::GetSignalSelector(5), 29u * 65536u + 28u);
    EXPECT_EQ(SignalTable::GetSignalSelector(164), 0u);
    EXPECT_TRUE(table.IsOneWord(28));
    EXPECT_TRUE(table.IsOneWord(42));
    EXPECT_FALSE(table.IsOneWord(5));
    for (int id = 150; id < SignalTable::kSignalCount; ++id)
        EXPECT_EQ(table[id], SignalTable::Row{}) << id;
}

}  // namespace
}  // namespace jov::motion::drive::transfer::status
