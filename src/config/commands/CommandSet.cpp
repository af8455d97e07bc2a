#include "config/commands/CommandSet.h"

#include "config/cache/ConfigObject.h"
#include "config/cache/ConfigVersion.h"

#include <algorithm>
#include <array>

namespace jov::motion::drive::config {

bool CommandSet::Select::Equals(const Select& other) const
{
    return index == other.index && bySubIndex == other.bySubIndex && size == other.size &&
           (subIndex == other.subIndex || wordOffset == other.wordOffset);
}

const ObjectVersion* CommandSet::FindObject(int objectId) const
{
    return version_ ? version_->FindObjectVersion(objectId) : nullptr;
}

const ObjectVersion* CommandSet::StartObjectListing(int objectId, SelectList& selects) const
{
    selects.clear();
    return objectId == command_set_rules::kPrefixObjectId ? nullptr : FindObject(objectId);
}

bool CommandSet::GetInterfaceVariant(int& variant) const
{
    return version_ != nullptr && version_->GetInterfaceVariant(variant);
}

bool CommandSet::GetActiveParameters(const ObjectVersion& object, std::vector<int>& ids) const
{
    if (editor_ != nullptr) {
        object.GetActiveParameters(ids, *editor_);
        return true;
    }
    if (object.GetObject().HasVariableParameterSet()) {
        // Which entries are exchanged depends on the values in the cache, which only the editor reads.
        ids.clear();
        return false;
    }
    ids.clear();
    for (const ConfigParameter* parameter : object.GetParameters()) {
        ids.push_back(parameter->GetParameterId());
    }
    return true;
}

bool CommandSet::ListParameterSelects(const ObjectVersion& object, SelectList& selects,
                                      SameAccessTest carriesSame) const
{
    std::vector<int> ids;
    if (!GetActiveParameters(object, ids)) {
        return false;
    }
    const int objectId = object.GetObject().GetObjectId();
    for (int id : ids) {
        Select select;
        if (!GetParameterSelect(objectId, id, select)) {
            continue;
        }
        const bool listed = std::any_of(selects.begin(), selects.end(), [&](const std::shared_ptr<Select>& other) {
            return carriesSame(*other, select);
        });
        if (!listed) {
            selects.push_back(std::make_shared<Select>(select));
        }
    }
    return !selects.empty();
}

namespace command_set_rules {

namespace {

constexpr std::array kBlockObjects{15, 35, 47, 24, 58, 32, 109, 30, 45, 65, 6, 104, 36, 96, 37, 103, 29, 121, 152};

struct IndexRange {
    int first;
    int last;
};
constexpr std::array kDirectSubIndexIndexes{
    IndexRange{0x100C, 0x100D}, IndexRange{0x6068, 0x6068}, IndexRange{0x606D, 0x6070}, IndexRange{0x607C, 0x607C},
    IndexRange{0x60BA, 0x60BD}, IndexRange{0x60D1, 0x60D8}, IndexRange{0x60FD, 0x60FE},
};

}  // namespace

bool IsBlockObject(int objectId) noexcept
{
    return std::find(kBlockObjects.begin(), kBlockObjects.end(), objectId) != kBlockObjects.end();
}

bool IsProcessDataObject(int objectId) noexcept
{
    return objectId >= kFirstReceiveMappingObjectId && objectId <= kLastMappingObjectId;
}

bool IsDirectSubIndexIndex(int index) noexcept
{
    return std::any_of(kDirectSubIndexIndexes.begin(), kDirectSubIndexIndexes.end(),
                       [index](const IndexRange& range) { return index >= range.first && index <= range.last; });
}

int SubIndexOfGroup(int index, int group) noexcept
{
    return IsDirectSubIndexIndex(index) ? group : group + 1;
}

int GroupOfSubIndex(int index, int subIndex) noexcept
{
    return IsDirectSubIndexIndex(index) ? subIndex : subIndex - 1;
}

}  // namespace command_set_rules

}  // namespace jov::motion::drive::config
