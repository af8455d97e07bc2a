#include "config/commands/CANOpenCommandSet.h"

#include "config/cache/ObjectIds.h"
#include "config/cache/ConfigObject.h"
#include "config/cache/ConfigVersion.h"
#include "config/cache/ObjectVersion.h"

#include <algorithm>
#include <array>

namespace jov::motion::drive::config {

using namespace command_set_rules;

namespace {
/// Parameter 12 of the CANopen settings (the option bits of the newer layout).
constexpr int kCANopenOptionsParameter = 12;
constexpr int kCANopenSettingsIndex = 0x20E6;
constexpr int kPrimaryChannelIndex = 0x2006;
constexpr int kSerialInterfaceVariant = 3;
constexpr int kMappingEntrySize = 4;
constexpr int kMappingCountSize = 1;

/// One drive parameter at a standard or composite CANopen entry.
struct CompositeEntry {
    int objectId;
    int parameterId;
    int index;
    int subIndex;
};

// The communication objects whose parameters the drive spreads over separate CANopen entries,
// searched in this order.
constexpr std::array kCompositeEntries{
    CompositeEntry{70, 0, 0x100B, 0},
    CompositeEntry{71, 2, 0x100C, 0},
    CompositeEntry{71, 3, 0x100D, 0},
    // Receive PDO communication parameters: COB-ID at sub-index 1, transmission type at 2.
    CompositeEntry{73, 0, 0x1400, 1},
    CompositeEntry{73, 64, 0x1400, 2},
    CompositeEntry{73, 1, 0x1401, 1},
    CompositeEntry{73, 65, 0x1401, 2},
    CompositeEntry{73, 2, 0x1402, 1},
    CompositeEntry{73, 66, 0x1402, 2},
    CompositeEntry{73, 3, 0x1403, 1},
    CompositeEntry{73, 67, 0x1403, 2},
    CompositeEntry{73, 4, 0x1404, 1},
    CompositeEntry{73, 68, 0x1404, 2},
    CompositeEntry{73, 20, 0x1414, 1},
    CompositeEntry{73, 84, 0x1414, 2},
    CompositeEntry{73, 21, 0x1415, 1},
    CompositeEntry{73, 85, 0x1415, 2},
    CompositeEntry{73, 22, 0x1416, 1},
    CompositeEntry{73, 86, 0x1416, 2},
    CompositeEntry{73, 23, 0x1417, 1},
    CompositeEntry{73, 87, 0x1417, 2},
    CompositeEntry{73, 24, 0x1418, 1},
    CompositeEntry{73, 88, 0x1418, 2},
    CompositeEntry{73, 25, 0x1419, 1},
    CompositeEntry{73, 89, 0x1419, 2},
    CompositeEntry{73, 26, 0x1420, 1},
    CompositeEntry{73, 90, 0x1420, 2},
    CompositeEntry{73, 27, 0x1421, 1},
    CompositeEntry{73, 91, 0x1421, 2},
    // Transmit PDO communication parameters.
    CompositeEntry{73, 32, 0x1800, 1},
    CompositeEntry{73, 96, 0x1800, 2},
    CompositeEntry{73, 34, 0x1802, 1},
    CompositeEntry{73, 98, 0x1802, 2},
    CompositeEntry{73, 35, 0x1803, 1},
    CompositeEntry{73, 99, 0x1803, 2},
    CompositeEntry{73, 36, 0x1804, 1},
    CompositeEntry{73, 100, 0x1804, 2},
    CompositeEntry{73, 52, 0x1814, 1},
    CompositeEntry{73, 116, 0x1814, 2},
    CompositeEntry{73, 53, 0x1815, 1},
    CompositeEntry{73, 117, 0x1815, 2},
    CompositeEntry{73, 54, 0x1816, 1},
    CompositeEntry{73, 118, 0x1816, 2},
    CompositeEntry{73, 55, 0x1817, 1},
    CompositeEntry{73, 119, 0x1817, 2},
    CompositeEntry{73, 56, 0x1818, 1},
    CompositeEntry{73, 120, 0x1818, 2},
    CompositeEntry{73, 57, 0x1819, 1},
    CompositeEntry{73, 121, 0x1819, 2},
    // Primary channel (IP and EPL settings).
    CompositeEntry{70, 2, 0x2006, 1},
    CompositeEntry{70, 3, 0x2006, 2},
    CompositeEntry{70, 4, 0x2006, 3},
    CompositeEntry{70, 5, 0x2006, 4},
    CompositeEntry{70, 6, 0x2006, 5},
    CompositeEntry{70, 7, 0x2006, 6},
    CompositeEntry{71, 0, 0x20E6, 1},
    CompositeEntry{71, 1, 0x20E6, 2},
    CompositeEntry{71, 12, 0x20E6, 6},
    CompositeEntry{70, 1, 0x2100, 0},
    CompositeEntry{71, 11, 0x2111, 0},
    // Transmit PDO timers: cycle time and assigned PDOs of the two timers (0x2122 is unused).
    CompositeEntry{72, 0, 0x2120, 0},
    CompositeEntry{72, 1, 0x2121, 0},
    CompositeEntry{72, 2, 0x2123, 0},
    CompositeEntry{72, 3, 0x2124, 0},
    // Transmit PDO triggers.
    CompositeEntry{74, 0, 0x2130, 0},
    CompositeEntry{74, 1, 0x2131, 0},
    CompositeEntry{74, 2, 0x2132, 0},
    CompositeEntry{74, 3, 0x2140, 0},
    CompositeEntry{74, 4, 0x2141, 0},
    CompositeEntry{74, 5, 0x2142, 0},
    CompositeEntry{74, 6, 0x2144, 0},
    CompositeEntry{74, 7, 0x2145, 0},
    CompositeEntry{74, 8, 0x2146, 0},
    CompositeEntry{74, 9, 0x2150, 0},
    CompositeEntry{74, 10, 0x2151, 0},
    CompositeEntry{74, 11, 0x2152, 0},
    CompositeEntry{74, 12, 0x2153, 0},
    // CiA 402 controlword, statusword, modes, torque and the interpolation period.
    CompositeEntry{76, 0, 0x6040, 0},
    CompositeEntry{192, 0, 0x6041, 0},
    CompositeEntry{76, 1, 0x6060, 0},
    CompositeEntry{192, 1, 0x6061, 0},
    CompositeEntry{76, 2, 0x6071, 0},
    CompositeEntry{192, 2, 0x6077, 0},
    CompositeEntry{71, 6, 0x60C2, 1},
    CompositeEntry{71, 7, 0x60C2, 2},
    CompositeEntry{76, 3, 0x60C4, 6},
};

/// The objects addressed through the composite entries only.
bool IsCompositeObject(int objectId) noexcept
{
    return (objectId >= 71 && objectId <= 74) || objectId == 76 || objectId == 192;
}

/// Objects whose selects do not come from their own index, so their index never names them.
bool IsSpeciallyAddressed(int objectId) noexcept
{
    return objectId == kPrimaryChannelObjectId || IsCompositeObject(objectId);
}

/// The standard entries of one byte: PDO transmission types, the life-time factor, the modes of
/// operation, the interpolation period and the interpolation buffer's entry size. Every other
/// entry carries its parameter's own words.
bool IsByteEntry(int index, int subIndex) noexcept
{
    const bool transmissionType =
        subIndex == 2 && ((index >= 0x1400 && index <= 0x1419) || (index >= 0x1800 && index <= 0x1819));
    return transmissionType || index == 0x100D || index == 0x6060 || index == 0x6061 || index == 0x60C2 ||
           (index == 0x60C4 && subIndex == 6);
}

int EntrySize(int index, int subIndex, int words) noexcept
{
    return IsByteEntry(index, subIndex) ? 1 : 2 * words;
}

}  // namespace

int CANOpenCommandSet::GetMappingIndex(int objectId) noexcept
{
    if (objectId == 1026) {
        return 0x1620;
    }
    if (objectId == 1027) {
        return 0x1621;
    }
    if (objectId >= kFirstReceiveMappingObjectId && objectId < kFirstTransmitMappingObjectId) {
        return 0x1600 + (objectId - kFirstReceiveMappingObjectId);
    }
    if (objectId >= kFirstTransmitMappingObjectId && objectId <= kLastMappingObjectId) {
        return 0x1A00 + (objectId - kFirstTransmitMappingObjectId);
    }
    return -1;
}

int CANOpenCommandSet::GetMappingObjectId(int index) noexcept
{
    int objectId = -1;
    if (index == 0x1620 || index == 0x1621) {
        objectId = 1026 + (index - 0x1620);
    } else if ((index & 0xFF00) == 0x1600) {
        objectId = kFirstReceiveMappingObjectId + (index - 0x1600);
    } else if ((index & 0xFF00) == 0x1A00) {
        objectId = kFirstTransmitMappingObjectId + (index - 0x1A00);
    }
    // Only the indexes GetMappingIndex hands out name an object.
    return objectId >= 0 && GetMappingIndex(objectId) == index ? objectId : -1;
}

bool CANOpenCommandSet::GetParameterSelect(int objectId, int parameterId, Select& select) const
{
    const ObjectVersion* object = FindObject(objectId);
    if (object == nullptr) {
        return false;
    }
    if (objectId > kLastOrdinaryObjectId) {
        if (!IsProcessDataObject(objectId)) {
            return false;
        }
        // The entry count at sub-index 0, the mapping entries behind it.
        select = Select(GetMappingIndex(objectId), parameterId, 0, true,
                        parameterId == 0 ? kMappingCountSize : kMappingEntrySize);
        return true;
    }
    if (objectId == kPrimaryChannelObjectId) {
        return GetPrimaryChannelSelect(*object, parameterId, select);
    }
    if (IsCompositeObject(objectId)) {
        return GetCompositeSelect(*object, parameterId, select);
    }
    const int index = object->GetObject().GetIndex();
    if (index <= 0) {
        return false;
    }
    if (IsBlockObject(objectId)) {
        select = Select(index, 1, 0, true, 2 * object->GetWordCount());
        return true;
    }
    const ConfigParameter* parameter = object->FindParameter(parameterId);
    int group = 0;
    int wordOffset = 0;
    if (parameter == nullptr || !object->GetParameterGroup(parameterId, group) ||
        !object->GetParameterOffset(parameterId, wordOffset)) {
        return false;
    }
    const int subIndex = SubIndexOfGroup(index, group);
    int words = object->GetGroupWordCount(*parameter);
    if (parameter->GetGroupKey() == 0 && objectId == kPrefixObjectId) {
        // Carries the object's words from its first word through the parameter.
        words += wordOffset;
    }
    select = Select(index, subIndex, 0, true, EntrySize(index, subIndex, words));
    return true;
}

bool CANOpenCommandSet::GetPrimaryChannelSelect(const ObjectVersion& object, int parameterId, Select& select) const
{
    int variant = 0;
    if (!GetInterfaceVariant(variant)) {
        return false;
    }
    if (variant == 0) {
        return GetCompositeSelect(object, parameterId, select);
    }
    int group = 0;
    if (variant != kSerialInterfaceVariant || !object.GetParameterGroup(parameterId, group)) {
        // The other interfaces have no CANopen access to the primary channel.
        return false;
    }
    select = Select(kPrimaryChannelIndex, group + 1, 0, true, 2 * object.GetParameterWordCount(parameterId));
    return true;
}

bool CANOpenCommandSet::GetCompositeSelect(const ObjectVersion& object, int parameterId, Select& select) const
{
    const int objectId = object.GetObject().GetObjectId();
    int wordOffset = 0;
    if (object.FindParameter(parameterId) == nullptr || !object.GetParameterOffset(parameterId, wordOffset)) {
        return false;
    }
    const auto* entry = std::find_if(kCompositeEntries.begin(), kCompositeEntries.end(), [&](const CompositeEntry& e) {
        return e.objectId == objectId && e.parameterId == parameterId;
    });
    if (entry == kCompositeEntries.end()) {
        return false;
    }
    int subIndex = entry->subIndex;
    int variant = 0;
    if (objectId == kCANOpenConfig && parameterId == kCANopenOptionsParameter && GetInterfaceVariant(variant) &&
        variant == kSerialInterfaceVariant) {
        subIndex = 2;
    }
    select = Select(entry->index, subIndex, wordOffset, true,
                    EntrySize(entry->index, subIndex, object.GetParameterWordCount(parameterId)));
    return true;
}

bool CANOpenCommandSet::GetObjectSelects(int objectId, bool read, SelectList& selects) const
{
    const ObjectVersion* object = StartObjectListing(objectId, selects);
    if (object == nullptr) {
        return false;
    }
    if (objectId > kLastOrdinaryObjectId) {
        return IsProcessDataObject(objectId) && ListProcessData(*object, read, selects);
    }
    if (objectId == kPrimaryChannelObjectId) {
        int variant = 0;
        if (!GetInterfaceVariant(variant)) {
            return false;
        }
        if (variant == 0) {
            return ListComposite(*object, selects);
        }
        return variant == kSerialInterfaceVariant && ListParameters(*object, selects);
    }
    if (IsCompositeObject(objectId)) {
        return ListComposite(*object, selects);
    }
    const int index = object->GetObject().GetIndex();
    if (index <= 0) {
        return false;
    }
    if (IsBlockObject(objectId)) {
        selects.push_back(std::make_shared<Select>(index, 1, 0, true, 2 * object->GetWordCount()));
        return true;
    }
    return ListParameters(*object, selects);
}

bool CANOpenCommandSet::ListParameters(const ObjectVersion& object, SelectList& selects) const
{
    // Every select here has word offset 0, so Equals would take any two of one size for the same:
    // the entry itself decides.
    return ListParameterSelects(object, selects, [](const Select& listed, const Select& candidate) {
        return listed.index == candidate.index && listed.subIndex == candidate.subIndex;
    });
}

bool CANOpenCommandSet::ListComposite(const ObjectVersion& object, SelectList& selects) const
{
    std::vector<int> ids;
    if (!GetActiveParameters(object, ids)) {
        return false;
    }
    for (int id : ids) {
        Select select;
        if (GetCompositeSelect(object, id, select)) {
            selects.push_back(std::make_shared<Select>(select));
        }
    }
    return !selects.empty();
}

bool CANOpenCommandSet::ListProcessData(const ObjectVersion& object, bool read, SelectList& selects) const
{
    std::vector<int> ids;
    if (!GetActiveParameters(object, ids)) {
        return false;
    }
    // A read-only mapping can be read but not written.
    if (read || object.GetObject().GetAccess() == ObjectAccess::ReadWrite) {
        const int index = GetMappingIndex(object.GetObject().GetObjectId());
        for (int id : ids) {
            if (id != 0) {
                selects.push_back(std::make_shared<Select>(index, id, 0, true, kMappingEntrySize));
            }
        }
    }
    return !selects.empty();
}

const ObjectVersion* CANOpenCommandSet::FindObjectAtIndex(int index, int callerObjectId) const
{
    const ConfigVersion* version = GetConfigVersion();
    if (version == nullptr || index <= 0) {
        return nullptr;
    }
    // Where two of the drive's objects share an index, the caller's object is the one the select
    // was made for; otherwise the one of the highest id answers.
    const ObjectVersion* found = nullptr;
    for (const auto& object : version->GetObjects()) {
        const ConfigObject& prototype = object->GetObject();
        const int id = prototype.GetObjectId();
        if (id < 0 || id > kLastOrdinaryObjectId || IsSpeciallyAddressed(id) || prototype.GetIndex() != index) {
            continue;
        }
        if (id == callerObjectId) {
            return object.get();
        }
        if (found == nullptr || id > found->GetObject().GetObjectId()) {
            found = object.get();
        }
    }
    return found;
}

bool CANOpenCommandSet::GetSelectParameter(const std::shared_ptr<Select>& select, int& objectId, int& parameterId) const
{
    if (!select) {
        return false;
    }
    const int index = select->index;
    const int subIndex = select->subIndex;
    if (const ObjectVersion* object = FindObjectAtIndex(index, objectId)) {
        objectId = object->GetObject().GetObjectId();
        // Sub-index 0 of an ordinary index is no parameter group; it may still be a composite entry.
        if (subIndex != 0 || IsDirectSubIndexIndex(index)) {
            if (object->GetGroupFirstParameter(GroupOfSubIndex(index, subIndex), parameterId)) {
                return true;
            }
        } else {
            parameterId = 0;
        }
    }
    if (const int mappingObject = GetMappingObjectId(index); mappingObject >= 0) {
        objectId = mappingObject;
        parameterId = subIndex;
        return true;
    }
    const ConfigVersion* version = GetConfigVersion();
    for (const CompositeEntry& entry : kCompositeEntries) {
        if (entry.index == index && entry.subIndex == subIndex && version != nullptr &&
            version->FindParameter(entry.objectId, entry.parameterId)) {
            objectId = entry.objectId;
            parameterId = entry.parameterId;
            return true;
        }
    }
    int variant = 0;
    if (index == kCANopenSettingsIndex && subIndex == 2 && GetInterfaceVariant(variant) &&
        variant == kSerialInterfaceVariant) {
        objectId = kCANOpenConfig;
        parameterId = kCANopenOptionsParameter;
        return true;
    }
    objectId = kLastOrdinaryObjectId;
    return false;
}

}  // namespace jov::motion::drive::config
