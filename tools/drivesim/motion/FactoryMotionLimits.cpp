#include "drivesim/motion/FactoryMotionLimits.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ObjectIds.h"
#include "drivesim/CatalogueDictionary.h"
#include "drivesim/motion/CommutationFeedbackSettings.h"
#include "drivesim/motion/MotorParameters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

namespace jov::motion::drivesim {

namespace cfg = drive::config;

namespace {

double LoopCountsPerTurn(const DriveHardware& hardware)
{
    return hardware.serialEncoder != 0 ? std::ldexp(1.0, hardware.serialBits) : 4.0 * hardware.encoderLines;
}

}  // namespace

void WriteMotionLimits(CatalogueDictionary& dictionary, const SimulationSettings& settings)
{
    // Velocity limits: the first object (to protocol index 22) in counts a velocity-loop cycle, the
    // second in counts a second; the windows of the second's versions have objects of their own.
    constexpr int kOldOverSpeed = 0;
    constexpr int kOldZeroSpeed = 1;
    constexpr int kOldAtSpeed = 2;
    constexpr int kOldFollowingError = 3;
    constexpr int kOldPositiveLimit = 4;
    constexpr int kOldNegativeLimit = 5;
    constexpr int kOverSpeed = 3;
    constexpr int kFollowingError = 4;
    constexpr int kPositiveLimit = 5;
    constexpr int kNegativeLimit = 6;
    constexpr int kAtVelocityWindow = 170;
    constexpr int kZeroVelocityWindow = 171;
    constexpr double kMaxWindow = 65535;
    // The direction word of the velocity loop (parameter 0 of either object) and of the position loop
    // (parameter 5): one bit a gain set, set for "Standard".
    constexpr int kVelocityDirection = 0;
    constexpr int kPositionDirection = 5;
    constexpr std::uint16_t kBothGainSetsStandard = 0x3;
    // Position limits, in counts.
    constexpr int kUpperMeasured = 2;
    constexpr int kLowerMeasured = 3;
    constexpr int kInHomeWindow = 4;
    constexpr int kInPositionWindow = 5;
    constexpr int kPositionFollowingError = 6;
    constexpr int kUpperTarget = 7;
    constexpr int kLowerTarget = 8;
    // Homing, in counts a velocity-loop cycle (and a cycle squared).
    constexpr int kSwitchSearchSpeed = 0;
    constexpr int kZeroSearchSpeed = 1;
    constexpr int kHomingAcceleration = 3;
    // The current limits' peak hold and foldback times in ms: their own object from protocol index
    // 17, the current loop's before it.
    constexpr int kCurrentLimits = 11;
    constexpr int kPeakHoldTime = 3;
    constexpr int kFoldbackTime = 4;
    constexpr int kLegacyCurrentLoop = 3;
    constexpr int kLegacyPeakHoldTime = 5;
    constexpr int kLegacyFoldbackTime = 7;
    constexpr double kPeakHoldSeconds = 2.0;
    constexpr double kFoldbackSeconds = 1.0;
    // The quick stop's decelerations in position and velocity mode (counts a velocity-loop cycle
    // squared): from the motor's speed to rest in a tenth of a second.
    constexpr int kPositionModeStop = 2;
    constexpr int kVelocityModeStop = 3;
    constexpr double kStopSeconds = 0.1;
    // The bus voltages the drive works between (per unit of the board's per-unit voltage): the
    // nominal one in the current loop's object, the over- and under-voltage limits at the
    // board's own trips.
    constexpr int kProtection = 26;
    constexpr int kOverVoltage = 0;
    constexpr int kUnderVoltage = 1;
    constexpr int kCurrentLoop = 178;
    constexpr int kNominalVoltage = 0;

    const DriveHardware& hardware = settings.hardware;
    const double counts = LoopCountsPerTurn(hardware);
    const double speed = NoLoadSpeedRpm(settings) / 60.0 * counts;  // counts a second
    const double velocityRate = hardware.currentLoopRate / hardware.velocityLoopDivider;
    if (!(speed > 0) || !(velocityRate > 0))
        return;
    dictionary.WithEditor([&](cfg::CacheEditor& editor) {
        // Only what the version has: a look first, which fails quietly.
        auto set = [&editor](int object, int parameter, auto value) {
            decltype(value) present{};
            if (editor.getValue(object, parameter, present))
                editor.setValue(object, parameter, value);
        };
        const auto perCycle = [&](double countsPerSecond) { return countsPerSecond / velocityRate; };
        const auto whole = [](double value, double most) {
            return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0, most)));
        };

        set(cfg::kVelocityLimitsConfig, kOldOverSpeed, perCycle(speed));
        set(cfg::kVelocityLimitsConfig, kOldZeroSpeed, perCycle(0.005 * speed));
        set(cfg::kVelocityLimitsConfig, kOldAtSpeed, perCycle(0.01 * speed));
        set(cfg::kVelocityLimitsConfig, kOldFollowingError, perCycle(0.5 * speed));
        set(cfg::kVelocityLimitsConfig, kOldPositiveLimit, perCycle(0.9 * speed));
        set(cfg::kVelocityLimitsConfig, kOldNegativeLimit, -perCycle(0.9 * speed));
        constexpr double kMaxVelocity = 268435456.0;
        set(cfg::kVelocityLimitsConfig2, kOverSpeed, whole(speed, kMaxVelocity));
        set(cfg::kVelocityLimitsConfig2, kFollowingError, whole(0.5 * speed, kMaxVelocity));
        set(cfg::kVelocityLimitsConfig2, kPositiveLimit, whole(0.9 * speed, kMaxVelocity));
        set(cfg::kVelocityLimitsConfig2, kNegativeLimit, whole(0.9 * speed, kMaxVelocity));
        set(kZeroVelocityWindow, 0, static_cast<std::uint16_t>(whole(0.005 * speed, kMaxWindow)));
        set(kAtVelocityWindow, 0, static_cast<std::uint16_t>(whole(0.01 * speed, kMaxWindow)));

        for (const int object : {cfg::kVelocityLoopConfig, cfg::kVelocityLimitsConfig2})
            set(object, kVelocityDirection, kBothGainSetsStandard);
        for (const int object : {cfg::kPositionLoopConfig, cfg::kPositionLoopConfig2})
            set(object, kPositionDirection, kBothGainSetsStandard);

        const auto window = static_cast<std::int32_t>(std::lround(counts / 100));
        constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();
        constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
        set(cfg::kPositionLimitsConfig, kInHomeWindow, window);
        set(cfg::kPositionLimitsConfig, kInPositionWindow, window);
        set(cfg::kPositionLimitsConfig, kPositionFollowingError,
            static_cast<std::int32_t>(std::clamp<double>(hardware.followingErrorLimit, 0, kHighest)));
        set(cfg::kPositionLimitsConfig, kUpperMeasured, kHighest);
        set(cfg::kPositionLimitsConfig, kLowerMeasured, kLowest);
        set(cfg::kPositionLimitsConfig, kUpperTarget, kHighest);
        set(cfg::kPositionLimitsConfig, kLowerTarget, kLowest);

        set(cfg::kHomingConfig, kSwitchSearchSpeed, perCycle(speed / 20));
        set(cfg::kHomingConfig, kZeroSearchSpeed, perCycle(speed / 100));
        set(cfg::kHomingConfig, kHomingAcceleration, perCycle(perCycle(speed)));

        set(cfg::kStopConfig, kPositionModeStop, perCycle(perCycle(speed / kStopSeconds)));
        set(cfg::kStopConfig, kVelocityModeStop, perCycle(perCycle(speed / kStopSeconds)));

        if (hardware.busVoltageScale > 0) {
            const double perUnit = 1.0 / hardware.busVoltageScale;
            set(kCurrentLoop, kNominalVoltage, hardware.busVoltage * perUnit);
            set(kProtection, kOverVoltage, hardware.OverVoltageTrip() * perUnit);
            set(kProtection, kUnderVoltage, hardware.UnderVoltageTrip() * perUnit);
        }

        const auto milliseconds = [](double seconds) {
            return static_cast<std::uint16_t>(std::lround(seconds * 1000));
        };
        set(kCurrentLimits, kPeakHoldTime, milliseconds(kPeakHoldSeconds));
        set(kCurrentLimits, kFoldbackTime, milliseconds(kFoldbackSeconds));
        set(kLegacyCurrentLoop, kLegacyPeakHoldTime, milliseconds(kPeakHoldSeconds));
        set(kLegacyCurrentLoop, kLegacyFoldbackTime, milliseconds(kFoldbackSeconds));
        return true;
    });
}

}  // namespace jov::motion::drivesim
