#include "config/commands/CommandSet.h"

#include "config/cache/ConfigObject.h"
#include "config/cache/ConfigVersion.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <vector>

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
    ids.reserve(object.GetParameters().size());
    for (const ConfigParameter* parameter : object.GetParameters()) {
        ids.push_back(parameter->GetParameterId());
    }
    return true;
}

namespace {

/// The sub-indexes and word offsets of the selects listed so far. Each transfer of an object lists
/// its selects anew, so a candidate that shares neither with any listed select is told new at once
/// instead of by comparing it with every one.
class ListedPlaces {
public:
    explicit ListedPlaces(int objectWords) : offsets_(static_cast<std::size_t>(std::max(objectWords, 0)) + 1) {}

    void Add(const CommandSet::Select& select)
    {
        if (IsSmall(select.subIndex, subIndexes_.size())) {
            subIndexes_.set(static_cast<std::size_t>(select.subIndex));
        } else {
            unusual_ = true;
        }
        if (IsSmall(select.wordOffset, offsets_.size())) {
            offsets_[static_cast<std::size_t>(select.wordOffset)] = true;
        } else {
            unusual_ = true;
        }
    }
    /// False only when no listed select has the candidate's sub-index or word offset.
    bool MayBeListed(const CommandSet::Select& select) const
    {
        return unusual_ || !IsSmall(select.subIndex, subIndexes_.size()) ||
               !IsSmall(select.wordOffset, offsets_.size()) ||
               subIndexes_.test(static_cast<std::size_t>(select.subIndex)) ||
               offsets_[static_cast<std::size_t>(select.wordOffset)];
    }

private:
    static bool IsSmall(int value, std::size_t limit) { return value >= 0 && static_cast<std::size_t>(value) < limit; }

    std::bitset<256> subIndexes_;
    std::vector<bool> offsets_;
    /// A listed select lies outside both tables: every candidate is compared.
    bool unusual_ = false;
};

}  // namespace

bool CommandSet::ListParameterSelects(const ObjectVersion& object, SelectList& selects,
                                      SameAccessTest carriesSame) const
{
    std::vector<int> ids;
    if (!GetActiveParameters(object, ids)) {
        return false;
    }
    std::vector<Select> listed;
    listed.reserve(selects.size() + ids.size());
    ListedPlaces places(object.GetWordCount());
    for (const std::shared_ptr<Select>& select : selects) {
        listed.push_back(*select);
        places.Add(*select);
    }
    const std::size_t first = listed.size();
    const int objectId = object.GetObject().GetObjectId();
    for (int id : ids) {
        Select select;
        if (!GetParameterSelect(objectId, id, select)) {
            continue;
        }
        // The parameters of a group follow one another: the latest listed is looked at first.
        const bool known =
            places.MayBeListed(select) && std::any_of(listed.rbegin(), listed.rend(),
                                                      [&](const Select& other) { return carriesSame(other, select); });
        if (!known) {
            listed.push_back(select);
            places.Add(select);
        }
    }
    // The new selects in one allocation; each pointer shares the ownership of them all.
    const auto added =
        std::make_shared<std::vector<Select>>(listed.begin() + static_cast<std::ptrdiff_t>(first), listed.end());
    selects.reserve(selects.size() + added->size());
    for (Select& select : *added) {
        selects.push_back(std::shared_ptr<Select>(added, &select));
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
// In ascending order, apart from one another.
constexpr std::array kDirectSubIndexIndexes{
    IndexRange{0x100C, 0x100D}, IndexRange{0x6068, 0x6068}, IndexRange{0x606D, 0x6070}, IndexRange{0x607C, 0x607C},
    IndexRange{0x60BA, 0x60BD}, IndexRange{0x60D1, 0x60D8}, IndexRange{0x60FD, 0x60FE},
};
static_assert(std::adjacent_find(kDirectSubIndexIndexes.begin(), kDirectSubIndexIndexes.end(),
                                 [](const IndexRange& before, const IndexRange& after) {
                                     return before.first > before.last || before.last >= after.first;
                                 }) == kDirectSubIndexIndexes.end(),
              "the ranges must be in ascending order and apart");

}  // namespace

bool IsBlockObject(int objectId) noexcept
{
    // Asked for every parameter a transfer lists: a table by id instead of a search.
    static constexpr auto kIsBlock = [] {
        std::array<bool, kLastOrdinaryObjectId + 1> table{};
        for (const int id : kBlockObjects) {
            table[static_cast<std::size_t>(id)] = true;
        }
        return table;
    }();
    return objectId >= 0 && objectId <= kLastOrdinaryObjectId && kIsBlock[static_cast<std::size_t>(objectId)];
}

bool IsProcessDataObject(int objectId) noexcept
{
    return objectId >= kFirstReceiveMappingObjectId && objectId <= kLastMappingObjectId;
}

bool IsDirectSubIndexIndex(int index) noexcept
{
    // Asked for every parameter a transfer lists: the ranges are in order, so the search ends at
    // the first range above the index.
    for (const IndexRange& range : kDirectSubIndexIndexes) {
        if (index < range.first) {
            return false;
        }
        if (index <= range.last) {
            return true;
        }
    }
    return false;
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
