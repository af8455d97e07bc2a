/*
 * Carries drive settings over the version steps between 2.0.1 and 2.1.0, with one Up and one Down
 * function per step that undo each other as far as rounding and missing values allow. An Up
 * function runs only if the source's version index lies at or below the step, a Down function only
 * if the target's does. Values are mostly read from the source rather than from what earlier steps
 * put in the target, so a migration across several steps must handle older layouts by index.
 * Besides moving parameters between objects, the steps convert volts to per unit, integral gains
 * to cutoffs and velocities to counts.
 */
#include "config/objects/StorageRecordImage.h"
#include "config/cache/ObjectIds.h"
#include "config/objects/migration/MigrationSteps.h"
#include "config/objects/migration/MigrationValues.h"
#include "config/objects/migration/StorageRecordFields.h"

#include <algorithm>
#include <array>
#include <optional>

namespace jov::motion::drive::config::migration {

namespace {

// Byte offset of a double in the user record, the same field that the step up from 1.1.8 fills
// from kSetupData parameter 0.
constexpr std::size_t kRecordBusVoltage = 240;

/// The nominal bus voltage in volts that the user storage record holds, when it can be read.
std::optional<double> RecordBusVoltage(const CacheEditor& editor)
{
    const auto record = Read<data::UserStorageRecordImage>(editor, kFileTransferStructs, 0);
    if (!record) {
        return std::nullopt;
    }
    return record::GetDouble(*record, kRecordBusVoltage);
}

/// The nominal bus voltage in volts that the setup data object of the old versions holds.
std::optional<double> SetupBusVoltage(const CacheEditor& editor)
{
    if (const auto volts = Read<float>(editor, kSetupData, 0)) {
        return *volts;
    }
    return std::nullopt;
}

/// Puts a bus voltage in volts into the target's user storage record, read from the record (a
/// record that cannot be read is not written).
void WriteRecordBusVoltage(CacheEditor& target, const data::UserStorageRecordImage& base, double volts)
{
    // Works on a copy of the whole record, because the image is written back as one value; the
    // other fields therefore reach the target exactly as they are in base.
    data::UserStorageRecordImage record = base;
    record::SetDouble(record, kRecordBusVoltage, volts);
    Write(target, kFileTransferStructs, 0, record);
}

/// numerator / denominator, 0.0 when the denominator is 0.
double Ratio(double numerator, double denominator)
{
    // The exact comparison with zero is enough to keep infinity and NaN out for a zero gain; a
    // very small denominator still divides normally.
    return denominator == 0.0 ? 0.0 : numerator / denominator;
}

}  // namespace

// Moves the limit parameters of kCurrentLoopConfig into kCurrentLoopLimitsConfig, brings the bus
// voltage to per unit and turns the velocity windows into counts. The last argument of CopySeeded
// differs per parameter, and Down_2_0_1_And_2_0_2 uses the same seeds for the way back, so change
// them in pairs.
void Up_2_0_1_And_2_0_2(const MigrationContext& context)
{
    if (context.sourceIndex > 16) {
        return;
    }
    const CacheEditor& source = context.source;
    CacheEditor& target = context.target;
    // Parameters 8 and 9 start as copies of the gains in 1 and 2. For targets from index 22 on,
    // Up_2_0_6_And_2_1_0 fills the second pair in kCurrentLoopConfig2 instead.
    if (context.targetIndex < 22) {
        CopySeeded<double>(source, kCurrentLoopConfig, 1, target, kCurrentLoopConfig, 8, 0.0);
        CopySeeded<double>(source, kCurrentLoopConfig, 2, target, kCurrentLoopConfig, 9, 0.1);
    }
    CopySeeded<double>(source, kCurrentLoopConfig, 4, target, kCurrentLoopLimitsConfig, 1, 1.0);
    CopySeeded<double>(source, kCurrentLoopConfig, 6, target, kCurrentLoopLimitsConfig, 2, 0.5);
    CopySeeded<unsigned short>(source, kCurrentLoopConfig, 42, target, kCurrentLoopLimitsConfig, 0, 0);
    CopySeeded<unsigned short>(source, kCurrentLoopConfig, 7, target, kCurrentLoopLimitsConfig, 4, 0);
    CopySeeded<unsigned short>(source, kCurrentLoopConfig, 5, target, kCurrentLoopLimitsConfig, 3, 1);
    CopySeeded<short>(source, kCurrentLoopConfig, 41, target, kCurrentLoopLimitsConfig, 8, 0);
    CopySeeded<double>(source, kCurrentLoopConfig, 3, target, kCurrentLoopLimitsConfig, 7, 0.0);
    CopySeeded<double>(source, kCurrentLoopConfig, 43, target, kCurrentLoopLimitsConfig, 5, 0.0);

    // One old delay feeds three parameters. The way down reads back only kCurrentLoopLimitsConfig
    // parameter 6, so CAN delays that were set differently since then do not survive it.
    const auto atCommandTime = ReadOr<unsigned short>(source, kFaultDelayConfig, 15, 0);
    Write(target, kCurrentLoopLimitsConfig, 6, atCommandTime);
    Write(target, kCANAtPositionDelayConfig, 0, atCommandTime);
    Write(target, kCANAtVelocityDelayConfig, 0, atCommandTime);

    const double scale = VoltageScale(source, context.sourceIndex);
    // The scale is the number of volts that make 1.0 per unit: 320 V at a scale of 400 gives 0.8.
    // A scale of 0 would make the division meaningless, so the parameter is then left alone.
    if (scale != 0.0) {
        if (context.sourceIndex >= 15) {
            if (const auto volts = RecordBusVoltage(source)) {
                Write(target, kCurrentLoopConfig, 0, *volts / scale);
            }
        } else if (context.targetIndex < 22) {
            // Sources below index 15 hold the voltage in the setup object. For targets from index
            // 22 on, Up_2_0_6_And_2_1_0 reads the same object and writes the result to
            // kCurrentLoopConfig2.
            if (const auto volts = SetupBusVoltage(source)) {
                Write(target, kCurrentLoopConfig, 0, *volts / scale);
            }
        }
    }

    // The rate comes from the target as it stands now, so the result depends on what has been
    // written there before this point.
    const double rate = VelocityLoopRate(target, context.targetIndex);
    // The window becomes a whole 16-bit count: 2.503 at a rate of 100 is 250.3 and is stored as
    // 250. The way down gives 2.5, so a round trip can lose the fraction.
    if (const auto atSpeed = Read<double>(source, kVelocityLimitsConfig, 2)) {
        Write(target, kCANAtVelocityWindowConfig, 0, RoundToU16(*atSpeed * rate));
    }
    if (const auto zeroSpeed = Read<double>(source, kVelocityLimitsConfig, 1)) {
        Write(target, kCANZeroVelocityWindowConfig, 0, RoundToU16(*zeroSpeed * rate));
    }
}

// Reverses Up_2_0_1_And_2_0_2 for targets at index 16 or below, using the source's scale and rate
// because the values being converted are expressed in them.
void Down_2_0_1_And_2_0_2(const MigrationContext& context)
{
    if (context.targetIndex > 16) {
        return;
    }
    const CacheEditor& source = context.source;
    CacheEditor& target = context.target;
    CopySeeded<double>(source, kCurrentLoopLimitsConfig, 1, target, kCurrentLoopConfig, 4, 1.0);
    // Has no seed, unlike its neighbours: when the source lacks the value, the target keeps what
    // it holds.
    CopyIfRead<double>(source, kCurrentLoopLimitsConfig, 2, target, kCurrentLoopConfig, 6);
    CopySeeded<unsigned short>(source, kCurrentLoopLimitsConfig, 0, target, kCurrentLoopConfig, 42, 0);
    CopySeeded<unsigned short>(source, kCurrentLoopLimitsConfig, 4, target, kCurrentLoopConfig, 7, 0);
    CopySeeded<unsigned short>(source, kCurrentLoopLimitsConfig, 3, target, kCurrentLoopConfig, 5, 1);
    CopySeeded<short>(source, kCurrentLoopLimitsConfig, 8, target, kCurrentLoopConfig, 41, 0);
    CopySeeded<double>(source, kCurrentLoopLimitsConfig, 7, target, kCurrentLoopConfig, 3, 0.0);
    CopySeeded<double>(source, kCurrentLoopLimitsConfig, 5, target, kCurrentLoopConfig, 43, 0.0);
    CopySeeded<unsigned short>(source, kCurrentLoopLimitsConfig, 6, target, kFaultDelayConfig, 15, 0);

    const double scale = VoltageScale(source, context.sourceIndex);
    if (const auto perUnit = Read<double>(source, kCurrentLoopConfig, 0); perUnit && scale != 0.0) {
        if (context.targetIndex >= 15) {
            // Starts from the target's own record, so fields set there by other steps stay and
            // only the bus voltage changes.
            if (const auto record = Read<data::UserStorageRecordImage>(target, kFileTransferStructs, 0)) {
                WriteRecordBusVoltage(target, *record, *perUnit * scale);
            }
        } else {
            Write(target, kSetupData, 0, static_cast<float>(*perUnit * scale));
        }
    }

    const double rate = VelocityLoopRate(source, context.sourceIndex);
    if (const auto window = Read<unsigned short>(source, kCANAtVelocityWindowConfig, 0)) {
        Write(target, kVelocityLimitsConfig, 2, *window / rate);
    }
    if (const auto window = Read<unsigned short>(source, kCANZeroVelocityWindowConfig, 0)) {
        Write(target, kVelocityLimitsConfig, 1, *window / rate);
    }
}

// Moves one integer from kPositionLimitsConfig parameter 1 to kHomeOffsetConfig parameter 0; if it
// cannot be read, the target is left as it is.
void Up_2_0_4_And_2_0_5(const MigrationContext& context)
{
    if (context.sourceIndex <= 19) {
        CopyIfRead<int>(context.source, kPositionLimitsConfig, 1, context.target, kHomeOffsetConfig, 0);
    }
}

void Down_2_0_4_And_2_0_5(const MigrationContext& context)
{
    if (context.targetIndex <= 19) {
        CopyIfRead<int>(context.source, kHomeOffsetConfig, 0, context.target, kPositionLimitsConfig, 1);
    }
}

// Rearranges the current and velocity loop settings into the objects with the suffix 2. It reads
// from the source alone, so a source older than index 17 is converted from its own layout here,
// not from the output of Up_2_0_1_And_2_0_2.
void Up_2_0_6_And_2_1_0(const MigrationContext& context)
{
    if (context.sourceIndex > 21) {
        return;
    }
    const CacheEditor& source = context.source;
    CacheEditor& target = context.target;
    Write(target, kSerialEncoderConfig, 15, 1.0);
    Write(target, kIncrEncoderMotorFdbkConfig1, 16, 1.0);
    Write(target, kIncrEncoderMotorFdbkConfig2, 16, 1.0);

    // Nominal bus voltage, per unit.
    if (context.sourceIndex >= 17) {
        // Three layouts are possible: per unit from index 17 on, volts in the user record at 15
        // and 16, and volts in the setup object below 15. Only the last two need the scale.
        CopyIfRead<double>(source, kCurrentLoopConfig, 0, target, kCurrentLoopConfig2, 0);
    } else if (const double scale = VoltageScale(source, context.sourceIndex); scale != 0.0) {
        const auto volts = context.sourceIndex < 15 ? SetupBusVoltage(source) : RecordBusVoltage(source);
        if (volts) {
            Write(target, kCurrentLoopConfig2, 0, *volts / scale);
        }
    }

    // Current loop: the integral gain becomes a cutoff relative to the proportional gain.
    const auto kp = Read<double>(source, kCurrentLoopConfig, 1);
    // The single proportional gain fills both gain sets, as the cutoff computed from it does
    // below.
    if (kp) {
        Write(target, kCurrentLoopConfig2, 1, *kp);
        Write(target, kCurrentLoopConfig2, 3, *kp);
    }
    CopyIfRead<double>(source, kCurrentLoopConfig, 10, target, kCurrentLoopConfig2, 5);
    CopyIfRead<double>(source, kCurrentLoopConfig, 11, target, kCurrentLoopConfig2, 6);
    if (const auto ki = Read<double>(source, kCurrentLoopConfig, 2)) {
        // With a proportional gain of 4 and an integral gain of 200 the cutoff is 50. If the
        // proportional gain is 0 or unreadable the cutoff is 0, and the integral gain cannot be
        // recovered on the way down.
        const double cutoff = kp ? Ratio(*ki, *kp) : 0.0;
        Write(target, kCurrentLoopConfig2, 2, cutoff);
        Write(target, kCurrentLoopConfig2, 4, cutoff);
    }

    CopyIfRead<unsigned short>(source, kDigitalOutputState, 0, target, kDigitalInputState, 3);
    CopyIfRead<unsigned short>(source, kPVTQuickState, 0, target, kPVTState, 3);

    // These are fixed starting values that do not depend on the source. The explicit types matter,
    // since a bare literal would be deduced as int and not as the width named here.
    Write<unsigned short>(target, kJerkLimitVelProfilerConfig, 0, 1000);
    Write<unsigned>(target, kJerkLimitVelProfilerConfig, 1, 8000000);
    Write<unsigned>(target, kJerkLimitVelProfilerConfig, 2, 5000000);
    Write<unsigned>(target, kJerkLimitVelProfilerConfig, 3, 12000000);
    Write<unsigned short>(target, kJerkLimitVelProfilerConfig, 4, 10000);
    Write<unsigned>(target, kJerkLimitVelProfilerConfig, 5, 60000);
    Write<unsigned>(target, kJerkLimitVelProfilerConfig, 6, 40000);
    Write<unsigned>(target, kJerkLimitVelProfilerConfig, 7, 120000);

    // Velocity loop: proportional and integral gains become a gain and a cutoff, per gain set.
    for (const auto& [kpId, kiId, kdId, affId, gainId, cutoffId, kdTargetId, affTargetId] :
         {std::array{2, 3, 4, 5, 0, 1, 2, 4}, std::array{7, 8, 9, 10, 5, 6, 7, 9}}) {
        // The first pass maps parameters 2 to 5 onto 0, 1, 2 and 4, the second 7 to 10 onto 5, 6,
        // 7 and 9. A gain of 0.5 with an integral gain of 10 gives a cutoff of 20. Unlike in the
        // current loop, an unreadable gain leaves the cutoff unwritten too.
        if (const auto gain = Read<double>(source, kVelocityLoopConfig, kpId)) {
            Write(target, kVelocityLoopConfig2, gainId, *gain);
            if (const auto ki = Read<double>(source, kVelocityLoopConfig, kiId)) {
                Write(target, kVelocityLoopConfig2, cutoffId, Ratio(*ki, *gain));
            }
        }
        CopyIfRead<double>(source, kVelocityLoopConfig, kdId, target, kVelocityLoopConfig2, kdTargetId);
        CopyIfRead<double>(source, kVelocityLoopConfig, affId, target, kVelocityLoopConfig2, affTargetId);
    }
    CopyIfRead<unsigned short>(source, kVelocityLoopConfig, 0, target, kVelocityLimitsConfig2, 0);
    CopyIfRead<double>(source, kVelocityLoopConfig, 1, target, kVelocityLimitsConfig2, 1);
    CopyIfRead<double>(source, kVelocityLoopConfig, 6, target, kVelocityLimitsConfig2, 2);

    // Velocity limits: from units per second to counts per velocity-loop cycle.
    const double rate = VelocityLoopRate(source, context.sourceIndex);
    // The target stores unsigned magnitudes. The sign makes a limit positive first, and a value
    // that is still negative is clamped to 0 before scaling and rounding.
    const auto limit = [&](int sourceId, int targetId, double sign) {
        if (const auto value = Read<double>(source, kVelocityLimitsConfig, sourceId)) {
            Write(target, kVelocityLimitsConfig2, targetId, RoundToU32(std::max(sign * *value, 0.0) * rate));
        }
    };
    limit(0, 3, 1.0);
    limit(3, 4, 1.0);
    limit(4, 5, 1.0);
    // The source keeps this limit as a negative number: -30 at a rate of 100 becomes 3000 counts,
    // whereas +30 would be clamped to 0.
    limit(5, 6, -1.0);
    limit(6, 7, 1.0);
}

// Reverses Up_2_0_6_And_2_1_0 for targets at index 21 or below, choosing by target index where the
// older layout expects each value. The jerk-limit defaults have no counterpart here.
void Down_2_0_6_And_2_1_0(const MigrationContext& context)
{
    if (context.targetIndex > 21) {
        return;
    }
    const CacheEditor& source = context.source;
    CacheEditor& target = context.target;

    if (const auto perUnit = Read<double>(source, kCurrentLoopConfig2, 0)) {
        const double scale = VoltageScale(source, context.sourceIndex);
        // Per unit is stored unchanged from index 17 on, so a zero scale blocks only the older
        // targets, which need volts.
        if (context.targetIndex >= 17) {
            Write(target, kCurrentLoopConfig, 0, *perUnit);
        } else if (scale != 0.0 && context.targetIndex < 15) {
            Write(target, kSetupData, 0, static_cast<float>(*perUnit * scale));
        } else if (scale != 0.0) {
            if (const auto record = Read<data::UserStorageRecordImage>(source, kFileTransferStructs, 0)) {
                WriteRecordBusVoltage(target, *record, *perUnit * scale);
            }
        }
    }

    // Kept outside the block below because the integral gain is rebuilt from it.
    const auto gain = Read<double>(source, kCurrentLoopConfig2, 1);
    if (gain) {
        Write(target, kCurrentLoopConfig, 1, *gain);
        // Parameters 8 and 9 are written only from index 18 on, and both come from the first gain
        // set.
        if (context.targetIndex >= 18) {
            Write(target, kCurrentLoopConfig, 8, *gain);
        }
    }
    CopyIfRead<double>(source, kCurrentLoopConfig2, 5, target, kCurrentLoopConfig, 10);
    CopyIfRead<double>(source, kCurrentLoopConfig2, 6, target, kCurrentLoopConfig, 11);
    if (const auto cutoff = Read<double>(source, kCurrentLoopConfig2, 2)) {
        // Inverse of the cutoff: 50 times a gain of 4 gives 200 again. An unreadable gain counts
        // as 0 and so yields an integral gain of 0.
        const double ki = *cutoff * gain.value_or(0.0);
        Write(target, kCurrentLoopConfig, 2, ki);
        if (context.targetIndex >= 18) {
            Write(target, kCurrentLoopConfig, 9, ki);
        }
    }

    CopyIfRead<unsigned short>(source, kDigitalInputState, 3, target, kDigitalOutputState, 0);
    CopyIfRead<unsigned short>(source, kPVTState, 3, target, kPVTQuickState, 0);

    for (const auto& [kpId, kiId, kdId, affId, gainId, cutoffId, kdSourceId, affSourceId] :
         {std::array{2, 3, 4, 5, 0, 1, 2, 4}, std::array{7, 8, 9, 10, 5, 6, 7, 9}}) {
        // Uses the same parameter tables as the way up, read in the other direction; the two must
        // stay in step. A cutoff of 20 with a gain of 0.5 restores an integral gain of 10.
        if (const auto velocityGain = Read<double>(source, kVelocityLoopConfig2, gainId)) {
            Write(target, kVelocityLoopConfig, kpId, *velocityGain);
            if (const auto cutoff = Read<double>(source, kVelocityLoopConfig2, cutoffId)) {
                Write(target, kVelocityLoopConfig, kiId, *cutoff * *velocityGain);
            }
        }
        CopyIfRead<double>(source, kVelocityLoopConfig2, kdSourceId, target, kVelocityLoopConfig, kdId);
        CopyIfRead<double>(source, kVelocityLoopConfig2, affSourceId, target, kVelocityLoopConfig, affId);
    }
    CopyIfRead<unsigned short>(source, kVelocityLimitsConfig2, 0, target, kVelocityLoopConfig, 0);
    CopyIfRead<double>(source, kVelocityLimitsConfig2, 1, target, kVelocityLoopConfig, 1);
    CopyIfRead<double>(source, kVelocityLimitsConfig2, 2, target, kVelocityLoopConfig, 6);

    const double rate = VelocityLoopRate(source, context.sourceIndex);
    // Turns counts back into velocities and restores the sign: 3000 counts at a rate of 100 with
    // sign -1 give -30. The calls below mirror those of the way up with source and target numbers
    // swapped.
    const auto limit = [&](int sourceId, int targetId, double sign) {
        if (const auto value = Read<unsigned>(source, kVelocityLimitsConfig2, sourceId)) {
            Write(target, kVelocityLimitsConfig, targetId, sign * static_cast<double>(*value) / rate);
        }
    };
    limit(3, 0, 1.0);
    limit(4, 3, 1.0);
    limit(5, 4, 1.0);
    limit(6, 5, -1.0);
    limit(7, 6, 1.0);
}

}  // namespace jov::motion::drive::config::migration
