// The drive's fault-log pages as the drive may answer them: any words decode, merge and list
// without a crash, and the time texts the list sorts by compare without one.
#include "app/frame/FaultLog.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fault_log = jov::setup::qor::fault_log;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint16_t> words(size / 2);
    if (!words.empty())
        std::memcpy(words.data(), data, words.size() * 2);

    // Pages of up to seven entries, as many as the words fill; a page ends at its first empty entry.
    std::vector<std::vector<fault_log::Entry>> pages;
    constexpr std::size_t kPageWords = fault_log::kEntriesPerPage * fault_log::kEntryWords;
    for (std::size_t page = 0; page * kPageWords < words.size() && pages.size() < 8; ++page) {
        std::vector<fault_log::Entry> entries;
        for (std::size_t entry = 0; entry < fault_log::kEntriesPerPage; ++entry) {
            const std::size_t first = page * kPageWords + entry * fault_log::kEntryWords;
            if (first + fault_log::kEntryWords > words.size())
                break;
            const auto decoded = fault_log::DecodeEntry(
                std::span<const std::uint16_t, fault_log::kEntryWords>(words.data() + first, fault_log::kEntryWords));
            if (!decoded)
                break;
            entries.push_back(*decoded);
        }
        pages.push_back(std::move(entries));
    }

    std::vector<fault_log::Entry> merged = fault_log::MergePages(pages);
    fault_log::MarkRestarts(merged);
    std::uint64_t lastTime = 0;
    const std::vector<fault_log::ActivityRow> rows = fault_log::BuildActivity(merged, lastTime);
    for (std::size_t i = 1; i < std::min<std::size_t>(rows.size(), 64); ++i)
        (void)fault_log::CompareTimes(rows[i - 1].time, rows[i].time);

    // Time texts typed or exported by hand are compared too.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype half = text.size() / 2;
    (void)fault_log::CompareTimes(text.left(half), text.mid(half));
    std::uint64_t milliseconds = 0;
    std::memcpy(&milliseconds, data, std::min<std::size_t>(size, sizeof milliseconds));
    (void)fault_log::FormatTime(milliseconds);
    (void)fault_log::RunTimeText(milliseconds);
    return 0;
}
