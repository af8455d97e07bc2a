#pragma once

#include <span>

namespace jov::motion::drive::config {

class CacheEditor;
class ConfigVersion;

/// What one conversion sees: values are read from the source through its editor and written to
/// the target through its editor.
struct MigrationContext {
    const ConfigVersion& sourceVersion;
    CacheEditor& source;
    const ConfigVersion& targetVersion;
    CacheEditor& target;
    int sourceIndex;
    int targetIndex;
};

/// One step of a migration chain, named after the two protocol versions it converts between
/// ("CacheMigrator_2_0_1_And_2_0_2"). Each conversion gates itself on the source (up) or target
/// (down) index; a null conversion does nothing.
struct MigrationStep {
    const char* name;
    int firstSelectingIndex;  ///< the larger index of a pair selects this step when it lies in
    int lastSelectingIndex;   ///< [first, last]
    void (*up)(const MigrationContext&);
    void (*down)(const MigrationContext&);
};

/// A chain of steps, oldest first: running the step selected by an index runs every step of its
/// chain before it too.
std::span<const MigrationStep> GetFirstGenerationChain() noexcept;
std::span<const MigrationStep> GetSecondGenerationChain() noexcept;

}  // namespace jov::motion::drive::config
