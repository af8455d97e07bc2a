/*
 * Turns fault log entries of packed 16-bit words into rows of text that say which fault became
 * active or inactive, and when. DecodeEntry unpacks one entry, MergePages joins the entries of
 * several pages and MarkRestarts flags where a new run begins; BuildActivity then compares each
 * status with the one before it. Restart flags have to be set before BuildActivity, which goes
 * back to a status of zero at each of them. The caller keeps the last time reported, so a repeated
 * call adds only newer changes.
 */
#include "app/frame/FaultLog.h"

#include <QStringList>

#include <algorithm>

namespace jov::setup::qor::fault_log {

namespace {

constexpr std::uint32_t kContinuationBit = 0x80000000u;

struct FaultBit {
    int bit;
    const char* active;
    const char* inactive;
};

// The status-word bits the activity list reports; the others are not faults a user acts on.
constexpr FaultBit kFaultBits[] = {
    {0, "Drive Reset is active.", "Drive Reset is not active."},
    {1, "Drive Internal Error is active.", "Drive Internal Error is not active."},
    {2, "Short Circuit is active.", "Short Circuit is not active."},
    {3, "Over Current is active.", "Over Current is not active."},
    {4, "Under Voltage is active.", "Under Voltage is not active."},
    {5, "Over Voltage is active.", "Over Voltage is not active."},
    {6, "Drive Over Temperature is active.", "Drive Over Temperature is not active."},
    {8, "Parameter Restore Error is active.", "Parameter Restore Error is not active."},
    {9, "Parameter Store Error is active.", "Parameter Store Error is not active."},
};

}  // namespace

// Slot j takes words 1 + 3j to 3 + 3j: the low half of its time, the high half, then the status. A
// header of 0x0102 gives tag 1, hence a restart, and a base of 2 << 32.
std::optional<Entry> DecodeEntry(std::span<const std::uint16_t, kEntryWords> words)
{
    const std::uint16_t header = words[0];
    if (header == kEmptyHeader) {
        return std::nullopt;
    }
    Entry entry;
    entry.base = static_cast<std::uint64_t>(header & 0xFF) << 32;
    entry.tag = static_cast<std::uint8_t>(header >> 8);
    entry.restart = entry.tag != 0;
    std::array<std::uint32_t, kSlotsPerEntry> raw{};
    for (int j = 0; j < kSlotsPerEntry; ++j) {
        raw[j] = static_cast<std::uint32_t>(words[2 + 3 * j]) << 16 | words[1 + 3 * j];
        entry.slots[j].time = raw[j];
        entry.slots[j].status = words[3 + 3 * j];
    }
    // Slot 0 counts from the base; a later slot is a delta to the one before, or (top bit set)
    // a continuation that carries a time of its own and takes its status from the next slot.
    std::uint64_t previous = entry.base + raw[0];
    entry.slots[0].time = previous;
    for (int j = 1; j < kSlotsPerEntry; ++j) {
        Slot& slot = entry.slots[j];
        // Deltas add up: with slot 0 at 1000, raw values of 50 and 20 give 1050 and 1070.
        if ((raw[j] & kContinuationBit) == 0) {
            previous += raw[j];
            slot.time = previous;
            continue;
        }
        entry.tag = static_cast<std::uint8_t>(raw[j] >> 16);
        slot.continued = true;
        // In a continuation the status word holds part of the time, so it has to be read here
        // before the real status replaces it.
        slot.time = static_cast<std::uint64_t>(slot.status) * 65536 + (raw[j] & 0xFFFF) + (raw[j] & 0x7F000000u);
        if (j + 1 < kSlotsPerEntry) {
            // The next slot is used up: it lends its status, its raw time is where later deltas
            // start, and ++j steps over it.
            slot.status = entry.slots[j + 1].status;
            previous = raw[j + 1];
            ++j;
        } else {
            // Nothing follows to give it a status: the status does not change.
            slot.status = entry.slots[j - 1].status;
            previous = slot.time;
        }
    }
    entry.endTime = previous;
    return entry;
}

std::vector<Entry> MergePages(const std::vector<std::vector<Entry>>& pages)
{
    std::vector<Entry> merged;
    if (pages.empty()) {
        return merged;
    }
    merged = pages.front();
    const std::size_t count = std::min<std::size_t>(pages.size(), kPagesMerged);
    for (std::size_t page = 1; page < count; ++page) {
        std::vector<Entry> next = pages[page];
        if (next.empty()) {
            continue;
        }
        // Pages may overlap by one entry, recognised by its first time; the later page's copy is
        // kept. Without an overlap nothing shows that the pages join, so the later one begins as a
        // restart.
        if (!merged.empty() && next.front().slots[0].time == merged.back().slots[0].time) {
            merged.pop_back();
        } else {
            next.front().restart = true;
        }
        merged.insert(merged.end(), next.begin(), next.end());
    }
    return merged;
}

void MarkRestarts(std::vector<Entry>& entries)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& before = entries[i == 0 ? 0 : i - 1];
        Entry& entry = entries[i];
        if (entry.slots[0].time < before.slots[kSlotsPerEntry - 1].time || entry.tag != 0) {
            entry.restart = true;
        }
    }
}

// From 0x0004 to 0x0010 gives two rows in table order: short circuit not active, under voltage
// active. Bits outside the table give none.
std::vector<ActivityRow> ActivityRows(std::uint16_t before, std::uint16_t after, std::uint64_t milliseconds)
{
    std::vector<ActivityRow> rows;
    const QString time = FormatTime(milliseconds);
    for (const FaultBit& fault : kFaultBits) {
        const std::uint16_t mask = static_cast<std::uint16_t>(1u << fault.bit);
        if ((before & mask) != (after & mask)) {
            rows.push_back(
                {QString::fromLatin1((after & mask) != 0 ? fault.active : fault.inactive), time, milliseconds});
        }
    }
    return rows;
}

std::vector<ActivityRow> BuildActivity(std::vector<Entry> entries, std::uint64_t& lastTime)
{
    std::vector<ActivityRow> rows;
    if (entries.empty()) {
        return rows;
    }
    // A stable sort, so entries with the same first time keep their order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.slots[0].time < b.slots[0].time; });
    // The first status is the starting point and gives no row, unless its entry is a restart and
    // is compared with zero.
    std::uint16_t lastStatus = entries.front().slots[0].status;
    for (const Entry& entry : entries) {
        if (entry.restart) {
            lastStatus = 0;
        }
        for (int j = 0; j < kSlotsPerEntry; ++j) {
            const Slot& slot = entry.slots[j];
            // Slots up to lastTime give no rows but still update lastStatus, so the first newer
            // slot is compared with its true predecessor.
            if (slot.time > lastTime) {
                if (slot.status != lastStatus) {
                    const std::vector<ActivityRow> changed = ActivityRows(lastStatus, slot.status, slot.time);
                    rows.insert(rows.end(), changed.begin(), changed.end());
                }
                lastTime = slot.time;
            }
            lastStatus = slot.status;
            // DecodeEntry has already copied the next slot's status into this one.
            if (slot.continued) {
                ++j;
            }
        }
    }
    return rows;
}

// Fields are not padded: 3723004 gives "1:2:3:4".
QString FormatTime(std::uint64_t milliseconds)
{
    const std::uint64_t hours = milliseconds / 3600000;
    const std::uint64_t minutes = milliseconds / 60000 % 60;
    const std::uint64_t seconds = milliseconds / 1000 % 60;
    return QStringLiteral("%1:%2:%3:%4").arg(hours).arg(minutes).arg(seconds).arg(milliseconds % 1000);
}

// Compares hours, minutes and seconds as numbers, since as text "10" would come before "9". A
// missing field counts as 0 and milliseconds are not compared.
int CompareTimes(const QString& left, const QString& right)
{
    const QStringList a = left.split(QLatin1Char(':'));
    const QStringList b = right.split(QLatin1Char(':'));
    for (int i = 0; i < 3; ++i) {
        const long long x = i < a.size() ? a[i].toLongLong() : 0;
        const long long y = i < b.size() ? b[i].toLongLong() : 0;
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return 0;
}

// Each unit drops what the larger ones hold: 90061000 gives 1 day, 1 hour, 1 minute and 1 second.
QString RunTimeText(std::uint64_t milliseconds)
{
    const std::uint64_t s = milliseconds / 1000;
    const std::uint64_t days = s / 86400;
    const std::uint64_t hours = s / 3600 - days * 24;
    const std::uint64_t minutes = s / 60 - (s / 3600) * 60;
    const std::uint64_t seconds = s - (s / 60) * 60;
    return QStringLiteral("Total Run Time: %1 Days, %2 Hours, %3 Minutes, %4 Seconds")
        .arg(days)
        .arg(hours)
        .arg(minutes)
        .arg(seconds);
}

}  // namespace jov::setup::qor::fault_log
