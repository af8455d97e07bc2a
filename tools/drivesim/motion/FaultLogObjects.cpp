/*
 * Keeps a growing log of fault status changes in memory, copies it to flash after each change and
 * shows a window of seven entries through the dictionary. A change enters through Record, which
 * extends the last entry or begins a new one, saves the log and refreshes the page on display. A
 * host's write of the page offset only moves that window. The entries, the times and the offset
 * are shared between these paths and guarded by one mutex, which the private helpers expect their
 * caller to hold.
 */
#include "drivesim/motion/FaultLogObjects.h"

#include "config/cache/CacheEditor.h"
#include "config/values/CachedParameter_Block.h"
#include "drivesim/StorageFlash.h"
#include "drivesim/motion/DictionaryTargets.h"

namespace jov::motion::drivesim {

namespace {

constexpr int kPageObject = 57;
constexpr int kEntryObject = 58;
constexpr int kMoreEntries = 16;
constexpr int kSlots = 5;
constexpr std::uint16_t kRestartTag = 1;

}  // namespace

FaultLogObjects::FaultLogObjects(IObjectStore& next, CatalogueDictionary& dictionary, StorageFlash* flash)
    : ObjectStoreDecorator(next), dictionary_(dictionary), flash_(flash)
{
    // Loading comes first so that the first page already shows the entries kept from earlier runs.
    // No lock is needed while the object is still being constructed.
    Load();
    ShowPage(0);
}

// The area: the time of the last change (64 bits), then each entry's words; little-endian. An
// area of another length is no log this drive wrote: the log starts empty.
void FaultLogObjects::Load()
{
    if (flash_ == nullptr)
        return;
    const auto area = flash_->Area(StorageFlash::kFaultLogArea);
    constexpr std::size_t kTimeBytes = 8;
    constexpr std::size_t kEntryBytes = 2 * kEntryWords;
    // With 8 bytes of time and 32 bytes an entry, 72 bytes are two entries and 70 are refused.
    // Exactly 8 bytes pass as a log without entries whose time still counts.
    if (!area || area->size() < kTimeBytes || (area->size() - kTimeBytes) % kEntryBytes != 0)
        return;
    const std::vector<std::uint8_t>& bytes = *area;
    std::uint64_t time = 0;
    for (std::size_t i = 0; i < kTimeBytes; ++i)
        time |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    for (std::size_t at = kTimeBytes; at < bytes.size(); at += kEntryBytes) {
        EntryWords entry{};
        for (std::size_t w = 0; w < entry.size(); ++w)
            entry[w] = static_cast<std::uint16_t>(bytes[at + 2 * w] | bytes[at + 2 * w + 1] << 8);
        entries_.push_back(entry);
    }
    lastTime_ = time;
    // Times recorded from now on are added to this: after a kept time of 5000 ms, a change 200 ms
    // after the start is logged at 5200 ms.
    timeBase_ = time;
    slotsUsed_ = kSlots;  // the next change begins an entry of its own
}

// Writes the whole log anew in the layout Load reads, so the two must change together. The caller
// sets lastTime_ first, since it is saved along with the entries.
void FaultLogObjects::Keep()
{
    if (flash_ == nullptr)
        return;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(8 + entries_.size() * 2 * kEntryWords);
    for (std::size_t i = 0; i < 8; ++i)
        bytes.push_back(static_cast<std::uint8_t>(lastTime_ >> (8 * i)));
    for (const EntryWords& entry : entries_)
        for (const std::uint16_t word : entry) {
            bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(word >> 8));
        }
    // A flash that cannot be written keeps the log as it was there; the drive logs on in memory.
    flash_->Keep(StorageFlash::kFaultLogArea, std::move(bytes));
}

StoreResult FaultLogObjects::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    StoreResult result = Next().Write(address, data);
    // The page moves only after the next store has accepted the write and when the address carries
    // the offset parameter. The offset is then read back from the dictionary instead of being
    // parsed from the data.
    if (result.status == StoreStatus::Done && EntryCarries(dictionary_, address, true, kPageObject, 0)) {
        std::uint16_t offset = 0;
        dictionary_.WithEditor(
            [&](drive::config::CacheEditor& editor) { return editor.getValue<std::uint16_t>(kPageObject, 0, offset); });
        // Taken only after the editor call above has returned. Record and ShowPage enter the
        // editor while holding this mutex, so nesting the two the other way round here would
        // reverse that order.
        std::lock_guard lock(lock_);
        offset_ = offset;
        ShowPage(offset);
    }
    return result;
}

// A first change at 1000 ms to status 4 gives the words 0, 1000, 0, 4; a second at 1250 ms to
// status 0 puts 250, 0, 0 into words 4 to 6. Times must not run backwards, because the difference
// between slots is unsigned and would wrap.
void FaultLogObjects::Record(std::uint64_t sinceStart, std::uint16_t status)
{
    std::lock_guard lock(lock_);
    const std::uint64_t milliseconds = timeBase_ + sinceStart;
    const auto setSlot = [](EntryWords& entry, int slot, std::uint32_t time, std::uint16_t word) {
        entry[static_cast<std::size_t>(1 + 3 * slot)] = static_cast<std::uint16_t>(time & 0xFFFF);
        entry[static_cast<std::size_t>(2 + 3 * slot)] = static_cast<std::uint16_t>(time >> 16);
        entry[static_cast<std::size_t>(3 + 3 * slot)] = word;
    };
    // A pending restart closes the last entry even if it has free slots, because the tag sits in
    // the header and applies to the entry as a whole.
    if (entries_.empty() || slotsUsed_ == kSlots || restartPending_) {
        EntryWords entry{};
        const auto tag = static_cast<std::uint16_t>(restartPending_ ? kRestartTag : 0);
        // The header takes the time's bits above the low 32: at 2^32 + 5 ms its low byte is 1 and
        // the first slot holds 5. After a restart the same header reads 0x0101.
        entry[0] = static_cast<std::uint16_t>(tag << 8 | ((milliseconds >> 32) & 0xFF));
        // The slots not yet used repeat the status without moving the time.
        for (int slot = 0; slot < kSlots; ++slot)
            setSlot(entry, slot, slot == 0 ? static_cast<std::uint32_t>(milliseconds) : 0, status);
        entries_.push_back(entry);
        slotsUsed_ = 1;
        restartPending_ = false;
    } else {
        EntryWords& entry = entries_.back();
        setSlot(entry, slotsUsed_, static_cast<std::uint32_t>(milliseconds - lastTime_), status);
        // The free slots were filled with the previous status, so they have to be overwritten;
        // otherwise the entry would seem to end by going back to it.
        for (int slot = slotsUsed_ + 1; slot < kSlots; ++slot)
            setSlot(entry, slot, 0, status);
        ++slotsUsed_;
    }
    // Moved on only after the slot's difference was taken from the old value, and before Keep
    // saves it.
    lastTime_ = milliseconds;
    Keep();
    ShowPage(offset_);
}

void FaultLogObjects::Restart()
{
    std::lock_guard lock(lock_);
    // Only marks the restart; the log and the page stay as they are until the next change is
    // recorded.
    restartPending_ = true;
}

std::size_t FaultLogObjects::EntryCount() const
{
    std::lock_guard lock(lock_);
    return entries_.size();
}

// With five entries and offset 3, the page shows entries 3 and 4 followed by five blank ones; an
// offset past the end gives a page of 0xFFFF throughout.
void FaultLogObjects::ShowPage(std::uint16_t offset)
{
    std::vector<std::uint16_t> words(static_cast<std::size_t>(kEntriesPerPage * kEntryWords), 0xFFFF);
    for (int i = 0; i < kEntriesPerPage; ++i) {
        const std::size_t entry = static_cast<std::size_t>(offset) + static_cast<std::size_t>(i);
        if (entry < entries_.size())
            std::copy(entries_[entry].begin(), entries_[entry].end(), words.begin() + i * kEntryWords);
    }
    dictionary_.WithEditor([&](drive::config::CacheEditor& editor) {
        bool ok = true;
        // The write stands before "&& ok" so that the remaining parameters are still written after
        // one has failed.
        for (int parameter = 0; parameter < kEntryWords; ++parameter)
            ok = editor.setValue<std::uint16_t>(kEntryObject, parameter, words[static_cast<std::size_t>(parameter)]) &&
                 ok;
        // The other six entries make 96 words, so the block is always 192 bytes, low byte first,
        // blanks included.
        drive::config::ByteBlock more;
        for (std::size_t w = kEntryWords; w < words.size(); ++w) {
            more.push_back(static_cast<std::uint8_t>(words[w] & 0xFF));
            more.push_back(static_cast<std::uint8_t>(words[w] >> 8));
        }
        return editor.setValue<drive::config::ByteBlock>(kEntryObject, kMoreEntries, more) && ok;
    });
}

}  // namespace jov::motion::drivesim
