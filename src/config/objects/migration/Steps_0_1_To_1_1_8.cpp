/*
 * Converts what the early protocol versions changed: it gives current filters a neutral
 * pass-through setting and moves five parameters between the current-loop and AC-induction
 * objects. The chains call these functions through the context, reading from the source editor and
 * writing to the target editor after the raw copy. Index checks matter because a chain also calls
 * steps older than the source version.
 */
#include "config/cache/ConfigVersion.h"
#include "config/cache/ObjectIds.h"
#include "config/objects/migration/MigrationSteps.h"
#include "config/objects/migration/MigrationValues.h"

namespace jov::motion::drive::config::migration {

namespace {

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
    // A source at index 2 or above skips this, so a filter carried over by the raw copy is not
    // reset.
    if (context.sourceIndex <= 1) {
        const int objectId = FindEither(context.targetVersion, kCurrentParametersConfig_ActualMotor,
                                        kCurrentParametersConfig_Orvane_0x2030);
        if (objectId >= 0) {
            WritePassThroughFilter(context.target, objectId);
        }
    }
    // The encoders' parameter 16 is new in 0.5 and has no value of its own in older caches.
    Write<double>(context.target, kIncrEncoderMotorFdbkConfig1, 16, 0.1);
    Write<double>(context.target, kIncrEncoderMotorFdbkConfig2, 16, 0.1);
}

void Up_0_5_And_0_6(const MigrationContext& context)
{
    if (context.sourceIndex > 2) {
        return;
    }
    const int objectId = FindEither(context.targetVersion, kCurrentParametersConfig_RedundantCurrent_General,
                                    kCurrentParametersConfig_RedundantCurrent_Orvane);
    // FindEither gives -1 when the target has neither object, and then there is no filter to
    // write.
    if (objectId >= 0) {
        WritePassThroughFilter(context.target, objectId);
    }
}

void Up_0_7_And_1_0(const MigrationContext& context)
{
    // An upgrade from 10 to 15 also reaches this first step of its chain and leaves here, keeping
    // the raw-copied kACInductionConfig values.
    if (context.sourceIndex != 4) {
        return;
    }
    const CacheEditor& source = context.source;
    CacheEditor& target = context.target;
    // The raw copy matches equal ids only, so values that change object are moved here, parameters
    // 12 to 16 becoming 0 to 4. An unreadable source value is written as 0.
    CopySeeded<double>(source, kCurrentLoopConfig, 12, target, kACInductionConfig, 0, 0.0);
    CopySeeded<double>(source, kCurrentLoopConfig, 13, target, kACInductionConfig, 1, 0.0);
    CopySeeded<short>(source, kCurrentLoopConfig, 14, target, kACInductionConfig, 2, 0);
    CopySeeded<unsigned short>(source, kCurrentLoopConfig, 15, target, kACInductionConfig, 3, 0);
    CopySeeded<unsigned short>(source, kCurrentLoopConfig, 16, target, kACInductionConfig, 4, 0);
}

void Down_0_7_And_1_0(const MigrationContext& context)
{
    if (context.targetIndex > 4) {
        return;
    }
    const CacheEditor& source = context.source;
    CacheEditor& target = context.target;
    // The exact reverse of the mapping in Up_0_7_And_1_0, with the same types, so both lists must
    // change together.
    CopySeeded<double>(source, kACInductionConfig, 0, target, kCurrentLoopConfig, 12, 0.0);
    CopySeeded<double>(source, kACInductionConfig, 1, target, kCurrentLoopConfig, 13, 0.0);
    CopySeeded<short>(source, kACInductionConfig, 2, target, kCurrentLoopConfig, 14, 0);
    CopySeeded<unsigned short>(source, kACInductionConfig, 3, target, kCurrentLoopConfig, 15, 0);
    CopySeeded<unsigned short>(source, kACInductionConfig, 4, target, kCurrentLoopConfig, 16, 0);
    WritePassThroughFilter(target, kCurrentParametersConfig_Orvane_0x2030);
}

void Up_1_1_6_And_1_1_7(const MigrationContext& context)
{
    // Going from 10 to 12 writes the filter, while 12 to 13 keeps the copied one.
    if (context.sourceIndex <= 11) {
        WritePassThroughFilter(context.target, kCurrentParametersConfig_ActualMotor);
    }
}

}  // namespace jov::motion::drive::config::migration
