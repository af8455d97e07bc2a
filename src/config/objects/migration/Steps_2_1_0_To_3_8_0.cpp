#include "config/cache/ConfigVersion.h"
#include "config/cache/ObjectIds.h"
#include "config/objects/StorageRecordImage.h"
#include "config/objects/migration/MigrationSteps.h"
#include "config/objects/migration/MigrationValues.h"
#include "config/objects/migration/StorageRecordFields.h"
#include "config/support/DebugLog.h"

#include <array>
#include <cmath>
#include <optional>

namespace jov::motion::drive::config::migration {

namespace {

constexpr std::size_t kUserRecordMaximumTemperature = 128;
constexpr std::size_t kSharedRecordMaximumTemperatureValue = 304 + 4;  // the value of the quantity at 304

constexpr double kMinimumUnderVoltage = 0.126953125;
constexpr double kMinimumHysteresis = 0.1;
/// The position loop's integral gain is carried as a cutoff in units of 2^-23 of the gain.
constexpr double kPositionCutoffScale = 8388608.0;
/// The velocity loop's Kd and its cutoff are reciprocal through the gain in units of 2^-16.
constexpr double kVelocityKdScale = 65536.0;

/// The motor's maximum temperature as a cache of that version holds it: in the user storage
/// record, in the shared storage record, or (before the records) in the motor data object.
std::optional<double> MaximumMotorTemperature(const CacheEditor& editor)
{
    const ConfigVersion& version = editor.GetConfigVersion();
    if (version.FindParameter(kFileTransferStructs, 0)) {
        if (const auto user = Read<data::UserStorageRecordImage>(editor, kFileTransferStructs, 0)) {
            return record::GetDouble(*user, kUserRecordMaximumTemperature);
        }
    } else if (version.FindParameter(kFileTransferStructs, 2)) {
        if (const auto shared = Read<data::SharedStorageRecordImage>(editor, kFileTransferStructs, 2)) {
            return record::GetFloat(*shared, kSharedRecordMaximumTemperatureValue);
        }
    } else if (const auto temperature = Read<float>(editor, kMotor2Data, 74)) {
        return *temperature;
    }
    return std::nullopt;
}

}  // namespace

void Up_2_1_0_And_3_0_0(const MigrationContext& context)
{
    if (context.sourceIndex > 22) {
        return;
    }
    const CacheEditor& source = context.source;
    CacheEditor& target = context.target;

    Write<unsigned short>(target, kCurrentMonitorConfig, 0, 0);
    Write<unsigned short>(target, kCurrentMonitorConfig, 1, 0);
    Write(target, kCurrentMonitorConfig, 2, 1.0);
    Write(target, kCurrentMonitorConfig, 3, 0.25);
    Write(target, kCurrentMonitorConfig, 4, 0.2);

    if (ReadOr<double>(source, kVoltageProtectionConfig, 1, 0.0) < kMinimumUnderVoltage) {
        Write(target, kVoltageProtectionConfig, 1, kMinimumUnderVoltage);
    }

    if (const auto position = Read<unsigned long long>(source, kSerialEncoderConfig, 6)) {
        Write(target, kSerialEncoderConfig, 7, static_cast<unsigned>(*position & 0xFFFFFFFFu));
        Write(target, kSerialEncoderConfig, 8, static_cast<unsigned>(*position >> 32));
        Write(target, kSerialEncoderConfig, 9, 0u);
    }

    Write<unsigned short>(target, kThermalRegulatorConfig, 7, 0);

    target.setField<unsigned short>(kThermalRegulatorConfig, 0, 0,
                                    ReadOr<unsigned short>(source, kTemperatureConfig, 4, 0));
    const unsigned short control = ReadOr<unsigned short>(source, kConfigObject_Control, 3, 0);
    const bool externalSensor = control >= 20 && control <= 27;
    target.setField<unsigned short>(kThermalRegulatorConfig, 0, 1, externalSensor ? 1 : 0);

    Write<short>(target, kThermalRegulatorConfig, 3, 0);
    Write(target, kThermalRegulatorConfig, 6, kMinimumHysteresis);
    CopySeeded<unsigned short>(source, kTemperatureConfig, 2, target, kThermalRegulatorConfig, 1, 65535);
    CopySeeded<unsigned short>(source, kTemperatureConfig, 3, target, kThermalRegulatorConfig, 2, 65535);

    // Without an external sensor both levels follow the motor's maximum temperature; a cache
    // from before the storage records holds it in the motor data object.
    double disable = MaximumMotorTemperature(source).value_or(0.0);
    if (externalSensor) {
        const double enable = ReadOr<double>(source, kTemperatureConfig, 1, 0.0);
        disable = ReadOr<double>(source, kTemperatureConfig, 0, disable);
        const double hysteresis = 1.0 - enable / disable;
        Write(target, kThermalRegulatorConfig, 6, hysteresis > kMinimumHysteresis ? hysteresis : kMinimumHysteresis);
    }
    Write(target, kThermalRegulatorConfig, 5, disable - 0.1);
    Write(target, kThermalRegulatorConfig, 4, disable);
}

void Down_2_1_0_And_3_0_0(const MigrationContext& context)
{
    if (context.targetIndex > 22) {
        return;
    }
    const CacheEditor& source = context.source;
    CacheEditor& target = context.target;

    const auto low = Read<unsigned>(source, kSerialEncoderConfig, 7);
    const auto high = Read<unsigned>(source, kSerialEncoderConfig, 8);
    const auto spare = Read<unsigned>(source, kSerialEncoderConfig, 9);
    if (low && high && spare) {
        Write(target, kSerialEncoderConfig, 6, (static_cast<unsigned long long>(*high) << 32) | *low);
    }

    unsigned short option = 0;
    source.getField<unsigned short>(kThermalRegulatorConfig, 0, 0, option);
    Write(target, kTemperatureConfig, 4, option);
    CopySeeded<unsigned short>(source, kThermalRegulatorConfig, 1, target, kTemperatureConfig, 2, 65535);
    CopySeeded<unsigned short>(source, kThermalRegulatorConfig, 2, target, kTemperatureConfig, 3, 65535);

    unsigned short externalSensor = 0;
    source.getField<unsigned short>(kThermalRegulatorConfig, 0, 1, externalSensor);
    if (externalSensor == 0) {
        debugLog("Set Temp Disable to Motor Max Temp.\n");
        if (const auto temperature = MaximumMotorTemperature(source)) {
            Write(target, kTemperatureConfig, 0, *temperature);
        }
    } else if (externalSensor == 1 || externalSensor == 4) {
        const double hysteresis = ReadOr<double>(source, kThermalRegulatorConfig, 6, kMinimumHysteresis);
        if (const auto disable = Read<double>(source, kThermalRegulatorConfig, 4)) {
            Write(target, kTemperatureConfig, 0, *disable);
            Write(target, kTemperatureConfig, 1, (1.0 - hysteresis) * *disable);
        } else {
            debugLog("Failed to retriev dDisableTemp and Hysteresis.\n");
        }
    }

    if (const auto method = Read<unsigned short>(source, kHomingConfig, 2);
        method && (*method == 255 || *method == 254)) {
        Write<unsigned short>(target, kHomingConfig, 2, 35);
    }
}

namespace {

/// Kd and its cutoff are reciprocal through the gain: x := gain / (65536 y), 0.0 unless y > 0.
double VelocityKdReciprocal(const std::optional<double>& gain, const std::optional<double>& other)
{
    return gain && other && *other > 0.0 ? *gain / (kVelocityKdScale * *other) : 0.0;
}

/// One gain set of the position loop: proportional, integral, derivative and the two feed-forward
/// gains (first ids) against gain, cutoff, dampening and the feed-forwards (second ids).
struct PositionGainSet {
    int first;  ///< id of the proportional gain / the gain
};
constexpr std::array kPositionGainSets{PositionGainSet{0}, PositionGainSet{7}};

}  // namespace

void Up_3_0_0_And_3_1_0(const MigrationContext& context)
{
    if (context.sourceIndex > 23) {
        return;
    }
    const CacheEditor& source = context.source;
    CacheEditor& target = context.target;

    Write(target, kVelocityLoopConfig2, 3,
          VelocityKdReciprocal(Read<double>(source, kVelocityLoopConfig2, 0),
                               Read<double>(source, kVelocityLoopConfig2, 2)));
    Write(target, kVelocityLoopConfig2, 8,
          VelocityKdReciprocal(Read<double>(source, kVelocityLoopConfig2, 5),
                               Read<double>(source, kVelocityLoopConfig2, 7)));

    for (const PositionGainSet set : kPositionGainSets) {
        std::array<std::optional<double>, 5> gains;
        bool all = true;
        for (int i = 0; i < 5; ++i) {
            gains[i] = Read<double>(source, kPositionLoopConfig, set.first + i);
            all = all && gains[i].has_value();
        }
        std::array<double, 5> converted{};
        if (all) {
            const double kp = *gains[0];
            converted = {kp, kp == 0.0 ? 0.0 : kPositionCutoffScale * *gains[1] / kp,
                         *gains[2] > 0.0 ? kp / (16.0 * *gains[2]) : 0.0, *gains[3], *gains[4]};
        }
        for (int i = 0; i < 5; ++i) {
            Write(target, kPositionLoopConfig2, set.first + i, converted[i]);
        }
    }
    Write(target, kPositionLoopConfig2, 6, ReadOr<double>(source, kPositionLoopConfig, 6, 0.0));
    Write(target, kPositionLoopConfig2, 5, ReadOr<unsigned short>(source, kPositionLoopConfig, 5, 0));
}

void Down_3_0_0_And_3_1_0(const MigrationContext& context)
{
    if (context.targetIndex > 23) {
        return;
    }
    const CacheEditor& source = context.source;
    CacheEditor& target = context.target;

    Write(target, kVelocityLoopConfig2, 2,
          VelocityKdReciprocal(Read<double>(source, kVelocityLoopConfig2, 0),
                               Read<double>(source, kVelocityLoopConfig2, 3)));
    Write(target, kVelocityLoopConfig2, 7,
          VelocityKdReciprocal(Read<double>(source, kVelocityLoopConfig2, 5),
                               Read<double>(source, kVelocityLoopConfig2, 8)));

    for (const PositionGainSet set : kPositionGainSets) {
        std::array<std::optional<double>, 5> gains;
        bool all = true;
        for (int i = 0; i < 5; ++i) {
            gains[i] = Read<double>(source, kPositionLoopConfig2, set.first + i);
            all = all && gains[i].has_value();
        }
        std::array<double, 5> converted{};
        if (all) {
            const double gain = *gains[0];
            converted = {gain, *gains[1] * gain / kPositionCutoffScale,
                         *gains[2] > 0.0 ? gain / (16.0 * *gains[2]) : 0.0, *gains[3], *gains[4]};
        }
        for (int i = 0; i < 5; ++i) {
            Write(target, kPositionLoopConfig, set.first + i, converted[i]);
        }
    }
    Write(target, kPositionLoopConfig, 6, ReadOr<double>(source, kPositionLoopConfig2, 6, 0.0));
    Write(target, kPositionLoopConfig, 5, ReadOr<unsigned short>(source, kPositionLoopConfig2, 5, 0));
}

void Up_3_2_1_And_3_3_0(const MigrationContext& context)
{
    if (context.sourceIndex <= 27) {
        Write(context.target, kCurrentLoopLimitsConfig, 9, 1.0);
        Write(context.target, kCurrentLoopLimitsConfig, 10, 1.0);
        Write(context.target, kCurrentLoopLimitsConfig, 11, 0.0);
    }
}

void Up_3_3_0_And_3_4_0(const MigrationContext& context)
{
    if (context.sourceIndex > 28) {
        return;
    }
    if (context.targetVersion.FindObjectVersion(kCurrentParametersConfig_RedundantCurrent_General) != nullptr) {
        WritePassThroughFilter(context.target, kCurrentParametersConfig_RedundantCurrent_General);
    } else if (context.targetVersion.FindObjectVersion(kCurrentParametersConfig_RedundantCurrent_Orvane) != nullptr) {
        WritePassThroughFilter(context.target, kCurrentParametersConfig_RedundantCurrent_Orvane);
    }
}

void Up_3_5_0_And_3_6_0(const MigrationContext& context)
{
    constexpr unsigned kRetiredCommutationBit = 0x100;
    if (context.sourceIndex > 32) {
        return;
    }
    if (const auto word = Read<unsigned>(context.source, kSerialEncoderConfig, 0);
        word && (*word & kRetiredCommutationBit)) {
        Write(context.target, kSerialEncoderConfig, 0, *word & ~kRetiredCommutationBit);
    }
}

}  // namespace jov::motion::drive::config::migration
