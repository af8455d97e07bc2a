#include "config/cache/ObjectVersion.h"

#include "config/cache/ConfigObject.h"

#include <algorithm>

namespace jov::motion::drive::config {

namespace {
// Ids are compared as unsigned numbers, as the layout tables are sorted.
unsigned AsUnsigned(int id)
{
    return static_cast<unsigned>(id);
}
}  // namespace

ObjectVersion::ObjectVersion(const ConfigObject& prototype, int versionIndex, const TargetVariantList& driveVariants)
    : object_(&prototype), versionIndex_(versionIndex)
{
    for (const auto& parameter : prototype.GetParameters()) {
        if (parameter->isSupported(versionIndex, driveVariants)) {
            parameters_.push_back(parameter.get());
            wordCounts_.push_back(std::max(0, parameter->GetWordCount()));
        }
    }
    for (const auto& editor : prototype.GetFieldEditors()) {
        if (editor->isSupported(versionIndex, driveVariants)) {
            fieldEditors_.push_back(editor.get());
        }
    }

    groups_.resize(parameters_.size());
    int group = 0;
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        const ParameterSlot slot{parameters_[i]->GetParameterId(), group, wordCount_, static_cast<int>(i)};
        parameterTable_.push_back(slot);
        if (groups_[static_cast<std::size_t>(group)].parameterId == -1) {
            groups_[static_cast<std::size_t>(group)] = slot;
        }
        const int key = parameters_[i]->GetGroupKey();
        const bool last = i + 1 == parameters_.size();
        if (key == 0 || (!last && parameters_[i + 1]->GetGroupKey() != key)) {
            ++group;
        }
        wordCount_ += wordCounts_[i];
    }
    groupCount_ = parameters_.empty() ? 0 : parameterTable_.back().group + 1;
    keyWordCounts_ = wordCounts_;
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        const int key = parameters_[i]->GetGroupKey();
        if (key == 0) {
            continue;
        }
        keyWordCounts_[i] = 0;
        for (std::size_t j = 0; j < parameters_.size(); ++j) {
            if (parameters_[j]->GetGroupKey() == key) {
                keyWordCounts_[i] += wordCounts_[j];
            }
        }
    }
    std::stable_sort(parameterTable_.begin(), parameterTable_.end(),
                     [](const ParameterSlot& a, const ParameterSlot& b) {
                         return AsUnsigned(a.parameterId) < AsUnsigned(b.parameterId);
                     });
    // Parameter ids are small: a table by id answers a look-up without a search.
    if (!parameterTable_.empty() && AsUnsigned(parameterTable_.back().parameterId) < kMaxIndexedParameterId) {
        slotById_.assign(AsUnsigned(parameterTable_.back().parameterId) + 1, -1);
        for (std::size_t i = parameterTable_.size(); i-- > 0;) {
            slotById_[AsUnsigned(parameterTable_[i].parameterId)] = static_cast<int>(i);
        }
    }
}

const ParameterSlot* ObjectVersion::FindSlot(int parameterId) const
{
    if (!slotById_.empty()) {
        const unsigned id = AsUnsigned(parameterId);
        const int slot = id < slotById_.size() ? slotById_[id] : -1;
        return slot >= 0 ? &parameterTable_[static_cast<std::size_t>(slot)] : nullptr;
    }
    if (parameterTable_.empty() || AsUnsigned(parameterId) < AsUnsigned(parameterTable_.front().parameterId) ||
        AsUnsigned(parameterId) > AsUnsigned(parameterTable_.back().parameterId)) {
        return nullptr;
    }
    // The table is sorted (stably) by id: the first slot of an id is the one a search from the front finds.
    const auto slot =
        std::lower_bound(parameterTable_.begin(), parameterTable_.end(), AsUnsigned(parameterId),
                         [](const ParameterSlot& entry, unsigned id) { return AsUnsigned(entry.parameterId) < id; });
    return slot != parameterTable_.end() && slot->parameterId == parameterId ? &*slot : nullptr;
}

const ConfigParameter* ObjectVersion::FindParameter(int parameterId) const
{
    const ParameterSlot* slot = FindSlot(parameterId);
    return slot ? parameters_[static_cast<std::size_t>(slot->index)] : nullptr;
}

bool ObjectVersion::GetParameterOffset(int parameterId, int& wordOffset) const
{
    const ParameterSlot* slot = FindSlot(parameterId);
    if (slot == nullptr) {
        return false;
    }
    wordOffset = slot->wordOffset;
    return true;
}

bool ObjectVersion::GetParameterGroup(int parameterId, int& group) const
{
    const ParameterSlot* slot = FindSlot(parameterId);
    if (slot == nullptr) {
        return false;
    }
    group = slot->group;
    return true;
}

int ObjectVersion::GetParameterWordCount(int parameterId) const
{
    const ParameterSlot* slot = FindSlot(parameterId);
    return slot ? wordCounts_[static_cast<std::size_t>(slot->index)] : 0;
}

ObjectVersion::ParameterPlace ObjectVersion::Locate(int parameterId) const
{
    const ParameterSlot* slot = FindSlot(parameterId);
    if (slot == nullptr) {
        return {};
    }
    const auto index = static_cast<std::size_t>(slot->index);
    return {parameters_[index], slot->wordOffset, wordCounts_[index], slot->group, keyWordCounts_[index]};
}

bool ObjectVersion::GetParameterWords(int parameterId, int& wordOffset, int& wordCount) const
{
    const ParameterSlot* slot = FindSlot(parameterId);
    if (slot == nullptr) {
        return false;
    }
    wordOffset = slot->wordOffset;
    wordCount = wordCounts_[static_cast<std::size_t>(slot->index)];
    return true;
}

bool ObjectVersion::GetGroupFirstParameter(int group, int& parameterId) const
{
    if (AsUnsigned(group) >= groups_.size()) {
        return false;
    }
    parameterId = groups_[static_cast<std::size_t>(group)].parameterId;
    return true;
}

bool ObjectVersion::FindGroupAtOffset(int wordOffset, ParameterSlot& slot) const
{
    for (int g = 0; g < groupCount_; ++g) {
        if (groups_[static_cast<std::size_t>(g)].wordOffset == wordOffset) {
            slot = groups_[static_cast<std::size_t>(g)];
            return true;
        }
    }
    return false;
}

int ObjectVersion::GetGroupWordCount(const ConfigParameter& parameter) const
{
    const ParameterSlot* slot = FindSlot(parameter.GetParameterId());
    return slot ? keyWordCounts_[static_cast<std::size_t>(slot->index)] : 0;
}

const FieldEditor* ObjectVersion::FindFieldEditor(int parameterId) const
{
    for (const FieldEditor* editor : fieldEditors_) {
        if (editor->EditsParameter(parameterId)) {
            return editor;
        }
    }
    return nullptr;
}

void ObjectVersion::GetLeadingParameters(std::vector<int>& ids) const
{
    ids.clear();
    if (!object_->HasVariableParameterSet()) {
        return;
    }
    std::vector<int> leading;
    object_->GetLeadingParameters(leading);
    for (int id : leading) {
        if (FindSlot(id) != nullptr) {
            ids.push_back(id);
        }
    }
}

void ObjectVersion::GetActiveParameters(std::vector<int>& ids, const CacheEditor& editor) const
{
    ids.clear();
    ids.reserve(parameters_.size());
    const bool variable = object_->HasVariableParameterSet();
    for (const ConfigParameter* parameter : parameters_) {
        const int id = parameter->GetParameterId();
        if (!variable || object_->IsParameterActive(id, editor)) {
            ids.push_back(id);
        }
    }
}

}  // namespace jov::motion::drive::config
