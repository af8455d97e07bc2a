#pragma once

#include "config/objects/MappableObject.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace jov::motion::drive::config {
class ConfigVersion;
}

namespace jov::motion::drive::config::protocol {

/// The objects a drive can exchange in PDOs, one entry per mapping record, in the records' order.
/// One list serves the whole process (`Instance`); the PDO mapping views, the device-description
/// export, the process-data and transmit-trigger transfers and the communication layer look
/// entries up in it by id, by packed mapping entry or by category.
///
/// Every lookup that takes a drive's configuration version considers only the entries that the
/// drive's protocol version and target variants support; none of them throws. Only the
/// user-definable entries (ids 101 to 108) change after construction, and they stay changed for
/// every drive that connects later.
///
/// Threads: lookups may run on any thread. `SetUserEntry` is serialised by a mutex and replaces an
/// entry's address in one atomic step, so a lookup on another thread sees either the old or the
/// new address.
class MappableObjectList {
public:
    /// The process-wide list, built on the first call (once, even when the first callers race).
    static MappableObjectList& Instance();

    /// A list of its own, built from the mapping records (tests that set user entries).
    MappableObjectList();

    MappableObjectList(const MappableObjectList&) = delete;
    MappableObjectList& operator=(const MappableObjectList&) = delete;

    const std::vector<std::unique_ptr<MappableObject>>& GetEntries() const noexcept { return entries_; }

    /// The first entry with that id that the drive supports, or null.
    const MappableObject* Find(int id, const ConfigVersion& version) const;
    /// The entry's index, sub-index and bit length; false (outputs untouched) when not found.
    bool GetEntry(int id, const ConfigVersion& version, std::uint16_t& index, std::uint8_t& subIndex,
                  std::uint16_t& bitLength) const;
    /// The packed CANopen mapping entry, index × 65536 + sub-index × 256 + bit length.
    bool GetMappingEntry(int id, const ConfigVersion& version, std::uint32_t& value) const;
    /// index × 256 + sub-index.
    bool GetIndexAndSubIndex(int id, const ConfigVersion& version, std::uint32_t& value) const;
    bool GetDataTypeName(int id, const ConfigVersion& version, std::string& name) const;
    /// The configuration object and parameter that hold the entry's value in the parameter cache
    /// (kNoNativeObject for those it does not hold). False, outputs untouched, when the drive lacks
    /// the entry.
    bool GetNativeIds(int id, const ConfigVersion& version, int& objectId, int& parameterId) const;

    /// The ids of the supported entries on the list of that category bit (MappingCategory), in
    /// list order; `ids` is emptied first.
    void ListByCategory(int bit, const ConfigVersion& version, std::vector<int>& ids) const;

    /// The id of the first supported entry at the index (bits 16 to 31) and sub-index (bits 8 to 15)
    /// of a packed mapping entry, whatever its bit length; 0 ("no object") when none.
    int FindByMappingEntry(const ConfigVersion& version, std::uint32_t value) const;
    /// The same for index × 256 + sub-index (bits 8 to 23 and 0 to 7).
    int FindByIndexAndSubIndex(const ConfigVersion& version, std::uint32_t value) const;

    /// Gives a user-definable entry (ids 101 to 108) an address, for every drive; false for any
    /// other id.
    bool SetUserEntry(int id, std::uint16_t index, std::uint8_t subIndex, std::uint16_t bitLength);

private:
    /// Hands the supported entry of that id to `read`; false when there is none.
    template <class Read>
    bool ReadEntry(int id, const ConfigVersion& version, Read&& read) const;
    int FindByAddress(const ConfigVersion& version, std::uint16_t index, std::uint8_t subIndex) const;

    std::vector<std::unique_ptr<MappableObject>> entries_;
    std::mutex userEntryMutex_;
};

}  // namespace jov::motion::drive::config::protocol
