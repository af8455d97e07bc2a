#pragma once

#include "config/cache/ConfigParameter.h"
#include "drivesim/CatalogueDictionary.h"

#include <algorithm>
#include <optional>

namespace jov::motion::drivesim {

// Which configuration object a dictionary entry carries, read or written,
// and whether it carries one of its parameters: how the decorators that act
// on configuration objects recognise their accesses.
inline const EntryTarget* EntryTargetOf(const CatalogueDictionary& dictionary, ObjectAddress address, bool write)
{
    const DictionaryEntry* entry = dictionary.Layout().Find(address);
    if (entry == nullptr)
        return nullptr;
    const std::optional<EntryTarget>& target = write ? entry->write : entry->read;
    return target ? &*target : nullptr;
}

inline bool EntryCarries(const CatalogueDictionary& dictionary, ObjectAddress address, bool write, int object,
                         std::optional<int> parameter = std::nullopt)
{
    const EntryTarget* target = EntryTargetOf(dictionary, address, write);
    if (target == nullptr || target->objectId != object)
        return false;
    return !parameter ||
           std::any_of(target->parameters.begin(), target->parameters.end(),
                       [&](const EntryParameter& p) { return p.parameter->GetParameterId() == *parameter; });
}

}  // namespace jov::motion::drivesim
