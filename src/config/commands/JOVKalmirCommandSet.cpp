#include "config/commands/JOVKalmirCommandSet.h"

#include "config/cache/ConfigObject.h"
#include "config/cache/ObjectVersion.h"

#include <algorithm>
#include <cstdint>

namespace jov::motion::drive::config {

using namespace command_set_rules;

namespace {

/// The receive side's COB-IDs and transmission types (interface variant 0 only).
constexpr int kCobIdIndex = 0x20E9;
/// The process-data mappings; on interface variant 0 also the transmit side's transmission types.
constexpr int kProcessDataIndex = 0x20EA;
/// The first transmission-type parameter of the COB-ID object; it and the ones after it travel
/// behind the native transmit mapping object's words at the process-data index.
constexpr int kFirstTransmissionTypeParameter = 64;
/// The sub-index at which those transmission types start.
constexpr int kFirstTransmissionTypeSubIndex = 10;
constexpr int kLastExchangedMappingEntry = 16;

void Append(CommandSet::SelectList& selects, const CommandSet::Select& select)
{
    selects.push_back(std::make_shared<CommandSet::Select>(select));
}

/// The parameter whose group begins at the word offset.
bool GroupAtOffset(const ObjectVersion& object, int wordOffset, int& parameterId)
{
    ParameterSlot slot;
    if (!object.FindGroupAtOffset(wordOffset, slot)) {
        return false;
    }
    parameterId = slot.parameterId;
    return true;
}

}  // namespace

bool JOVKalmirCommandSet::GetParameterSelect(int objectId, int parameterId, Select& select) const
{
    if (IsBlockObject(objectId)) {
        SelectList whole;
        if (!GetObjectSelects(objectId, true, whole) || whole.size() != 1) {
            return false;
        }
        select = *whole.front();
        return true;
    }
    if (objectId > kLastOrdinaryObjectId) {
        return IsProcessDataObject(objectId) && GetProcessDataSelect(objectId, parameterId, select);
    }
    const ObjectVersion* object = FindObject(objectId);
    if (object == nullptr) {
        return false;
    }
    const int index = object->GetObject().GetIndex();
    if (index == kSpecialCanOpenIndex) {
        return objectId == kCOBIDConfig && GetCobIdSelect(*object, parameterId, select);
    }
    if (index <= 0) {
        return false;
    }
    // One look-up for the parameter's group, offset and group words.
    const ObjectVersion::ParameterPlace place = object->Locate(parameterId);
    if (place.parameter == nullptr) {
        return false;
    }
    select.index = index;
    select.bySubIndex = true;
    select.subIndex = SubIndexOfGroup(index, place.group);
    select.wordOffset = place.wordOffset;
    select.size = 2 * place.groupWordCount;
    if (objectId == kPrefixObjectId) {
        // Carries the object's words from its first word through the parameter.
        select.size += 2 * place.wordOffset;
        select.wordOffset = 0;
    }
    return true;
}

bool JOVKalmirCommandSet::GetProcessDataSelect(int objectId, int parameterId, Select& select) const
{
    const ObjectVersion* object = FindObject(objectId);
    if (object == nullptr || object->GetObject().GetAccess() == ObjectAccess::ReadOnly) {
        return false;
    }
    int subIndex = 0;
    int wordOffset = 0;
    int variant = 0;
    if (!object->GetParameterGroup(parameterId, subIndex) || !object->GetParameterOffset(parameterId, wordOffset) ||
        !GetInterfaceVariant(variant)) {
        return false;
    }
    if (variant != 0) {
        // Both directions share one listing: the transmit mapping follows the receive mapping.
        ++subIndex;
        if (objectId == kFirstTransmitMappingObjectId) {
            const ObjectVersion* receive = FindObject(kFirstReceiveMappingObjectId);
            if (receive == nullptr) {
                return false;
            }
            subIndex += static_cast<int>(receive->GetParameters().size());
            wordOffset += receive->GetWordCount();
        }
    }
    select.index = kProcessDataIndex;
    select.bySubIndex = true;
    select.subIndex = subIndex;
    select.wordOffset = wordOffset;
    select.size = 2 * object->GetParameterWordCount(parameterId);
    return true;
}

bool JOVKalmirCommandSet::GetCobIdSelect(const ObjectVersion& cobIds, int parameterId, Select& select) const
{
    int variant = 0;
    if (!GetInterfaceVariant(variant) || variant != 0) {
        return false;
    }
    int group = 0;
    int wordOffset = 0;
    if (!cobIds.GetParameterGroup(parameterId, group) || !cobIds.GetParameterOffset(parameterId, wordOffset)) {
        return false;
    }
    if (parameterId < kFirstTransmissionTypeParameter) {
        select.index = kCobIdIndex;
        select.subIndex = group + 1;
    } else {
        const ObjectVersion* transmitMapping = FindObject(kNativeTransmitMappingObjectId);
        int firstGroup = 0;
        int firstOffset = 0;
        if (transmitMapping == nullptr || !cobIds.GetParameterGroup(kFirstTransmissionTypeParameter, firstGroup) ||
            !cobIds.GetParameterOffset(kFirstTransmissionTypeParameter, firstOffset)) {
            return false;
        }
        select.index = kProcessDataIndex;
        select.subIndex = kFirstTransmissionTypeSubIndex + group - firstGroup;
        wordOffset = transmitMapping->GetWordCount() + wordOffset - firstOffset;
    }
    select.bySubIndex = true;
    select.wordOffset = wordOffset;
    select.size = 2 * cobIds.GetParameterWordCount(parameterId);
    return true;
}

bool JOVKalmirCommandSet::GetObjectSelects(int objectId, bool read, SelectList& selects) const
{
    const ObjectVersion* object = StartObjectListing(objectId, selects);
    if (object == nullptr) {
        return false;
    }
    if (objectId > kLastOrdinaryObjectId) {
        return IsProcessDataObject(objectId) && ListProcessData(*object, read, selects);
    }
    const int index = object->GetObject().GetIndex();
    if (index == kSpecialCanOpenIndex) {
        return objectId == kCOBIDConfig && ListCobIds(*object, selects);
    }
    if (index <= 0) {
        return false;
    }
    if (IsBlockObject(objectId)) {
        Append(selects, Select(index, 1, 0, true, 2 * object->GetWordCount()));
        return true;
    }
    return ListParameters(*object, selects);
}

bool JOVKalmirCommandSet::ListParameters(const ObjectVersion& object, SelectList& selects) const
{
    return ListParameterSelects(object, selects,
                                [](const Select& listed, const Select& candidate) { return listed.Equals(candidate); });
}

bool JOVKalmirCommandSet::ListCobIds(const ObjectVersion& cobIds, SelectList& selects) const
{
    int variant = 0;
    std::vector<int> ids;
    if (!GetInterfaceVariant(variant) || variant != 0 || !GetActiveParameters(cobIds, ids)) {
        return false;
    }
    for (int id : ids) {
        Select select;
        if (GetCobIdSelect(cobIds, id, select)) {
            Append(selects, select);
        }
    }
    return true;
}

bool JOVKalmirCommandSet::ListProcessData(const ObjectVersion& object, bool read, SelectList& selects) const
{
    int variant = 0;
    if (!GetInterfaceVariant(variant)) {
        return false;
    }
    const int objectId = object.GetObject().GetObjectId();
    const auto first = static_cast<std::uint16_t>(object.GetObject().FirstExchangeParameter(read));
    for (int parameterId = first; parameterId <= kLastExchangedMappingEntry; ++parameterId) {
        Select select;
        if (GetProcessDataSelect(objectId, parameterId, select)) {
            Append(selects, select);
        }
    }
    return true;
}

bool JOVKalmirCommandSet::GetSelectParameter(const std::shared_ptr<Select>& select, int& objectId,
                                             int& parameterId) const
{
    if (!select) {
        return false;
    }
    if (select->index == kCobIdIndex || select->index == kProcessDataIndex) {
        return GetCommunicationObjectParameter(select->index, select->wordOffset, objectId, parameterId);
    }
    const ObjectVersion* object = FindObject(objectId);
    return object != nullptr &&
           object->GetGroupFirstParameter(GroupOfSubIndex(select->index, select->subIndex), parameterId);
}

bool JOVKalmirCommandSet::GetCommunicationObjectParameter(int index, int wordOffset, int& objectId,
                                                          int& parameterId) const
{
    int variant = 0;
    if (!GetInterfaceVariant(variant)) {
        return false;
    }
    if (variant == 0) {
        const ObjectVersion* cobIds = FindObject(kCOBIDConfig);
        if (index == kCobIdIndex) {
            objectId = kCOBIDConfig;
            return cobIds != nullptr && GroupAtOffset(*cobIds, wordOffset, parameterId);
        }
        const ObjectVersion* transmitMapping = FindObject(kNativeTransmitMappingObjectId);
        if (transmitMapping == nullptr) {
            return false;
        }
        const int mappingWords = transmitMapping->GetWordCount();
        if (wordOffset < mappingWords) {
            objectId = kNativeTransmitMappingObjectId;
            return GroupAtOffset(*transmitMapping, wordOffset, parameterId);
        }
        objectId = kCOBIDConfig;
        int firstOffset = 0;
        return cobIds != nullptr && cobIds->GetParameterOffset(kFirstTransmissionTypeParameter, firstOffset) &&
               GroupAtOffset(*cobIds, firstOffset + wordOffset - mappingWords, parameterId);
    }
    if (variant == 1 || variant == 3) {
        const ObjectVersion* receive = FindObject(kFirstReceiveMappingObjectId);
        if (index != kProcessDataIndex || receive == nullptr) {
            return false;
        }
        objectId = kFirstReceiveMappingObjectId;
        const int receiveWords = receive->GetWordCount();
        if (wordOffset < receiveWords) {
            return GroupAtOffset(*receive, wordOffset, parameterId);
        }
        const ObjectVersion* transmit = FindObject(kFirstTransmitMappingObjectId);
        if (transmit == nullptr) {
            return false;
        }
        objectId = kFirstTransmitMappingObjectId;
        return GroupAtOffset(*transmit, wordOffset - receiveWords, parameterId);
    }
    return false;
}

}  // namespace jov::motion::drive::config
