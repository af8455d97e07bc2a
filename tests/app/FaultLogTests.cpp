// Decoding the drive's fault log into activity rows, and the time and run-time texts.

#include "app/frame/FaultLog.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <array>

namespace {

namespace fl = jov::setup::qor::fault_log;
using Words = std::array<std::uint16_t, fl::kEntryWords>;

// One slot before packing: EntryOf splits the 32-bit time over two of the entry's words and puts
// the status in a third.
struct SlotWords {
    std::uint32_t time;
    std::uint16_t status;
};

Words EntryOf(std::uint16_t header, std::array<SlotWords, fl::kSlotsPerEntry> slots)
{
    Words words{};
    words[0] = header;
    for (int j = 0; j < fl::kSlotsPerEntry; ++j) {
        // Each slot takes three words after the header: low half of the time, high half, status.
        // Slot 1 therefore fills words 4, 5 and 6.
        words[1 + 3 * j] = static_cast<std::uint16_t>(slots[j].time & 0xFFFF);
        words[2 + 3 * j] = static_cast<std::uint16_t>(slots[j].time >> 16);
        words[3 + 3 * j] = slots[j].status;
    }
    return words;
}

// Entries that DecodeEntry rejects are dropped, so the result can be shorter than the input and
// its indexes need not match.
std::vector<fl::Entry> Decoded(const std::vector<Words>& entries)
{
    std::vector<fl::Entry> decoded;
    for (const Words& words : entries) {
        if (auto entry = fl::DecodeEntry(words)) {
            decoded.push_back(*entry);
        }
    }
    return decoded;
}

QStringList Texts(const std::vector<fl::ActivityRow>& rows)
{
    QStringList texts;
    for (const auto& row : rows) {
        texts << row.time + QLatin1Char(' ') + row.activity;
    }
    return texts;
}

TEST(FaultLog, SlotTimesAreTheBasePlusDeltasAndContinuationsCarryTheirOwnTime)
{
    EXPECT_FALSE(fl::DecodeEntry(EntryOf(0xFFFF, {})).has_value()) << "0xFFFF marks an empty entry";

    // Base byte 1 (2^32 ms), then deltas.
    const auto entry = fl::DecodeEntry(EntryOf(0x0001, {{{1000, 8}, {500, 0}, {250, 16}, {0, 16}, {0, 16}}}));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->slots[0].time, (1ull << 32) + 1000);
    EXPECT_EQ(entry->slots[1].time, (1ull << 32) + 1500);
    EXPECT_EQ(entry->slots[2].time, (1ull << 32) + 1750);
    // The zero deltas of slots 3 and 4 add nothing, so the entry ends at slot 2's time: 1000 + 500
    // + 250 past the base.
    EXPECT_EQ(entry->endTime, (1ull << 32) + 1750);
    EXPECT_FALSE(entry->restart);

    // Slot 1 is a continuation: its tag (bits 16..23), a time from its status word and the low
    // bits, the status of slot 2, which it consumes.
    const auto continued = fl::DecodeEntry(
        EntryOf(0x0000, {{{1000, 0}, {0x8005'0007u, 0x0002}, {4242, 0x0020}, {10, 0x0020}, {0, 0x0020}}}));
    ASSERT_TRUE(continued);
    EXPECT_EQ(continued->tag, 5);
    EXPECT_TRUE(continued->slots[1].continued);
    // The status word 0x0002 is the high half of the time and 0x0007 the low half, giving 131079.
    EXPECT_EQ(continued->slots[1].time, 2u * 65536 + 7);
    EXPECT_EQ(continued->slots[1].status, 0x0020);
    // The sum is 4242 + 10. Continuing from slot 1's own time would give 131089 instead.
    EXPECT_EQ(continued->slots[3].time, 4252u) << "the consumed slot's raw word is the time the next delta adds to";

    // A continuation in the last slot keeps the status before it.
    const auto last = fl::DecodeEntry(EntryOf(0, {{{10, 8}, {0, 8}, {0, 8}, {0, 8}, {0x8000'0001u, 3}}}));
    ASSERT_TRUE(last);
    // No slot follows to supply a status, and the 3 in its status word is part of the time, so the
    // 8 of slot 3 stands.
    EXPECT_EQ(last->slots[4].status, 8);
}

TEST(FaultLog, ActivityListsEachReportedBitThatChangedInTimeOrder)
{
    std::uint64_t lastTime = 0;
    // The first entry's first status is where the comparison starts; bit 7 is not reported.
    const auto rows = fl::BuildActivity(
        Decoded({EntryOf(0x0000, {{{3723004, 0}, {1000, 0x0008}, {1000, 0x0088}, {1000, 0x0210}, {0, 0x0210}}}),
                 EntryOf(0xFFFF, {})}),
        lastTime);
    // 3723004 ms reads as 1:2:3:4. Slot 2, at 1:2:5:4, adds only bit 7 and gives no row. At
    // 1:2:6:4 the status goes from 0x0088 to 0x0210: bit 3 clears, bits 4 and 9 set, and the rows
    // of one time come in bit order.
    EXPECT_EQ(Texts(rows),
              QStringList({"1:2:4:4 Over Current is active.", "1:2:6:4 Over Current is not active.",
                           "1:2:6:4 Under Voltage is active.", "1:2:6:4 Parameter Store Error is active."}));
    EXPECT_EQ(lastTime, 3726004u);

    // A second read adds nothing already shown.
    auto again = Decoded({EntryOf(0x0000, {{{3723004, 0}, {1000, 0x0008}, {0, 0x0008}, {0, 0x0008}, {0, 0x0008}}})});
    // Its one change, at 3724004, lies before the lastTime of 3726004 that the first call left
    // behind.
    EXPECT_TRUE(fl::BuildActivity(again, lastTime).empty());
}

TEST(FaultLog, ARestartStartsTheComparisonFromNoFaults)
{
    std::uint64_t lastTime = 0;
    auto entries = Decoded({EntryOf(0x0000, {{{1000, 0x0008}, {0, 0x0008}, {0, 0x0008}, {0, 0x0008}, {0, 0x0008}}}),
                            EntryOf(0x0100, {{{9000, 0x0008}, {0, 0x0008}, {0, 0x0008}, {0, 0x0008}, {0, 0x0008}}})});
    // The flags must be set before BuildActivity runs, which compares a restarted entry with no
    // faults instead of the status before it.
    fl::MarkRestarts(entries);
    EXPECT_FALSE(entries[0].restart);
    EXPECT_TRUE(entries[1].restart) << "a tag marks a restart";
    // Both entries hold the same status 8. The first is only the starting point and gives no row;
    // the second gives one because of its restart flag.
    EXPECT_EQ(Texts(fl::BuildActivity(entries, lastTime)), QStringList({"0:0:9:0 Over Current is active."}));

    // An entry that starts before the one before it ended follows a restart too.
    auto earlier = Decoded({EntryOf(0, {{{5000, 1}, {100, 1}, {100, 1}, {100, 1}, {100, 1}}}),
                            EntryOf(0, {{{5100, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}})});
    fl::MarkRestarts(earlier);
    // The first entry ends at 5000 + 4 * 100 = 5400, after the second one's start at 5100.
    EXPECT_TRUE(earlier[1].restart);
}

TEST(FaultLog, PagesJoinDroppingARepeatedEntryAndFlaggingAGap)
{
    const Words a = EntryOf(0, {{{100, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}});
    const Words b = EntryOf(0, {{{200, 8}, {0, 8}, {0, 8}, {0, 8}, {0, 8}}});
    const Words c = EntryOf(0, {{{300, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}});
    const auto repeated = fl::MergePages({Decoded({a, b}), Decoded({b, c})});
    ASSERT_EQ(repeated.size(), 3u);
    // Finding b on both pages shows that they join without a gap, so one copy is dropped and no
    // restart is flagged.
    EXPECT_FALSE(repeated[1].restart);
    const auto gap = fl::MergePages({Decoded({a}), Decoded({c})});
    ASSERT_EQ(gap.size(), 2u);
    // The times rise from 100 to 300 and neither entry has a tag, so the flag comes only from the
    // pages sharing no entry.
    EXPECT_TRUE(gap[1].restart);
}

TEST(FaultLog, TimeAndRunTimeTexts)
{
    EXPECT_EQ(fl::FormatTime(3723004), QStringLiteral("1:2:3:4"));
    EXPECT_EQ(fl::FormatTime(100ull * 3600000), QStringLiteral("100:0:0:0")) << "hours do not wrap at a day";
    // The last field, the milliseconds, does not count in the comparison.
    EXPECT_EQ(fl::CompareTimes(QStringLiteral("1:2:3:999"), QStringLiteral("1:2:3:0")), 0);
    EXPECT_LT(fl::CompareTimes(QStringLiteral("1:2:3:0"), QStringLiteral("1:10:0:0")), 0) << "numbers, not text";
    EXPECT_GT(fl::CompareTimes(QStringLiteral("10:0:0:0"), QStringLiteral("9:59:59:0")), 0);
    // 90061001 ms is 86400000 + 3600000 + 60000 + 1000 + 1; the odd millisecond is not shown.
    EXPECT_EQ(fl::RunTimeText(90061001), QStringLiteral("Total Run Time: 1 Days, 1 Hours, 1 Minutes, 1 Seconds"));
}

}  // namespace
