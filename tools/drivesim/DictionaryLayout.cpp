#include "drivesim/DictionaryLayout.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigObject.h"
#include "config/cache/ConfigVersion.h"
#include "config/commands/JOVKalmirCommandSet.h"
#include "config/cache/ObjectVersion.h"
#include "config/cache/ValueCache.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>

namespace jov::motion::drivesim {

namespace cfg = drive::config;
using Select = cfg::CommandSet::Select;

namespace {

std::uint32_t Key(ObjectAddress address)
{
    return static_cast<std::uint32_t>(address.index) << 8 | address.subIndex;
}

std::string Describe(const Select& select, int objectId)
{
    char text[96];
    std::snprintf(text, sizeof text, "object %d: access (0x%04x, %d, offset %d, %d bytes)", objectId,
                  static_cast<unsigned>(select.index), select.subIndex, select.wordOffset, select.size);
    return text;
}

bool IsReadable(cfg::ObjectAccess access)
{
    return access != cfg::ObjectAccess::WriteOnly;
}

bool IsWritable(cfg::ObjectAccess access)
{
    return access != cfg::ObjectAccess::ReadOnly;
}

// Collects the entries while the command set is asked about every object.
class LayoutBuilder {
public:
    LayoutBuilder(const cfg::ConfigVersion& version, const cfg::ValueCache& cache, const cfg::CacheEditor& editor)
        : version_(version), cache_(cache), set_(&version)
    {
        set_.SetCacheEditor(&editor);
    }

    void AddObject(const cfg::ObjectVersion& object)
    {
        const int objectId = object.GetObject().GetObjectId();
        // The object listings are made of these parameter accesses (less the
        // unmapped entries of a process-data object), so they add none.
        for (const cfg::ConfigParameter* parameter : object.GetParameters()) {
            Select select;
            if (set_.GetParameterSelect(objectId, parameter->GetParameterId(), select))
                Add(objectId, select);
        }
    }

    std::map<ObjectAddress, DictionaryEntry> entries;
    std::map<int, ObjectAddress> objectAddresses;
    std::vector<std::string> conflicts;

private:
    // An object's parameters in word order, with their offsets in the object.
    using ParameterList = std::vector<EntryParameter>;

    void Add(int objectId, const Select& select)
    {
        cfg::ObjectAccess access{};
        const auto target = TargetFor(objectId, select, access);
        if (!target)
            return;
        const ObjectAddress address{static_cast<std::uint16_t>(select.index),
                                    static_cast<std::uint8_t>(select.subIndex)};
        objectAddresses.emplace(objectId, address);
        auto [placed, added] = entries.try_emplace(address);
        DictionaryEntry& entry = placed->second;
        if (added)
            entry.size = select.size;
        const auto join = [&](std::optional<EntryTarget>& side) {
            if (!side)
                side = *target;
            else if (side->cacheOffset != target->cacheOffset)
                conflicts.push_back(Describe(select, objectId) + " carries other words than object " +
                                    std::to_string(side->objectId) + " at the same address");
        };
        if (entry.size != select.size) {
            conflicts.push_back(Describe(select, objectId) + " differs in size from object " +
                                std::to_string((entry.read ? entry.read : entry.write)->objectId) +
                                " at the same address");
            return;
        }
        if (IsReadable(access))
            join(entry.read);
        if (IsWritable(access))
            join(entry.write);
    }

    std::optional<EntryTarget> TargetFor(int objectId, const Select& select, cfg::ObjectAccess& access)
    {
        const auto refuse = [&](const std::string& why) {
            conflicts.push_back(Describe(select, objectId) + " " + why);
            return std::nullopt;
        };
        if (select.index <= 0 || select.index > std::numeric_limits<std::uint16_t>::max() || select.subIndex < 0 ||
            select.subIndex > std::numeric_limits<std::uint8_t>::max() || !select.bySubIndex)
            return refuse("is no index and sub-index");
        if (select.size <= 0 || select.size % 2 != 0)
            return refuse("has a size that is not whole words");
        // The data lands where the set maps the access back to; only the
        // communication-object indexes move it to another object.
        int owner = objectId;
        int parameterId = -1;
        if (!set_.GetSelectParameter(std::make_shared<Select>(select), owner, parameterId) || parameterId < 0)
            return refuse("names no parameter");
        const cfg::ObjectVersion* object = version_.FindObjectVersion(owner);
        if (object == nullptr)
            return refuse("names object " + std::to_string(owner) + ", which the version lacks");
        const ParameterList& parameters = ParametersOf(*object);
        int offset = select.wordOffset;  // the prefix object is carried from its first word through the parameter
        if (objectId != cfg::command_set_rules::kPrefixObjectId) {
            const auto first = std::find_if(parameters.begin(), parameters.end(), [&](const EntryParameter& p) {
                return p.parameter->GetParameterId() == parameterId;
            });
            if (first == parameters.end())
                return refuse("names a parameter without words");
            offset = first->wordOffset;
        }
        std::span<const std::uint16_t> objectWords;
        const int words = select.size / 2;
        if (!cache_.locateObject(owner, objectWords) || offset < 0 ||
            offset + words > static_cast<int>(objectWords.size()))
            return refuse("reaches past the words of object " + std::to_string(owner));

        access = object->GetObject().GetAccess();
        EntryTarget target;
        target.objectId = owner;
        target.cacheOffset = static_cast<int>(objectWords.data() - cache_.GetWords().data()) + offset;
        for (const EntryParameter& parameter : parameters) {
            if (parameter.wordOffset >= offset && parameter.wordOffset + parameter.wordCount <= offset + words)
                target.parameters.push_back({parameter.parameter, parameter.wordOffset - offset, parameter.wordCount});
        }
        return target;
    }

    const ParameterList& ParametersOf(const cfg::ObjectVersion& object)
    {
        const auto [found, added] = parameters_.try_emplace(object.GetObject().GetObjectId());
        if (added) {
            for (const cfg::ConfigParameter* parameter : object.GetParameters()) {
                const int id = parameter->GetParameterId();
                int offset = 0;
                if (object.GetParameterOffset(id, offset))
                    found->second.push_back({parameter, offset, object.GetParameterWordCount(id)});
            }
        }
        return found->second;
    }

    const cfg::ConfigVersion& version_;
    const cfg::ValueCache& cache_;
    cfg::JOVKalmirCommandSet set_;
    std::map<int, ParameterList> parameters_;
};

}  // namespace

ObjectAccess DictionaryEntry::Access() const
{
    if (read && write)
        return ObjectAccess::ReadWrite;
    return read ? ObjectAccess::ReadOnly : ObjectAccess::WriteOnly;
}

DictionaryLayout::DictionaryLayout(const cfg::ConfigVersion& version, const cfg::ValueCache& cache,
                                   const cfg::CacheEditor& editor)
{
    LayoutBuilder builder(version, cache, editor);
    for (const auto& object : version.GetObjects())
        builder.AddObject(*object);
    entries_ = std::move(builder.entries);
    objectAddresses_ = std::move(builder.objectAddresses);
    conflicts_ = std::move(builder.conflicts);
    entryByAddress_.reserve(entries_.size());
    for (const auto& [address, entry] : entries_) {
        knownIndexes_[address.index] = true;
        entryByAddress_.emplace(Key(address), &entry);
    }
}

const DictionaryEntry* DictionaryLayout::Find(ObjectAddress address) const
{
    const auto found = entryByAddress_.find(Key(address));
    return found == entryByAddress_.end() ? nullptr : found->second;
}

std::optional<ObjectAddress> DictionaryLayout::AddressOfObject(int objectId) const
{
    const auto found = objectAddresses_.find(objectId);
    if (found == objectAddresses_.end())
        return std::nullopt;
    return found->second;
}

}  // namespace jov::motion::drivesim
