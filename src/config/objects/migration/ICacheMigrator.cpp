/*
 * Chooses the migration steps for a pair of protocol indexes and runs them. CreateCacheMigrator
 * looks up the step that the larger index selects and builds a ChainMigrator over the chain from
 * its start to that step. Migrate compares the two indexes and calls MigrateUp or MigrateDown,
 * which hand one shared context to each step that has a conversion for that direction.
 */
#include "config/objects/migration/ICacheMigrator.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "config/objects/migration/MigrationStep.h"

namespace jov::motion::drive::config {

void ICacheMigrator::Migrate(const ConfigVersion& sourceVersion, ValueCache& sourceCache, CacheEditor& sourceEditor,
                             const ConfigVersion& targetVersion, ValueCache& targetCache, CacheEditor& targetEditor)
{
    if (targetIndex_ > sourceIndex_) {
        MigrateUp(sourceVersion, sourceCache, sourceEditor, targetVersion, targetCache, targetEditor);
    } else if (targetIndex_ < sourceIndex_) {
        MigrateDown(sourceVersion, sourceCache, sourceEditor, targetVersion, targetCache, targetEditor);
    }
}

namespace {

/// Runs the steps of one chain up to and including the selected one, oldest first.
class ChainMigrator final : public ICacheMigrator {
public:
    ChainMigrator(int targetIndex, int sourceIndex, std::span<const MigrationStep> steps)
        : ICacheMigrator(targetIndex, sourceIndex), steps_(steps)
    {}

    void MigrateUp(const ConfigVersion& sourceVersion, ValueCache&, CacheEditor& sourceEditor,
                   const ConfigVersion& targetVersion, ValueCache&, CacheEditor& targetEditor) override
    {
        // The context is filled by position, source index before target index, the reverse of the
        // constructor's argument order.
        const MigrationContext context{sourceVersion, sourceEditor,     targetVersion,
                                       targetEditor,  GetSourceIndex(), GetTargetIndex()};
        for (const MigrationStep& step : steps_) {
            if (step.up != nullptr) {
                step.up(context);
            }
        }
    }

    void MigrateDown(const ConfigVersion& sourceVersion, ValueCache&, CacheEditor& sourceEditor,
                     const ConfigVersion& targetVersion, ValueCache&, CacheEditor& targetEditor) override
    {
        const MigrationContext context{sourceVersion, sourceEditor,     targetVersion,
                                       targetEditor,  GetSourceIndex(), GetTargetIndex()};
        // Going from 24 to 20 calls the down conversions for 5, 15, 17 and 20 before those for 22,
        // 23 and 24, so a conversion must check the target index itself.
        for (const MigrationStep& step : steps_) {
            if (step.down != nullptr) {
                step.down(context);
            }
        }
    }

private:
    // A view into the static chain arrays, not a copy.
    std::span<const MigrationStep> steps_;
};

}  // namespace

std::unique_ptr<ICacheMigrator> CreateCacheMigrator(int targetIndex, int sourceIndex)
{
    const int larger = targetIndex > sourceIndex ? targetIndex : sourceIndex;
    for (const std::span<const MigrationStep> chain : {GetFirstGenerationChain(), GetSecondGenerationChain()}) {
        for (std::size_t i = 0; i < chain.size(); ++i) {
            if (larger >= chain[i].firstSelectingIndex && larger <= chain[i].lastSelectingIndex) {
                // The count i + 1 includes the selected step. For 3 to 10 the larger index finds
                // entry 1 of the second chain, so its first two steps run and the first chain is
                // not used.
                return std::make_unique<ChainMigrator>(targetIndex, sourceIndex, chain.first(i + 1));
            }
        }
    }
    return nullptr;
}

}  // namespace jov::motion::drive::config
