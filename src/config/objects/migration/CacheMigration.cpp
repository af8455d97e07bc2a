/*
 * Fills the value cache of a new configuration version from the old one in two passes.
 * CopyCommonValues walks the new version's stored objects and copies raw words for ids that both
 * caches can locate; MigrateCache then has the migrator for the pair of versions convert the rest.
 * The raw copy has to come first, because the conversions write over its result.
 */
#include "config/objects/migration/CacheMigration.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigObject.h"
#include "config/cache/ConfigVersion.h"
#include "config/cache/ObjectVersion.h"
#include "config/cache/ValueCache.h"
#include "config/objects/migration/ICacheMigrator.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace jov::motion::drive::config {

namespace {

void CopyValues(const ValueCache& oldCache, ValueCache& newCache, int objectId, const std::vector<int>& parameterIds)
{
    for (const int parameterId : parameterIds) {
        std::span<const std::uint16_t> from;
        std::span<std::uint16_t> to;
        // An id that either cache cannot locate is skipped, so new parameters keep the value the
        // new cache already had.
        if (oldCache.locateValue(objectId, parameterId, from) && newCache.locateValue(objectId, parameterId, to)) {
            // One cache's lock at a time: the words pass through a copy of their own.
            std::vector<std::uint16_t> words;
            {
                const auto lock = oldCache.LockWords();
                // The shorter value sets the length: 4 old words into 2 copy 2, and 2 into 4 leave
                // the last 2 target words untouched.
                words.assign(from.begin(),
                             from.begin() + static_cast<std::ptrdiff_t>(std::min(from.size(), to.size())));
            }
            const auto lock = newCache.LockWords();
            std::copy(words.begin(), words.end(), to.begin());
        }
    }
}

}  // namespace

void CopyCommonValues(const ValueCache& oldCache, const ConfigVersion& newVersion, ValueCache& newCache,
                      const CacheEditor& newEditor)
{
    std::vector<int> ids;
    for (const auto& object : newVersion.GetObjects()) {
        if (!object->GetObject().IsStored()) {
            continue;
        }
        const int objectId = object->GetObject().GetObjectId();
        // A process-data mapping's entry count decides which entries are active, so it goes first.
        if (object->GetObject().HasVariableParameterSet()) {
            object->GetLeadingParameters(ids);
            CopyValues(oldCache, newCache, objectId, ids);
        }
        // The new editor is consulted here, so this must follow the copy of the leading
        // parameters.
        object->GetActiveParameters(ids, newEditor);
        CopyValues(oldCache, newCache, objectId, ids);
    }
}

void MigrateCache(const ConfigVersion& oldVersion, ValueCache& oldCache, CacheEditor& oldEditor,
                  const ConfigVersion& newVersion, ValueCache& newCache, CacheEditor& newEditor)
{
    CopyCommonValues(oldCache, newVersion, newCache, newEditor);
    const std::unique_ptr<ICacheMigrator> migrator =
        CreateCacheMigrator(newVersion.GetProtocolIndex(), oldVersion.GetProtocolIndex());
    if (!migrator) {
        // By now the raw copy has already changed newCache, so after this exception it is only
        // partly migrated.
        throw std::runtime_error("No Cache Migrator implementation found for " + oldVersion.GetProtocol().name +
                                 " -> " + newVersion.GetProtocol().name + " migration");
    }
    migrator->Migrate(oldVersion, oldCache, oldEditor, newVersion, newCache, newEditor);
}

}  // namespace jov::motion::drive::config
