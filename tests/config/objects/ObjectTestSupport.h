#pragma once

#include "config/values/CachedParameter.h"
#include "config/values/CachedParameter_Native.h"
#include "config/cache/ConfigObject.h"
#include "config/fields/FieldEditor_BitField.h"
#include "config/cache/ObjectVersion.h"
#include "config/version/TargetVariant.h"
#include "config/objects/ConfigObjectCatalogue.h"

#include <cstdint>
#include <initializer_list>
#include <numeric>
#include <stdexcept>
#include <utility>
#include <vector>

namespace jov::motion::drive::config::test {

/// A drive running its application firmware, and one in its boot-loader.
inline const TargetVariantList kApplication{{kTargetRunMode, kRunModeApplication}};
inline const TargetVariantList kBootloader{{kTargetRunMode, kRunModeBootloader}};

/// The ids of the parameters a drive of that protocol version and those variants is offered, in
/// list order; empty when the object itself is not offered.
inline std::vector<int> OfferedParameterIds(const ConfigObject& object, int versionIndex,
                                            const TargetVariantList& variants = kApplication)
{
    std::vector<int> ids;
    if (!object.isSupported(versionIndex, variants)) {
        return ids;
    }
    for (const auto& parameter : object.GetParameters()) {
        if (parameter->isSupported(versionIndex, variants)) {
            ids.push_back(parameter->GetParameterId());
        }
    }
    return ids;
}

/// The parameter with that id that applies at that protocol version (application firmware, unless
/// other target variants are given).
inline const ConfigParameter* FindParameter(const ConfigObject& object, int parameterId, int versionIndex,
                                            const TargetVariantList& variants = kApplication)
{
    for (const auto& parameter : object.GetParameters()) {
        if (parameter->GetParameterId() == parameterId && parameter->isSupported(versionIndex, variants)) {
            return parameter.get();
        }
    }
    return nullptr;
}

/// The word offset of a parameter inside the object's cache image at that protocol version:
/// the words of the offered parameters before it, in list order; -1 when it is not offered.
inline int WordOffset(const ConfigObject& object, int parameterId, int versionIndex,
                      const TargetVariantList& variants = kApplication)
{
    int offset = 0;
    for (const auto& parameter : object.GetParameters()) {
        if (!parameter->isSupported(versionIndex, variants)) {
            continue;
        }
        if (parameter->GetParameterId() == parameterId) {
            return offset;
        }
        offset += parameter->GetWordCount();
    }
    return -1;
}

/// All the words of the offered parameters.
inline int WordCount(const ConfigObject& object, int versionIndex, const TargetVariantList& variants = kApplication)
{
    int words = 0;
    for (const auto& parameter : object.GetParameters()) {
        if (parameter->isSupported(versionIndex, variants)) {
            words += parameter->GetWordCount();
        }
    }
    return words;
}

/// Stores `value` through the parameter's cached form into scratch words; false when the form is
/// of another value type or refuses the value.
template <class T>
bool Accepts(const ConfigObject& object, int parameterId, const T& value, int versionIndex = 0,
             const TargetVariantList& variants = kApplication)
{
    const auto* parameter =
        dynamic_cast<const CachedParameter<T>*>(FindParameter(object, parameterId, versionIndex, variants));
    if (parameter == nullptr) {
        return false;
    }
    std::vector<std::uint16_t> words(static_cast<std::size_t>(parameter->GetWordCount()));
    return parameter->storeValue(value, words);
}

/// The sub-index group of a parameter in that layout; -1 when the layout lacks it.
inline int GroupOf(const ObjectVersion& layout, int parameterId)
{
    int group = -1;
    return layout.GetParameterGroup(parameterId, group) ? group : -1;
}

/// The ids first to last.
inline std::vector<int> IdRange(int first, int last)
{
    std::vector<int> ids(static_cast<std::size_t>(last - first + 1));
    std::iota(ids.begin(), ids.end(), first);
    return ids;
}

/// The ids of several runs first to last, in the order given.
inline std::vector<int> IdRanges(std::initializer_list<std::pair<int, int>> runs)
{
    std::vector<int> ids;
    for (const auto& [first, last] : runs) {
        for (int id = first; id <= last; ++id) {
            ids.push_back(id);
        }
    }
    return ids;
}

/// The object's first field editor on that parameter, as an editor of T words; null when there is
/// none of that word type.
template <class T>
const FieldEditor_BitField<T>* FieldEditorOn(const ConfigObject& object, int parameterId)
{
    for (const auto& editor : object.GetFieldEditors()) {
        if (editor->EditsParameter(parameterId)) {
            return dynamic_cast<const FieldEditor_BitField<T>*>(editor.get());
        }
    }
    return nullptr;
}

/// The catalogue's prototypes in catalogue order, as a drive's configuration version takes them.
inline std::vector<const ConfigObject*> CataloguePrototypes()
{
    const auto prototypes = ConfigObjectCatalogue::Get().GetPrototypes();
    return {prototypes.begin(), prototypes.end()};
}

/// The catalogue's prototype of that object id (the first one, for ids with several).
inline const ConfigObject& Prototype(int objectId)
{
    for (const ConfigObject* object : ConfigObjectCatalogue::Get().GetPrototypes()) {
        if (object->GetObjectId() == objectId) {
            return *object;
        }
    }
    throw std::out_of_range("no prototype with that object id");
}

}  // namespace jov::motion::drive::config::test
