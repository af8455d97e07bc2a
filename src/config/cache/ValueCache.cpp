#include "config/cache/ValueCache.h"

#include "config/cache/ConfigObject.h"
#include "config/cache/ConfigVersion.h"
#include "config/cache/ObjectVersion.h"

namespace jov::motion::drive::config {

ValueCache::ValueCache(const ConfigVersion& version) : version_(&version)
{
    int total = 0;
    for (const auto& object : version.GetObjects()) {
        // An id that occurs twice keeps its last placement.
        Placement& placement = placements_[object->GetObject().GetObjectId()];
        placement = Placement{-1, object.get()};
        if (object->GetWordCount() != 0) {
            placement.offset = total;
            total += object->GetWordCount();
        }
    }
    words_.assign(static_cast<std::size_t>(total), 0);
    // Object ids are small: a table by id finds a placement without a search.
    constexpr int kMaxIndexedObjectId = 1 << 16;
    if (!placements_.empty() && placements_.begin()->first >= 0 && placements_.rbegin()->first < kMaxIndexedObjectId) {
        placementsById_.resize(static_cast<std::size_t>(placements_.rbegin()->first) + 1);
        for (const auto& [id, placement] : placements_) {
            placementsById_[static_cast<std::size_t>(id)] = placement;
        }
    }
}

std::span<std::uint16_t> ValueCache::ObjectWords(int objectId, const ObjectVersion** object)
{
    const Placement* placement = nullptr;
    if (objectId >= 0 && static_cast<std::size_t>(objectId) < placementsById_.size()) {
        placement = &placementsById_[static_cast<std::size_t>(objectId)];
    } else if (placementsById_.empty()) {
        const auto it = placements_.find(objectId);
        placement = it != placements_.end() ? &it->second : nullptr;
    }
    if (placement == nullptr || placement->offset < 0) {
        return {};
    }
    *object = placement->object;
    return std::span(words_).subspan(static_cast<std::size_t>(placement->offset),
                                     static_cast<std::size_t>(placement->object->GetWordCount()));
}

bool ValueCache::locateLayout(const ObjectVersion& object, std::span<std::uint16_t>& words)
{
    const ObjectVersion* placed = nullptr;
    words = ObjectWords(object.GetObject().GetObjectId(), &placed);
    if (placed != &object) {
        words = {};
        return false;
    }
    return true;
}

bool ValueCache::locateObject(int objectId, std::span<std::uint16_t>& words)
{
    const ObjectVersion* object = nullptr;
    words = ObjectWords(objectId, &object);
    return !words.empty();
}

bool ValueCache::locateObject(int objectId, std::span<const std::uint16_t>& words) const
{
    std::span<std::uint16_t> mutableWords;
    const bool found = const_cast<ValueCache*>(this)->locateObject(objectId, mutableWords);
    words = mutableWords;
    return found;
}

bool ValueCache::locateValue(int objectId, int parameterId, std::span<std::uint16_t>& words)
{
    return LocateParameter(objectId, parameterId, false, words);
}

bool ValueCache::locateValue(int objectId, int parameterId, std::span<const std::uint16_t>& words) const
{
    std::span<std::uint16_t> mutableWords;
    const bool found = const_cast<ValueCache*>(this)->locateValue(objectId, parameterId, mutableWords);
    words = mutableWords;
    return found;
}

bool ValueCache::locateValueDynamic(int objectId, int parameterId, std::span<std::uint16_t>& words)
{
    return LocateParameter(objectId, parameterId, true, words);
}

bool ValueCache::LocateParameter(int objectId, int parameterId, bool wholeGroup, std::span<std::uint16_t>& words)
{
    words = {};
    const ObjectVersion* object = nullptr;
    const std::span<std::uint16_t> objectWords = ObjectWords(objectId, &object);
    if (objectWords.empty()) {
        return false;
    }
    const ObjectVersion::ParameterPlace place = object->Locate(parameterId);
    if (place.parameter == nullptr) {
        return false;
    }
    const int offset = place.wordOffset;
    int count = place.wordCount;
    if (wholeGroup && place.parameter->GetGroupKey() != 0) {
        count = place.groupWordCount;
    }
    if (offset + count > static_cast<int>(objectWords.size())) {
        return false;
    }
    words = objectWords.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
    return true;
}

}  // namespace jov::motion::drive::config
