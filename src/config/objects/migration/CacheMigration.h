#pragma once

namespace jov::motion::drive::config {

class CacheEditor;
class ConfigVersion;
class ValueCache;

/// Carries the values of a drive's old value cache into the cache of its new configuration
/// version: first every stored value that both versions hold under the same object and parameter
/// ids, word for word (never more words than the old value has), then the migrator of the pair of
/// protocol versions converts what changed between them.
///
/// Throws std::runtime_error ("No Cache Migrator implementation found for <old> -> <new>
/// migration") when no migrator covers the pair, and lets an exception of a migration step pass;
/// the caller then keeps the old version in force and discards the new cache.
void MigrateCache(const ConfigVersion& oldVersion, ValueCache& oldCache, CacheEditor& oldEditor,
                  const ConfigVersion& newVersion, ValueCache& newCache, CacheEditor& newEditor);

/// The raw copy alone (the first half of MigrateCache).
void CopyCommonValues(const ValueCache& oldCache, const ConfigVersion& newVersion, ValueCache& newCache,
                      const CacheEditor& newEditor);

}  // namespace jov::motion::drive::config
