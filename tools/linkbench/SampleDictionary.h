#pragma once

#include "drivesim/IObjectStore.h"

#include <vector>

namespace jov::motion::drivesim {
class MemoryObjectStore;
}

namespace jov::motion::linkbench {

// One object of a drive's dictionary as a host reads and writes it.
struct DictionaryEntry {
    drivesim::ObjectAddress address;
    int size = 0;
    bool writable = false;
};

// Adds count objects to a simulated drive's store, with the sizes and access
// rights a drive's configuration objects have (words, double words, texts,
// blocks, a few of odd size; one in four read-only) and values that follow
// from their position, under indexes 0x3000 and up. Returns them in order.
std::vector<DictionaryEntry> AddSampleDictionary(drivesim::MemoryObjectStore& store, int count);

// Every object of a store, in address order.
std::vector<DictionaryEntry> ListDictionary(const drivesim::MemoryObjectStore& store);

}  // namespace jov::motion::linkbench
