#include "config/cache/ConfigVersion.h"
#include "config/objects/migration/MigrationSteps.h"
#include "config/objects/migration/MigrationValues.h"

namespace jov::motion::drive::config::migration {

namespace {

constexpr int kCurrentLoop = 3;
constexpr int kIncrementalEncoder1 = 124;
constexpr int kIncrementalEncoder2 = 125;
constexpr int kACInduction = 131;
constexpr int kActualMotorCurrentParameters = 176;
constexpr int kOrvaneCurrentParameters = 181;
constexpr int kOrvaneRedundantCurrent = 188;
constexpr int kGeneralRedundantCurrent = 190;

/// The first of the two objects the version holds, or -1.
int FindEither(const ConfigVersion& version, int preferred, int other)
{
    if (version.FindObjectVersion(preferred) != nullptr) {
        return preferred;
    }
    return version.FindObjectVersion(other) != nullptr ? other : -1;
}

}  // namespace

void Up_0_1_And_0_5(const MigrationContext& context)
{
    if (context.sourceIndex <= 1) {
        const int objectId = FindEither(context.targetVersion, kActualMotorCurrentParameters, kOrvaneCurrentParameters);
        if (objectId >= 0) {
            WritePassThroughFilter(context.target, objectId);
        }
    }
    // The encoders' parameter 16 is new in 0.5 and has no value of its own in older caches.
    Write<double>(context.target, kIncrementalEncoder1, 16, 0.1);
    Write<double>(context.target, kIncrementalEncoder2, 16, 0.1);
}

void Up_0_5_And_0_6(const MigrationContext& context)
{
    if (context.sourceIndex > 2) {
        return;
    }
    const int objectId = FindEither(context.targetVersion, kGeneralRedundantCurrent, kOrvaneRedundantCurrent);
    if (objectId >= 0) {
        WritePassThroughFilter(context.target, objectId);
    }
}

void Up_0_7_And_1_0(const MigrationContext& context)
{
    if (context.sourceIndex != 4) {
        return;
    }
    const CacheEditor& source = context.source;
    CacheEditor& target = context.target;
    CopySeeded<double>(source, kCurrentLoop, 12, target, kACInduction, 0, 0.0);
    CopySeeded<double>(source, kCurrentLoop, 13, target, kACInduction, 1, 0.0);
    CopySeeded<short>(source, kCurrentLoop, 14, target, kACInduction, 2, 0);
    CopySeeded<unsigned short>(source, kCurrentLoop, 15, target, kACInduction, 3, 0);
    CopySeeded<unsigned short>(source, kCurrentLoop, 16, target, kACInduction, 4, 0);
}

void Down_0_7_And_1_0(const MigrationContext& context)
{
    if (context.targetIndex > 4) {
        return;
    }
    const CacheEditor& source = context.source;
    CacheEditor& target = context.target;
    CopySeeded<double>(source, kACInduction, 0, target, kCurrentLoop, 12, 0.0);
    CopySeeded<double>(source, kACInduction, 1, target, kCurrentLoop, 13, 0.0);
    CopySeeded<short>(source, kACInduction, 2, target, kCurrentLoop, 14, 0);
    CopySeeded<unsigned short>(source, kACInduction, 3, target, kCurrentLoop, 15, 0);
    CopySeeded<unsigned short>(source, kACInduction, 4, target, kCurrentLoop, 16, 0);
    WritePassThroughFilter(target, kOrvaneCurrentParameters);
}

void Up_1_1_6_And_1_1_7(const MigrationContext& context)
{
    if (context.sourceIndex <= 11) {
        WritePassThroughFilter(context.target, kActualMotorCurrentParameters);
    }
}

}  // namespace jov::motion::drive::config::migration
