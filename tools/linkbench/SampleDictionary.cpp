/*
 * Fills a simulated drive's store with objects that come out the same for the same count, and
 * lists a store's readable objects in the same entry form.
 */
#include "linkbench/SampleDictionary.h"

#include "drivesim/MemoryObjectStore.h"

#include <array>

namespace jov::motion::linkbench {

namespace {

constexpr std::uint16_t kFirstIndex = 0x3000;
constexpr int kSubIndexesPerIndex = 16;
constexpr std::array<int, 12> kSizes = {2, 4, 4, 2, 8, 1, 32, 6, 16, 4, 3, 64};

}  // namespace

std::vector<DictionaryEntry> AddSampleDictionary(drivesim::MemoryObjectStore& store, int count)
{
    std::vector<DictionaryEntry> entries;
    std::uint32_t seed = 12345;
    for (int i = 0; i < count; ++i) {
        // Subindexes run from 1 to 16 before the index moves on: i = 17 gives 0x3001, subindex 2.
        const drivesim::ObjectAddress address{static_cast<std::uint16_t>(kFirstIndex + i / kSubIndexesPerIndex),
                                              static_cast<std::uint8_t>(1 + i % kSubIndexesPerIndex)};
        const int size = kSizes[static_cast<std::size_t>(i) % kSizes.size()];
        // i = 3, 7 and 11 are read-only; as the sizes repeat every 12, read-only objects have just
        // 2, 6 or 64 bytes.
        const bool writable = i % 4 != 3;
        std::vector<std::uint8_t> value(static_cast<std::size_t>(size));
        for (auto& byte : value) {
            // The unsigned product wraps; the byte comes from bits 16 to 23, since this
            // generator's low bits repeat quickly.
            seed = seed * 1103515245u + 12345u;
            byte = static_cast<std::uint8_t>(seed >> 16);
        }
        store.Add(address, size, writable ? drivesim::ObjectAccess::ReadWrite : drivesim::ObjectAccess::ReadOnly,
                  std::move(value));
        entries.push_back({address, size, writable});
    }
    return entries;
}

std::vector<DictionaryEntry> ListDictionary(const drivesim::MemoryObjectStore& store)
{
    std::vector<DictionaryEntry> entries;
    for (const drivesim::ObjectAddress address : store.Addresses()) {
        const drivesim::ObjectLookup lookup = store.Lookup(address);
        // Addresses without info and write-only objects are left out.
        if (lookup.info && lookup.info->access != drivesim::ObjectAccess::WriteOnly)
            entries.push_back({address, lookup.info->size, lookup.info->access == drivesim::ObjectAccess::ReadWrite});
    }
    return entries;
}

}  // namespace jov::motion::linkbench
