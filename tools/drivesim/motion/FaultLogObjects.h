#pragma once

#include "drivesim/ObjectStoreDecorator.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

namespace jov::motion::drivesim {

class CatalogueDictionary;

// The drive's fault log as a host reads it: writing a page offset to object 57 parameter 0 puts
// the log's entries from that offset into object 58 (the first in parameters 0 to 15, the next
// six in the block parameter 16). An entry is 16 words: a header (bits 32..39 of the time of its
// first slot in the low byte, a restart tag in the high byte; 0xFFFF for no entry), then five
// slots of a time word (low half first; the first slot's low 32 bits of the time, each later
// one the milliseconds since the slot before) and the fault status word from then on.
class FaultLogObjects : public ObjectStoreDecorator {
public:
    static constexpr int kEntryWords = 16;
    static constexpr int kEntriesPerPage = 7;

    FaultLogObjects(IObjectStore& next, CatalogueDictionary& dictionary);

    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

    // The fault status word changed at that time (milliseconds since the log began).
    void Record(std::uint64_t milliseconds, std::uint16_t status);
    // The drive restarted: the next change begins an entry with a restart tag.
    void Restart();
    std::size_t EntryCount() const;

private:
    using EntryWords = std::array<std::uint16_t, kEntryWords>;
    void ShowPage(std::uint16_t offset);

    CatalogueDictionary& dictionary_;
    mutable std::mutex lock_;
    std::vector<EntryWords> entries_;
    int slotsUsed_ = 0;  // in the last entry
    std::uint64_t lastTime_ = 0;
    bool restartPending_ = false;
    std::uint16_t offset_ = 0;
};

}  // namespace jov::motion::drivesim
