#pragma once

#include <memory>

namespace jov::motion::drive::config {

class CacheEditor;
class ConfigVersion;
class ValueCache;

/// Carries a value cache's contents from one protocol version to another, after the raw copy of
/// every value both versions hold unchanged (see MigrateCache). What changed between the versions
/// (moved, split, merged, rescaled or new parameters) is converted by the steps of a migration
/// chain, run oldest step first in both directions.
///
/// A migrator lives for one migration and holds no pointer to either cache.
class ICacheMigrator {
public:
    ICacheMigrator(int targetIndex, int sourceIndex) noexcept : targetIndex_(targetIndex), sourceIndex_(sourceIndex) {}
    virtual ~ICacheMigrator() = default;

    ICacheMigrator(const ICacheMigrator&) = delete;
    ICacheMigrator& operator=(const ICacheMigrator&) = delete;

    int GetTargetIndex() const noexcept { return targetIndex_; }
    int GetSourceIndex() const noexcept { return sourceIndex_; }

    /// Up when the target is the newer version, down when it is the older one, nothing when both
    /// indexes are equal.
    void Migrate(const ConfigVersion& sourceVersion, ValueCache& sourceCache, CacheEditor& sourceEditor,
                 const ConfigVersion& targetVersion, ValueCache& targetCache, CacheEditor& targetEditor);

    virtual void MigrateUp(const ConfigVersion& sourceVersion, ValueCache& sourceCache, CacheEditor& sourceEditor,
                           const ConfigVersion& targetVersion, ValueCache& targetCache, CacheEditor& targetEditor) = 0;
    virtual void MigrateDown(const ConfigVersion& sourceVersion, ValueCache& sourceCache, CacheEditor& sourceEditor,
                             const ConfigVersion& targetVersion, ValueCache& targetCache,
                             CacheEditor& targetEditor) = 0;

private:
    const int targetIndex_;
    const int sourceIndex_;
};

/// The migrator for a pair of protocol-version indexes, chosen by the larger of the two; null when
/// that index has no migration step (0, 1, 6 to 9, 14, 25 and anything outside 2 to 42), also when
/// both indexes are equal.
std::unique_ptr<ICacheMigrator> CreateCacheMigrator(int targetIndex, int sourceIndex);

}  // namespace jov::motion::drive::config
