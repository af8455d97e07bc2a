#pragma once

#include "drivesim/IObjectStore.h"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace jov::motion::drive::config {
class CacheEditor;
class ConfigParameter;
class ConfigVersion;
class ValueCache;
}  // namespace jov::motion::drive::config

namespace jov::motion::drivesim {

// A parameter whose words a dictionary entry carries.
struct EntryParameter {
    const drive::config::ConfigParameter* parameter = nullptr;
    int wordOffset = 0;  // from the entry's first word
    int wordCount = 0;
};

// The words of one object that an entry carries.
struct EntryTarget {
    int objectId = 0;
    int cacheOffset = 0;  // in words
    std::vector<EntryParameter> parameters;
};

// One object-dictionary entry of a drive: its size and where a read takes
// its words from and a write puts them. The two are the same object but for
// an address that two objects share, one read and the other written (the
// status history and the status control).
struct DictionaryEntry {
    int size = 0;  // in bytes
    std::optional<EntryTarget> read;
    std::optional<EntryTarget> write;

    ObjectAccess Access() const;
};

// The object dictionary a drive of one configuration version serves, laid
// out exactly as the native command set addresses it: every access the set
// gives for any object or parameter of the version is an entry, placed where
// the set maps the access back to (the object and parameter whose words it
// begins with). A drive built this way answers every request a host of the
// same version makes, with the size the host expects.
class DictionaryLayout {
public:
    // `editor` edits `cache`, which belongs to `version`; all three must
    // outlive the layout only while it is being built.
    DictionaryLayout(const drive::config::ConfigVersion& version, const drive::config::ValueCache& cache,
                     const drive::config::CacheEditor& editor);

    DictionaryLayout(const DictionaryLayout&) = delete;
    DictionaryLayout& operator=(const DictionaryLayout&) = delete;

    const DictionaryEntry* Find(ObjectAddress address) const;
    bool HasIndex(std::uint16_t index) const { return knownIndexes_[index]; }
    const std::map<ObjectAddress, DictionaryEntry>& Entries() const { return entries_; }
    // Where the command set addresses the object (its only access, or its
    // first), or nothing when it gives no access for it.
    std::optional<ObjectAddress> AddressOfObject(int objectId) const;

    // Accesses the command set gives that no entry can serve as they stand:
    // one whose words are not all inside an object, one that names no
    // parameter, and a second access of an address that carries other words
    // than the first. None for any version of the catalogue; kept so that a
    // change of the catalogue or the command set shows up in the tests.
    const std::vector<std::string>& Conflicts() const { return conflicts_; }

private:
    std::map<ObjectAddress, DictionaryEntry> entries_;
    // Every request asks for its entry and its index twice: found by hash and by table rather than
    // by walking the ordered map, whose nodes a reply's time would mostly spend waiting for.
    std::unordered_map<std::uint32_t, const DictionaryEntry*> entryByAddress_;
    std::vector<bool> knownIndexes_ = std::vector<bool>(0x10000);
    std::map<int, ObjectAddress> objectAddresses_;
    std::vector<std::string> conflicts_;
};

}  // namespace jov::motion::drivesim
