#pragma once

#include "drivesim/ObjectStoreDecorator.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

namespace jov::motion::drivesim {

class CatalogueDictionary;
class StorageFlash;

// The drive's fault log as a host reads it: writing a page offset to object 57 parameter 0 puts
// the log's entries from that offset into object 58 (the first in parameters 0 to 15, the next
// six in the block parameter 16). An entry is 16 words: a header (bits 32..39 of the time of its
// first slot in the low byte, a restart tag in the high byte; 0xFFFF for no entry), then five
// slots of a time word (low half first; the first slot's low 32 bits of the time, each later
// one the milliseconds since the slot before) and the fault status word from then on.
//
// As a real drive's, the log is kept in the drive's flash (StorageFlash::kFaultLogArea), when it
// is given one: a drive started again reads the entries it logged before and logs on after them,
// its times going on from the last one it kept.
class FaultLogObjects : public ObjectStoreDecorator {
public:
    static constexpr int kEntryWords = 16;
    static constexpr int kEntriesPerPage = 7;

    FaultLogObjects(IObjectStore& next, CatalogueDictionary& dictionary, StorageFlash* flash = nullptr);

    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

    // The fault status word changed at that time (milliseconds since the drive started).
    void Record(std::uint64_t milliseconds, std::uint16_t status);
    // The drive restarted: the next change begins an entry with a restart tag.
    void Restart();
    std::size_t EntryCount() const;

private:
    using EntryWords = std::array<std::uint16_t, kEntryWords>;
    void ShowPage(std::uint16_t offset);
    // The entries and the time of the last change, as the flash keeps them.
    void Load();
    void Keep();

    CatalogueDictionary& dictionary_;
    StorageFlash* flash_;
    mutable std::mutex lock_;
    std::vector<EntryWords> entries_;
    int slotsUsed_ = 0;  // in the last entry
    std::uint64_t lastTime_ = 0;
    // Added to the times recorded: the log's time when the drive started (0 for a new log).
    std::uint64_t timeBase_ = 0;
    bool restartPending_ = false;
    std::uint16_t offset_ = 0;
};

}  // namespace jov::motion::drivesim
