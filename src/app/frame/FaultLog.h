#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace jov::setup::qor::fault_log {

// The drive's fault log is read in pages of entries. An entry is 16 words: a header (0xFFFF
// marks an empty entry; low byte bits 32..39 of the entry's base time, high byte a tag that marks
// a restart), then five slots of a 32-bit time word (low half first) and a status word.
inline constexpr int kEntryWords = 16;
inline constexpr int kSlotsPerEntry = 5;
inline constexpr std::uint16_t kEmptyHeader = 0xFFFF;
// One page of the drive's log: the first entry in object 58's parameters 0..15, the next six in
// its block parameter 16.
inline constexpr int kEntriesPerPage = 7;
inline constexpr int kPagesMerged = 4;

struct Slot {
    std::uint64_t time = 0;  // milliseconds since the drive's log began
    std::uint16_t status = 0;
    bool continued = false;  // a continuation: the slot after it is part of this one
};

struct Entry {
    std::uint64_t base = 0;
    std::uint8_t tag = 0;
    std::array<Slot, kSlotsPerEntry> slots{};
    bool restart = false;
    std::uint64_t endTime = 0;  // the time the decoding walk ended on
};

// One row of the activity list: a fault bit becoming active or inactive, and when.
struct ActivityRow {
    QString activity;
    QString time;
    std::uint64_t milliseconds = 0;
};

// The entry the 16 words hold, or nothing for an empty entry.
std::optional<Entry> DecodeEntry(std::span<const std::uint16_t, kEntryWords> words);

// Joins the page lists in order; the first entry of a later page that repeats the last entry
// so far replaces it, else it starts after a restart.
std::vector<Entry> MergePages(const std::vector<std::vector<Entry>>& pages);

// Flags the entries that follow a restart of the drive: an earlier start than the end of the
// entry before, or a tag.
void MarkRestarts(std::vector<Entry>& entries);

// The fault bits that changed, in time order, from entries later than lastTime; lastTime moves
// to the last slot emitted.
std::vector<ActivityRow> BuildActivity(std::vector<Entry> entries, std::uint64_t& lastTime);

// The rows for one change of the status word: a row per reported bit that differs.
std::vector<ActivityRow> ActivityRows(std::uint16_t before, std::uint16_t after, std::uint64_t milliseconds);

// "H:M:S:ms", hours not wrapped at a day.
QString FormatTime(std::uint64_t milliseconds);
// Compares two time texts by hours, minutes and seconds (milliseconds are not compared):
// negative, 0 or positive.
int CompareTimes(const QString& left, const QString& right);

// "Total Run Time: D Days, H Hours, M Minutes, S Seconds" of a run time in milliseconds.
QString RunTimeText(std::uint64_t milliseconds);

}  // namespace jov::setup::qor::fault_log
