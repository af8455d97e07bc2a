#include "drivesim/motion/FaultLogObjects.h"

#include "config/cache/CacheEditor.h"
#include "config/values/CachedParameter_Block.h"
#include "drivesim/motion/DictionaryTargets.h"

namespace jov::motion::drivesim {

namespace {

constexpr int kPageObject = 57;
constexpr int kEntryObject = 58;
constexpr int kMoreEntries = 16;
constexpr int kSlots = 5;
constexpr std::uint16_t kRestartTag = 1;

}  // namespace

FaultLogObjects::FaultLogObjects(IObjectStore& next, CatalogueDictionary& dictionary)
    : ObjectStoreDecorator(next), dictionary_(dictionary)
{
    ShowPage(0);
}

StoreResult FaultLogObjects::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    StoreResult result = Next().Write(address, data);
    if (result.status == StoreStatus::Done && EntryCarries(dictionary_, address, true, kPageObject, 0)) {
        std::uint16_t offset = 0;
        dictionary_.WithEditor(
            [&](drive::config::CacheEditor& editor) { return editor.getValue<std::uint16_t>(kPageObject, 0, offset); });
        std::lock_guard lock(lock_);
        offset_ = offset;
        ShowPage(offset);
    }
    return result;
}

void FaultLogObjects::Record(std::uint64_t milliseconds, std::uint16_t status)
{
    std::lock_guard lock(lock_);
    const auto setSlot = [](EntryWords& entry, int slot, std::uint32_t time, std::uint16_t word) {
        entry[static_cast<std::size_t>(1 + 3 * slot)] = static_cast<std::uint16_t>(time & 0xFFFF);
        entry[static_cast<std::size_t>(2 + 3 * slot)] = static_cast<std::uint16_t>(time >> 16);
        entry[static_cast<std::size_t>(3 + 3 * slot)] = word;
    };
    if (entries_.empty() || slotsUsed_ == kSlots || restartPending_) {
        EntryWords entry{};
        const auto tag = static_cast<std::uint16_t>(restartPending_ ? kRestartTag : 0);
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
        for (int slot = slotsUsed_ + 1; slot < kSlots; ++slot)
            setSlot(entry, slot, 0, status);
        ++slotsUsed_;
    }
    lastTime_ = milliseconds;
    ShowPage(offset_);
}

void FaultLogObjects::Restart()
{
    std::lock_guard lock(lock_);
    restartPending_ = true;
}

std::size_t FaultLogObjects::EntryCount() const
{
    std::lock_guard lock(lock_);
    return entries_.size();
}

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
        for (int parameter = 0; parameter < kEntryWords; ++parameter)
            ok = editor.setValue<std::uint16_t>(kEntryObject, parameter, words[static_cast<std::size_t>(parameter)]) &&
                 ok;
        drive::config::ByteBlock more;
        for (std::size_t w = kEntryWords; w < words.size(); ++w) {
            more.push_back(static_cast<std::uint8_t>(words[w] & 0xFF));
            more.push_back(static_cast<std::uint8_t>(words[w] >> 8));
        }
        return editor.setValue<drive::config::ByteBlock>(kEntryObject, kMoreEntries, more) && ok;
    });
}

}  // namespace jov::motion::drivesim
