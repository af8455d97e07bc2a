#include "config/objects/MappableObjectList.h"

#include "config/cache/ConfigVersion.h"
#include "config/objects/MappingRecord.h"

#include <algorithm>

namespace jov::motion::drive::config::protocol {

namespace {

constexpr int kFirstUserEntry = 101;
constexpr int kLastUserEntry = 108;
constexpr int kNoNativeParameter = 0xFFFF;

/// The interface rules of the few entries that not every drive has: the profiler's receive
/// targets only over interface 0, the controlword over interfaces 0, 3 and 1.
void AddInterfaceRules(MappableObject& entry)
{
    switch (entry.GetId()) {
        case 6:
        case 7:
        case 8: entry.AddTargetVariant(kTargetInterface, 0); break;
        case 2:
            entry.AddTargetVariant(kTargetInterface, 0);
            entry.AddTargetVariant(kTargetInterface, 3);
            entry.AddTargetVariant(kTargetInterface, 1);
            break;
        default: break;
    }
}

bool Supports(const ConfigVersion& version, const MappableObject& entry)
{
    return entry.isSupported(version.GetProtocolIndex(), version.GetTargetVariants());
}

}  // namespace

MappableObjectList& MappableObjectList::Instance()
{
    // Built on first use: the mapping records are constant data, so nothing here depends on the
    // order in which other files' statics come up.
    static MappableObjectList list;
    return list;
}

MappableObjectList::MappableObjectList()
{
    const auto records = GetMappingRecords();
    entries_.reserve(records.size());
    for (const MappingRecord& record : records) {
        auto entry = std::make_unique<MappableObject>(record);
        AddInterfaceRules(*entry);
        entries_.push_back(std::move(entry));
    }
}

const MappableObject* MappableObjectList::Find(int id, const ConfigVersion& version) const
{
    for (const auto& entry : entries_) {
        if (entry->GetId() == id && Supports(version, *entry)) {
            return entry.get();
        }
    }
    return nullptr;
}

template <class Read>
bool MappableObjectList::ReadEntry(int id, const ConfigVersion& version, Read&& read) const
{
    const MappableObject* entry = Find(id, version);
    if (entry == nullptr) {
        return false;
    }
    read(*entry);
    return true;
}

bool MappableObjectList::GetEntry(int id, const ConfigVersion& version, std::uint16_t& index, std::uint8_t& subIndex,
                                  std::uint16_t& bitLength) const
{
    return ReadEntry(id, version, [&](const MappableObject& entry) {
        const MappingAddress address = entry.GetAddress();
        index = address.index;
        subIndex = address.subIndex;
        bitLength = address.bitLength;
    });
}

bool MappableObjectList::GetMappingEntry(int id, const ConfigVersion& version, std::uint32_t& value) const
{
    return ReadEntry(id, version, [&](const MappableObject& entry) { value = entry.GetAddress().GetMappingEntry(); });
}

bool MappableObjectList::GetIndexAndSubIndex(int id, const ConfigVersion& version, std::uint32_t& value) const
{
    return ReadEntry(id, version,
                     [&](const MappableObject& entry) { value = entry.GetAddress().GetIndexAndSubIndex(); });
}

bool MappableObjectList::GetDataTypeName(int id, const ConfigVersion& version, std::string& name) const
{
    return ReadEntry(id, version, [&](const MappableObject& entry) { name = entry.GetDataTypeName(); });
}

bool MappableObjectList::GetNativeIds(int id, const ConfigVersion& version, int& objectId, int& parameterId) const
{
    if (Find(id, version) == nullptr) {
        return false;
    }
    const auto records = GetMappingRecords();
    const auto record =
        std::find_if(records.begin(), records.end(), [id](const MappingRecord& r) { return r.id == id; });
    if (record == records.end()) {
        objectId = kNoNativeObject;
        parameterId = kNoNativeParameter;
        return false;
    }
    objectId = record->nativeObjectId;
    parameterId = record->nativeParameterId;
    return true;
}

void MappableObjectList::ListByCategory(int bit, const ConfigVersion& version, std::vector<int>& ids) const
{
    ids.clear();
    for (const auto& entry : entries_) {
        if (entry->IsInCategory(bit) && Supports(version, *entry)) {
            ids.push_back(entry->GetId());
        }
    }
}

int MappableObjectList::FindByMappingEntry(const ConfigVersion& version, std::uint32_t value) const
{
    return FindByAddress(version, static_cast<std::uint16_t>(value >> 16), static_cast<std::uint8_t>(value >> 8));
}

int MappableObjectList::FindByIndexAndSubIndex(const ConfigVersion& version, std::uint32_t value) const
{
    return FindByAddress(version, static_cast<std::uint16_t>(value >> 8), static_cast<std::uint8_t>(value));
}

int MappableObjectList::FindByAddress(const ConfigVersion& version, std::uint16_t index, std::uint8_t subIndex) const
{
    for (const auto& entry : entries_) {
        const MappingAddress address = entry->GetAddress();
        if (address.index == index && address.subIndex == subIndex && Supports(version, *entry)) {
            return entry->GetId();
        }
    }
    return 0;
}

bool MappableObjectList::SetUserEntry(int id, std::uint16_t index, std::uint8_t subIndex, std::uint16_t bitLength)
{
    if (id < kFirstUserEntry || id > kLastUserEntry) {
        return false;
    }
    const std::lock_guard lock(userEntryMutex_);
    for (const auto& entry : entries_) {
        if (entry->GetId() == id) {
            entry->SetAddress({index, subIndex, bitLength});
            return true;
        }
    }
    return false;
}

}  // namespace jov::motion::drive::config::protocol
