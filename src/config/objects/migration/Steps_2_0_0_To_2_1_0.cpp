#include "config/objects/StorageRecordImage.h"
#include "config/objects/migration/MigrationSteps.h"
#include "config/objects/migration/MigrationValues.h"
#include "config/objects/migration/StorageRecordFields.h"

#include <algorithm>
#include <array>
#include <optional>

namespace jov::motion::drive::config::migration {

namespace {

constexpr int kCurrentLoop = 3;
constexpr int kCurrentLoopLimits = 11;
constexpr int kDigitalInputState = 22;
constexpr int kDigitalOutputState = 23;
constexpr int kVelocityLoop = 31;
constexpr int kSetupData = 36;
constexpr int kVelocityLimits = 51;
constexpr int kFaultDelay = 53;
constexpr int kPositionLimits = 60;
constexpr int kPVTState = 67;
constexpr int kPVTQuickState = 80;
constexpr int kIncrementalEncoder1 = 124;
constexpr int kIncrementalEncoder2 = 125;
constexpr int kSerialEncoder = 126;
constexpr int kFileTransferStructs = 147;
constexpr int kCANAtVelocityWindow = 170;
constexpr int kCANZeroVelocityWindow = 171;
constexpr int kCANAtVelocityDelay = 173;
constexpr int kCANAtPositionDelay = 174;
constexpr int kHomeOffset = 175;
constexpr int kJerkLimitProfiler = 177;
constexpr int kCurrentLoop2 = 178;
constexpr int kVelocityLoop2 = 179;
constexpr int kVelocityLimits2 = 180;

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
    data::UserStorageRecordImage record = base;
    record::SetDouble(record, kRecordBusVoltage, volts);
    Write(target, kFileTransferStructs, 0, record);
}

/// numerator / denominator, 0.0 when the denominator is 0.
double Ratio(double numerator, double denominator)
{
    return denominator == 0.0 ? 0.0 : numerator / denominator;
}

}  // namespace

void Up_2_0_1_And_2_0_2(const MigrationContext& context)
{
    if (context.sourceIndex > 16) {
        return;
    }
    const CacheEditor& source = context.source;
    CacheEditor& target = context.target;
    if (context.targetIndex < 22) {
        CopySeeded<double>(source, kCurrentLoop, 1, target, kCurrentLoop, 8, 0.0);
        CopySeeded<double>(source, kCurrentLoop, 2, target, kCurrentLoop, 9, 0.1);
    }
    CopySeeded<double>(source, kCurrentLoop, 4, target, kCurrentLoopLimits, 1, 1.0);
    CopySeeded<double>(source, kCurrentLoop, 6, target, kCurrentLoopLimits, 2, 0.5);
    CopySeeded<unsigned short>(source, kCurrentLoop, 42, target, kCurrentLoopLimits, 0, 0);
    CopySeeded<unsigned short>(source, kCurrentLoop, 7, target, kCurrentLoopLimits, 4, 0);
    CopySeeded<unsigned short>(source, kCurrentLoop, 5, target, kCurrentLoopLimits, 3, 1);
    CopySeeded<short>(source, kCurrentLoop, 41, target, kCurrentLoopLimits, 8, 0);
    CopySeeded<double>(source, kCurrentLoop, 3, target, kCurrentLoopLimits, 7, 0.0);
    CopySeeded<double>(source, kCurrentLoop, 43, target, kCurrentLoopLimits, 5, 0.0);

    const auto atCommandTime = ReadOr<unsigned short>(source, kFaultDelay, 15, 0);
    Write(target, kCurrentLoopLimits, 6, atCommandTime);
    Write(target, kCANAtPositionDelay, 0, atCommandTime);
    Write(target, kCANAtVelocityDelay, 0, atCommandTime);

    const double scale = VoltageScale(source, context.sourceIndex);
    if (scale != 0.0) {
        if (context.sourceIndex >= 15) {
            if (const auto volts = RecordBusVoltage(source)) {
                Write(target, kCurrentLoop, 0, *volts / scale);
            }
        } else if (context.targetIndex < 22) {
            if (const auto volts = SetupBusVoltage(source)) {
                Write(target, kCurrentLoop, 0, *volts / scale);
            }
        }
    }

    const double rate = VelocityLoopRate(target, context.targetIndex);
    if (const auto atSpeed = Read<double>(source, kVelocityLimits, 2)) {
        Write(target, kCANAtVelocityWindow, 0, RoundToU16(*atSpeed * rate));
    }
    if (const auto zeroSpeed = Read<double>(source, kVelocityLimits, 1)) {
        Write(target, kCANZeroVelocityWindow, 0, RoundToU16(*zeroSpeed * rate));
    }
}

void Down_2_0_1_And_2_0_2(const MigrationContext& context)
{
    if (context.targetIndex > 16) {
        return;
    }
    const CacheEditor& source = context.source;
    CacheEditor& target = context.target;
    CopySeeded<double>(source, kCurrentLoopLimits, 1, target, kCurrentLoop, 4, 1.0);
    CopyIfRead<double>(source, kCurrentLoopLimits, 2, target, kCurrentLoop, 6);
    CopySeeded<unsigned short>(source, kCurrentLoopLimits, 0, target, kCurrentLoop, 42, 0);
    CopySeeded<unsigned short>(source, kCurrentLoopLimits, 4, target, kCurrentLoop, 7, 0);
    CopySeeded<unsigned short>(source, kCurrentLoopLimits, 3, target, kCurrentLoop, 5, 1);
    CopySeeded<short>(source, kCurrentLoopLimits, 8, target, kCurrentLoop, 41, 0);
    CopySeeded<double>(source, kCurrentLoopLimits, 7, target, kCurrentLoop, 3, 0.0);
    CopySeeded<double>(source, kCurrentLoopLimits, 5, target, kCurrentLoop, 43, 0.0);
    CopySeeded<unsigned short>(source, kCurrentLoopLimits, 6, target, kFaultDelay, 15, 0);

    const double scale = VoltageScale(source, context.sourceIndex);
    if (const auto perUnit = Read<double>(source, kCurrentLoop, 0); perUnit && scale != 0.0) {
        if (context.targetIndex >= 15) {
            if (const auto record = Read<data::UserStorageRecordImage>(target, kFileTransferStructs, 0)) {
                WriteRecordBusVoltage(target, *record, *perUnit * scale);
            }
        } else {
            Write(target, kSetupData, 0, static_cast<float>(*perUnit * scale));
        }
    }

    const double rate = VelocityLoopRate(source, context.sourceIndex);
    if (const auto window = Read<unsigned short>(source, kCANAtVelocityWindow, 0)) {
        Write(target, kVelocityLimits, 2, *window / rate);
    }
    if (const auto window = Read<unsigned short>(source, kCANZeroVelocityWindow, 0)) {
        Write(target, kVelocityLimits, 1, *window / rate);
    }
}

void Up_2_0_4_And_2_0_5(const MigrationContext& context)
{
    if (context.sourceIndex <= 19) {
        CopyIfRead<int>(context.source, kPositionLimits, 1, context.target, kHomeOffset, 0);
    }
}

void Down_2_0_4_And_2_0_5(const MigrationContext& context)
{
    if (context.targetIndex <= 19) {
        CopyIfRead<int>(context.source, kHomeOffset, 0, context.target, kPositionLimits, 1);
    }
}

void Up_2_0_6_And_2_1_0(const MigrationContext& context)
{
    if (context.sourceIndex > 21) {
        return;
    }
    const CacheEditor& source = context.source;
    CacheEditor& target = context.target;
    Write(target, kSerialEncoder, 15, 1.0);
    Write(target, kIncrementalEncoder1, 16, 1.0);
    Write(target, kIncrementalEncoder2, 16, 1.0);

    // Nominal bus voltage, per unit.
    if (context.sourceIndex >= 17) {
        CopyIfRead<double>(source, kCurrentLoop, 0, target, kCurrentLoop2, 0);
    } else if (const double scale = VoltageScale(source, context.sourceIndex); scale != 0.0) {
        const auto volts = context.sourceIndex < 15 ? SetupBusVoltage(source) : RecordBusVoltage(source);
        if (volts) {
            Write(target, kCurrentLoop2, 0, *volts / scale);
        }
    }

    // Current loop: the integral gain becomes a cutoff relative to the proportional gain.
    const auto kp = Read<double>(source, kCurrentLoop, 1);
    if (kp) {
        Write(target, kCurrentLoop2, 1, *kp);
        Write(target, kCurrentLoop2, 3, *kp);
    }
    CopyIfRead<double>(source, kCurrentLoop, 10, target, kCurrentLoop2, 5);
    CopyIfRead<double>(source, kCurrentLoop, 11, target, kCurrentLoop2, 6);
    if (const auto ki = Read<double>(source, kCurrentLoop, 2)) {
        const double cutoff = kp ? Ratio(*ki, *kp) : 0.0;
        Write(target, kCurrentLoop2, 2, cutoff);
        Write(target, kCurrentLoop2, 4, cutoff);
    }

    CopyIfRead<unsigned short>(source, kDigitalOutputState, 0, target, kDigitalInputState, 3);
    CopyIfRead<unsigned short>(source, kPVTQuickState, 0, target, kPVTState, 3);

    Write<unsigned short>(target, kJerkLimitProfiler, 0, 1000);
    Write<unsigned>(target, kJerkLimitProfiler, 1, 8000000);
    Write<unsigned>(target, kJerkLimitProfiler, 2, 5000000);
    Write<unsigned>(target, kJerkLimitProfiler, 3, 12000000);
    Write<unsigned short>(target, kJerkLimitProfiler, 4, 10000);
    Write<unsigned>(target, kJerkLimitProfiler, 5, 60000);
    Write<unsigned>(target, kJerkLimitProfiler, 6, 40000);
    Write<unsigned>(target, kJerkLimitProfiler, 7, 120000);

    // Velocity loop: proportional and integral gains become a gain and a cutoff, per gain set.
    for (const auto& [kpId, kiId, kdId, affId, gainId, cutoffId, kdTargetId, affTargetId] :
         {std::array{2, 3, 4, 5, 0, 1, 2, 4}, std::array{7, 8, 9, 10, 5, 6, 7, 9}}) {
        if (const auto gain = Read<double>(source, kVelocityLoop, kpId)) {
            Write(target, kVelocityLoop2, gainId, *gain);
            if (const auto ki = Read<double>(source, kVelocityLoop, kiId)) {
                Write(target, kVelocityLoop2, cutoffId, Ratio(*ki, *gain));
            }
        }
        CopyIfRead<double>(source, kVelocityLoop, kdId, target, kVelocityLoop2, kdTargetId);
        CopyIfRead<double>(source, kVelocityLoop, affId, target, kVelocityLoop2, affTargetId);
    }
    CopyIfRead<unsigned short>(source, kVelocityLoop, 0, target, kVelocityLimits2, 0);
    CopyIfRead<double>(source, kVelocityLoop, 1, target, kVelocityLimits2, 1);
    CopyIfRead<double>(source, kVelocityLoop, 6, target, kVelocityLimits2, 2);

    // Velocity limits: from units per second to counts per velocity-loop cycle.
    const double rate = VelocityLoopRate(source, context.sourceIndex);
    const auto limit = [&](int sourceId, int targetId, double sign) {
        if (const auto value = Read<double>(source, kVelocityLimits, sourceId)) {
            Write(target, kVelocityLimits2, targetId, RoundToU32(std::max(sign * *value, 0.0) * rate));
        }
    };
    limit(0, 3, 1.0);
    limit(3, 4, 1.0);
    limit(4, 5, 1.0);
    limit(5, 6, -1.0);
    limit(6, 7, 1.0);
}

void Down_2_0_6_And_2_1_0(const MigrationContext& context)
{
    if (context.targetIndex > 21) {
        return;
    }
    const CacheEditor& source = context.source;
    CacheEditor& target = context.target;

    if (const auto perUnit = Read<double>(source, kCurrentLoop2, 0)) {
        const double scale = VoltageScale(source, context.sourceIndex);
        if (context.targetIndex >= 17) {
            Write(target, kCurrentLoop, 0, *perUnit);
        } else if (scale != 0.0 && context.targetIndex < 15) {
            Write(target, kSetupData, 0, static_cast<float>(*perUnit * scale));
        } else if (scale != 0.0) {
            if (const auto record = Read<data::UserStorageRecordImage>(source, kFileTransferStructs, 0)) {
                WriteRecordBusVoltage(target, *record, *perUnit * scale);
            }
        }
    }

    const auto gain = Read<double>(source, kCurrentLoop2, 1);
    if (gain) {
        Write(target, kCurrentLoop, 1, *gain);
        if (context.targetIndex >= 18) {
            Write(target, kCurrentLoop, 8, *gain);
        }
    }
    CopyIfRead<double>(source, kCurrentLoop2, 5, target, kCurrentLoop, 10);
    CopyIfRead<double>(source, kCurrentLoop2, 6, target, kCurrentLoop, 11);
    if (const auto cutoff = Read<double>(source, kCurrentLoop2, 2)) {
        const double ki = *cutoff * gain.value_or(0.0);
        Write(target, kCurrentLoop, 2, ki);
        if (context.targetIndex >= 18) {
            Write(target, kCurrentLoop, 9, ki);
        }
    }

    CopyIfRead<unsigned short>(source, kDigitalInputState, 3, target, kDigitalOutputState, 0);
    CopyIfRead<unsigned short>(source, kPVTState, 3, target, kPVTQuickState, 0);

    for (const auto& [kpId, kiId, kdId, affId, gainId, cutoffId, kdSourceId, affSourceId] :
         {std::array{2, 3, 4, 5, 0, 1, 2, 4}, std::array{7, 8, 9, 10, 5, 6, 7, 9}}) {
        if (const auto velocityGain = Read<double>(source, kVelocityLoop2, gainId)) {
            Write(target, kVelocityLoop, kpId, *velocityGain);
            if (const auto cutoff = Read<double>(source, kVelocityLoop2, cutoffId)) {
                Write(target, kVelocityLoop, kiId, *cutoff * *velocityGain);
            }
        }
        CopyIfRead<double>(source, kVelocityLoop2, kdSourceId, target, kVelocityLoop, kdId);
        CopyIfRead<double>(source, kVelocityLoop2, affSourceId, target, kVelocityLoop, affId);
    }
    CopyIfRead<unsigned short>(source, kVelocityLimits2, 0, target, kVelocityLoop, 0);
    CopyIfRead<double>(source, kVelocityLimits2, 1, target, kVelocityLoop, 1);
    CopyIfRead<double>(source, kVelocityLimits2, 2, target, kVelocityLoop, 6);

    const double rate = VelocityLoopRate(source, context.sourceIndex);
    const auto limit = [&](int sourceId, int targetId, double sign) {
        if (const auto value = Read<unsigned>(source, kVelocityLimits2, sourceId)) {
            Write(target, kVelocityLimits, targetId, sign * static_cast<double>(*value) / rate);
        }
    };
    limit(3, 0, 1.0);
    limit(4, 3, 1.0);
    limit(5, 4, 1.0);
    limit(6, 5, -1.0);
    limit(7, 6, 1.0);
}

}  // namespace jov::motion::drive::config::migration
