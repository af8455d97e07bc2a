/*
 * Holds the two ordered tables that tie protocol indexes to conversion functions. A table entry
 * gives the range of indexes that selects it and its up and down conversions, and
 * CreateCacheMigrator searches both tables through the two getters. Position matters as much as
 * range: the selected entry and those before it form the run, so a new step belongs at its place
 * in version order, not simply at the end.
 */
#include "config/objects/migration/MigrationStep.h"
#include "config/objects/migration/MigrationSteps.h"

#include <array>

namespace jov::motion::drive::config {

namespace {

using namespace migration;

// Each step is selected when the larger index of a pair lies in its range, and runs after every
// step before it in its chain. A step without conversions only keeps its place in the chain.
constexpr std::array kFirstGeneration{
    MigrationStep{"CacheMigrator_0_1_And_0_5", 2, 2, &Up_0_1_And_0_5, nullptr},
    MigrationStep{"CacheMigrator_0_5_And_0_6", 3, 3, &Up_0_5_And_0_6, nullptr},
    MigrationStep{"CacheMigrator_0_6_And_0_7", 4, 4, nullptr, nullptr},
};

// Ranges ascend without overlapping, so an index selects at most one step; 6 to 9, 14 and 25
// select none. A range wider than one index also covers moves inside it: 33 to 35 still calls
// Up_3_5_0_And_3_6_0. Where down is null, a downgrade selecting that step still runs the down
// conversions of earlier steps.
constexpr std::array kSecondGeneration{
    MigrationStep{"CacheMigrator_0_7_And_1_0", 5, 5, &Up_0_7_And_1_0, &Down_0_7_And_1_0},
    MigrationStep{"CacheMigrator_1_0_And_1_1_4", 10, 10, nullptr, nullptr},
    MigrationStep{"CacheMigrator_1_1_4_And_1_1_6", 11, 11, nullptr, nullptr},
    MigrationStep{"CacheMigrator_1_1_6_And_1_1_7", 12, 12, &Up_1_1_6_And_1_1_7, nullptr},
    MigrationStep{"CacheMigrator_1_1_7_And_1_1_8", 13, 13, nullptr, nullptr},
    MigrationStep{"CacheMigrator_1_1_8_And_2_0_0", 15, 15, &Up_1_1_8_And_2_0_0, &Down_1_1_8_And_2_0_0},
    MigrationStep{"CacheMigrator_2_0_0_And_2_0_1", 16, 16, nullptr, nullptr},
    MigrationStep{"CacheMigrator_2_0_1_And_2_0_2", 17, 17, &Up_2_0_1_And_2_0_2, &Down_2_0_1_And_2_0_2},
    MigrationStep{"CacheMigrator_2_0_2_And_2_0_3", 18, 18, nullptr, nullptr},
    MigrationStep{"CacheMigrator_2_0_3_And_2_0_4", 19, 19, nullptr, nullptr},
    MigrationStep{"CacheMigrator_2_0_4_And_2_0_5", 20, 20, &Up_2_0_4_And_2_0_5, &Down_2_0_4_And_2_0_5},
    MigrationStep{"CacheMigrator_2_0_5_And_2_0_6", 21, 21, nullptr, nullptr},
    MigrationStep{"CacheMigrator_2_0_6_And_2_1_0", 22, 22, &Up_2_0_6_And_2_1_0, &Down_2_0_6_And_2_1_0},
    MigrationStep{"CacheMigrator_2_1_0_And_3_0_0", 23, 23, &Up_2_1_0_And_3_0_0, &Down_2_1_0_And_3_0_0},
    MigrationStep{"CacheMigrator_3_0_0_And_3_1_0", 24, 24, &Up_3_0_0_And_3_1_0, &Down_3_0_0_And_3_1_0},
    MigrationStep{"CacheMigrator_3_1_0_And_3_2_0", 26, 26, &Up_3_1_0_And_3_2_0, &Down_3_1_0_And_3_2_0},
    MigrationStep{"CacheMigrator_3_2_0_And_3_2_1", 27, 27, nullptr, nullptr},
    MigrationStep{"CacheMigrator_3_2_1_And_3_3_0", 28, 28, &Up_3_2_1_And_3_3_0, nullptr},
    MigrationStep{"CacheMigrator_3_3_0_And_3_4_0", 29, 29, &Up_3_3_0_And_3_4_0, nullptr},
    MigrationStep{"CacheMigrator_3_4_0_And_3_4_1", 30, 31, nullptr, nullptr},
    MigrationStep{"CacheMigrator_3_4_1_And_3_5_0", 32, 32, nullptr, nullptr},
    MigrationStep{"CacheMigrator_3_5_0_And_3_6_0", 33, 35, &Up_3_5_0_And_3_6_0, nullptr},
    MigrationStep{"CacheMigrator_3_6_0_And_3_7_0", 36, 36, nullptr, nullptr},
    MigrationStep{"CacheMigrator_3_7_0_And_3_8_0", 37, 42, nullptr, nullptr},
};

}  // namespace

std::span<const MigrationStep> GetFirstGenerationChain() noexcept
{
    // The span views an array with static storage, so it stays valid for as long as a migrator
    // holds it.
    return kFirstGeneration;
}

std::span<const MigrationStep> GetSecondGenerationChain() noexcept
{
    return kSecondGeneration;
}

}  // namespace jov::motion::drive::config
